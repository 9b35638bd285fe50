// A treasure ball started in a headless run through the real scenes against our game server: a
// player at level 50 on ball 3 of the running road opens the treasure map, taps the ball, and
// plays from popup 51; the play scene builds ball 3's own record (its moves, its one score for
// every trophy) and the HUD shows the ball's number.
#include <gtest/gtest.h>

#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/popup/POPUP_DEFINE.h"
#include "economy/LifeManager.h"
#include "events/TreasureBoxLevelInfoPopup.h"
#include "events/TreasureboxManager.h"
#include "session/IngameStateManager.h"
#include "session/IngameUIManager.h"
#include "server/NetworkManager.h"
#include "support/SceneRun.h"
#include "support/ServerSeeds.h"

namespace {

using D = POPUP_DEFINE;
using G = GameGlobalData;
class TreasureStartRunTest : public testing_support::GameServerRunTest {};

// Ball 3 of the shipped road.
constexpr int kBallMoves = 24;
constexpr int kBallScore = 3000;

TEST_F(TreasureStartRunTest, ABallTappedOnTheMapPlaysItsOwnRecord) {
    // The day's invitation was seen already.
    LocalDataManager::Instance()->SetOneDayTreasureOpenData();
    accountId = SeedAccount(50);
    testing_support::SeedTreasureBall(*this, accountId, 3);
    ASSERT_TRUE(EnterLobby());
    ASSERT_EQ(NetworkManager::Instance()->userInfo()->game_level_tbox, 3);
    ASSERT_TRUE(CloseUntilQuiet());

    ASSERT_TRUE(Press("TreasureButton"));
    ASSERT_TRUE(PumpUntil([] { return G::isTreasureMap; }, 5.0));
    TreasureboxManager* map = TreasureboxManager::Existing();
    ASSERT_NE(map, nullptr);
    map->ClickTreasureLevelBall(3);
    ASSERT_TRUE(Shown(D::POPUP_TREASURELEVELINFO));
    EXPECT_EQ(TreasureBoxLevelInfoPopup::Instance()->nowLevel, 3);
    const int lives = LifeManager::Instance()->life;

    ASSERT_TRUE(Press("PlayButton"));
    ASSERT_TRUE(PumpUntil(&Playing, 30.0));
    EXPECT_EQ(Sent("game_start_tbox"), 1);
    EXPECT_EQ(LifeManager::Instance()->life, lives - 1);
    IngameStateManager& state = *IngameStateManager::Instance();
    EXPECT_EQ(state.GetMoveCount(), kBallMoves);
    EXPECT_EQ(state.goalScore, (std::array{kBallScore, kBallScore, kBallScore}));
    EXPECT_EQ(IngameUIManager::Instance()->textLevel->text, "Level 3");
    EXPECT_TRUE(G::isTreauseLevel);
    EXPECT_EQ(G::NowPlayLevel, 0);
}

} // namespace
