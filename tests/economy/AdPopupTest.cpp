// Popups 43, 44 and 63 in a scene with a popup pump, over the scripted ads SDK and our game
// server: the coins granted and shown through the display offset, watch again, the blocked and
// refused paths, the spinner, and the handlers they leave behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/GameDataManager.h"
#include "core/LocalDataManager.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupManager.h"
#include "economy/AdExhaustedPopup.h"
#include "economy/AdManager.h"
#include "economy/AdRewardPopup.h"
#include "economy/CoinShopADPopup.h"
#include "economy/LifeManager.h"
#include "economy/UICoinShopAD.h"
#include "engine/KeyValueStore.h"
#include "lobby/Lobby.h"
#include "lobby/LobbyScene.h"
#include "engine/Audio.h"
#include "engine/Canvas.h"
#include "engine/Renderers.h"
#include "economy/PopupPlayerFixture.h"
#include "gameserver/Dispatcher.h"
#include "gameserver/GameServer.h"
#include "social/FacebookManager.h"
#include "platform/AdSdk.h"
#include "support/ScriptedAdSdk.h"
#include "support/ScriptedSocialNetwork.h"

namespace {

using D = POPUP_DEFINE;
using engine::GameObject;
using Step = testing_support::ScriptedAdSdk::Step;

// The server's coins for a coin video (its shipped data sets no "ad_coin_reward").
constexpr int kAdVideoReward = 20;

constexpr const char* kWatch63 = "Canvas/Popups/CoinShopADPopup/Switch/Main/MainBG/WatchButton";
constexpr const char* kClose63 = "Canvas/Popups/CoinShopADPopup/Switch/Main/MainBG/CloseButton";
constexpr const char* kWatchAgain = "Canvas/Popups/AdRewardPopup/Switch/Main/MainBG/ReShowObj/WatchAgainButton";
constexpr const char* kClose43 = "Canvas/Popups/AdRewardPopup/Switch/Main/MainBG/CloseButton";
constexpr const char* kOK44 = "Canvas/Popups/AdExhaustedPopup/Switch/Main/MainBG/OKButton";
constexpr const char* kOK4 = "Canvas/Popups/ConnetionPopup/Switch/Main/MainBG/OKButton";

class AdPopupTest : public economy_tests::PopupPlayerRunTest {
protected:
    void SetUp() override {
        PopupPlayerRunTest::SetUp();
        GameGlobalData::ad_coin_reward = kAdVideoReward;
        UserGameDataContainer record = NewPlayer(100, 40);
        network->retry = 0;
        record.userInfo.reg_since_ago = 10; // above AD_For_Coin_SinceAgo (5); level above 31
        record.ad_coin_available_cnt = 3;
        UseRecord(std::move(record));
        social->Init([] {}, [](bool) {});
        sdk->answerAtOnce = true;
        LoadPopupScene(GameGlobalData::LOBBY_SCENE);
        ads = AdManager::Instance();
        ads->InitAdMediation();
        ASSERT_TRUE(PumpUntil([this] { return ads->IsAdLoaded(); }));
    }
    int RecordCoins() const { return network->userInfo()->coin; }
    int ShownCoins() const { return AdManager::DisplayedCoins(RecordCoins()); }
    // Steps until `done`, watching that the stored coins never dip below `floor` and the
    // shown ones never pass `ceiling`.
    bool PumpWatching(const std::function<bool()>& done, int floor, int ceiling) {
        return PumpUntil([&] {
            EXPECT_GE(RecordCoins(), floor);
            EXPECT_LE(ShownCoins(), ceiling);
            return done();
        });
    }
    std::vector<std::string> RewardEvents() const {
        std::vector<std::string> types;
        for (const auto& event : social->events)
            if (event.name == "REWARD_AD_WATCHING_COMPLETED_M_2")
                if (const platform::EventValue* type = event.parameters.Find("AD_REWARD_TYPE"))
                    types.push_back(platform::EventValueText(*type));
        return types;
    }
    int Stats(int act) const {
        int n = 0;
        for (const engine::Json& params : ParamsOf("action_ad")) n += params.value("action_act", 0) == act;
        return n;
    }
    bool Open(int popupID) {
        return PumpUntil([&] { return D::GetNowPopupState() == popupID; });
    }
    void Settle() { PumpFrames(30); }

