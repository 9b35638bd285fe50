// The closet (popup 72) in a lobby-like popup scene over the game-server double: what each
// costume state shows, the card gauges (also for a costume that needs no card), the time and
// amount texts, the rebuild when the charge runs out, a claim and a wear at the double and
// their failures, the way to the capsule machine and the card tutorial's hold on closing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupManager.h"
#include "core/popup/PopupSceneRegistry.h"
#include "economy/LifeManager.h"
#include "engine/Canvas.h"
#include "engine/Renderers.h"
#include "progression/CostumePopup.h"
#include "progression/GachaPopup.h"
#include "server/ServerTestFixture.h"
#include "support/ScriptedNetworkReachability.h"
#include "support/ScriptedSocialNetwork.h"

namespace {

using D = POPUP_DEFINE;
using G = GameGlobalData;
using engine::GameObject;
using testing_support::GameServerDouble;

// A null reference counts as hidden, and so does an object whose parent is inactive, because the
// whole hierarchy is asked.
bool Active(const engine::Ref<GameObject>& object) { return object && object->activeInHierarchy(); }
template <class T>
bool Active(const engine::Ref<T>& part) {
    return part && part->gameObject()->activeInHierarchy();
}

// The keys must match those the costume record is parsed from, since SetCostumes puts these
// objects into the record as they are.
engine::Json Owned(int iid, int cards, int worn = 0) { return {{"iid", iid}, {"item_cnt", cards}, {"is_wear", worn}}; }

// Gives the tests one account that exists both at the double and on the device, with the same id
// and level, and a lobby scene to open the closet in. A test calls SetCostumes to make both sides
// agree, then Open; one that wants a refusal changes the double alone in between.
class CostumePopupTest : public server_tests::ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        network->retry = 0;
        D::ResetForTest();
        account = server.CreateAccount();
        // The level is set here and again in the device record below. At 41 the way to the machine
        // can show; at 40 it stays hidden.
        server.EditAccount(account, [](GameServerDouble::Account& a) { a.game_level = 41; });
        LocalDataManager::Instance()->SetHVUID(account);
        UserGameDataContainer record;
        record.userInfo.hv_uid = account;
        record.userInfo.game_level = 41;
        GameDataManager::Instance()->gameDataContainer = std::move(record);
        social->Init([] {}, [](bool) {});
        // The scene registers its popup root and blocker under this same id, so the two have to
        // agree.
        G::CURRENT_SCENE = G::LOBBY_SCENE;
        h.LoadScene("Lobby", [](engine::Scene&) {
            GameObject* canvas = GameObject::CreateUI("Canvas");
            canvas->AddComponent<engine::Canvas>();
            GameObject* blocker = GameObject::CreateUI("PopupBlocker", canvas);
            blocker->AddComponent<engine::Image>();
            blocker->SetActive(false);
            GameObject* popups = GameObject::CreateUI("Popups", canvas);
            PopupSceneRegistry::Register(G::LOBBY_SCENE, popups, blocker);
        });
    }
    void TearDown() override {
        D::ResetForTest();
        ServerTest::TearDown();
    }

    // The same costume record on the device and at the double; the default catalogue:
    // 30 basic (no card), 31 turtle 16 (5 cards), 32 UFO 17 (5), 33 one-move 9 (8), 34 lives 10 (10), 35 rocket 23.
    void SetCostumes(const std::vector<engine::Json>& mine, int charge,
                     engine::Json record = GameServerDouble::DefaultCostumeRecord()) {
        // The record is taken by value, so the list and the charge can be overwritten without
        // touching the caller's copy.
        record["myCostumeList"] = engine::Json(mine);
        record["chargeRemainTime"] = charge;
        server.EditAccount(account, [&](GameServerDouble::Account& a) { a.costumes = record; });
        // The device's model is parsed from the very JSON given to the double, so both sides start
        // out equal. A failed ASSERT leaves only this helper, not the calling test.
        engine::JsonResult<CostumeInfo> read = engine::FromJsonValue<CostumeInfo>(record);
        ASSERT_TRUE(read.ok()) << read.error();
        network->costumeInfo = std::move(read).value();
    }
    // Shows the closet and runs one second so that the opening tween is over before a test taps or
    // reads anything. Instance() is asked again for each opening, so loops close the popup and let
    // that finish before the next round.
    CostumePopup& Open() {
        CostumePopup* popup = CostumePopup::Instance();
        popup->ShowPopup();
        h.RunSeconds(1.0);
        EXPECT_FALSE(popup->isTween) << "opened";
        EXPECT_EQ(D::POPUP_STATE(), D::POPUP_COSTUME);
        return *popup;
    }
    void Pump(int frames = 30) { PumpFrames(frames); }

    testing_support::ScopedNetworkReachability reachability;
    testing_support::ScopedSocialNetwork social;
    std::string account;
};

