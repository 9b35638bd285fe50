// The social side in headless runs through the real scenes. Against our game server, the share
// intro's share and its reward, paid once by the server. Against the double (a success target of
// one clear and an inbox of its own, which the shipped data does not hold): a returning player past the share level is shown the share intro once, shares from it and
// claims the reward (the coins fly), clears the frontier level with the bot, and the clear
// popup's close offers the share-your-result popup, whose share saves the picture on the
// desktop and goes on. Logged in, the run also takes a life from the inbox, opens the
// ranking popup and sees the friend strip in the pre-level and clear popups.
#include <gtest/gtest.h>

#include <filesystem>
#include <cstdint>
#include <string>

#include "app/LoopRun.h"
#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/popup/POPUP_DEFINE.h"
#include "engine/FileSystem.h"
#include "economy/GoodsEarnManager.h"
#include "engine/Json.h"
#include "engine/KeyValueStore.h"
#include "engine/Object.h"
#include "engine/UIControls.h"
#include "economy/LifeManager.h"
#include "lobby/LevelInfoPopup.h"
#include "session/LevelClearPopup.h"
#include "social/ScrollFriendRankView.h"
#include "server/NetworkManager.h"
#include "social/SuccessSharePopup.h"
#include "support/GameServerDouble.h"
#include "support/SceneRun.h"

