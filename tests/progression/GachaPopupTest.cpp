// The capsule machine's popup (71) in a lobby-like popup scene over the game-server double:
// what the main page offers for each machine state, the draws and what a failed or short one
// leaves, the result page's buttons, the closet and play, the free timer's redraw, the free
// premium visit and the machines' explanation popup.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/popup/POPUP_DEFINE.h"
#include "engine/GameObject.h"
#include "engine/Renderers.h"
#include "progression/GachaInfoPopup.h"
#include "progression/GachaPopup.h"
#include "server/ServerTestFixture.h"
#include "support/PopupTestScene.h"
#include "support/ScriptedSocialNetwork.h"

namespace {

using D = POPUP_DEFINE;
using G = GameGlobalData;
using engine::GameObject;
using testing_support::GameServerDouble;
using testing_support::Reply;
using Capsule = GameServerDouble::Capsule;

// Drives the popup through its own click handlers and page methods, then compares three sides: the
// controls it shows, the client state in network and the globals, and what the server double and
// the event log recorded. SetMachine writes the same machine state to client and double, Open
// waits out the opening, a handler sends the draw, and AwaitDraw pumps frames until it has an
// answer. The popup, the popup queue and the globals outlive a single case, so the table-driven
// tests set or clear what they depend on at the top of their loops.
bool GachaPopupActive(const engine::Ref<GameObject>& object) { return object && object->activeSelf(); }
bool GachaPopupActive(const engine::Ref<engine::Text>& label) { return label && label->gameObject()->activeSelf(); }

// A missing event and a missing key both come back as "(none)", so a comparison fails with
// readable text instead of following a null pointer.
std::string Param(const testing_support::ScriptedSocialNetwork::LoggedEvent* event, std::string_view key) {
    const platform::EventValue* value = event ? event->parameters.Find(key) : nullptr;
    return value ? platform::EventValueText(*value) : "(none)";
}

class GachaPopupTest : public server_tests::ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        network->retry = 0;
        D::ResetForTest();
        sdk->Init([] {}, [](bool) {});
        account = server.CreateAccount();
        // The coins and the level are written twice, here at the double and below in the client's
        // record. They have to agree, because the popup decides from the client's copy while the
        // draw is charged at the double.
        server.EditAccount(account, [](GameServerDouble::Account& a) {
            a.coin = 500;
            a.game_level = 41;
        });
        LocalDataManager::Instance()->SetHVUID(account);
        UserGameDataContainer record;
        record.userInfo.hv_uid = account;
        record.userInfo.coin = 500;
        record.userInfo.game_level = 41;
        GameDataManager::Instance()->gameDataContainer = std::move(record);
        G::GameMaxLevel = 200;
        LoadPopupScene();
    }
    void TearDown() override {
        D::ResetForTest();
        ServerTest::TearDown();
    }

    void LoadPopupScene() {
        G::CURRENT_SCENE = G::LOBBY_SCENE;
        testing_support::LoadPopupScene(h, "Lobby", {G::LOBBY_SCENE}, false);
    }
    // The machine state on the device and at the double alike.
    void SetMachine(int paid, int sale, int freeWait = 3600) {
        // The popup draws its page from these three fields, while the double answers a draw from
        // its own account. Changing one side alone would let the page and the answer disagree. The
        // default wait of 3600 keeps the free timer from running out in tests that are not about
        // it; 0 makes the free machine ready.
        network->paidGachaCount = paid;
        network->salePayGacha = sale;
        network->freeGachaRemaintime = freeWait;
        server.EditAccount(account, [&](GameServerDouble::Account& a) {
            a.paidGachaCount = paid;
            a.salePayGacha = sale;
            a.gachaRemainTime = freeWait;
        });
    }
    GachaPopup* Open() {
        GachaPopup* popup = GachaPopup::Instance();
        popup->ShowPopup();
        // Sixty frames are one second here, enough for the opening to end. Handlers are called
        // only after that, because isTween marks the time in which taps are held. The check is an
        // EXPECT since an ASSERT cannot be used in a function that returns a value.
        PumpFrames(60);
        EXPECT_FALSE(popup->isTween) << "opened";
        return popup;
    }
    // Presses a main-page control and waits for the draw's answer (the reward page, or the
    // popup closed on a failure).
    bool AwaitDraw(GachaPopup* popup) {
        // True for a success and for a failure alike, so the caller still has to check which of
        // the two happened. The reward page must be hidden before the draw, or the wait would end
        // at once.
        return PumpUntil([popup] { return GachaPopupActive(popup->RewardObject) || !popup->IsOpen(); });
    }
    int Events(const std::string& name) const {
        int n = 0;
        for (const auto& event : sdk->events) n += event.name == name;
        return n;
    }
    const testing_support::ScriptedSocialNetwork::LoggedEvent* LastEvent(const std::string& name) const {
        // Searches from the newest event back. The result points into sdk->events, so it must be
        // read before that list is cleared.
        for (auto it = sdk->events.rbegin(); it != sdk->events.rend(); ++it)
            if (it->name == name) return &*it;
        return nullptr;
    }
    std::vector<std::string> SentFlags() const {
        // Collects the flags of the draws recorded so far, in sending order: "0" is the free
        // machine and "1" the coin machine. Comparing the whole list also proves that no second
        // draw was sent. A command without a flag shows as "?".
        std::vector<std::string> flags;
        for (const auto& envelope : server.Envelopes())
            for (const auto& command : envelope)
                if (command.cmd == "set_gacha") flags.push_back(command.params.value("flag", std::string("?")));
        return flags;
    }
    // The queue from the next popup on.
    static std::vector<int> NextPopups() {
        // Empties the queue while reading it, so a second call in the same case would return
        // nothing.
        std::vector<int> next;
        while (!D::IsEmpty()) next.push_back(D::GetNextPopup());
        return next;
    }

    testing_support::ScopedSocialNetwork sdk;
    std::string account;
};