// ---- what each costume state shows ----

struct PanelCase {
    const char* name;
    std::vector<engine::Json> mine;
    int charge;
    // The item whose buff is running, compared with the reward of the worn costume; 0 stands for
    // none.
    int wornItem;   // "CostumeWearItem"
    // A card's position in the catalogue, not its id: slot 2 is costume 32.
    int tapSlot;    // -1: the page as opened (the worn costume)
    // The expected views. Running, charging and buffBG exist in both panels, so they are true when
    // either panel shows them.
    bool equiped, claim, running, charging, wear, gauge, buffBG;
};

TEST_F(CostumePopupTest, EachCostumeStateShowsItsPanel) {
    // A claim needs the worn costume on view, an item to give and no charge left, so the basic
    // costume never offers one. A matching running item replaces the charge view. For another
    // costume the wear control needs enough cards and no charge running, and the gauge shows while
    // cards are short. buffBG follows the worn costume even when a different one is on view.
    const std::vector<PanelCase> cases = {
        {"worn and claimable", {Owned(30, 1), Owned(31, 5, 1)}, 0, 0, -1, true, true, false, false, false, false, true},
        {"worn, charging", {Owned(30, 1), Owned(31, 5, 1)}, 600, 0, -1, true, false, false, true, false, false, true},
        {"worn, its buff running", {Owned(30, 1), Owned(31, 5, 1)}, 600, 16, -1, true, false, true, false, false, false,
         true},
        {"basic worn, charged: nothing to claim", {Owned(30, 1, 1)}, 0, 0, -1, true, false, false, false, false, false,
         false},
        {"basic worn, charging: no charge view", {Owned(30, 1, 1)}, 600, 0, -1, true, false, false, false, false, false,
         false},
        {"wearable", {Owned(30, 1, 1), Owned(32, 5)}, 0, 0, 2, false, false, false, false, true, false, false},
        {"wearable while the worn one charges", {Owned(30, 1), Owned(31, 5, 1), Owned(32, 6)}, 600, 0, 2, false, false,
         false, true, false, false, true},
        {"collecting", {Owned(30, 1, 1), Owned(33, 3)}, 0, 0, 3, false, false, false, false, false, true, false},
        {"not owned", {Owned(30, 1, 1)}, 0, 0, 4, false, false, false, false, false, true, false},
    };
    for (const PanelCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetCostumes(c.mine, c.charge);
        // Written for every row, zeros included, because the 16 of the third row would otherwise
        // stay stored for the later ones.
        LocalDataManager::Instance()->SetCostumeWearItem(c.wornItem);
        CostumePopup& popup = Open();
        // The page opens on the worn costume, so seeing another one takes a tap.
        if (c.tapSlot >= 0) popup.ClickCardUI(c.tapSlot);
        h.StepFrame();
        EXPECT_EQ(Active(popup.equipedPanel), c.equiped);
        EXPECT_EQ(Active(popup.nonEquipedPanel), !c.equiped);
        EXPECT_EQ(Active(popup.claimButton), c.claim);
        EXPECT_EQ(Active(popup.equipedBuffRunning) || Active(popup.nonEquipedBuffRunning), c.running);
        EXPECT_EQ(Active(popup.equipedCharging) || Active(popup.nonEquipedCharging), c.charging);
        EXPECT_EQ(Active(popup.wearControl), c.wear);
        EXPECT_EQ(Active(popup.gaugeGroup), c.gauge);
        EXPECT_EQ(Active(popup.equipedBuffBG) || Active(popup.nonEquipedBuffBG), c.buffBG);
        // The next row opens the popup again, so this one has to finish closing first.
        popup.Close();
        h.RunSeconds(1.0);
    }
}