    // Popup 63 queued, watched, granted: popup 43 on screen with the coins flying.
    void WatchFromPopup63() {
        D::Add(D::POPUP_COINSHOP_AD);
        ASSERT_TRUE(Open(D::POPUP_COINSHOP_AD));
        Settle();
        ASSERT_TRUE(h.PressButton(kWatch63));
        ASSERT_TRUE(PumpWatching([&] { return D::GetNowPopupState() == D::POPUP_AD_REWARD; }, 100, 100));
    }

    testing_support::ScopedAdSdk sdk;
    testing_support::ScopedSocialNetwork social;
    AdManager* ads = nullptr;
};

// The lobby: the server's reply holds the new coins at once, the shown balance rises only
// when the coin lands, and the record never dips.
TEST_F(AdPopupTest, CoinsFromPopup63LandInTheLobbyCounterWithoutTheRecordDipping) {
    int shopClosed = 0;
    CoinShopADPopup::Instance()->OnCloseHandler = [&] { ++shopClosed; };
    WatchFromPopup63();
    EXPECT_EQ(RecordCoins(), 100 + kAdVideoReward) << "the server's total";
    EXPECT_EQ(Account("coin"), 100 + kAdVideoReward);
    EXPECT_EQ(ShownCoins(), 100) << "not landed yet";
    EXPECT_TRUE(LifeManager::Instance()->isCoinADWaiting);
    EXPECT_EQ(RewardEvents(), std::vector<std::string>{"Coin+20"});
    AdRewardPopup* popup = AdRewardPopup::Instance();
    EXPECT_TRUE(popup->ReShowObj->activeSelf()) << "watch again offered";
    EXPECT_TRUE(engine::Debug::HasLine("coin flies to the lobby's counter"));

    const double landing = LocalDataManager::Instance()->var.EarnMoveToTime + AdRewardPopup::kCoinLandExtraSeconds;
    h.RunSeconds(landing - 0.1);
    EXPECT_EQ(ShownCoins(), 100);
    h.RunSeconds(0.2);
    EXPECT_EQ(ShownCoins(), 100 + kAdVideoReward);
    EXPECT_EQ(RecordCoins(), 100 + kAdVideoReward);
    // The counts travel over the network a few frames after the popups they count.
    EXPECT_TRUE(PumpUntil([&] { return Stats(1) >= 2 && Stats(2) >= 1; }));
    EXPECT_EQ(Stats(1), 2) << "impressions: popup 63 opened ready, popup 43 offers watch again";
    EXPECT_EQ(Stats(2), 1);

    // The coin shop's close action was handed to 43: it runs once, at 43's close.
    EXPECT_EQ(shopClosed, 0);
    ASSERT_TRUE(h.PressButton(kClose43));
    Settle();
    EXPECT_EQ(shopClosed, 1);
    popup->GrantCoinReward(AdRewardPopup::Popup);
    D::Add(D::POPUP_AD_REWARD);
    ASSERT_TRUE(Open(D::POPUP_AD_REWARD));
    Settle();
    popup->Close();
    Settle();
    EXPECT_EQ(shopClosed, 1) << "not again at a later close";
    EXPECT_TRUE(ads->OnAdResult.IsEmpty());
    EXPECT_TRUE(ads->OnAdLoaded.IsEmpty());
}

TEST_F(AdPopupTest, WatchAgainFliesAnotherCoinAsAgainCoin) {
    WatchFromPopup63();
    h.RunSeconds(2.0);
    ASSERT_TRUE(h.PressButton(kWatchAgain));
    ASSERT_TRUE(PumpWatching([&] { return RecordCoins() == 100 + 2 * kAdVideoReward; }, 100 + kAdVideoReward, 100 + kAdVideoReward));
    EXPECT_EQ(ShownCoins(), 100 + kAdVideoReward);
    EXPECT_EQ(RewardEvents(), (std::vector<std::string>{"Coin+20", "Again Coin"}));
    EXPECT_FALSE(AdRewardPopup::Instance()->ReShowObj->activeSelf()) << "one button after watch again";
    h.RunSeconds(2.0);
    EXPECT_EQ(ShownCoins(), 100 + 2 * kAdVideoReward);
}

// In a level nothing flies, and the coins still show after the flight's time.
TEST_F(AdPopupTest, InALevelTheCoinsShowAfterTheFlightTimeWithoutAFlight) {
    LoadPopupScene(GameGlobalData::INGAME_SCENE);
    engine::Debug::ClearCapturedLines();
    WatchFromPopup63();
    EXPECT_EQ(ShownCoins(), 100);
    EXPECT_FALSE(engine::Debug::HasLine("coin flies to the lobby's counter"));
    h.RunSeconds(LocalDataManager::Instance()->var.EarnMoveToTime + AdRewardPopup::kCoinLandExtraSeconds + 0.1);
    EXPECT_EQ(ShownCoins(), 100 + kAdVideoReward);
}

TEST_F(AdPopupTest, AScenesEndShowsTheCoinsThatHadNotLanded) {
    WatchFromPopup63();
    EXPECT_EQ(ShownCoins(), 100);
    LoadPopupScene(GameGlobalData::INGAME_SCENE);
    EXPECT_EQ(AdManager::pendingCoinDisplayOffset, 0);
    EXPECT_EQ(ShownCoins(), 100 + kAdVideoReward);
}

// Blocked: 44 first, then 43 again with its reward line only: nothing counted or reported.
TEST_F(AdPopupTest, WatchAgainWhileBlockedShowsTheExhaustedNoticeThen43WithNothingAdded) {
    WatchFromPopup63();
    h.RunSeconds(2.0);
    ads->retryCount = GameConstant::AD_RETRY_COUNT;
    ASSERT_TRUE(h.PressButton(kWatchAgain));
    ASSERT_TRUE(Open(D::POPUP_AD_EXHAUSTED));
    Settle();
    ASSERT_TRUE(h.PressButton(kOK44));
    ASSERT_TRUE(Open(D::POPUP_AD_REWARD));
    Settle();
    EXPECT_EQ(ShownCoins(), 100 + kAdVideoReward);
    EXPECT_EQ(RecordCoins(), 100 + kAdVideoReward);
    EXPECT_EQ(RewardEvents(), std::vector<std::string>{"Coin+20"}) << "no Again Coin for nothing";
    EXPECT_EQ(AdRewardPopup::Instance()->desc->text, "You got free coins!");
    h.RunSeconds(2.0);
    EXPECT_EQ(ShownCoins(), 100 + kAdVideoReward);
}

// The server refuses the second grant, the day's coin videos used up elsewhere: the connection
// popup, then 43 with nothing added.
TEST_F(AdPopupTest, ARefusedGrantShowsTheConnectionPopupThen43WithNothingAdded) {
    WatchFromPopup63();
    h.RunSeconds(2.0);
    const std::string video = R"([{"cmd":"coin_view_ad","id":0,"params":{"hv_uid":")" + accountId + R"("}}])";
    for (int other = 0; other < 4; ++other) game->dispatcher().Answer(video);
    const std::int64_t serverCoins = Account("coin");
    ASSERT_TRUE(h.PressButton(kWatchAgain));
    ASSERT_TRUE(Open(D::POPUP_CONNECTION));
    Settle();
    ASSERT_TRUE(h.PressButton(kOK4));
    ASSERT_TRUE(Open(D::POPUP_AD_REWARD));
    h.RunSeconds(2.0);
    EXPECT_EQ(RecordCoins(), 100 + kAdVideoReward);
    EXPECT_EQ(ShownCoins(), 100 + kAdVideoReward);
    EXPECT_EQ(RewardEvents(), std::vector<std::string>{"Coin+20"});
    EXPECT_EQ(Account("coin"), serverCoins) << "refused: nothing paid";
}

// No video yet: the spinner turns, the button waits; the load makes it ready with one
// impression. A close before the load leaves no handler on the manager.
TEST_F(AdPopupTest, Popup63WaitsWithASpinnerAndLeavesNoHandlerWhenClosed) {
    sdk->answerAtOnce = false;
    sdk->rewardedShow = {Step::Closed};
    ads->ShowAd(); // the loaded video is used up; the next load waits
    ASSERT_FALSE(ads->IsAdLoaded());
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "closed while waiting" : "the video loads");
        const int impressions = Stats(1);
        D::Add(D::POPUP_COINSHOP_AD);
        ASSERT_TRUE(Open(D::POPUP_COINSHOP_AD));
        Settle();
        CoinShopADPopup* popup = CoinShopADPopup::Instance();
        UICoinShopAD* view = popup->uiCoinShopAD.get();
        EXPECT_TRUE(view->loadingImage->activeSelf());
        EXPECT_FALSE(view->btnAD->interactable);
        EXPECT_TRUE(view->IsSpinning());
        EXPECT_NE(view->loadingImage->transform().localRotationZ, 0.f) << "the spinner turns";
        EXPECT_FALSE(h.PressButton(kWatch63));
        EXPECT_TRUE(popup->IsWaitingForVideo());
        if (round == 0) {
            int closed = 0;
            popup->OnCloseHandler = [&] { ++closed; };
            ASSERT_TRUE(h.PressButton(kClose63));
            Settle();
            EXPECT_EQ(closed, 1);
            EXPECT_FALSE(popup->OnCloseHandler) << "cleared before it ran: a later close runs nothing";
            EXPECT_FALSE(popup->IsWaitingForVideo());
            EXPECT_TRUE(ads->OnAdLoaded.IsEmpty()) << "no handler left on the manager";
            EXPECT_EQ(D::GetNowPopupState(), 0);
            continue;
        }
        sdk->AnswerRewardedLoads();
        EXPECT_FALSE(view->loadingImage->activeSelf());
        EXPECT_TRUE(view->btnAD->interactable);
        EXPECT_FALSE(view->IsSpinning());
        EXPECT_FALSE(popup->IsWaitingForVideo());
        PumpUntil([&] { return Stats(1) > impressions; });
        EXPECT_EQ(Stats(1), impressions + 1);
    }
}

