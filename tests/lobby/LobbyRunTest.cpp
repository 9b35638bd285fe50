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

// A returning player (level reached 5) from the boot scene through the title into the lobby,
// against our game server on loopback.
class LobbyRunTest : public testing_support::GameServerRunTest {};

TEST_F(LobbyRunTest, AReturningPlayerReachesTheLobbyFromTheTitle) {
    ASSERT_TRUE(EnterLobbyAs(5, 321));
    h.StepFrames(3);

    Lobby* lobby = Lobby::Existing();
    ASSERT_NE(lobby, nullptr);
    EXPECT_TRUE(lobby->LobbyStartComplete);
    EXPECT_EQ(G::CURRENT_SCENE, G::LOBBY_SCENE);
    // The server's start-up order, the pre-level popup last.
    EXPECT_EQ(G::listGameStartUpPopupIDs, (std::vector<int>{65, 33, 88, 36, 83, 85, 73, 71, 39, 67, 1}));
    // What a player of level 5 has before it is closed; then the pre-level popup of level 5.
    ASSERT_TRUE(CloseUntilShown(D::POPUP_LEVELINFO));
    EXPECT_EQ(G::NowPlayLevel, 5);
    ASSERT_NE(LevelInfoPopup::Instance(), nullptr);
    EXPECT_EQ(LevelInfoPopup::Instance()->nowLevel, 5);
    EXPECT_EQ(lobby->textCoin->text, std::to_string(Account("coin")));
    EXPECT_EQ(lobby->textLifeCount->text, std::to_string(LifeManager::Instance()->life));

    h.RunSeconds(1.0);
    h.PressBack();
    h.RunSeconds(1.0);
    EXPECT_NE(D::POPUP_STATE(), D::POPUP_LEVELINFO) << "the back key closes the pre-level popup";
    // What the start-up still has queued after it (the welcome notice) is closed too.
    ASSERT_TRUE(CloseUntilQuiet());
    EXPECT_EQ(D::POPUP_STATE(), 0);
    h.PressBack();
    h.RunSeconds(1.0);
    EXPECT_EQ(D::POPUP_STATE(), D::POPUP_QUIT) << "nothing on screen: the back key opens the quit popup";
}

} // namespace