TEST_F(CostumePopupTest, CardsShowWornWearableCollectingAndLockedCostumes) {
    SetCostumes({Owned(30, 1), Owned(31, 5, 1), Owned(32, 5), Owned(33, 3)}, 600);
    CostumePopup& popup = Open();
    // The gauges fill over time, so reading them straight after Open could catch a value on its
    // way.
    h.RunSeconds(2.0); // the gauges have filled
    EXPECT_TRUE(Active(popup.cardWorn[1]));
    EXPECT_TRUE(Active(popup.cardSelect[1]));
    EXPECT_TRUE(Active(popup.cardWearButton[0])) << "the basic costume can always be worn";
    // The card keeps its wear button although 600 seconds of charge remain; that charge hides only
    // the wear control in the panel.
    EXPECT_TRUE(Active(popup.cardWearButton[2])) << "equal counts are wearable";
    EXPECT_FLOAT_EQ(popup.cardGauge[2]->fillAmount, 1.f);
    EXPECT_EQ(popup.cardGaugeText[2]->color, (engine::Color{1.f, 0.933f, 0.f, 1.f}));
    EXPECT_EQ(popup.cardGaugeText[3]->text, "3/8");
    // 3 of 8 must read 0.375; dividing the two counts as integers would give 0.
    EXPECT_FLOAT_EQ(popup.cardGauge[3]->fillAmount, 3.f / 8.f) << "a real fraction, not a whole-number division";
    // A costume without an owned entry is locked, and its text pairs a zero count with the
    // catalogue's 10.
    EXPECT_TRUE(Active(popup.cardLock[4]));
    EXPECT_EQ(popup.cardGaugeText[4]->text, "0/10");
    EXPECT_FLOAT_EQ(popup.cardGauge[4]->fillAmount, 0.f);
}

TEST_F(CostumePopupTest, ACostumeNeedingNoCardIsWearableWithAFullGauge) {
    engine::Json record = GameServerDouble::DefaultCostumeRecord();
    // Index 3 is costume 33, which asks for 8 cards by default. With 0 asked and 0 held, the gauge
    // is a division of zero by zero unless that case is handled apart.
    record["specCostume"][3]["require_card"] = 0; // Duck
    SetCostumes({Owned(30, 1, 1), Owned(33, 0)}, 0, record);
    CostumePopup& popup = Open();
    h.RunSeconds(2.0);
    EXPECT_TRUE(Active(popup.cardWearButton[3]));
    EXPECT_FLOAT_EQ(popup.cardGauge[3]->fillAmount, 1.f);
    popup.ClickCardUI(3);
    // The tap starts the panel's own gauge, which needs time to fill as the cards' gauges did.
    h.RunSeconds(1.5);
    EXPECT_TRUE(Active(popup.wearControl));
    EXPECT_EQ(popup.panelGaugeText->text, "0/0");
    EXPECT_FLOAT_EQ(popup.panelGauge->fillAmount, 1.f);
    EXPECT_FLOAT_EQ(CostumePopup::GaugeValue(0, 0), 1.f);
    // 7 of 5 would be 1.4, more than a full bar.
    EXPECT_FLOAT_EQ(CostumePopup::GaugeValue(7, 5), 1.f) << "capped";
}

