#include <gtest/gtest.h>

#include "SdlPlayScene.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/popup/POPUP_DEFINE.h"
#include "economy/LifeManager.h"
#include "engine/Settings.h"
#include "engine/Time.h"
#include "engine/UIControls.h"
#include "lobby/Lobby.h"
#include "lobby/LobbyScene.h"
#include "server/NetworkManager.h"

namespace sdl_test {
namespace {

// The lobby of a level-40 player offscreen with its feature buttons: the league button with
// its tier, rank and countdown, the locked treasure button, the fan page, quests, gacha and the
// closet (kept as lobby_buttons.png), then the switch to the treasure map under its loading
// cover (lobby_treasure_switch.png) and the treasure map once it has gone (lobby_treasure_map.png).
TEST(LobbyFeatureShot, TheLobbyShowsItsFeatureLeagueAndTreasureButtons) {
    SdlPlayScene s;
    ASSERT_TRUE(s.backend().ok()) << s.backend().error();
    engine::Settings::Set(Lobby::kFanPageUrlSetting, "https://social.example.com/dorvane");
    GameGlobalData::GameMaxLevel = 60;
    GameGlobalData::leagueStartLevel = 16;
    GameGlobalData::isSuccessGachaNetwork = true;
    GameGlobalData::isResonseWelcomebackOver7days = true;
    GameDataManager::Instance()->gameDataContainer = UserGameDataContainer{};
    NetworkManager& network = *NetworkManager::Instance();
    UserInfo_Jons& user = *network.userInfo();
    user.hv_uid = "u-1";
    user.game_level = 40;
    user.coin = 321;
    user.league_honor_point = 40;
    user.league_type = 2;
    user.leagueRank = 7;
    network.set_tBoxRemainTime(7200);
    network.showLeagueIcon = true;
    network.leagueEndTime = static_cast<int>(engine::Time::UtcNowSeconds()) + 90061;
    LifeManager::Instance()->life = 4;
    s.harness().LoadScene(Lobby::kSceneName, &LobbyScene::Build);
    s.harness().RunSeconds(1.0);
    Lobby* lobby = Lobby::Existing();
    ASSERT_NE(lobby, nullptr);
    ASSERT_TRUE(s.Capture("lobby_buttons.png"));
    EXPECT_TRUE(lobby->leagueButton->activeSelf());
    EXPECT_EQ(lobby->leagueRankingText->text, "#7");
    EXPECT_TRUE(lobby->leagueGradeIcons[1]->activeSelf());
    EXPECT_TRUE(lobby->treasureLock->activeSelf());
    EXPECT_FALSE(lobby->treasureButton->GetComponent<engine::Button>()->interactable);
    EXPECT_TRUE(lobby->fanPageButton->activeSelf());

    lobby->CilckTreasureBoxButton();
    s.harness().RunSeconds(0.7);
    ASSERT_TRUE(s.Capture("lobby_treasure_switch.png"));
    EXPECT_EQ(POPUP_DEFINE::POPUP_STATE(), POPUP_DEFINE::POPUP_LOADING);
    EXPECT_TRUE(lobby->treasureMap->activeSelf());

    // Once the cover has gone: the treasure map with its own bar, the level map's bars put away.
    s.harness().RunSeconds(1.0);
    ASSERT_TRUE(s.Capture("lobby_treasure_map.png"));
    EXPECT_EQ(POPUP_DEFINE::POPUP_STATE(), 0);
    EXPECT_TRUE(lobby->tBoxUIObject->activeSelf());
    EXPECT_FALSE(lobby->bottomBar->activeSelf());
    engine::Settings::ResetForTest();
}

} // namespace
} // namespace sdl_test
