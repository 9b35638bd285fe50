// A treasure ball started in a headless run through the real scenes against the game-server
// double: a player at level 50 on ball 3 of a running event opens the treasure map, taps the
// ball, and plays from popup 51; the play scene builds ball 3's own record (its moves, its one
// score for every trophy) and the HUD shows the ball's number.
#include <gtest/gtest.h>

#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/popup/POPUP_DEFINE.h"
#include "economy/LifeManager.h"
#include "engine/Json.h"
#include "events/TreasureBoxLevelInfoPopup.h"
#include "events/TreasureboxManager.h"
#include "session/IngameStateManager.h"
#include "session/IngameUIManager.h"
#include "support/GameServerDouble.h"
#include "support/SceneRun.h"

namespace {

using D = POPUP_DEFINE;
using G = GameGlobalData;
using testing_support::GameServerDouble;

class TreasureStartRunTest : public testing_support::SceneRunTest {};

TEST_F(TreasureStartRunTest, ABallTappedOnTheMapPlaysItsOwnRecord) {
    server.OpenTreasureEvent();
    engine::Json levels = GameServerDouble::DefaultTreasureLevels();
    levels[2] = GameServerDouble::TreasureLevelRecord(3, 17, 700);
    server.SetTreasure("tboxGameRankList", levels);
    // The day's invitation was seen already.
    LocalDataManager::Instance()->SetOneDayTreasureOpenData();
    ASSERT_TRUE(EnterLobbyAs(50, [](GameServerDouble::Account& a) { a.game_level_tbox = 3; }));
    ASSERT_TRUE(PumpUntil([] { return D::IsEmpty() && !D::IsDisplayed(); }, 30.0));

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
    EXPECT_EQ(state.GetMoveCount(), 17);
    EXPECT_EQ(state.goalScore, (std::array{700, 700, 700}));
    EXPECT_EQ(IngameUIManager::Instance()->textLevel->text, "Level 3");
    EXPECT_TRUE(G::isTreauseLevel);
    EXPECT_EQ(G::NowPlayLevel, 0);
}

} // namespace