// ---- the main page ----

TEST_F(GachaPopupTest, TheMainPageOffersTheCoinMachinesFreeNthSaleOrNormalDraw) {
    // The n-th draw is free when paid is a multiple of every, but not at 0 paid, although 0 % 5 is
    // 0 as well. The sale comes before it: 10 paid would be free, yet the sale button shows. With
    // every at 0 no draw is free, and paid must not be divided by it. The price stays 59 behind
    // the free button.
    const struct {
        const char* name;
        int paid, sale, every;
        bool normal, freeNth, saleButton;
        int price;
    } cases[] = {
        {"no draws yet", 0, 0, 5, true, false, false, 59},
        {"the fifth draw made", 5, 0, 5, false, true, false, 59},
        {"four made", 4, 0, 5, true, false, false, 59},
        {"six made", 6, 0, 5, true, false, false, 59},
        {"the sale", 3, 1, 5, false, false, true, 30},
        {"the sale replaces the free n-th draw", 10, 1, 5, false, false, true, 30},
        {"option 0: never free", 10, 0, 0, true, false, false, 59},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        G::coin_gacha_free_available = c.every;
        SetMachine(c.paid, c.sale);
        GachaPopup* popup = GachaPopup::Instance();
        // Draws the page directly, without the opening, so the loop needs no frames between cases.
        popup->InitPopup();
        EXPECT_EQ(GachaPopupActive(popup->CoinButtonObj), c.normal);
        EXPECT_EQ(GachaPopupActive(popup->CoinFreeButtonObj), c.freeNth);
        EXPECT_EQ(GachaPopupActive(popup->CoinSaleButtonObj), c.saleButton);
        EXPECT_EQ(popup->coinPrice, c.price);
        if (c.saleButton) {
            EXPECT_EQ(popup->SaleRateText->text, "50% off!");
            EXPECT_EQ(popup->SalePriceText->text, "30");
            EXPECT_EQ(popup->SaleNormalPriceText->text, "59");
        }
    }
    // The free machine: its button when ready, else its timer.
    GachaPopup* popup = GachaPopup::Instance();
    SetMachine(0, 0, 0);
    popup->InitPopup();
    EXPECT_TRUE(GachaPopupActive(popup->FreeButtonObj));
    EXPECT_FALSE(GachaPopupActive(popup->FreeTimerObj));
    // 3725 seconds are 1 * 3600 + 2 * 60 + 5, hence 01:02:05.
    SetMachine(0, 0, 3725);
    popup->InitPopup();
    EXPECT_FALSE(GachaPopupActive(popup->FreeButtonObj));
    EXPECT_TRUE(GachaPopupActive(popup->FreeTimerObj));
    EXPECT_EQ(popup->FreeTimeText->text, "01:02:05");
}