namespace {

using D = POPUP_DEFINE;
using testing_support::GameServerDouble;

constexpr int kLevel = 40;   // above the default share level 35
constexpr int kCoins = 500;

class SocialRunTest : public testing_support::GameServerRunTest {};

TEST_F(SocialRunTest, TheShareIntrosShareIsRewardedOnceByTheServer) {
    engine::Prefs::SetInt("EverShowShareIntroPopup", 0); // a device that has not seen the share intro
    ASSERT_TRUE(EnterLobbyAs(kLevel, kCoins));
    ASSERT_TRUE(CloseUntilQuiet());
    const std::int64_t coins = Account("coin");
    EXPECT_FALSE(LocalDataManager::Instance()->IsEverShowShareIntroPopup());
    D::Add(D::POPUP_SHAREINTRO);
    ASSERT_TRUE(Shown(D::POPUP_SHAREINTRO));
    ASSERT_TRUE(Press("ShareButton"));
    ASSERT_TRUE(Shown(D::POPUP_SHAREREWARD));
    ASSERT_TRUE(Press("ClaimButton"));
    ASSERT_TRUE(PumpUntil([] { return NetworkManager::Instance()->receiveHWShareReward() == 1; }, 10.0));
    EXPECT_EQ(Sent("set_claim_hwshare"), 1);
    EXPECT_EQ(Account("coin"), coins + 30) << "the server pays the share reward";
    ASSERT_TRUE(PumpUntil([] { return D::GetNowPopupState() == 0; }, 5.0));
    ASSERT_TRUE(PumpUntil([this] { return NetworkManager::Instance()->userInfo()->coin == Account("coin"); }, 5.0));
}

class SocialRunFaultTest : public testing_support::SceneRunTest {
protected:
    static engine::Json Option(int oid, const char* id, const char* value) {
        return {{"oid", oid}, {"option_id", id}, {"option_value", value}};
    }
    // The pre-level popup first at the lobby's start, and a success target of 1: every frontier
    // clear is a streak to share. The bot clears the easy levels the run plays.
    void PrepareRun() {
        server.SetGameData("optionList", engine::Json::array({Option(1, "popup_order_num", "1"),
                                                              Option(2, "hw_share_success", "1")}));
        PlayEasyLevels("b1_2/", 20);
        engine::Prefs::SetInt("EverShowShareIntroPopup", 0);   // a device that has not seen the share intro
        autoplay::LoopRun* bot = autoplay::LoopRun::Launch(1);
        bot->stallSeconds = 600.0;
        bot->sceneStallSeconds = 600.0;
    }
    static bool Active(const std::string& name) {
        for (engine::Button* button : engine::FindObjectsOfType<engine::Button>())
            if (button->gameObject()->name() == name && button->gameObject()->activeInHierarchy()) return true;
        return false;
    }
    static int SavedShares() {
        const auto folder = engine::FileSystem::persistentDataPath() / "shares";
        int count = 0;
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
            if (entry.path().extension() == ".jpg") ++count;
        return count;
    }
};

TEST_F(SocialRunFaultTest, TheShareIntroThenALevelClearOffersTheResultShare) {
    PrepareRun();
    ASSERT_TRUE(EnterLobbyAs(kLevel, [](GameServerDouble::Account& a) { a.coin = kCoins; }));

    // The lobby's start does not offer the share intro by itself; here it is queued behind the pre-level popup.
    ASSERT_TRUE(Shown(D::POPUP_LEVELINFO));
    EXPECT_FALSE(D::IsContain(D::POPUP_SHAREINTRO));
    EXPECT_FALSE(LocalDataManager::Instance()->IsEverShowShareIntroPopup());
    D::Add(D::POPUP_SHAREINTRO);
    ASSERT_TRUE(Press("CloseButton"));

    // The intro's share: the desktop cannot tell more than "unknown", which counts as a share
    // while the reward waits; the intro closes and the reward popup follows.
    ASSERT_TRUE(Shown(D::POPUP_SHAREINTRO));
    ASSERT_TRUE(Press("ShareButton"));
    ASSERT_TRUE(Shown(D::POPUP_SHAREREWARD));
    ASSERT_TRUE(Press("ClaimButton"));
    ASSERT_TRUE(PumpUntil([] { return NetworkManager::Instance()->receiveHWShareReward() == 1; }, 10.0));
    GoodsEarnManager* goods = GoodsEarnManager::Instance();
    ASSERT_TRUE(PumpUntil([goods] { return goods->listSpawnedGoods.size() == 3u; }, 2.0))
        << "30 coins fly as 3";
    EXPECT_EQ(server.AccountOf(accountId)->coin, kCoins + 30);
    ASSERT_TRUE(PumpUntil([] { return D::GetNowPopupState() == 0; }, 5.0));
    EXPECT_EQ(NetworkManager::Instance()->userInfo()->coin, kCoins + 30);

    // Into the level from its ball on the map; the bot clears it.
    ASSERT_TRUE(TapLevelBall(kLevel));
    ASSERT_TRUE(Shown(D::POPUP_LEVELINFO));
    ASSERT_TRUE(Press("PlayButton"));
    ASSERT_TRUE(PumpUntil([] { return Playing(); }, 30.0));
    ASSERT_TRUE(PumpUntil([] { return D::GetNowPopupState() == D::POPUP_LEVELCLEAR; }, 300.0));
    ASSERT_TRUE(Shown(D::POPUP_LEVELCLEAR));
    ASSERT_TRUE(Press("NextButton"));

    // The clear popup's close offers the result share: a streak of one clear.
    ASSERT_TRUE(Shown(D::POPUP_SUCCESS_SHARE));
    SuccessSharePopup* share = SuccessSharePopup::Instance();
    ASSERT_NE(share, nullptr);
    EXPECT_EQ(share->ui->img->sprite, "img_ShareSuccess_1");
    EXPECT_EQ(share->ui->txtDesc->text, "1 levels cleared in a row! Show your friends.");
    ASSERT_TRUE(Press("ShareButton"));
    // The desktop saves the picture and cannot tell more: the popup closes and the run goes on.
    ASSERT_TRUE(PumpUntil([] { return D::GetNowPopupState() != D::POPUP_SUCCESS_SHARE; }, 10.0));
    EXPECT_EQ(SavedShares(), 1);
    ASSERT_TRUE(PumpUntil([] { return InLobby(); }, 60.0));
    EXPECT_EQ(server.AccountOf(accountId)->game_level, kLevel + 1);
}

// The issue's social run for a logged-in player: a life taken from the inbox, the ranking
// popup, a level whose pre-level and clear popups carry the friend strip, and the result share.
TEST_F(SocialRunFaultTest, ALoggedInPlayerTakesALifeSeesTheRankingAndSharesAClear) {
    sdk->loggedIn = true;
    sdk->token = "tok-run";
    sdk->graphReplies["/me/permissions"] = {"", R"({"data":[{"permission":"user_friends","status":"granted"}]})"};
    server.SetInbox({GameServerDouble::InboxMessage(11, 1, "2001", "Bo")});
    PrepareRun();
    ASSERT_TRUE(EnterLobbyAs(kLevel));
    ASSERT_TRUE(Shown(D::POPUP_LEVELINFO));
    ASSERT_TRUE(Press("CloseButton"));
    ASSERT_TRUE(PumpUntil([] { return D::GetNowPopupState() == 0 && D::IsEmpty(); }, 10.0));

    // The inbox: the friend's life is taken, and the server hears of it.
    ASSERT_NE(LifeManager::Instance(), nullptr);
    LifeManager::Instance()->life = 3;
    ASSERT_TRUE(Press("InboxButton"));
    ASSERT_TRUE(Shown(D::POPUP_MESSAGE));
    ASSERT_TRUE(PumpUntil([] { return Active("BasicBtnReceive"); }, 10.0));
    ASSERT_TRUE(Press("BasicBtnReceive"));
    ASSERT_TRUE(PumpUntil([this] { return !server.Receipts().empty(); }, 10.0));
    EXPECT_EQ(server.Receipts().front(), 11);
    ASSERT_TRUE(PumpUntil([] { return LifeManager::Instance()->life == 4; }, 10.0));
    ASSERT_TRUE(PumpUntil([] { return D::GetNowPopupState() == D::POPUP_MESSAGE; }, 5.0));
    ASSERT_TRUE(Press("CloseButton"));
    ASSERT_TRUE(PumpUntil([] { return D::GetNowPopupState() == 0; }, 5.0));

    // The ranking popup opens and closes.
    ASSERT_TRUE(Press("RankingButton"));
    ASSERT_TRUE(Shown(D::POPUP_RANKING));
    // Its rankings arrive behind the wait display, which holds taps back.
    ASSERT_TRUE(PumpUntil([] { return !NetworkManager::Instance()->isNetWorking; }, 10.0));
    ASSERT_TRUE(Press("CloseButton"));
    ASSERT_TRUE(PumpUntil([] { return D::GetNowPopupState() == 0; }, 5.0));

    // A level from its ball: the strip in the pre-level and the clear popup, then the share.
    ASSERT_TRUE(TapLevelBall(kLevel));
    ASSERT_TRUE(Shown(D::POPUP_LEVELINFO));
    EXPECT_TRUE(LevelInfoPopup::Instance()->friendStrip.get() != nullptr);
    ASSERT_TRUE(Press("PlayButton"));
    ASSERT_TRUE(PumpUntil([] { return Playing(); }, 30.0));
    ASSERT_TRUE(PumpUntil([] { return D::GetNowPopupState() == D::POPUP_LEVELCLEAR; }, 300.0));
    ASSERT_TRUE(Shown(D::POPUP_LEVELCLEAR));
    const ScrollFriendRankView* strip = LevelClearPopup::Instance()->friendStrip.get();
    ASSERT_NE(strip, nullptr);
    EXPECT_TRUE(strip->gameObject()->activeInHierarchy());
    ASSERT_TRUE(Press("NextButton"));
    ASSERT_TRUE(Shown(D::POPUP_SUCCESS_SHARE));
    ASSERT_TRUE(Press("ShareButton"));
    ASSERT_TRUE(PumpUntil([] { return InLobby(); }, 60.0));
    EXPECT_EQ(SavedShares(), 1);
}

} // namespace
