// The treasure road headless through the real scenes: against our game server, the saved state's
// road, the daily invitation opening the map on its first visit, the ball the server counts, the
// box after ball 5 and a failure's way back to ball 1; against the double, a box result answered
// late.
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
#include "support/ServerSeeds.h"

namespace {

using G = GameGlobalData;
using D = POPUP_DEFINE;
using testing_support::GameServerDouble;

NetworkManager& Network() { return *NetworkManager::Instance(); }

template <class Run>
class TreasureRun : public Run {
protected:
    bool Idle() {
        return this->PumpUntil([] { return !Network().isNetWorking; }, 5.0);
    }
    // A treasure result as the clear and fail popups send it.
    void SendResult(int ball, bool clear) {
        G::NowPlayTreasureLevel = ball;
        Network().GameResulttBox(clear, clear ? 500 : 0, ball, clear ? 3 : 0, 0, 0, 0, 0, 0, 0, clear ? 0 : 1, false);
    }
};

class TreasureRunTest : public TreasureRun<testing_support::GameServerRunTest> {
protected:
    std::int64_t AccountBall() const { return Account("game_level_tbox"); }
};

class TreasureRunFaultTest : public TreasureRun<testing_support::SceneRunTest> {
protected:
    int AccountBall() const { return server.AccountOf(accountId)->game_level_tbox; }
};

TEST_F(TreasureRunTest, TheInvitationOpensTheMapWhoseFirstVisitHandsBallOneToItsStartPopup) {
    ASSERT_TRUE(EnterLobbyAs(46));

    // The saved state carried the road of the run: its five balls, ball 3 with its own moves.
    ASSERT_NE(Network().tBoxlevelInfoList(), nullptr);
    ASSERT_EQ(Network().tBoxlevelInfoList()->size(), 5u);
    EXPECT_EQ((*Network().tBoxlevelInfoList())[2].gid, 3);
    EXPECT_EQ((*Network().tBoxlevelInfoList())[2].moves, 24);
    EXPECT_FALSE((*Network().tBoxlevelInfoList())[2].block_data.empty());
    EXPECT_EQ(Network().tboxID(), 1) << "the schedule's first run";
    EXPECT_EQ(Network().userInfo()->game_level_tbox, 1);

    ASSERT_TRUE(CloseUntilShown(D::POPUP_TREASUREOPEN));
    ASSERT_TRUE(Press("OKButton"));
    ASSERT_TRUE(PumpUntil([] { return G::isTreasureMap && D::POPUP_STATE() == 0; }, 5.0));
    TreasureboxManager* map = TreasureboxManager::Existing();
    ASSERT_NE(map, nullptr);
    EXPECT_TRUE(map->isMoveTreasureLevel);
    ASSERT_TRUE(PumpUntil([map] { return !map->isMoveTreasureLevel; }, 8.0));
    EXPECT_EQ(G::NowPlayTreasureLevel, 1);
    EXPECT_EQ(G::NowPlayLevel, 0);
}

TEST_F(TreasureRunTest, TheServerCountsTheBallOpensTheBoxAfterBallFiveAndAFailSendsTheRoadBack) {
    accountId = SeedAccount(50, 100);
    testing_support::SeedTreasureBall(*this, accountId, 4);
    ASSERT_TRUE(EnterLobby());
    ASSERT_TRUE(CloseUntilQuiet());
    const std::int64_t coins = Account("coin"); // with what the start-up notice paid

    SendResult(4, true);
    ASSERT_TRUE(PumpUntil([this] { return AccountBall() == 5 && !Network().isSuceesTreasureResult; }, 5.0));
    EXPECT_FALSE(Network().treasureResult.has_value()) << "only boxes 5 and 10 carry a result";

    // The box after ball 5: its rewards come with the reply, the coins credited by the server.
    SendResult(5, true);
    h.StepFrame();
    EXPECT_TRUE(Network().isSuceesTreasureResult);
    ASSERT_TRUE(PumpUntil([] { return !Network().isSuceesTreasureResult; }, 10.0));
    EXPECT_EQ(AccountBall(), 6);
    ASSERT_TRUE(Network().treasureResult.has_value());
    ASSERT_EQ(Network().treasureResult->rewardInfo.size(), 4u);
    EXPECT_EQ(Network().treasureResult->rewardInfo[0].reward_type, 9);
    EXPECT_EQ(Network().treasureResult->rewardInfo[0].reward_value, "200");
    EXPECT_EQ(Account("coin"), coins + 200);

    // A fail sets the ball back to 1 on both sides.
    SendResult(2, false);
    EXPECT_EQ(Network().userInfo()->game_level_tbox, 1);
    ASSERT_TRUE(PumpUntil([this] { return AccountBall() == 1; }, 5.0));
    EXPECT_EQ(Sent("game_end_tbox"), 3);
}

TEST_F(TreasureRunFaultTest, ABoxResultAnsweredLateWaitsForTheReply) {
    server.OpenTreasureEvent();
    server.SetTreasureBoxResult(5, engine::Json::array({{{"reward_type", 13}, {"reward_value", "1000"}},
                                                        {{"reward_type", 2}, {"reward_value", "1"}}}));
    ASSERT_TRUE(EnterLobbyAs(20, [](GameServerDouble::Account& a) { a.game_level_tbox = 5; }));
    ASSERT_TRUE(Idle());

    server.DelayTreasureEnd(std::chrono::milliseconds(100));
    SendResult(5, true);
    h.StepFrame();
    EXPECT_TRUE(Network().isSuceesTreasureResult);
    ASSERT_TRUE(PumpUntil([] { return !Network().isSuceesTreasureResult; }, 60.0));
    EXPECT_EQ(AccountBall(), 6);
    ASSERT_TRUE(Network().treasureResult.has_value());
    ASSERT_EQ(Network().treasureResult->rewardInfo.size(), 2u);
    EXPECT_EQ(Network().treasureResult->rewardInfo[0].reward_type, 13);
    EXPECT_EQ(Network().treasureResult->rewardInfo[0].reward_value, "1000");
}

} // namespace
