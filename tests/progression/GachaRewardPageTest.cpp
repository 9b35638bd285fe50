// The gacha's reward page on the manual clock: the grants and looks of a draw's capsules, the
// machine and the idle capsules, the opening routines with their timings on the pooled
// effects, the duplicate card, a completed costume with its report once per device, three
// capsules tapped quickly, and a card whose costume the record lacks.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/Singleton.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"
#include "core/popup/PopupSceneRegistry.h"
#include "economy/LifeManager.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Pool.h"
#include "engine/Renderers.h"
#include "platform/EventParameters.h"
#include "progression/GachaBallCard.h"
#include "progression/GachaBallItem.h"
#include "progression/GachaPopup.h"
#include "server/NetworkManager.h"
#include "social/FacebookManager.h"
#include "server/ServerTestFixture.h"
#include "support/GameServerDouble.h"
#include "support/ScriptedSocialNetwork.h"

namespace {

using D = POPUP_DEFINE;
using G = GameGlobalData;
using engine::GameObject;
using Look = GachaRules::BallImageType;
using testing_support::GameServerDouble;

// Sets the three fields the reward page cases need and leaves the rest of the spec at its
// defaults. The last argument is the number of cards that completes the costume, the second number
// in a gauge text such as "4/5".
CostuemSpec GachaRewardPageSpec(int iid, const char* grade, int cards) {
    CostuemSpec spec;
    spec.iid = iid;
    spec.card_grade = grade;
    spec.require_card = cards;
    return spec;
}

// An empty reference counts as inactive, so an EXPECT_FALSE also passes for an object that does
// not exist, while an EXPECT_TRUE needs both the object and its active flag.
bool GachaRewardPageActive(const engine::Ref<GameObject>& object) { return object && object->activeSelf(); }
// The placeholder lets a comparison with an empty slot fail with readable text instead of
// dereferencing null.
std::string Name(const engine::Ref<GameObject>& object) { return object ? object->name() : std::string("<none>"); }

// A lobby-like popup scene with the gacha popup up, for a player at level 44 with an account
// at the game-server double. Most cases put the draw and the costume record on NetworkManager
// as a draw's reply leaves them; the draw cases go through the double.
class GachaRewardPageTest : public server_tests::ServerTest {
protected:
    // The base SetUp comes first because network, server and h are used right after it. The popup
    // is fetched after the scene that builds its template, and the costume record goes in last, so
    // a case can change it before building a page.
    void SetUp() override {
        ServerTest::SetUp();
        network->retry = 0;
        D::ResetForTest();
        FacebookManager::ResetStaticsForTest();
        id = server.CreateAccount();
        // The account at the double and the local record below get the same level and coins, so
        // the player looks the same from both sides when a draw starts.
        server.EditAccount(id, [](GameServerDouble::Account& a) {
            a.game_level = 44;
            a.coin = 500;
        });
        LocalDataManager::Instance()->SetHVUID(id);
        UserGameDataContainer record;
        record.userInfo.hv_uid = id;
        record.userInfo.game_level = 44;
        record.userInfo.coin = 500;
        GameDataManager::Instance()->gameDataContainer = std::move(record);
        G::CURRENT_SCENE = G::LOBBY_SCENE;
        sdk->Init([] {}, [](bool) {});
        // The popup's parent and the blocker are registered for the lobby scene, which matches
        // CURRENT_SCENE set above. The blocker starts inactive.
        h.LoadScene("GachaRewardScene", [](engine::Scene&) {
            GameObject* canvas = GameObject::CreateUI("Canvas");
            canvas->AddComponent<engine::Canvas>();
            GameObject* blocker = GameObject::CreateUI("PopupBlocker", canvas);
            blocker->AddComponent<engine::Image>();
            blocker->SetActive(false);
            GameObject* popups = GameObject::CreateUI("Popups", canvas);
            PopupSceneRegistry::Register(G::LOBBY_SCENE, popups, blocker);
            GachaPopup::BuildTemplate(*GameObject::CreateUI("GachaPopup", popups));
        });
        popup = GachaPopup::Instance();
        // A fatal failure inside SetUp makes gtest skip the test body, so the cases can use popup
        // without checking it again.
        ASSERT_NE(popup, nullptr);
        // OneMachineAni serves as the sign that the template has already built the page; building
        // it a second time would place its objects twice.
        if (!popup->OneMachineAni) {
            // A template that does not build the reward page yet: the page on its own object.
            if (!popup->RewardObject) popup->RewardObject = PopupLayout::Place(*popup->Main, "RewardObject", {}, {680.f, 1080.f});
            popup->BuildRewardPage(*popup->RewardObject);
        }
        lives = LifeManager::Instance();
        ASSERT_NE(lives, nullptr);
        CostumeInfo info;
        // Costume 31 needs 5 cards and 33 needs 8, while 32 is in the catalogue but deliberately
        // missing from the owned list below. The owned entries are later changed by position, [1]
        // for 31 and [2] for 33, so their order must stay.
        info.specCostume = {GachaRewardPageSpec(30, "B", 0), GachaRewardPageSpec(31, "A", 5), GachaRewardPageSpec(32, "B", 5), GachaRewardPageSpec(33, "S", 8)};
        info.myCostumeList = {{30, 1, 1}, {31, 4, 0}, {33, 3, 0}};
        network->costumeInfo = info;
        // The popup is up; a draw leaves it busy until the result.
        popup->Switch->SetActive(true);
        engine::SetActive(popup->RewardObject, true);
        // Set by hand because most cases never go through a real draw. The missing-record case
        // depends on it: the popup has to close even though this flag is still set.
        popup->isTween = true;
        server.ClearRecord();
    }
    // The popup and Facebook statics are cleared before the base fixture is taken down, so no
    // later test finds a queue or state left from this one.
    void TearDown() override {
        D::ResetForTest();
        FacebookManager::ResetStaticsForTest();
        ServerTest::TearDown();
    }

