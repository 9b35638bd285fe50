#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameGlobalData.h"
#include "core/popup/POPUP_DEFINE.h"
#include "economy/LifeManager.h"
#include "engine/Scene.h"
#include "lobby/LevelInfoPopup.h"
#include "lobby/Lobby.h"
#include "support/SceneRun.h"

namespace {

using G = GameGlobalData;
using D = POPUP_DEFINE;

// A returning player (level reached 5 on the double) from the boot scene through the title
// into the lobby, against the game-server double on loopback.
class LobbyRunTest : public testing_support::SceneRunTest {};

TEST_F(LobbyRunTest, AReturningPlayerReachesTheLobbyFromTheTitle) {
    // A start-up order in the game data: the level popup, then the quests.
    server.SetGameData("optionList", engine::Json::array({{{"oid", 1},
                                                           {"option_id", "popup_order_num"},
                                                           {"option_value", "1_36"}}}));
    ASSERT_TRUE(EnterLobbyAs(5, [](testing_support::GameServerDouble::Account& a) { a.coin = 321; }));
    h.StepFrames(3);

    Lobby* lobby = Lobby::Existing();
    ASSERT_NE(lobby, nullptr);
    EXPECT_TRUE(lobby->LobbyStartComplete);
    EXPECT_EQ(G::CURRENT_SCENE, G::LOBBY_SCENE);
    EXPECT_EQ(G::listGameStartUpPopupIDs, (std::vector<int>{1, 36}));
    // The start-up order put the level popup for level 5 first.
    EXPECT_EQ(G::NowPlayLevel, 5);
    EXPECT_EQ(D::POPUP_STATE(), D::POPUP_LEVELINFO);
    ASSERT_NE(LevelInfoPopup::Instance(), nullptr);
    EXPECT_EQ(LevelInfoPopup::Instance()->nowLevel, 5);
    EXPECT_EQ(lobby->textCoin->text, "321");
    EXPECT_EQ(lobby->textLifeCount->text, std::to_string(LifeManager::Instance()->life));

    h.RunSeconds(1.0);
    h.PressBack();
    h.RunSeconds(1.0);
    EXPECT_EQ(D::POPUP_STATE(), 0) << "the back key closes the pre-level popup";
    h.PressBack();
    h.RunSeconds(1.0);
    EXPECT_EQ(D::POPUP_STATE(), D::POPUP_QUIT) << "nothing on screen: the back key opens the quit popup";
}

} // namespace
