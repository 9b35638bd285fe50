// What the lives manager tells the game server: the new-quest countdown running out sends one
// "quest_process", whose reply brings the next quest state; the last life taken on the first
// run reports its funnel step. The countdown plays on the double, which holds its reply until the
// countdown's own reset has been read; the funnel step on our game server.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "core/GameDataManager.h"
#include "economy/LifeManager.h"
#include "social/FacebookManager.h"
#include "server/ServerTestFixture.h"
#include "support/SceneRun.h"

namespace {

using testing_support::GameServerDouble;

class QuestCountdownTest : public server_tests::ServerTest {
protected:
    void Step(double seconds) {
        h.clock().AdvanceSeconds(seconds);
        h.engine().Step();
    }
    int CountOf(const char* command) const {
        const std::vector<std::string> names = server.CommandNames();
        return static_cast<int>(std::count(names.begin(), names.end(), command));
    }
};

TEST_F(QuestCountdownTest, RunningOutAsksForNewQuestsOnceAndWaitsADay) {
    // The reply waits until the countdown's own reset has been read: a quick one would overwrite it first.
    std::atomic<bool> answer{false};
    server.Handle("quest_process", [&answer](const GameServerDouble::Command&, GameServerDouble::Account*) {
        while (!answer) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        engine::Json quests = engine::Json::array();
        for (const char* qid : {"q1", "q2", "q3"}) quests.push_back({{"qid", qid}, {"q_goal_num", 10}});
        return engine::Json{{"success", true},
                            {"result", engine::Json::object()},
                            {"questProcessInfo", quests},
                            {"questBasicInfo", {{"newQuestRemainTime", 43200.0}, {"ad_available_cnt", 2}}},
                            {"questExtraInfo", {{"extraGoalNum", 3}, {"extraGoalProcess", 1}}}};
    });
    GameDataManager::Instance()->gameDataContainer = UserGameDataContainer{};
    GameDataManager::Instance()->gameDataContainer->questBasicInfo.emplace();
    LifeManager* lives = LifeManager::Instance();
    h.StepFrame();
    lives->StartLifeManager();
    QuestBasicInfo_Json* board = network->questBasicInfo();
    ASSERT_NE(board, nullptr);
    board->newQuestRemainTime = 0.4;

    Step(0.6);
    EXPECT_DOUBLE_EQ(board->newQuestRemainTime, 0.4);
    Step(0.6);   // 1.2 s gathered: 0.4 - 1 runs out
    EXPECT_DOUBLE_EQ(board->newQuestRemainTime, 86400);
    answer = true;

    ASSERT_TRUE(PumpUntil([&] { return network->questInfoList() && network->questInfoList()->size() == 3u; }));
    PumpFrames(10);
    EXPECT_EQ(CountOf("quest_process"), 1);
    for (const auto& envelope : server.Envelopes()) {
        if (envelope.front().cmd == "quest_process") {
            EXPECT_EQ(envelope.size(), 1u) << "the command alone";
        }
    }
    EXPECT_EQ(network->questInfoList()->at(2).qid, "q3");
    EXPECT_EQ(network->questExtraInfo()->extraGoalNum, 3);
    EXPECT_NEAR(network->questBasicInfo()->newQuestRemainTime, 43200, 60) << "the server's state, counting down";
    EXPECT_FALSE(network->isNetWorking) << "no wait display";
}

class LastLifeReportTest : public testing_support::GameServerRunTest {};

TEST_F(LastLifeReportTest, TakingTheLastLifeOnTheFirstRunReportsItsFunnelStepOnce) {
    network = NetworkManager::Instance();
    FacebookManager* social = FacebookManager::Instance();
    LifeManager* lives = LifeManager::Instance();
    h.StepFrame();
    ASSERT_TRUE(PumpUntil([&] { return network->InitialVersionCheckSuccessed; }));
    PumpFrames(10);
    ForgetCommands(); // the start's own reports
    ASSERT_TRUE(social->isFirstAppEvent);
    for (int life : {2, 1, 1, 0}) {
        lives->life = life;
        lives->RemoveOneLife();
    }
    ASSERT_TRUE(PumpUntil([&] { return Sent("appevent") >= 1; }));
    PumpFrames(10);
    EXPECT_EQ(Sent("appevent"), 1) << "each step once per run; none from 2 lives or from none";
    EXPECT_EQ(ParamsOf("appevent").back().value("STEP", ""), "102. No More Lives");
    EXPECT_EQ(lives->life, 0);
}

} // namespace