TEST_F(GachaPopupTest, TheMachineWindowsShowTheMarkedRowsOfEachMachine) {
    network->gachaRewardItemList.result.clear();
    // Machine 1 is the free one and 2 the coin one; tag 1 marks a row for the window.
    const auto row = [](int machine, int tag, int reward) {
        GachaRewardItem item;
        item.machine_type = machine;
        item.tag = tag;
        item.reward_1 = reward;
        return item;
    };
    // Four marked free rows (one too many), an unmarked one, two coin rows.
    for (const GachaRewardItem& item : {row(1, 1, 16), row(1, 0, 17), row(1, 1, 9), row(2, 1, 31), row(1, 1, 10),
                                        row(1, 1, 11), row(2, 1, 34)})
        network->gachaRewardItemList.result.push_back(item);
    GachaPopup* popup = GachaPopup::Instance();
    // The icons come from the image tables (empty in this scene): a filled slot loses its mark.
    for (const auto& icon : popup->FreeWindowIcons) icon->sprite = "unset";
    for (const auto& icon : popup->CoinWindowIcons) icon->sprite = "unset";
    popup->InitPopup();
    // The marked free rows are 16, 9, 10 and 11. The extra one must be dropped without writing
    // past the slots or spilling into the coin window, whose third slot is checked below.
    for (const auto& icon : popup->FreeWindowIcons) EXPECT_NE(icon->sprite, "unset");
    EXPECT_NE(popup->CoinWindowIcons[1]->sprite, "unset");
    EXPECT_EQ(popup->CoinWindowIcons[2]->sprite, "unset") << "two coin rows fill two slots";
}

// ---- the draws ----

TEST_F(GachaPopupTest, AFreeDrawShowsTheRewardPageAndReportsItsCapsule) {
    SetMachine(0, 0, 0);
    // One scripted capsule with reward 16 and amount 600 makes the reported text predictable:
    // "Type 16+600".
    server.ScriptCapsules(false, {{Capsule{16, 600}}});
    GachaPopup* popup = Open();
    popup->OnClickFreeButton();
    // Read before any frame is pumped, so the hold has to be set by the click itself and not by
    // the reply. Otherwise a second tap could send a second draw.
    EXPECT_TRUE(popup->isTween) << "taps wait for the answer";
    ASSERT_TRUE(AwaitDraw(popup));
    EXPECT_TRUE(GachaPopupActive(popup->RewardObject));
    EXPECT_EQ(SentFlags(), std::vector<std::string>{"0"});
    EXPECT_EQ(LocalDataManager::Instance()->GetFreeGachaCount(), 1);
    const auto* reward = LastEvent("GACHA_REWARD_FREE_M");
    ASSERT_NE(reward, nullptr);
    EXPECT_EQ(Param(reward, "GACHA_REWARD_SPECIFIC"), "Type 16+600");
    EXPECT_EQ(Param(reward, "FREE_GACHA_USE_TOTAL_COUNT"), "1");
    const auto* step = LastEvent("GACHA_POPUP_M");
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(Param(step, "STEP"), "2-2. Free Gacha");
    EXPECT_EQ(Events("COIN_CONSUMED_M_1"), 0);
}

