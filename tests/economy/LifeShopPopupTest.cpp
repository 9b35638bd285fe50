// Popup 7 in both scenes over the scripted ads SDK and our game server: which frame the shop
// opens on, the coin refill and where its failures lead, the life for a video and the cross
// promotion after a shop left without acting. A failed report plays on the double.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analytics/notifications/AskPushPopup.h"
#include "analytics/notifications/IosPushManager.h"
#include "core/GameConstant.h"
#include "core/GameDataManager.h"
#include "core/LocalDataManager.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupManager.h"
#include "economy/AdManager.h"
#include "economy/AdRewardPopup.h"
#include "economy/LifeManager.h"
#include "economy/LifeShopPopup.h"
#include "engine/Renderers.h"
#include "economy/PopupPlayerFixture.h"
#include "server/ServerTestFixture.h"
#include "gameserver/GameData.h"
#include "gameserver/GameServer.h"
#include "social/FacebookManager.h"
#include "support/ScriptedAdSdk.h"
#include "support/ScriptedSocialNetwork.h"

namespace {

using D = POPUP_DEFINE;
using G = GameGlobalData;
using engine::GameObject;
using Step = testing_support::ScriptedAdSdk::Step;

// A player at level 40 with 1,000 coins, three life videos left and the refill row of the
// server's price, in either scene's bare popup scene with a loaded rewarded video.
template <class Player>
class LifeShop : public Player {
protected:
    // Taken from the player fixture and known at compile time. The branches that test it with if
    // constexpr may name members that only one of the two fixtures has, because the branch not
    // taken is not instantiated.
    static constexpr bool kOurServer = Player::kOurServer;

    // Order matters here. The price has to be known before the refill row is built, the record is
    // complete before it is handed over, and the rewarded video is loaded before a test opens the
    // shop, since the lobby falls back to the refill frame without one.
    void SetUp() override {
        Player::SetUp();
        // The prefix is needed because the base class is a template parameter: without it the
        // compiler would not look for the name there.
        this->playScenePump = false;
        UserGameDataContainer record = this->NewPlayer(1000, 40);
        this->network->retry = 0;
        if constexpr (kOurServer) {
            // The price comes from the running server's own configuration, so the amount the
            // client shows and the amount the server takes are the same.
            price = static_cast<int>(this->game->config().Data().LifePrice());
        } else {
            price = 900;
            // The double is told the price that goes into the client's row. 900 lies below the
            // player's 1000 coins, so one refill can be paid.
            this->server.SetLifePrice(price);
        }
        // Tests use half the price as a balance that is too small. For prices above 1 the integer
        // half is at least 1 and still below the price.
        ASSERT_GT(price, 1);
        record.ad_life_available_cnt = 3;
        LifList_json refill;
        // The shop looks for the row with this id. A list without it offers no refill, even if
        // other rows carry a price.
        refill.iid = 1;
        refill.life_cnt = 5;
        refill.price = price;
        record.lifeList = {refill};
        // The record is moved from here and must not be read afterwards. Later changes go through
        // Data() and User().
        this->UseRecord(std::move(record));
        social->Init([] {}, [](bool) {});
        sdk->answerAtOnce = true;
        lives = LifeManager::Instance();
        // Out of lives is the starting point, which together with the loaded video makes the shop
        // open on its advertisement frame unless a test changes something.
        lives->life = 0;
        ads = AdManager::Instance();
        ads->InitAdMediation();
        ASSERT_TRUE(this->PumpUntil([this] { return ads->IsAdLoaded(); }));
    }
    // Returns the live container, not a copy, so a test changes the player's data in place and the
    // shop sees it at its next read.
    UserGameDataContainer& Data() { return *GameDataManager::Instance()->gameDataContainer; }
    UserInfo_Jons& User() { return Data().userInfo; }

    // How many of that command arrived (an "action_ad" of that act when `act` is given).
    int Sent(const std::string& cmd, int act = 0) const {
        // An act of 0 counts all commands of that name. A command without the field reads as 0 and
        // so never matches a specific act.
        int n = 0;
        if constexpr (kOurServer) {
            for (const engine::Json& params : this->ParamsOf(cmd))
                if (act == 0 || params.value("action_act", 0) == act) ++n;
        } else {
            // One request can carry several commands, so the double's log is walked on two levels.
            for (const auto& envelope : this->server.Envelopes())
                for (const auto& command : envelope)
                    if (command.cmd == cmd && (act == 0 || command.params.value("action_act", 0) == act)) ++n;
        }
        return n;
    }
    // 70 frames are enough for the opening and closing animations of these popups; Open checks
    // this through isTween.
    void Settle() { this->PumpFrames(70); }