// Closed early (not earned): popup 63 stays open and fills itself again.
TEST_F(AdPopupTest, AnUnearnedVideoKeepsPopup63Open) {
    sdk->rewardedShow = {Step::Opening, Step::Started, Step::Closed};
    D::Add(D::POPUP_COINSHOP_AD);
    ASSERT_TRUE(Open(D::POPUP_COINSHOP_AD));
    Settle();
    ASSERT_TRUE(h.PressButton(kWatch63));
    ASSERT_TRUE(PumpUntil([&] { return Stats(3) == 1; }));
    EXPECT_EQ(D::GetNowPopupState(), D::POPUP_COINSHOP_AD);
    EXPECT_EQ(RecordCoins(), 100);
    EXPECT_FALSE(CoinShopADPopup::Instance()->IsWaitingForResult());
    EXPECT_TRUE(CoinShopADPopup::Instance()->uiCoinShopAD->btnAD->interactable) << "the next video loaded at once";
}

// The whole road in the lobby on the desktop stand-in: popup 63 queued, the simulated video
// runs out on the manual clock, and the server's coins reach the lobby's coin counter when
// the flying coin lands, never before.
class AdDesktopLobbyTest : public AdPopupTest {
protected:
    platform::ScopedPlatformService<platform::AdSdk, platform::DesktopAdSdk> desktop;
};