TEST_F(GachaPopupTest, CoinDrawsAreSentAtTheShownPriceAndTheSaleCoversOneDraw) {
    const struct {
        const char* name;
        int paid, sale;
        int charged;       // at the double
        int coinEvents;    // the coins-spent event: none for a free draw
        const char* machineText;
    } cases[] = {
        {"normal", 1, 0, 59, 1, "Gacha Popup"},
        {"the free n-th draw goes as flag 1 at price 0", 5, 0, 0, 0, "Free Gacha  Reward Popup"},
        {"the sale", 2, 1, 30, 1, "Gacha Popup"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The sent commands, the events and the charges are cleared for each case, so the exact
        // lists below cover one draw. The draw counter on the device is left to add up and is
        // checked after the loop.
        server.ClearRecord();
        sdk->events.clear();
        server.EditAccount(account, [](GameServerDouble::Account& a) { a.gachaCharged.clear(); });
        SetMachine(c.paid, c.sale);
        GachaPopup* popup = Open();
        popup->OnClickCoinButton();
        ASSERT_TRUE(AwaitDraw(popup));
        ASSERT_TRUE(GachaPopupActive(popup->RewardObject));
        EXPECT_EQ(SentFlags(), std::vector<std::string>{"1"});
        // The list must hold exactly one charge. The free n-th draw still appears in it, with 0,
        // because it goes through the coin machine.
        EXPECT_EQ(server.AccountOf(account)->gachaCharged, std::vector<int>{c.charged});
        EXPECT_EQ(Events("COIN_CONSUMED_M_1"), c.coinEvents);
        EXPECT_EQ(network->salePayGacha, 0) << "the sale is off on the client after a coin draw";
        // The two coin values kept for the result page must differ by what the double charged: 59,
        // 0 and 30 in the three cases.
        EXPECT_EQ(popup->originCoin - popup->afterCoint, c.charged);
        const auto* reward = LastEvent("GACHA_REWARD_COIN_M");
        ASSERT_NE(reward, nullptr);
        EXPECT_EQ(Param(reward, "PRICE_IN_COIN"), std::to_string(c.charged));
        EXPECT_EQ(Param(reward, "GACHA_REWARD_SPECIFIC"),
                  "Type 31+2 and Type 16+600 and Type 10+1800");
        const auto* step = LastEvent("GACHA_POPUP_M");
        ASSERT_NE(step, nullptr);
        // The free n-th draw is reported as a coin draw too.
        EXPECT_EQ(Param(step, "STEP"), "2-3. Coin Gacha");
        (void)c.machineText; // the machine text is not sent
        // The test leaves as soon as the reward page appears, without waiting for the capsules, so
        // it releases the hold itself before closing. The 40 frames let the closing end before the
        // next case opens the popup again.
        popup->isTween = false;
        popup->Close();
        PumpFrames(40);
    }
    // The free n-th draw counts here as well, which makes 3 and not 2. The last report is
    // therefore no longer a first coin draw.
    EXPECT_EQ(LocalDataManager::Instance()->GetGachaCount(), 3);
    EXPECT_EQ(Param(LastEvent("GACHA_REWARD_COIN_M"), "IS_FIRST_TIME_COIN_GACHA"), "NO");
}

TEST_F(GachaPopupTest, TheClientsSaleResetHoldsWhenTheReplyKeepsTheSaleOn) {
    SetMachine(2, 1);
    GachaPopup* popup = Open();
    // The reply fits a sale draw, with coins going from 500 to 470 and paid draws from 2 to 3,
    // except that it still says sale_pay_gacha 1. It is queued after Open so that the draw is the
    // request it answers.
    server.QueueRaw(Reply::Json(R"([{"success":true,"id":0,"sale_pay_gacha":1,"paid_gacha_count":3,
        "reward":[{"reward_id":16,"reward_num":60},{"reward_id":17,"reward_num":60},{"reward_id":9,"reward_num":60}]},
        {"success":true,"id":1,"result":{"coin":470}},{"success":true,"id":2,"result":[]},
        {"success":true,"id":3,"specCostume":[],"myCostumeList":[],"chargeRemainTime":0}])"));
    popup->OnClickCoinButton();
    ASSERT_TRUE(AwaitDraw(popup));
    EXPECT_EQ(network->salePayGacha, 0);
    EXPECT_FALSE(GachaPopupActive(popup->CoinSaleButtonObj)) << "the page is drawn without the sale";
    // 3 paid draws are not a multiple of 5, so without the sale the normal button is the one left.
    EXPECT_TRUE(GachaPopupActive(popup->CoinButtonObj));
}

