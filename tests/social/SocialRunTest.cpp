// The social side in one headless run through the real scenes against the game-server double:
// a returning player past the share level reaches the lobby, is shown the share intro once,
// clears the frontier level with the bot, and the clear popup's close offers the
// share-your-result popup, whose share saves the picture on the desktop and goes on.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/LoopRun.h"
#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/popup/POPUP_DEFINE.h"
#include "engine/FileSystem.h"
#include "economy/GoodsEarnManager.h"
#include "engine/Json.h"
#include "engine/Object.h"
#include "engine/UIControls.h"
#include "lobby/LevelBall.h"
#include "server/NetworkManager.h"
#include "social/SuccessSharePopup.h"
#include "support/GameServerDouble.h"
#include "support/SceneRun.h"

namespace {

using D = POPUP_DEFINE;
using testing_support::GameServerDouble;

constexpr int kLevel = 40;   // above the default share level 35
constexpr int kCoins = 500;

class SocialRunTest : public testing_support::SceneRunTest {
protected:
    static engine::Json Option(int oid, const char* id, const char* value) {
        return {{"oid", oid}, {"option_id", id}, {"option_value", value}};
    }
    // A tap on the map's ball of that level, as a player would.
    static bool TapLevelBall(int level) {
        for (LevelBall* ball : engine::FindObjectsOfType<LevelBall>()) {
            const engine::Text* number = ball->txt.get();
            engine::Button* button = ball->btnLevelBall.get();
            if (number && button && number->text == std::to_string(level) &&
                button->gameObject()->activeInHierarchy()) {
                button->onClick.Invoke();
                return true;
            }
        }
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

TEST_F(SocialRunTest, TheShareIntroThenALevelClearOffersTheResultShare) {
    // The pre-level popup first at the lobby's start, and a success target of 1: every frontier
    // clear is a streak to share.
    server.SetGameData("optionList", engine::Json::array({Option(1, "popup_order_num", "1"),
                                                          Option(2, "hw_share_success", "1")}));
    server.Handle("game_start", [](const GameServerDouble::Command&, GameServerDouble::Account*) {
        return engine::Json{{"success", true}, {"gameInfo", {{"success", false}}}};
    });
    PlayEasyLevels("b1_2/", 20);
    autoplay::LoopRun* bot = autoplay::LoopRun::Launch(1);
    bot->stallSeconds = 600.0;
    bot->sceneStallSeconds = 600.0;
    ASSERT_TRUE(EnterLobbyAs(kLevel, [](GameServerDouble::Account& a) { a.coin = kCoins; }));

    // The share intro is queued once per device, behind the pre-level popup.
    ASSERT_TRUE(Shown(D::POPUP_LEVELINFO));
    EXPECT_TRUE(D::IsContain(D::POPUP_SHAREINTRO));
    EXPECT_TRUE(LocalDataManager::Instance()->IsEverShowShareIntroPopup());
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

} // namespace