TEST_F(AdDesktopLobbyTest, TheSimulatedVideoRunsOutAndTheServersCoinsReachTheLobbyCounter) {
    GameGlobalData::CURRENT_SCENE = GameGlobalData::LOBBY_SCENE;
    engine::Prefs::SetInt("EverShowShareIntroPopup", 1);   // the share intro was shown on an earlier run
    h.LoadScene(Lobby::kSceneName, &LobbyScene::Build);
    Lobby* lobby = Lobby::Existing();
    ASSERT_NE(lobby, nullptr);
    const auto counter = [lobby] { return lobby->textCoin->text; };
    ASSERT_TRUE(PumpUntil([&] { return counter() == "100"; }));
    D::Add(D::POPUP_COINSHOP_AD);
    // A player at level 40 hears of the league first.
    ASSERT_TRUE(CloseUntilShown(D::POPUP_COINSHOP_AD));
    Settle();
    ASSERT_TRUE(h.PressButton("LobbyCanvas/PopupCanvas/PopupTr/CoinShopADPopup/Switch/Main/MainBG/WatchButton"));
    h.StepFrame();
    ASSERT_NE(h.Find(platform::DesktopAdSdk::kOverlayName), nullptr);
    EXPECT_TRUE(engine::AudioListener::paused());
    h.RunSeconds(5.2);
    EXPECT_EQ(h.Find(platform::DesktopAdSdk::kOverlayName), nullptr);
    EXPECT_FALSE(engine::AudioListener::paused());
    ASSERT_TRUE(PumpUntil([&] {
        EXPECT_EQ(counter(), "100") << "not before the coin lands";
        return D::GetNowPopupState() == D::POPUP_AD_REWARD;
    }));
    EXPECT_EQ(Account("coin"), 100 + kAdVideoReward);
    EXPECT_EQ(RecordCoins(), 100 + kAdVideoReward);
    ASSERT_TRUE(PumpUntil([&] { return counter() == std::to_string(100 + kAdVideoReward); }));
    EXPECT_EQ(RecordCoins(), 100 + kAdVideoReward);
}

} // namespace