TEST_F(GachaPopupTest, AShortOrPartlyFailedDrawAppliesNothingAndQueuesTheConnectionPopupFirst) {
    // A full draw reply has four successful results. The first body has three, the second has four
    // but one lacks its success key, and in the last the third result failed although the first
    // already brings a reward and a paid count of 9.
    const char* bodies[] = {
        R"([{"success":true,"reward":[]},{"success":true,"result":{}},{"success":true,"result":[]}])",
        R"([{"success":true,"reward":[]},{"success":true,"result":{}},{"result":[]},{"success":true,"specCostume":[]}])",
        R"([{"success":true,"paid_gacha_count":9,"reward":[{"reward_id":16,"reward_num":60}]},
            {"success":true,"result":{}},{"success":false},{"success":true,"specCostume":[]}])",
    };
    for (const char* body : bodies) {
        SCOPED_TRACE(body);
        D::ResetForTest();
        SetMachine(1, 0);
        // Emptied first, so finding it empty after the draw proves that no reward was taken from
        // the bad reply.
        network->myGachaRewardList.clear();
        GachaPopup* popup = Open();
        // After the opening's own report, so the draw is the request that gets this reply.
        server.QueueRaw(Reply::Json(body));
        popup->OnClickCoinButton();
        ASSERT_TRUE(AwaitDraw(popup));
        PumpFrames(40);
        EXPECT_FALSE(popup->IsOpen());
        EXPECT_FALSE(popup->isTween);
        EXPECT_FALSE(network->isNetWorking) << "the network wait is taken down";
        // Still the 1 set above and not the 9 of the last body: nothing may be applied before the
        // whole reply has been checked.
        EXPECT_EQ(network->paidGachaCount, 1);
        EXPECT_TRUE(network->myGachaRewardList.empty());
        EXPECT_FALSE(network->costumeInfo.has_value());
        // The order matters: the connection popup comes first, and the gacha waits behind it so
        // the player returns to the machines.
        EXPECT_EQ(NextPopups(), (std::vector<int>{D::POPUP_CONNECTION, D::POPUP_GACHA}));
    }
}

TEST_F(GachaPopupTest, ShortOfCoinsOpensTheCoinShopFirstFromTheMainButtonAndTheMoreDraw) {
    server.EditAccount(account, [](GameServerDouble::Account& a) { a.coin = 10; });
    // Lowered on the client as well, since the refusal has to happen before anything is sent. 10
    // coins do not cover the normal price of 59.
    network->userInfo()->coin = 10;
    for (const bool moreDraw : {false, true}) {
        SCOPED_TRACE(moreDraw ? "more draw" : "main button");
        D::ResetForTest();
        // Set back for both cases, so the 6 below comes from the press just made and is not left
        // over from the one before.
        G::CoinShopLocation = 0;
        SetMachine(1, 0);
        GachaPopup* popup = Open();
        if (moreDraw) {
            popup->SetButton(true);
            popup->GachaMoreBuntton(0);
        } else {
            popup->OnClickCoinButton();
        }
        PumpFrames(40);
        EXPECT_FALSE(popup->IsOpen());
        EXPECT_EQ(G::CoinShopLocation, 6);
        EXPECT_EQ(NextPopups(), (std::vector<int>{D::POPUP_COINSHOP, D::POPUP_GACHA}));
    }
    // Nothing clears the sent commands between the two cases, so this one check covers both.
    EXPECT_TRUE(SentFlags().empty()) << "no draw is sent";
}

// ---- the result ----