TEST_F(CostumePopupTest, TimesAndAmountsReadAsTheClosetWritesThem) {
    // Hours run past 24 up to 99:59:59, and days appear from 100 hours on: 360,000 seconds are 4
    // days (345,600) and 14,400 seconds more, which is 4 hours.
    const std::vector<std::pair<int, std::string>> times = {
        {0, "00:00:00"}, {59, "00:00:59"}, {3'661, "01:01:01"}, {359'999, "99:59:59"}, {360'000, "4D 04:00:00"}};
    for (const auto& [seconds, text] : times) EXPECT_EQ(CostumePopup::RemainSaleTimeCal(seconds), text) << seconds;
    // From 1,800 up the amount is written in minutes, and it stays in minutes: 7,200 / 60 gives
    // "120min", where the machine's own AmountText writes "2hr".
    const std::vector<std::pair<int, std::string>> amounts = {
        {600, "x600"}, {1'799, "x1799"}, {1'800, "30min"}, {7'200, "120min"}};
    for (const auto& [amount, text] : amounts) EXPECT_EQ(CostumePopup::AmountText(amount), text) << amount;
    // The same switch at 1,800 without the unit: the amount itself below it, whole minutes from
    // there on.
    EXPECT_EQ(CostumePopup::EffectAmount(1'799), 1'799);
    EXPECT_EQ(CostumePopup::EffectAmount(7'200), 120);

    SetCostumes({Owned(30, 1), Owned(31, 5, 1)}, 360'000);
    CostumePopup& popup = Open();
    EXPECT_EQ(popup.equipedChargeTimeText->text, "4D 04:00:00");
    EXPECT_EQ(popup.equipedItemCountText->text, "60min");
}

TEST_F(CostumePopupTest, TheChargeRunningOutRebuildsThePageOnce) {
    SetCostumes({Owned(30, 1), Owned(31, 5, 1), Owned(32, 2)}, 600);
    CostumePopup& popup = Open();
    // Looking at 32 while 31 is worn makes a rebuild visible, because a rebuild goes back to the
    // worn costume.
    popup.ClickCardUI(2);
    ASSERT_EQ(popup.NowCostumeID(), 32);
    h.StepFrame();
    EXPECT_EQ(popup.NowCostumeID(), 32) << "no rebuild while charging";

    // Only the device's charge changes here. The popup notices it on its next frame, without a
    // reply from the double.
    network->set_myChargeRemainTime(0);
    h.StepFrame();
    EXPECT_EQ(popup.NowCostumeID(), 31) << "rebuilt on the worn costume";
    EXPECT_TRUE(Active(popup.claimButton));
    // The charge is still 0 during this second. If the popup rebuilt on each frame that finds it
    // empty, the page would jump back to 31.
    popup.ClickCardUI(2);
    h.RunSeconds(1.0);
    EXPECT_EQ(popup.NowCostumeID(), 32) << "only once";
}

// ---- claims and wears at the double ----

TEST_F(CostumePopupTest, ATurtleClaimTurnsOnOnlyTheTurtleBuff) {
    // The charge is 0 on both sides, so the device offers the claim and the double accepts it.
    SetCostumes({Owned(30, 1), Owned(31, 5, 1)}, 0);
    CostumePopup& popup = Open();
    popup.ClaimItem();
    LifeManager& lives = *LifeManager::Instance();
    // The claim is answered by the double, so the buff turns on only after frames have been
    // pumped. The other values are read once the reply has been handled.
    ASSERT_TRUE(PumpUntil([&] { return lives.isTurtleBuff == 1; }));
    EXPECT_EQ(lives.TurtleBuffTime, 3600);
    EXPECT_EQ(lives.isUFOBuff, 0);
    EXPECT_EQ(lives.isOneMoveBuff, 0);
    EXPECT_EQ(lives.isRocketBuff, 0);
    EXPECT_EQ(lives.isFreeLife, 0);
    EXPECT_EQ(LocalDataManager::Instance()->GetCostumeWearItem(), 16);
    // The new charge is the one the double sets for a claim, not a number the device works out.
    EXPECT_EQ(network->myChargeRemainTime(), server.CostumeClaimCharge());
    h.StepFrame();
    EXPECT_TRUE(Active(popup.equipedBuffRunning));
    EXPECT_FALSE(Active(popup.claimButton));
    EXPECT_TRUE(popup.IsOpen());
}

TEST_F(CostumePopupTest, ARefusedClaimOrWearClosesTheClosetAndQueuesTheConnectionPopup) {
    for (const bool wear : {false, true}) {
        SCOPED_TRACE(wear ? "wear" : "claim");
        // The first round leaves the connection popup in the list, which would break the exact
        // comparison in the second.
        D::ResetForTest();
        // The device thinks the item is charged and Strape complete; the double disagrees.
        SetCostumes({Owned(30, 1), Owned(31, 5, 1), Owned(32, 5)}, 0);
        // This has to follow SetCostumes, which would write both sides equal again. A charge of
        // 500 refuses the claim, and 1 card of 5 at index 2, costume 32, refuses the wear.
        server.EditAccount(account, [](GameServerDouble::Account& a) {
            a.costumes["chargeRemainTime"] = 500;
            a.costumes["myCostumeList"][2]["item_cnt"] = 1;
        });
        CostumePopup& popup = Open();
        if (wear)
            popup.ClaimWearCostume(2);
        else
            popup.ClaimItem();
        ASSERT_TRUE(PumpUntil([&] { return !popup.IsOpen(); }));
        // The whole list is compared, so the closet must not leave itself or a second popup
        // queued.
        EXPECT_EQ(D::listPopup, (std::vector<int>{D::POPUP_CONNECTION}));
        if (!wear) {
            // The device started from 0, so 500 can only have come with the refusal.
            EXPECT_EQ(network->myChargeRemainTime(), 500) << "the refusal's charge is kept";
        }
        h.RunSeconds(1.0);
    }
}

TEST_F(CostumePopupTest, AWearAtTheDoubleRebuildsOnTheNewCostume) {
    SetCostumes({Owned(30, 1, 1), Owned(32, 5)}, 0);
    CostumePopup& popup = Open();
    // The argument is the slot, as in ClickCardUI, not the costume id 32.
    popup.ClaimWearCostume(2);
    // The worn mark moves only when the reply is in and the page is rebuilt, so it serves as the
    // signal that the other values can be read.
    ASSERT_TRUE(PumpUntil([&] { return Active(popup.cardWorn[2]); }));
    EXPECT_EQ(popup.NowCostumeID(), 32);
    EXPECT_TRUE(Active(popup.equipedPanel));
    // The charge was 0 before and the wear starts none, so the new costume's item can be claimed
    // at once.
    EXPECT_TRUE(Active(popup.claimButton));
    EXPECT_EQ(CostumeInfo::GetCurrentCostumeIID(), 32);
}

// ---- the reset handler, the way to the machine and the tutorial ----

TEST_F(CostumePopupTest, TheBuffEndingRedrawsTheWornPanelAtOnce) {
    SetCostumes({Owned(30, 1), Owned(33, 8, 1)}, 600);
    // 9 is the reward of costume 33, so the panel opens on the running view although 600 seconds
    // of charge remain.
    LocalDataManager::Instance()->SetCostumeWearItem(9);
    CostumePopup& popup = Open();
    ASSERT_TRUE(Active(popup.equipedBuffRunning));
    // No frame runs between this write and the checks, so the redraw has to happen inside the
    // setter call. With the buff gone, the remaining charge takes its place.
    LocalDataManager::Instance()->SetCostumeWearItem(0);
    EXPECT_FALSE(Active(popup.equipedBuffRunning));
    EXPECT_TRUE(Active(popup.equipedCharging));
}

TEST_F(CostumePopupTest, GoingToTheMachineShowsItFirstAndTheClosetAfter) {
    G::isSuccessGachaNetwork = true;
    // No waiting time left means that the free draw is ready, which picks goToGachaB over
    // goToGachaA.
    network->freeGachaRemaintime = 0;
    SetCostumes({Owned(30, 1, 1)}, 0);
    for (const bool queued : {false, true}) {
        SCOPED_TRACE(queued ? "71 queued already" : "nothing queued");
        D::ResetForTest();
        // With the machine already queued beneath another popup, it still has to end up next, not
        // stay behind the quest popup.
        if (queued) {
            D::Add(D::POPUP_GACHA);
            D::Add(D::POPUP_QUEST);
        }
        CostumePopup& popup = Open();
        ASSERT_TRUE(Active(popup.goToGachaButton));
        EXPECT_TRUE(Active(popup.goToGachaB)) << "the free draw is ready";
        popup.GoToGacha();
        // The list is served from its end: the machine is last and the closet sits just before it,
        // so closing the machine leads back to the closet.
        EXPECT_EQ(D::PeekPopup(), D::POPUP_GACHA);
        EXPECT_EQ(D::listPopup[D::listPopup.size() - 2], D::POPUP_COSTUME);
        // GoToGacha closes the closet too, and the second lets the closing finish.
        h.RunSeconds(1.0);
        EXPECT_FALSE(popup.IsOpen());
    }
}

TEST_F(CostumePopupTest, TheMachineButtonWaitsForTheGachaStateTheLevelAndTheNetwork) {
    SetCostumes({Owned(30, 1, 1)}, 0);
    network->freeGachaRemaintime = 300;
    struct Case {
        bool gachaState;
        int level;
        bool online;
        bool shown;
    };
    // The first row meets all three conditions and each later row breaks just one, so a check that
    // drops a condition fails on its own row.
    for (const Case& c : {Case{true, 41, true, true}, Case{false, 41, true, false}, Case{true, 40, true, false},
                          Case{true, 41, false, false}}) {
        G::isSuccessGachaNetwork = c.gachaState;
        network->userInfo()->game_level = c.level;
        // The value is copied into the lambda, so the answer does not depend on the loop variable
        // after this round.
        PopupManager::internetReachable = [online = c.online] { return online; };
        CostumePopup& popup = Open();
        EXPECT_EQ(Active(popup.goToGachaButton), c.shown) << c.gachaState << c.level << c.online;
        if (c.shown) {
            EXPECT_TRUE(Active(popup.goToGachaA)) << "the free draw waits";
        }
        popup.Close();
        h.RunSeconds(1.0);
    }
    // The hook is static and outlives the fixture; left in place, the last row's offline answer
    // would reach later tests.
    PopupManager::internetReachable = nullptr;
}

TEST_F(CostumePopupTest, ClosingWaitsWhileTheCardTutorialShows) {
    SetCostumes({Owned(30, 1, 1)}, 0);
    CostumePopup& popup = Open();
    // The overlay being active is what holds the closet open, so the test switches it on directly
    // instead of playing the tutorial.
    popup.cardTutorialObj->SetActive(true);
    // The close button, the back key and the way to the machine are all refused. GoToGacha must
    // stop before it queues anything, which the empty list below confirms.
    popup.Close();
    PopupManager::Instance()->ClosePopup(D::POPUP_COSTUME); // the back key
    popup.GoToGacha();
    h.RunSeconds(1.0);
    EXPECT_TRUE(popup.IsOpen());
    EXPECT_TRUE(D::IsEmpty());
    popup.ClickCardUI(1); // a tap on a card ends the tutorial
    EXPECT_FALSE(Active(popup.cardTutorialObj));
    // The same call that was refused above now closes the popup, so the overlay alone had held it.
    PopupManager::Instance()->ClosePopup(D::POPUP_COSTUME);
    h.RunSeconds(1.0);
    EXPECT_FALSE(popup.IsOpen());
    EXPECT_EQ(D::POPUP_STATE(), 0);
}

TEST_F(CostumePopupTest, AfterTheMachinesTutorialTheOneCardOverlayShowsInPlaceOfTheMachineButton) {
    G::isSuccessGachaNetwork = true;
    SetCostumes({Owned(30, 1, 1), Owned(31, 1)}, 0);
    GachaPopup* gacha = GachaPopup::Instance();
    ASSERT_NE(gacha, nullptr);
    // The flag belongs to the machine's popup and has to be set before the closet opens, because
    // opening is when the closet reads and clears it.
    gacha->isGachaTutorial = true;
    CostumePopup& popup = Open();
    EXPECT_FALSE(gacha->isGachaTutorial) << "the closet takes the tutorial over";
    EXPECT_TRUE(Active(popup.oneCardTutorialObj));
    // The gacha state, the level and the network would all allow the button here, so the overlay
    // is what keeps it away.
    EXPECT_FALSE(Active(popup.goToGachaButton));
    popup.ClickCloseTutorial();
    EXPECT_FALSE(Active(popup.oneCardTutorialObj));
}

TEST_F(CostumePopupTest, WithoutARecordTheBasicCostumeShowsAndNothingCharges) {
    // An absent record differs from an empty list: there is no catalogue either, so the page falls
    // back to the basic costume with grade "B".
    network->costumeInfo.reset();
    CostumePopup& popup = Open();
    EXPECT_EQ(popup.NowCostumeID(), 30);
    EXPECT_EQ(popup.nowGradeStr, "B");
    EXPECT_TRUE(Active(popup.equipedPanel));
    // Having no record must read neither as a finished charge, which would offer a claim, nor as a
    // running one.
    EXPECT_FALSE(Active(popup.claimButton));
    EXPECT_FALSE(Active(popup.equipedCharging));
    EXPECT_TRUE(Active(popup.equipedItemNone));
    // The cards have no catalogue row behind them, so they stay empty instead of showing as
    // locked.
    for (const auto& lock : popup.cardLock) EXPECT_FALSE(Active(lock)) << "empty cards";
}

} // namespace
