// The treasure event headless against the game-server double: the game data's treasure
// fixture, the daily invitation opening the map on its first visit, and the double's treasure
// commands (the ball it counts, the box result, a late reply).
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/GameGlobalData.h"
#include "core/popup/POPUP_DEFINE.h"
#include "events/TreasureboxManager.h"
#include "lobby/Lobby.h"
#include "server/NetworkManager.h"
#include "support/GameServerDouble.h"
#include "support/SceneRun.h"

namespace {

using G = GameGlobalData;
using D = POPUP_DEFINE;
using testing_support::GameServerDouble;

class TreasureRunTest : public testing_support::SceneRunTest {
protected:
    static NetworkManager& Network() { return *NetworkManager::Instance(); }
    int AccountBall() const { return server.AccountOf(accountId)->game_level_tbox; }
    bool Idle() { return PumpUntil([] { return !Network().isNetWorking; }, 5.0); }
};

TEST_F(TreasureRunTest, TheInvitationOpensTheMapWhoseFirstVisitHandsBallOneToItsStartPopup) {
    server.OpenTreasureEvent(7200);
    ASSERT_TRUE(EnterLobbyAs(46));

    // The game data carried the event.
    ASSERT_NE(Network().tBoxlevelInfoList(), nullptr);
    ASSERT_EQ(Network().tBoxlevelInfoList()->size(), 5u);
    EXPECT_EQ((*Network().tBoxlevelInfoList())[2].gid, 3);
    EXPECT_EQ((*Network().tBoxlevelInfoList())[2].moves, 20);
    EXPECT_FALSE((*Network().tBoxlevelInfoList())[2].block_data.empty());
    EXPECT_EQ(Network().tboxID(), 1);
    EXPECT_EQ(Network().userInfo()->game_level_tbox, 1);

    ASSERT_TRUE(Shown(D::POPUP_TREASUREOPEN));
    ASSERT_TRUE(Press("OKButton"));
    ASSERT_TRUE(PumpUntil([] { return G::isTreasureMap && D::POPUP_STATE() == 0; }, 5.0));
    TreasureboxManager* map = TreasureboxManager::Existing();
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(map->isMoveTreasureLevel);
    ASSERT_TRUE(PumpUntil([map] { return !map->isMoveTreasureLevel; }, 8.0));
    EXPECT_EQ(G::NowPlayTreasureLevel, 1);
    EXPECT_EQ(G::NowPlayLevel, 0);
}

TEST_F(TreasureRunTest, TheDoubleCountsTheBallAndAnswersTheBoxResult) {
    server.OpenTreasureEvent();
    server.SetTreasureBoxResult(5, engine::Json::array({{{"reward_type", 13}, {"reward_value", "1000"}},
                                                        {{"reward_type", 2}, {"reward_value", "1"}}}));
    ASSERT_TRUE(EnterLobbyAs(20, [](GameServerDouble::Account& a) { a.game_level_tbox = 4; }));
    ASSERT_TRUE(Idle());

    G::NowPlayTreasureLevel = 4;
    Network().GameResulttBox(true, 500, 4, 3, 0, 0, 0, 0, 0, 0, 0, false);
    ASSERT_TRUE(PumpUntil([this] { return AccountBall() == 5 && !Network().isSuceesTreasureResult; }, 5.0));
    EXPECT_FALSE(Network().treasureResult.has_value()) << "only boxes 5 and 10 carry a result";

    // Box 5, answered late: the result waits for the reply.
    server.DelayTreasureEnd(std::chrono::milliseconds(100));
    G::NowPlayTreasureLevel = 5;
    Network().GameResulttBox(true, 500, 5, 3, 0, 0, 0, 0, 0, 0, 0, false);
    h.StepFrame();
    EXPECT_TRUE(Network().isSuceesTreasureResult);
    ASSERT_TRUE(PumpUntil([] { return !Network().isSuceesTreasureResult; }, 60.0));
    EXPECT_EQ(AccountBall(), 6);
    ASSERT_TRUE(Network().treasureResult.has_value());
    ASSERT_EQ(Network().treasureResult->rewardInfo.size(), 2u);
    EXPECT_EQ(Network().treasureResult->rewardInfo[0].reward_type, 13);
    EXPECT_EQ(Network().treasureResult->rewardInfo[0].reward_value, "1000");
    server.DelayTreasureEnd(std::chrono::milliseconds(0));

    // A fail sets the ball back to 1 on both sides.
    G::NowPlayTreasureLevel = 2;
    Network().GameResulttBox(false, 0, 2, 0, 0, 0, 0, 0, 0, 0, 1, false);
    EXPECT_EQ(Network().userInfo()->game_level_tbox, 1);
    ASSERT_TRUE(PumpUntil([this] { return AccountBall() == 1; }, 5.0));
    EXPECT_EQ(server.AccountOf(accountId)->tboxResults.size(), 3u);
}

} // namespace