    // The page takes its capsules from NetworkManager, so the list must be in place before
    // InitRewardPage runs. Index 0 builds the page with one capsule, index 1 the page with three.
    // Buffs are granted during this call and not when a capsule is tapped.
    void Build(std::vector<GachRewardList> capsules, int index) {
        network->myGachaRewardList = std::move(capsules);
        popup->InitRewardPage(index);
    }
    // The machine has played; the idle capsules wait for taps.
    void BuildAndWait(std::vector<GachRewardList> capsules, int index) {
        Build(std::move(capsules), index);
        // Long enough for the machine to finish: its animation takes 3.5 s for one capsule, and
        // the page with three gets 3.6 s.
        h.RunSeconds(index == 0 ? 3.5 : 3.6);
    }
    // One draw at the double; its reply builds the page as the popup's success steps do.
    void DrawAtTheDouble(GachaType type, int index) {
        // Both callbacks set the flag, so the wait ends whichever one is called. Only the first
        // builds the page; after the second, the checks on the page in the calling test fail. The
        // flag is a local held by reference, so the wait has to finish before this helper returns.
        bool done = false;
        network->SetGatchStatus(
            type, 0,
            [this, index, &done] {
                popup->InitRewardPage(index);
                done = true;
            },
            [&done] { done = true; });
        ASSERT_TRUE(PumpUntil([&done] { return done; }));
    }
    int Events(std::string_view name) const {
        // Counts exact name matches, so an event name must be written here precisely as it is
        // sent, odd spelling included.
        int n = 0;
        for (const auto& event : sdk->events) n += event.name == name ? 1 : 0;
        return n;
    }
    // Reads the card count text from a pooled effect. An empty slot or an effect without a
    // GachaBallCard gives "<no card>", which fails the comparison instead of crashing.
    static std::string GaugeLabel(const engine::Ref<GameObject>& effect) {
        const GachaBallCard* card = effect ? effect->GetComponent<GachaBallCard>() : nullptr;
        return card ? card->GuageText.get()->text : std::string("<no card>");
    }
    // The double's costume record with `cards` of costume 31 besides the basic one.
    void OwnAtTheDouble(int cards) {
        // Changes the account at the double and not the local record. The count is what the player
        // holds before the draw, and the draw adds its own cards: 3 here and one drawn card make 4
        // in the record that comes back.
        server.EditAccount(id, [cards](GameServerDouble::Account& a) {
            a.costumes = GameServerDouble::DefaultCostumeRecord();
            // The entry is added as not worn, so the basic costume from the default record stays
            // the one in use.
            a.costumes["myCostumeList"].push_back({{"iid", 31}, {"item_cnt", cards}, {"is_wear", 0}});
        });
    }