    // Opens the twin of the running scene with its animation over.
    template <class Shop>
    Shop& Open() {
        // Non-fatal checks are used because GoogleTest's ASSERT macros need a function returning
        // void, and this one returns the shop. The popup state is checked too, since later presses
        // depend on the shop being the popup on screen.
        Shop* shop = Shop::Instance();
        EXPECT_NE(shop, nullptr);
        shop->ShowPopup();
        Settle();
        EXPECT_EQ(D::GetNowPopupState(), D::POPUP_LIFESHOP);
        EXPECT_FALSE(shop->isTween);
        return *shop;
    }
    template <class Shop>
    void CloseAndClear(Shop& shop) {
        // The queue is emptied after the close has finished, because closing can itself queue a
        // promotion or a prompt. The state goes to 0 so that the next Open starts with no popup on
        // screen.
        shop.Close();
        Settle();
        D::Clear();
        D::POPUP_STATE(0);
    }
    // An unset reference counts as inactive, so frames without a given object can be checked in
    // the same way.
    static bool Active(const engine::Ref<GameObject>& object) { return object && object->activeSelf(); }

    testing_support::ScopedAdSdk sdk;
    testing_support::ScopedSocialNetwork social;
    AdManager* ads = nullptr;
    LifeManager* lives = nullptr;
    int price = 0; // the refill's coins
};

// The same player runs on two back ends. Failing replies can be scripted on the double alone,
// which is why the failed report has its own fixture and the other tests use the first one.
class LifeShopTest : public LifeShop<economy_tests::PopupPlayerRunTest> {};
class LifeShopFaultTest : public LifeShop<economy_tests::PopupPlayerTest> {};

// ---- frames ----

TEST_F(LifeShopTest, TheFrameFollowsThePlayerAndTheAdvertisementsAndOnlyAdFramesReportAnImpression) {
    // The defaults describe a player who gets the advertisement frame, and a row mostly turns one
    // condition away from them. The last field concerns the button inside the refill frame, which
    // hides while lives remain or are unlimited.
    struct Case {
        const char* name;
        bool inLevel = false;
        int payCount = 0;
        int unlockLevel = 0; // an advertisement rule row with this unlock level; 0: no row
        bool unlimited = false;
        int adsLeft = 3;
        bool blocked = false;
        bool unloaded = false;
        int life = 0;
        bool frame2Option = false;
        int days = 0;
        LifeShopFrame frame;
        bool buyShown; // frame 0's refill
    };
    // Both limits are inclusive. The player is at level 40, so a rule for 41 blocks the
    // advertisement and one for 40 allows it; 28 days give the second advertisement frame and 27
    // the first. A missing video matters in the lobby but not in a level, where the advertisement
    // frame stays.
    const Case cases[] = {
        {"a payer", false, 1, 0, false, 3, false, false, 0, false, 0, LifeShopFrame::Refill, true},
        {"below the rule's unlock level", false, 0, 41, false, 3, false, false, 0, false, 0, LifeShopFrame::Refill,
         true},
        {"at the rule's unlock level", false, 0, 40, false, 3, false, false, 0, false, 0, LifeShopFrame::Ad, false},
        {"unlimited lives", false, 0, 0, true, 3, false, false, 0, false, 0, LifeShopFrame::Refill, false},
        {"no life advertisements left", false, 0, 0, false, 0, false, false, 0, false, 0, LifeShopFrame::Refill,
         true},
        {"advertisements blocked", false, 0, 0, false, 3, true, false, 0, false, 0, LifeShopFrame::Refill, true},
        {"no video loaded in the lobby", false, 0, 0, false, 3, false, true, 0, false, 0, LifeShopFrame::Refill,
         true},
        {"no video loaded in a level", true, 0, 0, false, 3, false, true, 0, false, 0, LifeShopFrame::Ad, false},
        {"two lives", false, 0, 0, false, 3, false, false, 2, false, 0, LifeShopFrame::Refill, false},
        {"out of lives", false, 0, 0, false, 3, false, false, 0, false, 0, LifeShopFrame::Ad, false},
        {"out of lives in a level", true, 0, 0, false, 3, false, false, 0, false, 0, LifeShopFrame::Ad, false},
        {"frame 2 on, 28 days", false, 0, 0, false, 3, false, false, 0, true, 28, LifeShopFrame::Ad2, false},
        {"frame 2 on, 27 days", false, 0, 0, false, 3, false, false, 0, true, 27, LifeShopFrame::Ad, false},
        {"frame 2 off, 40 days", false, 0, 0, false, 3, false, false, 0, false, 40, LifeShopFrame::Ad, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadPopupScene(c.inLevel ? G::INGAME_SCENE : G::LOBBY_SCENE);
        User().pay_count = c.payCount;
        // Removes the rule left by an earlier row. Rows with an unlock level of 0 run with an
        // empty list, and the day rows are among them.
        Data().ADList.clear();
        if (c.unlockLevel) {
            ADList_Json rule;
            rule.ad_type = static_cast<int>(GameConstant::ADType::R_LIFE_ADD_1);
            rule.unlock_level = c.unlockLevel;
            rule.reg_since_ago = 28;
            Data().ADList = {rule};
        }
        // Must come before the two assignments below: the restart sets freeFeedTime to 0 and would
        // wipe the 3600 s of the unlimited row. It also gives each row a fresh period.
        lives->InitLifeTick();
        lives->isFreeLife = c.unlimited ? 1 : 0;
        lives->freeFeedTime = c.unlimited ? 3600 : 0;
        lives->life = c.life;
        Data().ad_life_available_cnt = c.adsLeft;
        // Advertisements count as blocked once the retry counter has reached its limit, so setting
        // the counter is enough to simulate it.
        ads->retryCount = c.blocked ? GameConstant::AD_RETRY_COUNT : 0;
        if (c.unloaded) {
            // Switched off before the show. Otherwise the load that follows the used-up video
            // would be answered at once and the row would have a video again.
            sdk->answerAtOnce = false;
            sdk->rewardedShow = {Step::Closed};
            ads->ShowAd(); // uses the loaded video up; the next load waits
            Settle();
            ASSERT_FALSE(ads->IsAdLoaded());
        }
        G::useLifeShopFrame2 = c.frame2Option;
        User().reg_since_ago = c.days;
        LocalDataManager::Instance()->SetRegSinceAgo();
        // Commands from the set-up and earlier rows are dropped, so the impression count below
        // starts at 0.
        ForgetCommands();

        // A generic lambda, because the lobby and level shops are separate classes that share
        // these member names.
        const auto check = [&](auto& shop) {
            EXPECT_EQ(shop.frame, c.frame);
            EXPECT_EQ(Active(shop.goShopFrame1), c.frame == LifeShopFrame::Ad);
            EXPECT_EQ(Active(shop.goShopFrame2), c.frame == LifeShopFrame::Ad2);
            EXPECT_EQ(Active(shop.goButtonBuy), c.buyShown);
            // Gives the impression time to go out. For the refill frame the wait matters just as
            // much: an impression sent by mistake has to arrive before a count of 0 means
            // anything.
            PumpFrames(20);
            EXPECT_EQ(Sent("action_ad", static_cast<int>(GameConstant::ADActionType::IMPRESSION)),
                      c.frame == LifeShopFrame::Refill ? 0 : 1);
            CloseAndClear(shop);
        };
        if (c.inLevel)
            check(Open<InGameLifeShopPopup>());
        else
            check(Open<LifeShopPopup>());

        // Puts the ad double back for the next row: immediate answers, a full video script, then
        // an answer to the load left hanging. Without it the rows after this one would open with
        // no video.
        if (c.unloaded) {
            sdk->answerAtOnce = true;
            sdk->rewardedShow = {Step::Opening, Step::Started, Step::Rewarded, Step::Closed};
            sdk->AnswerRewardedLoads();
        }
    }
}

// While unlimited lives run the count gives way to the sign; the time counts down either way.
TEST_F(LifeShopTest, TheFrameUpdateShowsTheUnlimitedSignOrTheCountAndTheTime) {
    LoadPopupScene(G::LOBBY_SCENE);
    // Two lives open the refill frame, and as they are below 5 a period is running, so the time
    // text has something to show.
    lives->life = 2;
    LifeShopPopup& shop = Open<LifeShopPopup>();
    EXPECT_EQ(shop.lifeText->text, "2");
    EXPECT_FALSE(Active(shop.infiniteLifeObj));
    EXPECT_EQ(shop.lifeTimeText->text, lives->RefreshLifeTime());
    EXPECT_FALSE(shop.lifeTimeText->text.empty());
    // Restarts first and sets the values after, because the restart zeroes the duration. The count
    // then has to disappear without the shop being opened again.
    lives->InitLifeTick();
    lives->isFreeLife = 1;
    lives->freeFeedTime = 600;
    PumpFrames(2);
    EXPECT_FALSE(shop.lifeText->gameObject()->activeSelf());
    EXPECT_TRUE(Active(shop.infiniteLifeObj));
    // Two texts are accepted because the frames just run may or may not cross a second: 600 s left
    // reads "10:00", 599 s reads "09:59".
    EXPECT_TRUE(shop.lifeTimeText->text == "10:00" || shop.lifeTimeText->text == "09:59") << shop.lifeTimeText->text;
}

// ---- the coin refill ----

TEST_F(LifeShopTest, TheRefillPathsInTheLobby) {
    struct Case {
        const char* name;
        int clientCoins;
        int serverCoins;
        bool online;
        std::vector<int> queuedAfter; // the queue's first entries once the press is handled
        bool stays;                   // the shop is still open afterwards
        int lifeAfter;
    };
    const int shortOf = price / 2;
    // The end of the queue is shown first, so the shop listed before the coin shop comes back
    // after it. In the third row the client believes it has 1000 coins and sends the purchase,
    // while the server's lower balance refuses it; this is the one way to reach a refusal while
    // online.
    const Case cases[] = {
        {"coins short: the coin shop, then the shop again", shortOf, shortOf, true,
         {D::POPUP_LIFESHOP, D::POPUP_COINSHOP}, false, 0},
        {"offline: the connection notice, then the shop", 1000, 1000, false, {D::POPUP_LIFESHOP, D::POPUP_CONNECTION},
         false, 0},
        {"the server refuses while online: the shop stays", 1000, shortOf, true, {}, true, 0},
        {"granted, nothing waiting: full lives, the shop stays", 1000, 1000, true, {}, true, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadPopupScene(G::LOBBY_SCENE);
        lives->life = 0;
        User().coin = c.clientCoins;
        // The two balances are set apart from each other, since the client checks its own before
        // sending and the server decides by its own.
        SetAccount("coin", c.serverCoins);
        reachability->SetOnline(c.online);
        LifeShopPopup& shop = Open<LifeShopPopup>();
        EXPECT_EQ(shop.lifePriceText->text, std::to_string(price));
        EXPECT_TRUE(Active(shop.buyButton0));
        ForgetCommands();
        shop.OnClickBuyLife_0();
        // The press leads to a request only if the client is online and its own balance covers the
        // price. The two other rows are settled on the client.
        const bool sent = c.online && c.clientCoins >= price;
        if (sent) {
            // The command's arrival alone is too early. The network must also be idle again, so
            // that the answer has been handled before lives and coins are compared.
            ASSERT_TRUE(PumpUntil([&] { return Sent("life_buy") == 1 && !network->isNetWorking; }));
        } else {
            EXPECT_TRUE(shop.isTween) << "closing at once";
        }
        // Guards the iterator arithmetic below, which would run past the end of a shorter queue.
        // Only the first entries are compared, so further ones are allowed.
        ASSERT_GE(D::listPopup.size(), c.queuedAfter.size());
        EXPECT_EQ(std::vector<int>(D::listPopup.begin(), D::listPopup.begin() + c.queuedAfter.size()), c.queuedAfter);
        if (!c.queuedAfter.empty() && c.queuedAfter[1] == D::POPUP_COINSHOP) {
            EXPECT_EQ(G::CoinShopLocation, 4);
        }
        if (sent) {
            // A closing popup still counts as open while its animation runs, so staying means open
            // and not animating.
            EXPECT_EQ(shop.IsOpen() && !shop.isTween, c.stays);
        }
        EXPECT_EQ(lives->life, c.lifeAfter);
        if (c.lifeAfter == 5) {
            EXPECT_EQ(shop.lifeCountFrame1->text, "5");
            EXPECT_EQ(shop.frame, LifeShopFrame::Refill);
            EXPECT_EQ(User().coin, 1000 - price) << "the server's balance";
            EXPECT_EQ(Account("coin"), 1000 - price);
        }
        // More frames before the count, so a second purchase sent late would show up as 2.
        PumpFrames(20);
        EXPECT_EQ(Sent("life_buy"), sent ? 1 : 0);
        reachability->SetOnline(true);
        // Rows in which the shop stayed open close it here; in the others it is already closing.
        // The queue is then emptied for both.
        if (shop.IsOpen()) CloseAndClear(shop);
        D::Clear();
        D::POPUP_STATE(0);
    }
}

// Without row 1 no price is known: neither refill button nor price shows, and a press buys nothing.
TEST_F(LifeShopTest, WithoutRowOneTheRefillIsNotOffered) {
    LoadPopupScene(G::LOBBY_SCENE);
    LifList_json other;
    other.iid = 2;
    other.price = 300;
    Data().lifeList = {other};
    // No coins at all, so any assumed price above 0 would send the press to the coin shop. The
    // empty queue below shows that none was assumed.
    User().coin = 0;
    User().pay_count = 1; // frame 0, which holds the refill
    LifeShopPopup& shop = Open<LifeShopPopup>();
    EXPECT_FALSE(shop.hasRefillPrice);
    EXPECT_FALSE(Active(shop.buyButton0));
    EXPECT_FALSE(Active(shop.buyButton1));
    ForgetCommands();
    // Called directly because both buttons are hidden, so this reaches the check inside the
    // purchase itself.
    shop.BuyLife();
    PumpFrames(20);
    EXPECT_EQ(Sent("life_buy"), 0);
    EXPECT_TRUE(D::IsEmpty()) << "no coin shop for a price nobody knows";
    EXPECT_TRUE(shop.IsOpen());
}

// A failed game-initialisation request closes the shop on screen for the connection popup.
TEST_F(LifeShopTest, AFailedInitialisationClosesTheShopForTheConnectionPopup) {
    LoadPopupScene(G::LOBBY_SCENE);
    LifeShopPopup& shop = Open<LifeShopPopup>();
    ASSERT_EQ(D::GetNowPopupState(), D::POPUP_LIFESHOP);
    // Calls the network's failure handling by hand instead of provoking a failed request. The
    // frames after it leave time for the shop to close and the next popup to open.
    network->PostPopupProcess();
    PumpFrames(60);
    EXPECT_FALSE(shop.IsOpen());
    EXPECT_EQ(D::GetNowPopupState(), D::POPUP_CONNECTION) << "the connection popup follows";
}

// In a level the network is asked first, and a refill after a failed level retries at once.
TEST_F(LifeShopTest, InALevelTheNetworkComesFirstAndARefillTurnsTheFailPopupIntoThePreLevelPopup) {
    LoadPopupScene(G::INGAME_SCENE);
    // Offline and short of coins: the connection notice, not the coin shop.
    User().coin = price / 2;
    // Both obstacles are present at once, so the queue tells which is checked first: it names the
    // connection popup and not the coin shop.
    reachability->SetOnline(false);
    // This reference is used again at the end of the test. The scene is not loaded again in
    // between, and Open fetches the shop through Instance(), so it still refers to the shop on
    // screen.
    InGameLifeShopPopup& shop = Open<InGameLifeShopPopup>();
    shop.OnClickBuyLife_0();
    EXPECT_EQ(D::listPopup, (std::vector<int>{D::POPUP_LIFESHOP, D::POPUP_CONNECTION}));
    Settle();
    D::Clear();
    D::POPUP_STATE(0);
    reachability->SetOnline(true);

    // Online and short, after a fail: the coin shop.
    D::Add(D::POPUP_LEVELFAIL);
    Open<InGameLifeShopPopup>().OnClickBuyLife_1();
    // The fail popup stays at the bottom of the queue, so it returns after the coin shop and the
    // life shop are done.
    ASSERT_GE(D::listPopup.size(), 3u);
    EXPECT_EQ(std::vector<int>(D::listPopup.begin(), D::listPopup.begin() + 3),
              (std::vector<int>{D::POPUP_LEVELFAIL, D::POPUP_LIFESHOP, D::POPUP_COINSHOP}));
    Settle();
    D::Clear();
    D::POPUP_STATE(0);

    // Enough coins after a fail: full lives, the fail popup replaced by the pre-level popup.
    User().coin = 1000;
    // The fail popup is what tells the shop that a level was just lost. After the refill it must
    // be gone from the queue, with the pre-level popup in its place, so the player goes straight
    // to a new try.
    D::Add(D::POPUP_LEVELFAIL);
    Open<InGameLifeShopPopup>().OnClickBuyLife_0();
    ASSERT_TRUE(PumpUntil([&] { return lives->life == 5; }));
    EXPECT_EQ(D::listPopup, std::vector<int>{D::POPUP_LEVELINFO});
    EXPECT_TRUE(shop.isTween) << "closing for the waiting popup";
    Settle();
    EXPECT_FALSE(shop.IsOpen());
}

// ---- the life for a video ----

TEST_F(LifeShopTest, BlockedAdvertisementsShowTheExhaustedNoticeThenTheShop) {
    LoadPopupScene(G::LOBBY_SCENE);
    LifeShopPopup& shop = Open<LifeShopPopup>();
    // The starting frame is checked because the block comes after the opening. Set earlier, it
    // would have put the shop on the refill frame, which has no video to press.
    ASSERT_EQ(shop.frame, LifeShopFrame::Ad);
    ads->retryCount = GameConstant::AD_RETRY_COUNT;
    shop.OnClickAdForLife_1();
    EXPECT_EQ(D::listPopup, (std::vector<int>{D::POPUP_LIFESHOP, D::POPUP_AD_EXHAUSTED}));
    EXPECT_EQ(sdk->rewardedShows, 0);
    ASSERT_TRUE(PumpUntil([] { return D::GetNowPopupState() == D::POPUP_AD_EXHAUSTED; }));
    Settle();
    // Closing the notice lets the queue bring the shop back. The frame is chosen again at each
    // opening, which is how the same shop object can now show the refill.
    PopupManager::Instance()->ClosePopup(D::POPUP_AD_EXHAUSTED);
    ASSERT_TRUE(PumpUntil([] { return D::GetNowPopupState() == D::POPUP_LIFESHOP; }));
    Settle();
    EXPECT_EQ(shop.frame, LifeShopFrame::Refill) << "reopened: blocked advertisements leave the refill";
}

// A load failure reported while the shop is open, once advertisements count as blocked.
TEST_F(LifeShopTest, ALoadFailureThatBlocksAdvertisementsStepsAsideForTheNotice) {
    LoadPopupScene(G::LOBBY_SCENE);
    LifeShopPopup& shop = Open<LifeShopPopup>();
    // The event is raised by hand and does not move the retry counter to its limit, so the same
    // event is tried once below the limit and once at it.
    ads->OnAdFailedToLoad.Invoke("no fill");
    EXPECT_TRUE(D::IsEmpty()) << "not blocked yet";
    ads->retryCount = GameConstant::AD_RETRY_COUNT;
    ads->OnAdFailedToLoad.Invoke("no fill");
    EXPECT_EQ(D::listPopup, (std::vector<int>{D::POPUP_LIFESHOP, D::POPUP_AD_EXHAUSTED}));
    Settle();
    EXPECT_FALSE(shop.IsOpen());
    // Emptied so that anything added by the next event would be seen. The shop must drop its
    // listener on closing, or a failure reported later would queue popups for a shop that is gone.
    D::Clear();
    ads->OnAdFailedToLoad.Invoke("no fill");
    EXPECT_TRUE(D::IsEmpty()) << "a closed shop no longer listens";
}

TEST_F(LifeShopTest, TwoPressesWithinTwoSecondsStartOneVideoAndAnUnwatchedOneOnlyReportsFailed) {
    LoadPopupScene(G::LOBBY_SCENE);
    // The script has no closing step, so the show stays unfinished and the test decides when it
    // ends.
    sdk->rewardedShow = {Step::Opening, Step::Started}; // the video stays on screen
    LifeShopPopup& shop = Open<LifeShopPopup>();
    ForgetCommands();
    shop.OnClickAdForLife_1();
    // The second press falls inside the guard of two seconds and must not reach the SDK; the
    // counter of shows stays at 1.
    PumpFrames(30);
    shop.OnClickAdForLife_1();
    EXPECT_EQ(sdk->rewardedShows, 1);
    EXPECT_TRUE(shop.isShowAd);
    h.RunSeconds(2.0);
    EXPECT_FALSE(shop.isShowAd) << "the guard lasts 2 s";

    // The video closes without its reward: the FAILED report, no life, the shop stays.
    sdk->RaiseRewarded(Step::Closed);
    // Act 3 is the failed report and act 2 the start. The start is still counted once after two
    // presses, which shows that the ignored press reported nothing either.
    ASSERT_TRUE(PumpUntil([&] { return Sent("action_ad", 3) == 1; }));
    PumpFrames(20);
    EXPECT_EQ(Sent("action_ad", 2), 1) << "START";
    EXPECT_EQ(Sent("life_view_ad"), 0);
    EXPECT_EQ(lives->life, 0);
    EXPECT_TRUE(shop.IsOpen());
    // The shop has to stop waiting when the video ends without a reward, or it would stay open but
    // unusable.
    EXPECT_FALSE(shop.IsWaitingForResult());
}

// The lobby queues the follow-ups at once and closes; the reward shows first, then the advice,
// then the pre-level popup. A shop opened for lack of lives and acted in queues no promotion.
TEST_F(LifeShopTest, AWatchedVideoInTheLobbyGivesALifeAndQueuesRewardAdviceAndPreLevelPopup) {
    LoadPopupScene(G::LOBBY_SCENE);
    G::NowPlayLevel = 45;
    G::recommed_retry_count = 3;
    // Marks the shop as opened for lack of lives. Left without acting, that would queue the cross
    // promotion; the watched video counts as acting and prevents it.
    G::lifeshopBecauseNoLife = true;
    LifeShopPopup& shop = Open<LifeShopPopup>();
    ForgetCommands();
    // The reward arrives before the video closes, which is the order of a video watched to its
    // end.
    sdk->rewardedShow = {Step::Opening, Step::Started, Step::Rewarded, Step::Closed};
    shop.OnClickAdForLife_2();
    ASSERT_TRUE(PumpUntil([&] { return lives->life == 1; }));
    // The list is shown from its end, so the reward comes first and the pre-level popup last. The
    // three videos left become two.
    EXPECT_EQ(D::listPopup, (std::vector<int>{D::POPUP_LEVELINFO, D::POPUP_ITEMRECOMMEND, D::POPUP_AD_REWARD}));
    EXPECT_EQ(AdRewardPopup::Instance()->reward, AdRewardPopup::HEART);
    EXPECT_EQ(Data().ad_life_available_cnt, 2);
    ASSERT_TRUE(PumpUntil([&] { return Sent("life_view_ad") == 1 && !network->isNetWorking; }));
    ASSERT_TRUE(PumpUntil([] { return D::GetNowPopupState() == D::POPUP_AD_REWARD; }));
    EXPECT_TRUE(engine::Debug::HasLine("[X_PROMO] LifeShop Close  lifeshopBecauseNoLife:True nolifeAction:True"));
    EXPECT_FALSE(D::IsContain(D::POPUP_STUDIO_CROSSPROMOTION));
    // The flag is used up by the close, so a shop opened later for another reason does not inherit
    // it.
    EXPECT_FALSE(G::lifeshopBecauseNoLife);
    EXPECT_EQ(D::listPopup, (std::vector<int>{D::POPUP_LEVELINFO, D::POPUP_ITEMRECOMMEND}));
}

// The report fails: the connection notice, then the shop; the life stays given.
TEST_F(LifeShopFaultTest, AFailedReportQueuesTheShopAndTheNoticeAndKeepsTheLife) {
    for (const bool inLevel : {false, true}) {
        SCOPED_TRACE(inLevel ? "in a level" : "in the lobby");
        LoadPopupScene(inLevel ? G::INGAME_SCENE : G::LOBBY_SCENE);
        // Reset because the first pass gives a life, and the check for exactly 1 must hold in the
        // second pass too.
        lives->life = 0;
        G::NowPlayLevel = 0;
        const auto watch = [&](auto& shop) {
            // The frames come before the bad replies are queued. Otherwise the impression sent at
            // the opening could take one of them and the report would get a good answer.
            PumpFrames(20); // the impression has its answer
            server.QueueRaw(testing_support::Reply::Status(500), 3);
            // Hands the result to the shop directly, without a show in the SDK. The life is
            // checked on the next line with no frame run, so it is given before the report has an
            // answer.
            shop.RewardVideoResult(true); // a video watched to its end
            EXPECT_EQ(lives->life, 1);
            ASSERT_TRUE(PumpUntil([&] { return D::IsContain(D::POPUP_CONNECTION); }));
            EXPECT_EQ(lives->life, 1);
            // The notice shows first, the shop after it (the lobby's reward popup may be up already).
            ASSERT_GE(D::listPopup.size(), 2u);
            // Compares the last two entries because the lobby queues its follow-ups before the
            // report's outcome and they lie further down. In a level nothing else may be queued,
            // hence the check for a size of 2.
            EXPECT_EQ(std::vector<int>(D::listPopup.end() - 2, D::listPopup.end()),
                      (std::vector<int>{D::POPUP_LIFESHOP, D::POPUP_CONNECTION}));
            if (inLevel) {
                EXPECT_EQ(D::listPopup.size(), 2u) << "no follow-ups without the report";
            }
            Settle();
            EXPECT_FALSE(shop.IsOpen());
        };
        if (inLevel)
            watch(Open<InGameLifeShopPopup>());
        else
            watch(Open<LifeShopPopup>());
        D::Clear();
        D::POPUP_STATE(0);
    }
}

// In a level the shop waits for the report, then queues the follow-ups and closes.
TEST_F(LifeShopTest, InALevelAWatchedVideoIsReportedBeforeTheShopCloses) {
    LoadPopupScene(G::INGAME_SCENE);
    G::NowPlayLevel = 12;
    InGameLifeShopPopup& shop = Open<InGameLifeShopPopup>();
    shop.OnClickAdForLife_1();
    ASSERT_TRUE(PumpUntil([&] { return lives->life == 1; }));
    // This is the difference from the lobby: the life is already there, but the shop neither
    // closes nor queues anything until the report is answered. The first entry in the queue is the
    // sign that it was.
    EXPECT_TRUE(shop.IsOpen()) << "until the report's outcome";
    ASSERT_TRUE(PumpUntil([&] { return !D::IsEmpty(); }));
    EXPECT_EQ(D::listPopup, (std::vector<int>{D::POPUP_LEVELINFO, D::POPUP_AD_REWARD}));
    Settle();
    EXPECT_FALSE(shop.IsOpen());
}

TEST_F(LifeShopTest, AnOutOfLivesShopLeftWithoutActingQueuesTheCrossPromotion) {
    for (const bool inLevel : {false, true}) {
        SCOPED_TRACE(inLevel ? "in a level" : "in the lobby");
        LoadPopupScene(inLevel ? G::INGAME_SCENE : G::LOBBY_SCENE);
        G::lifeshopBecauseNoLife = true;
        // The helper empties the queue, so inside the loop the log line and the reset flag are the
        // evidence that the close took this path.
        if (inLevel)
            CloseAndClear(Open<InGameLifeShopPopup>());
        else
            CloseAndClear(Open<LifeShopPopup>());
        EXPECT_TRUE(engine::Debug::HasLine(inLevel ? "[X_PROMO] InGameLifeShop Close  lifeshopBecauseNoLife:True"
                                                   : "[X_PROMO] LifeShop Close  lifeshopBecauseNoLife:True"));
        EXPECT_FALSE(G::lifeshopBecauseNoLife);
    }
    // Read before the clear: the promotion was queued at the close.
    LoadPopupScene(G::INGAME_SCENE);
    G::lifeshopBecauseNoLife = true;
    InGameLifeShopPopup& shop = Open<InGameLifeShopPopup>();
    shop.Close();
    Settle();
    EXPECT_EQ(D::listPopup, std::vector<int>{D::POPUP_STUDIO_CROSSPROMOTION});
}

// Out of lives, the close asks whether to offer the notification prompt; a yes queues popup 70
// in its no-more-lives variant, which the lobby's pump then shows.
TEST_F(LifeShopTest, AnOutOfLivesCloseQueuesTheNotificationPromptOnlyWhenTheCheckSaysYes) {
    int asked = 0;
    bool yes = false;
    // The hook stands in for the real check and captures local variables by reference. It must be
    // removed before the test returns, as the last line does, or a later call would use variables
    // that no longer exist.
    IosPushManager::checkAnswerForTest = [&](IosPushManager::Occasion occasion, int) {
        EXPECT_EQ(occasion, IosPushManager::Occasion::NoMoreHeart);
        ++asked;
        return yes;
    };
    struct Case {
        const char* name;
        bool inLevel;
        int life;
        bool yes;
        int asked;
        bool queued;
    };
    // The row with a life left would get a yes, yet the check must not even be asked; the count of
    // 0 shows that the lives are looked at first.
    const Case cases[] = {
        {"lobby, no", false, 0, false, 1, false}, {"lobby, yes", false, 0, true, 1, true},
        {"lobby, a life left", false, 1, true, 0, false}, {"level, no", true, 0, false, 1, false},
        {"level, yes", true, 0, true, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadPopupScene(c.inLevel ? G::INGAME_SCENE : G::LOBBY_SCENE);
        lives->life = c.life;
        yes = c.yes;
        asked = 0;
        // Starts from a different variant, so that the change to the no-more-lives one is visible
        // when the prompt is queued and its absence when it is not.
        AskPushPopup::Instance()->popupType = AskPushPopup::Type::LEVEL_CLEAR;
        if (c.inLevel) {
            Open<InGameLifeShopPopup>().Close();
            // In a level the entry is read from the queue right after the close. In the lobby the
            // queue is already being served, so the test waits and reads the popup on screen
            // instead.
            EXPECT_EQ(D::listPopup, c.queued ? std::vector<int>{D::POPUP_IOS_PUSH_ASK} : std::vector<int>{});
        } else {
            Open<LifeShopPopup>().Close();
            Settle();
            EXPECT_EQ(D::GetNowPopupState(), c.queued ? D::POPUP_IOS_PUSH_ASK : 0);
        }
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(AskPushPopup::Instance()->popupType,
                  c.queued ? AskPushPopup::Type::NO_MORE_LIFE : AskPushPopup::Type::LEVEL_CLEAR);
        Settle();
        D::Clear();
        // The lobby row with a yes leaves the prompt open. It is closed here so that the next row
        // starts without a popup on screen.
        if (AskPushPopup::Instance()->IsOpen()) AskPushPopup::Instance()->OnClose();
        Settle();
        D::POPUP_STATE(0);
    }
    IosPushManager::checkAnswerForTest = nullptr;
}

// The inbox and ask-friends buttons step aside for their popups; logged out, the ask button logs in.
TEST_F(LifeShopTest, TheInboxAndFriendButtonsStepAsideForTheirPopups) {
    LoadPopupScene(G::INGAME_SCENE);
    InGameLifeShopPopup& shop = Open<InGameLifeShopPopup>();
    EXPECT_TRUE(Active(shop.presentObj)) << "logged out: the login incentive";
    // The press must not queue the ask popup while logged out. The empty queue and the open shop
    // show that the login path was taken.
    shop.AskLifeButton();
    EXPECT_TRUE(shop.IsOpen()) << "logged out: a login starts, the shop stays";
    EXPECT_TRUE(D::IsEmpty());
    shop.MessageButton();
    EXPECT_EQ(D::listPopup, (std::vector<int>{D::POPUP_LIFESHOP, D::POPUP_MESSAGE}));
    Settle();
    D::Clear();
    // Set directly instead of running a login. The same button now closes the shop for the ask
    // popup, with the shop queued to return afterwards.
    FacebookManager::Instance()->isFBLogin = true;
    Open<InGameLifeShopPopup>().AskLifeButton();
    EXPECT_EQ(D::listPopup, (std::vector<int>{D::POPUP_LIFESHOP, D::POPUP_ASKLIFE}));
    Settle();
    D::Clear();
    // The player is still logged in, so the connection popup in place of the ask popup shows that
    // the button checks the network as well.
    reachability->SetOnline(false);
    Open<InGameLifeShopPopup>().AskLifeButton();
    EXPECT_EQ(D::listPopup, (std::vector<int>{D::POPUP_LIFESHOP, D::POPUP_CONNECTION}));
}

} // namespace