TEST_F(GachaPopupTest, TheResultButtonsFollowTheDrawCountTheSaleAndTheVisit) {
    // The draws-left text shows only after a three-capsule draw: at 6 paid with every 5, one draw
    // of the new round is used and 4 are left. A due free draw replaces it and also shows after a
    // single capsule. The sale comes before the free draw, as on the main page. A free premium
    // visit offers no further draw, yet keeps the text about the next one being free.
    const struct {
        const char* name;
        bool three;
        int paid, sale, every;
        bool premium;
        bool moreFree, morePay, saleGroup;
        // No value means the label is hidden, which is not the same as an empty text.
        std::optional<std::string> explain;
    } cases[] = {
        {"three, no paid draws yet", true, 0, 0, 5, false, false, true, false, "5 more draws until a free one!"},
        {"three, four paid", true, 4, 0, 5, false, false, true, false, "1 more draws until a free one!"},
        {"three, six paid", true, 6, 0, 5, false, false, true, false, "4 more draws until a free one!"},
        {"three, option 10 at 3 paid: counted from 5", true, 3, 0, 10, false, false, true, false,
         "2 more draws until a free one!"},
        {"three, the free n-th draw due", true, 10, 0, 5, false, true, false, false, "Your next draw is free!"},
        {"three, option 0: no draws-left text", true, 7, 0, 0, false, false, true, false, std::nullopt},
        {"one, paid", false, 3, 0, 5, false, false, true, false, std::nullopt},
        {"one, the free n-th draw due", false, 5, 0, 5, false, true, false, false, "Your next draw is free!"},
        {"one, the sale", false, 5, 1, 5, false, false, true, true, std::nullopt},
        {"premium: no more draws", true, 5, 0, 5, true, false, false, false, "Your next draw is free!"},
        {"premium one with the sale", false, 2, 1, 5, true, false, false, false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        G::coin_gacha_free_available = c.every;
        SetMachine(c.paid, c.sale);
        GachaPopup* popup = GachaPopup::Instance();
        // Written for each case because the popup is shared, and a premium visit would otherwise
        // carry over into the next row.
        popup->isFreePremiumGacha = c.premium;
        // Set by hand so the check after the call shows that InitResultReward itself lets taps
        // through again.
        popup->isTween = true;
        popup->InitResultReward(c.three ? 1 : 0);
        EXPECT_FALSE(popup->isTween);
        EXPECT_EQ(GachaPopupActive(popup->MoreFreeButtonObj), c.moreFree);
        EXPECT_EQ(GachaPopupActive(popup->MorePayButtonObj), c.morePay);
        EXPECT_EQ(GachaPopupActive(popup->MoreSaleObj), c.saleGroup);
        EXPECT_EQ(GachaPopupActive(popup->ExplainText), c.explain.has_value());
        if (c.explain) {
            EXPECT_EQ(popup->ExplainText->text, *c.explain);
        }
        if (!c.premium) {
            // The price for the next draw is prepared here, and it stays 59 even when that draw is
            // free.
            EXPECT_EQ(popup->coinPrice, c.sale == 1 ? 30 : 59);
        }
    }
}

TEST_F(GachaPopupTest, TheStartUpVisitHidesPlayAndPlayQueuesTheLevelReached) {
    GachaPopup* popup = Open();
    G::isFirstSessionShowGachaPopup = true;
    popup->InitResultReward(0);
    EXPECT_FALSE(GachaPopupActive(popup->PlayButtonObj));
    // Switched on first, so the false below shows that PlayGame cleared it.
    G::isChampLeagueLevel = true;
    popup->PlayGame();
    PumpFrames(40);
    EXPECT_FALSE(popup->IsOpen());
    // 41 is the game_level that SetUp put in the client's record.
    EXPECT_EQ(G::NowPlayLevel, 41);
    EXPECT_FALSE(G::isChampLeagueLevel);
    EXPECT_EQ(NextPopups(), std::vector<int>{D::POPUP_LEVELINFO});
}

TEST_F(GachaPopupTest, TheClosetShowsNextAndTheGachaAfterIt) {
    for (const bool closetQueued : {false, true}) {
        SCOPED_TRACE(closetQueued ? "the closet already queued" : "nothing queued");
        D::ResetForTest();
        // A popup already waiting shows that the closet goes to the front and not to the end. In
        // the second case the queue is level info, closet, quest, and the closet has to move up
        // from the middle with the gacha right behind it.
        D::Add(D::POPUP_LEVELINFO);
        if (closetQueued) D::Add(D::POPUP_COSTUME);
        if (closetQueued) D::Add(D::POPUP_QUEST);
        network->costumeInfo.emplace(); // the steps' event needs the costume record
        GachaPopup* popup = Open();
        popup->ClickShowCostumePopup(0);
        PumpFrames(40);
        EXPECT_FALSE(popup->IsOpen());
        const std::vector<int> next = NextPopups();
        // Guards the two indexed reads below; what follows them in the queue is left open.
        ASSERT_GE(next.size(), 2u);
        EXPECT_EQ(next[0], D::POPUP_COSTUME);
        EXPECT_EQ(next[1], D::POPUP_GACHA);
    }
    EXPECT_EQ(Param(LastEvent("GACHA_POPUP_M"), "STEP"), "1-1. Popup Costume");
}

TEST_F(GachaPopupTest, LeavingTheRewardPageShowsTheMachinesAgainAndThePremiumVisitCloses) {
    SetMachine(1, 0);
    network->costumeInfo.emplace(); // the steps' event needs the costume record
    GachaPopup* popup = Open();
    // Stands in for a finished draw: the page is switched on directly, so no request is needed to
    // test leaving it.
    engine::SetActive(popup->RewardObject, true);
    popup->CloseRewardObject();
    EXPECT_FALSE(GachaPopupActive(popup->RewardObject));
    EXPECT_TRUE(popup->IsOpen());
    // Going back to the machines reports the opening step again.
    EXPECT_EQ(Param(LastEvent("GACHA_POPUP_M"), "STEP"), "0. Popup Opened");

    // A sale offered by the last draw: the page is drawn again with it.
    network->salePayGacha = 1;
    engine::SetActive(popup->RewardObject, true);
    popup->CloseRewardObject();
    EXPECT_FALSE(GachaPopupActive(popup->RewardObject));
    EXPECT_TRUE(GachaPopupActive(popup->CoinSaleButtonObj));

    // The event sale's free premium draw: its page, no more draws, and leaving it closes.
    popup->InitFreePremiumGachaPage();
    EXPECT_TRUE(popup->isFreePremiumGacha);
    EXPECT_TRUE(GachaPopupActive(popup->RewardObject));
    popup->InitResultReward(1);
    EXPECT_FALSE(GachaPopupActive(popup->MorePayButtonObj));
    EXPECT_FALSE(GachaPopupActive(popup->MoreFreeButtonObj));
    // In an ordinary visit this call returned to the machines; with isFreePremiumGacha set it
    // closes the popup.
    popup->CloseRewardObject();
    PumpFrames(40);
    EXPECT_FALSE(popup->IsOpen());
    // The next full opening is an ordinary visit again.
    Open();
    EXPECT_FALSE(popup->isFreePremiumGacha);
}

// ---- the free timer ----

TEST_F(GachaPopupTest, TheFreeTimerRedrawsOnceAtOneAndAlsoWhenAFrameStepsFromTwoToZero) {
    // The countdown normally passes through 1, but a long frame can skip it. The jump case goes
    // from 2 straight to 0, so a redraw tied to seeing exactly 1 would not come.
    for (const bool jump : {false, true}) {
        SCOPED_TRACE(jump ? "2 -> 0" : "at 1");
        SetMachine(0, 0, 3600);
        GachaPopup* popup = Open();
        ASSERT_TRUE(GachaPopupActive(popup->FreeTimerObj));
        network->freeGachaRemaintime = jump ? 2 : 1;
        // One frame lets the popup take in the new value before the jump case replaces it with 0.
        PumpFrames(1);
        if (jump) network->freeGachaRemaintime = 0; // a long frame took both seconds
        PumpFrames(30);                             // half a second: still waiting
        EXPECT_EQ(popup->FreeTimeText->text, "00:00:0" + std::string(jump ? "2" : "1"));
        EXPECT_TRUE(GachaPopupActive(popup->FreeTimerObj));
        // With the 31 frames before, this makes 71, just over the second after which the redraw is
        // due.
        PumpFrames(40);
        EXPECT_EQ(network->freeGachaRemaintime, 0);
        EXPECT_TRUE(GachaPopupActive(popup->FreeButtonObj)) << "redrawn with the free machine's button";
        EXPECT_FALSE(GachaPopupActive(popup->FreeTimerObj));
        // Once: no second redraw follows (it would show the button again).
        engine::SetActive(popup->FreeButtonObj, false);
        // Two more seconds with the button hidden by hand: a repeated redraw would switch it on
        // again.
        PumpFrames(120);
        EXPECT_FALSE(GachaPopupActive(popup->FreeButtonObj));
        popup->Close();
        PumpFrames(40);
    }
}

TEST_F(GachaPopupTest, TheFreeTimerOverTheRewardPageRedrawsOnlyTheFreeMachine) {
    SetMachine(0, 0, 1);
    GachaPopup* popup = Open();
    engine::SetActive(popup->RewardObject, true);
    // A little over a second, so the wait of 1 has ended. A redraw of the whole page here would
    // take down the reward page.
    PumpFrames(70);
    EXPECT_TRUE(GachaPopupActive(popup->RewardObject)) << "the capsules being opened stay";
    EXPECT_TRUE(GachaPopupActive(popup->FreeButtonObj));
}

// ---- the info panel and the explanations ----

TEST_F(GachaPopupTest, TheInfoPanelHoldsTapsAndTheExplanationsShowEachMachinesTexts) {
    GachaPopup* popup = Open();
    popup->OnClickInfoButton();
    EXPECT_TRUE(GachaPopupActive(popup->InfoObject));
    // The panel uses the same hold as a running draw, so closing it has to release the hold or the
    // machines would stay dead.
    EXPECT_TRUE(popup->isTween);
    popup->CloseInfo();
    EXPECT_FALSE(GachaPopupActive(popup->InfoObject));
    EXPECT_FALSE(popup->isTween);
    EXPECT_FALSE(GachaPopupActive(popup->TutorialObject)) << "the hand only in the tutorial";

    const struct {
        GachaInfoPopup::TYPE type;
        bool free, premium, gold;
        const char* title;
    } cases[] = {
        {GachaInfoPopup::TYPE::FREE, true, false, false, "Free Capsule"},
        {GachaInfoPopup::TYPE::COIN, false, true, true, "Coin Capsules"},
    };
    for (const auto& c : cases) {
        // Both buttons open the same popup, and the one pressed decides the texts. The coin
        // machine shows two blocks, premium and gold, and the free machine shows one. The free
        // blocks must be off again when the coin case reuses the popup.
        c.type == GachaInfoPopup::TYPE::FREE ? popup->OnClickFreeGachaInfo() : popup->OnClickCoinGachaInfo();
        GachaInfoPopup* info = GachaInfoPopup::Instance();
        ASSERT_NE(info, nullptr);
        PumpFrames(40);
        EXPECT_TRUE(info->Shown());
        EXPECT_EQ(GachaPopupActive(info->freeInfoObj), c.free);
        EXPECT_EQ(GachaPopupActive(info->premiumInfoObj), c.premium);
        EXPECT_EQ(GachaPopupActive(info->goldInfoObj), c.gold);
        EXPECT_EQ(info->titleText->text, c.title);
        // The explanations lie over the gacha without becoming the current popup, so closing them
        // needs no change of state.
        EXPECT_EQ(D::POPUP_STATE(), D::POPUP_GACHA) << "the state stays the gacha's";
        info->OnCloseClick();
        info->OnCloseClick(); // a second tap while closing does nothing
        PumpFrames(40);
        EXPECT_FALSE(info->Shown());
        // The blocker has to go away together with the popup, which is checked after the closing
        // frames.
        EXPECT_FALSE(GachaPopupActive(info->blockerObj));
    }
}

} // namespace