    testing_support::ScopedSocialNetwork sdk;
    std::string id;
    GachaPopup* popup = nullptr;
    LifeManager* lives = nullptr;
};

// Builds a page for each capsule id twice, first with its buff off and then with it on, and checks
// the buff's flag, its remaining time and the look chosen for the ball. No capsule is tapped,
// which shows that building the page is enough for the grant.
TEST_F(GachaRewardPageTest, EachCapsuleGrantsItsBuffAndTakesItsLook) {
    // Pointers to members let one loop set and check any of the five flag and time pairs without a
    // branch per buff.
    struct Buff {
        int LifeManager::*flag;
        int LifeManager::*time;
    };
    const Buff oneMove{&LifeManager::isOneMoveBuff, &LifeManager::OneMoveBuffTime};
    const Buff life{&LifeManager::isFreeLife, &LifeManager::freeFeedTime};
    const Buff turtle{&LifeManager::isTurtleBuff, &LifeManager::TurtleBuffTime};
    const Buff ufo{&LifeManager::isUFOBuff, &LifeManager::UFOBuffTime};
    const Buff rocket{&LifeManager::isRocketBuff, &LifeManager::RocketBuffTime};
    const struct Case {
        int id;
        // Empty for a capsule that grants no timed buff; the flag and time checks are then
        // skipped.
        std::optional<Buff> buff;
        std::optional<Look> look;
    } cases[] = {
        {9, oneMove, Look::ITEM},   {22, oneMove, Look::ITEM},  {10, life, Look::ITEM},    {11, life, Look::ITEM},
        {12, life, Look::CARD_S},   {16, turtle, Look::ITEM},   {18, turtle, Look::ITEM},  {20, turtle, Look::CARD_S},
        {17, ufo, Look::ITEM},      {19, ufo, Look::ITEM},      {21, ufo, Look::CARD_S},   {23, rocket, Look::ITEM},
        {24, rocket, Look::ITEM},   {25, rocket, Look::CARD_S}, {29, std::nullopt, Look::ITEM},
        {31, std::nullopt, Look::CARD_B_A}, {33, std::nullopt, Look::CARD_S},
        {30 + 6, std::nullopt, std::nullopt}, // a card the catalogue lacks: no look
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        for (const bool wasOn : {false, true}) {
            if (c.buff) {
                (*lives).*(c.buff->flag) = wasOn ? 1 : 0;
                (*lives).*(c.buff->time) = 50;
            }
            // The second number is the capsule's id and the third its amount, which for a buff is
            // its length in seconds.
            Build({{1, c.id, 600}}, 0);
            if (c.buff) {
                EXPECT_EQ((*lives).*(c.buff->flag), 1);
                // With the buff running, the 50 s left are kept and 50 + 600 = 650. With it off,
                // the 50 is a stale value that must be dropped, so the time becomes 600.
                EXPECT_EQ((*lives).*(c.buff->time), wasOn ? 650 : 600) << (wasOn ? "added" : "started afresh");
            }
            // The comparison is with the whole list, so it also shows that a build replaces the
            // entries of the page before. Without that, the list would grow with every pass of
            // this loop.
            if (c.look)
                EXPECT_EQ(popup->ballImageIdxList, std::vector<int>{static_cast<int>(*c.look)});
            else
                EXPECT_TRUE(popup->ballImageIdxList.empty());
        }
    }
    Build({}, 1);
    EXPECT_TRUE(popup->ballImageIdxList.empty()) << "a draw without capsules builds an empty page";
    EXPECT_TRUE(GachaRewardPageActive(popup->ThreeMachineAni)) << "the machine still plays";
}

// Follows one card capsule from the draw to the result, checking just before and just after each
// moment at which the page should change. The account starts with 3 cards of costume 31.
TEST_F(GachaRewardPageTest, AFreeDrawAtTheDoubleOpensOnItsTimings) {
    OwnAtTheDouble(3);
    // The first argument matches the kind of draw: false goes with the free draw here, true with
    // the coin draw further down.
    server.ScriptCapsules(false, {{{31, 1}}});
    DrawAtTheDouble(GachaType::FREE_GACHA, 0);
    ASSERT_EQ(network->myGachaRewardList.size(), 1u);
    ASSERT_EQ(network->costumeInfo->Owned(31)->item_cnt, 4) << "the draw's record counts the card";
    EXPECT_TRUE(GachaRewardPageActive(popup->OneMachineAni));
    EXPECT_FALSE(GachaRewardPageActive(popup->OneCapsuleGroup));
    // The capsule already has its card look while its group is still hidden, so the right sprite
    // is there when the group appears.
    EXPECT_EQ(popup->normalIdleBallUp.get()->sprite, "gacha_ball_up_card");
    // This run and the next stop at 3.45 s and 3.55 s, on either side of the machine's 3.5 s.
    h.RunSeconds(3.45);
    EXPECT_FALSE(GachaRewardPageActive(popup->TouchText)) << "the machine plays 3.5 s";
    h.RunSeconds(0.1);
    EXPECT_TRUE(GachaRewardPageActive(popup->TouchText));
    EXPECT_TRUE(GachaRewardPageActive(popup->OneCapsuleGroup));
    EXPECT_FALSE(GachaRewardPageActive(popup->OneMachineAni));

    // Index 3 is the single capsule, whose effect is kept in normalTr. Indexes 0 to 2 are the
    // slots of the page with three, kept in goldTr.
    popup->ClickCapculeBall(3);
    EXPECT_FALSE(GachaRewardPageActive(popup->TouchText));
    EXPECT_EQ(popup->clickCapsuleCount, 1);
    popup->ClickCapculeBall(3);
    EXPECT_EQ(popup->clickCapsuleCount, 1) << "an open capsule ignores another tap";
    h.StepFrame();
    EXPECT_EQ(Name(popup->normalTr), "FX_GachaBallOpenCard");
    // About 1.27 s after the tap the opening effect is still in the slot; the next 0.1 s passes
    // the 1.317 s at which the idle card replaces it.
    h.RunSeconds(1.25);
    EXPECT_EQ(Name(popup->normalTr), "FX_GachaBallOpenCard");
    h.RunSeconds(0.1);
    EXPECT_EQ(Name(popup->normalTr), "FX_GachaBallCardIdle") << "the card settles after 1.317 s";
    // Four cards in the returned record, this one included, of the five the costume needs.
    EXPECT_EQ(GaugeLabel(popup->normalTr), "4/5");
    EXPECT_FALSE(GachaRewardPageActive(popup->ResultObject));
    // About 1.8 s after the tap, just short of 1.317 + 0.5 s; the 0.1 s that follows goes past it.
    h.RunSeconds(0.45);
    EXPECT_FALSE(GachaRewardPageActive(popup->ResultObject));
    h.RunSeconds(0.1);
    EXPECT_TRUE(GachaRewardPageActive(popup->ResultObject)) << "0.5 s later the result";
    EXPECT_FALSE(popup->isShowCostumeButtonFX) << "no costume was completed";
}

// The page finishes with the capsule tapped third, whichever slot it is in and even if another
// capsule is still opening. The taps go to slots 2, 0 and 1, so tap order and slot order differ.
TEST_F(GachaRewardPageTest, ThreeCapsulesTappedQuicklyOnlyTheThirdFinishesThePage) {
    BuildAndWait({{1, 31, 1}, {1, 16, 600}, {1, 25, 7200}}, 1);
    ASSERT_TRUE(GachaRewardPageActive(popup->ThreeCapsuleGroup));
    // Slot 2 holds capsule 25, which has the CARD_S look and so the shine. Slot 1 holds 16, a
    // plain item.
    EXPECT_TRUE(popup->goldIdleBallUp[2].get()->gameObject()->GetChild(0)->activeSelf()) << "the gold shine";
    EXPECT_FALSE(popup->goldIdleBallUp[1].get()->gameObject()->GetChild(0)->activeSelf());

    popup->ClickCapculeBall(2);
    h.RunSeconds(0.1);
    popup->ClickCapculeBall(0);
    // A repeated tap on an open slot must not count, or the tap on slot 1 would be the fourth and
    // the count below would not be 3.
    popup->ClickCapculeBall(0);
    h.RunSeconds(0.1);
    popup->ClickCapculeBall(1);
    EXPECT_EQ(popup->clickCapsuleCount, 3);
    EXPECT_FALSE(GachaRewardPageActive(popup->TouchText)) << "the last tap hides the touch text";
    // The capsule in slot 2 has now had 0.55 s since its tap, but the one in slot 1 only 0.35 s.
    // The first is open and labelled, yet the result must not show.
    h.RunSeconds(0.35);
    EXPECT_FALSE(GachaRewardPageActive(popup->ResultObject)) << "the first tapped capsule is open but not the last";
    EXPECT_EQ(Name(popup->goldTr[2]), "FX_GachaBallOpen");
    // 7200 s is shown as 2 hours on the ball's own label, while the 600 s of slot 1 appears as a
    // plain count, "x600".
    EXPECT_EQ(popup->goldTr[2]->GetComponent<GachaBallItem>()->ItemText.get()->text, "2hr");
    // Now slot 1 has had 0.55 s as well, which is enough for an item capsule to open and bring up
    // the result.
    h.RunSeconds(0.2);
    EXPECT_TRUE(GachaRewardPageActive(popup->ResultObject)) << "the third tap's capsule finishes the page";
    EXPECT_EQ(popup->goldTr[1]->GetComponent<GachaBallItem>()->ItemText.get()->text, "x600");
    // The card was tapped 0.65 s ago, about half of its 1.317 s opening, and carries on while the
    // result is already up.
    EXPECT_EQ(Name(popup->goldTr[0]), "FX_GachaBallOpenCard") << "the card still opens beside it";
    h.RunSeconds(1.0);
    EXPECT_EQ(Name(popup->goldTr[0]), "FX_GachaBallCardIdle");

    // A more-draw rebuilds the page: the slots' effects go back to the pool.
    GameObject* earlier = popup->goldTr[2].get();
    // The effect's address is taken before this call because the rebuild empties the slot. The
    // pool can still be asked about that address afterwards.
    Build({{1, 16, 600}, {1, 17, 600}, {1, 23, 600}}, 1);
    EXPECT_FALSE(popup->goldTr[2]);
    EXPECT_FALSE(engine::PoolManager::Pools(GachaBallCard::kEffectPool).IsSpawned(earlier));
    EXPECT_EQ(popup->clickCapsuleCount, 0);
    EXPECT_FALSE(GachaRewardPageActive(popup->ResultObject));
}

// The returned record already holds both drawn cards, 2 + 2 = 4, before a capsule is opened. The
// card opened first therefore has to leave out the one still hidden in the other capsule, or its
// gauge would give that card away.
TEST_F(GachaRewardPageTest, ACoinDrawAtTheDoubleWithTwoCardsOfOneCostumeCountsTheLaterOnce) {
    OwnAtTheDouble(2);
    server.ScriptCapsules(true, {{{31, 1}, {16, 600}, {31, 1}}});
    // Turned off so that the capsule's 600 s replaces the remaining time instead of being added to
    // it.
    lives->isTurtleBuff = 0;
    DrawAtTheDouble(GachaType::PAY_GACHA, 1);
    ASSERT_EQ(network->costumeInfo->Owned(31)->item_cnt, 4);
    EXPECT_EQ(lives->TurtleBuffTime, 600) << "the buff is granted when the page is built";
    h.RunSeconds(3.6);
    EXPECT_TRUE(popup->isDuplicate);
    // This holds the costume's id, not the slot of the card.
    EXPECT_EQ(popup->dupleCardIndex, 31);
    // The number of cards in the capsule not yet opened. The first opened card subtracts it, 4 - 1
    // = 3, and sets it to zero, so the second shows the full 4.
    EXPECT_EQ(popup->nextCardCount, 1);
    // Slot 2 is opened before slot 0, which shows that the order of the taps decides which card
    // gets the reduced count.
    popup->ClickCapculeBall(2);
    // Past the 1.317 s opening, so the idle card with its gauge is in the slot.
    h.RunSeconds(1.4);
    EXPECT_EQ(GaugeLabel(popup->goldTr[2]), "3/5") << "opened first: without the other capsule's card";
    EXPECT_EQ(popup->nextCardCount, 0);
    popup->ClickCapculeBall(0);
    h.RunSeconds(1.4);
    EXPECT_EQ(GaugeLabel(popup->goldTr[0]), "4/5");
}

// Goes through a completing card twice on one device. The first time checks the longer wait, the
// extra effects and the report; the second time checks that the effects are returned to the pool
// and that no second report is sent.
TEST_F(GachaRewardPageTest, ACompletedCostumeGlowsWaitsLongerAndIsReportedOncePerDevice) {
    network->costumeInfo->myCostumeList[1].item_cnt = 5; // 31 complete with this capsule's card
    LocalDataManager* local = LocalDataManager::Instance();
    // Two free draws and one coin draw make the total of 3 that the event must carry further down.
    local->SetFreeGachaCount();
    local->SetFreeGachaCount();
    local->SetGachaCount();
    BuildAndWait({{1, 31, 1}}, 0);
    popup->ClickCapculeBall(3);
    h.RunSeconds(1.35);
    EXPECT_EQ(Name(popup->normalTr), "FX_GachaBallCardMax");
    EXPECT_EQ(GaugeLabel(popup->normalTr), "5/5");
    ASSERT_EQ(popup->listBackgroundIdle.size(), 1u) << "the completed card's background effect";
    // The background effect has a GachaBallCard of its own. Its card part is switched off so that
    // a second card does not appear behind the real one.
    EXPECT_FALSE(popup->listBackgroundIdle[0]->GetComponent<GachaBallCard>()->CardRoot->activeSelf());
    EXPECT_TRUE(popup->isShowCostumeButtonFX) << "the costume buttons glow";
    EXPECT_EQ(Events("FISRST_COSTUME_COMPLETED_M"), 1);
    EXPECT_EQ(local->GetFirstCostumeMax(), 1);
    // A completed card waits 1.5 s before the usual 0.5 s, so the result is due at 1.317 + 2.0 =
    // 3.317 s after the tap. This run stops at 3.25 s and the next at 3.4 s.
    h.RunSeconds(1.9);
    EXPECT_FALSE(GachaRewardPageActive(popup->ResultObject)) << "1.5 s and 0.5 s more";
    h.RunSeconds(0.15);
    EXPECT_TRUE(GachaRewardPageActive(popup->ResultObject));

    // The event's parameters.
    const auto* event = [this]() -> const testing_support::ScriptedSocialNetwork::LoggedEvent* {
        // The returned pointer points into the event list, so it is read before the next draw can
        // add events and move them.
        for (const auto& e : sdk->events)
            if (e.name == "FISRST_COSTUME_COMPLETED_M") return &e;
        return nullptr;
    }();
    ASSERT_NE(event, nullptr);
    const platform::EventValue* type = event->parameters.Find("COMPLETED_COSTUME_TYPE");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(std::get<std::string>(*type), "Alice");
    EXPECT_NE(event->parameters.Find("PLAYER_HOW_MANY_CARD"), nullptr);
    EXPECT_EQ(event->valueToSum, 3.0f) << "the free and the coin draws made";
    const platform::EventValue* total = event->parameters.Find("GACHA_USE_TOTAL_COUNT");
    ASSERT_NE(total, nullptr);
    // std::get throws if the parameter holds another type, so this checks that the total is sent
    // as an int as well as its value.
    EXPECT_EQ(std::get<int>(*total), 3);

    // The next draw completes another costume: the device has reported its first already.
    GameObject* background = popup->listBackgroundIdle[0].get();
    // Entry 2 is costume 33, which needs 8 cards, so the next card completes it.
    network->costumeInfo->myCostumeList[2].item_cnt = 8;
    BuildAndWait({{1, 33, 1}}, 0);
    EXPECT_TRUE(popup->listBackgroundIdle.empty()) << "a new build returns the last page's effects";
    EXPECT_FALSE(engine::PoolManager::Pools(GachaBallCard::kEffectPool).IsSpawned(background));
    popup->ClickCapculeBall(3);
    // Longer than the 3.317 s a completed card takes, so a second report would have been sent by
    // now.
    h.RunSeconds(3.5);
    EXPECT_EQ(Name(popup->normalTr), "FX_GachaBallCardMax");
    EXPECT_EQ(Events("FISRST_COSTUME_COMPLETED_M"), 1) << "sent once";
}

// The capsule can be built and tapped, but its card has no owned record to take a count from. The
// tap must lead to the connection popup and close this one.
TEST_F(GachaRewardPageTest, ACardWithoutItsCostumeRecordClosesThePopupAndQueuesTheConnectionPopup) {
    BuildAndWait({{1, 32, 2}}, 0); // 32 has a catalogue entry but the player owns none
    popup->ClickCapculeBall(3);
    h.StepFrame();
    EXPECT_EQ(D::listPopup, std::vector<int>{D::POPUP_CONNECTION});
    // The connection popup is queued within one frame of the tap; the closing gets a second to
    // play out.
    h.RunSeconds(1.0);
    EXPECT_FALSE(popup->Switch->activeSelf()) << "closed, although the draw had left it busy";
}

// Calls the two label helpers directly, without building a page. Their text differs from the label
// on an opened ball: 7200 s is "120min" here and "2hr" there.
TEST_F(GachaRewardPageTest, TheSpareRewardLabelsShowTheCountOrWholeMinutes) {
    GameObject* holder = GameObject::CreateUI("Labels", popup->Main.get());
    engine::Image* icon = holder->AddComponent<engine::Image>();
    engine::Text* label = GameObject::CreateUI("Label", holder)->AddComponent<engine::Text>();
    const struct {
        int amount;
        const char* text;
    } cases[] = {{600, "x600"}, {1799, "x1799"}, {1800, "30min"}, {7200, "120min"}};
    // The change comes at 1800: 1799 is still a count, 1800 becomes 1800 / 60 = 30 minutes, and
    // longer times stay in minutes.
    for (const auto& c : cases) {
        popup->SetItemIconReward(icon, label, 16, c.amount);
        EXPECT_EQ(label->text, c.text) << c.amount;
    }
    // The sprite's number is not the item's id: item 16 uses icon 13.
    EXPECT_EQ(icon->sprite, "reward_icon_13");
    // Null is accepted for the two arguments in the middle, so a caller can leave them out. For a
    // costume the icon is named after its id and the amount is shown as a count.
    popup->SetCostumeReward(icon, label, nullptr, nullptr, 31, 3);
    EXPECT_EQ(label->text, "x3");
    EXPECT_EQ(icon->sprite, "costume_icon_31");
}

} // namespace
