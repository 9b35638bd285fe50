// The one-clear streak: the step each counted result moves it to, the server's echo in the
// level-end reply, and the countdown on the app clock that ends the event and asks for the
// next one.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/OneClearBoosterInfo.h"
#include "core/Singleton.h"
#include "economy/LifeManager.h"
#include "engine/Debug.h"
#include "engine/Json.h"
#include "engine/Settings.h"
#include "server/ServerTestFixture.h"
#include "support/EngineHarness.h"

namespace {

OneClearInfo_Json Info(int step, int seconds) { return OneClearInfo_Json{step, seconds}; }

JsonOneClearResult Echo(int step, int seconds) {
    JsonOneClearResult echo;
    echo.ev_oneclear_result.step = step;
    echo.ev_oneclear_result.oneClearReainTime = seconds;
    return echo;
}

// The model depends on global state such as the user's level and the level being played, so
// singletons, game globals and settings are reset both before and after a test.
class OneClearTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAll();
        GameDataManager::Instance()->gameDataContainer.emplace();
        GameDataManager::GameData()->userInfo.game_level = 50;
        GameGlobalData::NowPlayLevel = 50;
        engine::Debug::CaptureLines(true);
        engine::Debug::ClearCapturedLines();
    }
    void TearDown() override {
        engine::Debug::CaptureLines(false);
        ResetAll();
    }
    static void ResetAll() {
        ResetSingletonsForTest();
        GameGlobalData::ResetForTest();
        engine::Settings::ResetForTest();
    }
    testing_support::EngineHarness h;
};

// Each row builds a fresh model, sets the globals and reports one result. The defaults in Case
// describe a cleared level 50 in a running event, with expected flags all off, so a row names just
// what differs: "clear at 2" goes to 3 with the popup and hat flags, "fail at 2" drops to 0.
TEST_F(OneClearTest, CountedResultsMoveTheStepAndOthersLeaveIt) {
    const struct Case {
        const char* name;
        int step;
        bool success = true;
        int reached = 50;
        int played = 50;
        bool champion = false;
        bool clearPending = false;   // a frontier clear waits for the map's walk
        bool running = true;
        // expected
        int after = 0;
        bool stayMax = false;
        bool stepUp = false;
        bool hatFX = false;
    } cases[] = {
        // clang-format off
        {.name = "clear at 0", .step = 0, .after = 1, .stepUp = true, .hatFX = true},
        {.name = "clear at 2", .step = 2, .after = 3, .stepUp = true, .hatFX = true},
        {.name = "clear at 3 stays at 3", .step = 3, .after = 3, .stayMax = true},
        {.name = "fail at 2", .step = 2, .success = false, .after = 0},
        {.name = "a replayed lower level", .step = 2, .played = 45, .after = 2},
        {.name = "a champion-league level counts", .step = 2, .played = 7, .champion = true, .after = 3,
         .stepUp = true, .hatFX = true},
        {.name = "below the start level", .step = 1, .reached = 40, .played = 40, .after = 1},
        {.name = "40 with a frontier clear pending reaches 41", .step = 1, .reached = 40, .played = 40,
         .clearPending = true, .after = 2, .stepUp = true, .hatFX = true},
        {.name = "the event is not running", .step = 1, .running = false, .after = 1},
        // clang-format on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OneClearBoosterInfo model;
        model.UpdateValues(Info(c.step, 600));
        // The rows around level 40 rest on this value: 40 is below 41 and leaves the step at 1,
        // while 40 with a pending clear counts as 41 and moves it to 2.
        ASSERT_EQ(model.startLevel.Value(), 41);
        // The time is zeroed after the update because UpdateValues ignores an info with zero
        // seconds; this way the model holds step 1 while the event is off.
        if (!c.running) model.remainTime = 0;
        GameDataManager::GameData()->userInfo.game_level = c.reached;
        GameGlobalData::NowPlayLevel = c.played;
        GameGlobalData::isChampLeagueLevel = c.champion;
        GameGlobalData::isClearLevel = c.clearPending;

        model.UpdateOnGameResult(c.success, c.played);

        EXPECT_EQ(model.step.Value(), c.after);
        EXPECT_EQ(model.isStayMax, c.stayMax);
        EXPECT_EQ(model.stepUp.isStepUp, c.stepUp);
        EXPECT_EQ(model.stepUp.showPopupStepUp, c.stepUp);
        EXPECT_EQ(model.showHatFX, c.hatFX);
    }
}

// One model takes four clears in a row: 0 to 1, 1 to 2, 2 to 3, then 3 to 3, hence 1233.
TEST_F(OneClearTest, FourClearsClimbToThreeAndStay) {
    OneClearBoosterInfo model;
    model.UpdateValues(Info(0, 600));
    std::string steps;
    for (int i = 0; i < 4; ++i) {
        model.UpdateOnGameResult(true, 50);
        steps += std::to_string(model.step.Value());
    }
    EXPECT_EQ(steps, "1233");
    // The fourth clear started from 3, so the previous step is 3 as well; the log line below comes
    // from the third, which started from 2.
    EXPECT_EQ(model.prevStep, 3);
    EXPECT_TRUE(engine::Debug::HasLine("[ONE CLEAR] step:3 prev:2 StepUP:True MaxStay:False"));
}

TEST_F(OneClearTest, TheServersEchoWinsWhileTheEventRunsAndStartsAModelNotYetStarted) {
    OneClearBoosterInfo model;
    model.UpdateValues(Info(2, 600));
    const JsonOneClearResult differs = Echo(1, 590);
    model.UpdateOnGameEnd(&differs);
    EXPECT_EQ(model.step.Value(), 1);
    EXPECT_EQ(model.remainTime.Value(), 600);   // only the step is taken
    EXPECT_TRUE(engine::Debug::HasLine("[OneClear] Server[1] and client[2] value is diffenent "));

    model.UpdateOnGameEnd(nullptr);   // a reply without the streak's part
    EXPECT_EQ(model.step.Value(), 1);
    GameGlobalData::NowPlayLevel = 45;   // a replay: not echoed
    model.UpdateOnGameEnd(&differs);
    const JsonOneClearResult three = Echo(3, 590);
    // Even a step of 3 is not taken during a replay: level 45 is below the user's level 50, so the
    // step stays at 1.
    model.UpdateOnGameEnd(&three);
    EXPECT_EQ(model.step.Value(), 1);

    // Not running (no server data yet): an echo is ignored, since the event is off...
    OneClearBoosterInfo fresh;
    GameGlobalData::NowPlayLevel = 50;
    fresh.UpdateOnGameEnd(&three);
    EXPECT_FALSE(fresh.initalized.Value());
    // ...while a model whose time a tick has not yet spent, but never started, takes it.
    fresh.remainTime = 5;
    // Time is left but the model was never started, so the echo acts as its first server data:
    // step and time are both taken, unlike the running model above, which kept its own 600
    // seconds.
    fresh.UpdateOnGameEnd(&three);
    EXPECT_TRUE(fresh.initalized.Value());
    EXPECT_EQ(fresh.step.Value(), 3);
    EXPECT_EQ(fresh.remainTime.Value(), 590);
}

TEST_F(OneClearTest, ServerValuesOfZeroChangeNothingAndANegativeTimeEndsAtTheNextTick) {
    OneClearBoosterInfo model;
    // With zero seconds the whole info is skipped: the step of 2 is not stored either, and the
    // model stays unstarted.
    model.UpdateValues(Info(2, 0));
    EXPECT_FALSE(model.initalized.Value());
    EXPECT_EQ(model.step.Value(), 0);

    // A negative time is not zero, so it is stored and the model starts, yet the event does not
    // count as on.
    model.UpdateValues(Info(2, -3));
    EXPECT_TRUE(model.initalized.Value());
    EXPECT_FALSE(model.IsEventOn());
    // Invoked by hand in place of the clock. The model hears it because UpdateValues subscribed
    // it; the tick finds the time already spent, resets the step from 2 to 0 and clears the
    // started flag.
    LifeManager::Instance()->OnTicking.Invoke(1);
    EXPECT_FALSE(model.initalized.Value());
    EXPECT_EQ(model.step.Value(), 0);
}

// The game data is set at every load; the model keeps one subscription to the tick.
TEST_F(OneClearTest, TwoGameDataLoadsSubscribeTheTickOnce) {
    const engine::Json result = engine::Json::parse(R"({
        "userInfo": {"hv_uid": "u-1", "game_level": 50},
        "oneClearInfo": {"oneClearStep": 1, "oneClearReainTime": 500},
        "oneClearRewardInfo": [{"step": 1, "reward_ids": "8,6", "reward_values": "1,1"}]
    })");
    const std::string reply = "[" + engine::DumpJson(engine::Json{{"success", true}, {"result", result}}) + "]";
    LifeManager* lives = LifeManager::Instance();
    // Counted relative to what is there already, since the life manager has a handler of its own.
    const std::size_t before = lives->OnTicking.Count();
    ASSERT_TRUE(GameDataManager::Instance()->SetAllGameData(reply).ok());
    ASSERT_TRUE(GameDataManager::Instance()->SetAllGameData(reply).ok());
    EXPECT_EQ(lives->OnTicking.Count(), before + 1);

    // One second takes 500 to 499. With two subscriptions the same tick would count twice and give
    // 498.
    lives->OnTicking.Invoke(1);
    EXPECT_EQ(GameGlobalData::oneClearInfo.remainTime.Value(), 499);
    ASSERT_EQ(GameGlobalData::oneClearInfo.rewardInfo.size(), 1u);
    EXPECT_EQ(GameGlobalData::oneClearInfo.rewardInfo[0].listID, (std::vector<int>{8, 6}));
}

} // namespace

namespace server_tests {
namespace {

// Against the game-server double: the level-end echo and the refresh after the event ends.
class OneClearServerTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        network->retry = 0;
        account = server.CreateAccount();
        LocalDataManager::Instance()->SetHVUID(account);
        GameDataManager::Instance()->gameDataContainer.emplace();
        GameDataManager::GameData()->userInfo.hv_uid = account;
        GameDataManager::GameData()->userInfo.game_level = 50;
        GameGlobalData::NowPlayLevel = 50;
        engine::Debug::CaptureLines(true);
        engine::Debug::ClearCapturedLines();
    }
    void TearDown() override {
        engine::Debug::CaptureLines(false);
        ServerTest::TearDown();
    }
    // The global model, not a local one as in the tests above: the network code reports results to
    // this instance, so a test must prepare and read the same one.
    static OneClearBoosterInfo& streak() { return GameGlobalData::oneClearInfo; }
    std::string account;
};

TEST_F(OneClearServerTest, TheLevelEndMovesTheStepAtOnceAndTheServersDifferentEchoWins) {
    streak().UpdateValues(OneClearInfo_Json{2, 600});
    // The double is set to answer 1 while the client, clearing from step 2, will predict 3, so
    // prediction and echo can be told apart.
    server.EditAccount(account, [](testing_support::GameServerDouble::Account& a) {
        a.oneClearResult = engine::Json::parse(
            R"({"code": 1, "ev_oneclear_result": {"available": true, "step": 1, "oneClearReainTime": 590}})");
    });

    network->GameResult(true, 1500, 50, 4, 0, 0, 0, 0, 0, 0, 1);
    EXPECT_EQ(streak().step.Value(), 3);   // predicted before the reply
    ASSERT_TRUE(PumpUntil([] { return streak().step.Value() == 1; }));
    EXPECT_TRUE(engine::Debug::HasLine("[OneClear] Server[1] and client[3] value is diffenent "));

    // A treasure level's result reports nothing to the streak.
    GameGlobalData::isTreauseLevel = true;
    // A counted clear would take the step from 1 to 2 at once, so the unchanged value right after
    // the call shows that nothing was reported.
    network->GameResulttBox(true, 900, 3, 2, 0, 0, 0, 0, 0, 0, 1, false);
    EXPECT_EQ(streak().step.Value(), 1);
}

TEST_F(OneClearServerTest, ATickToZeroTurnsTheEventOffTheNextEndsItAndTheServerIsAsked30sLater) {
    LifeManager::Instance()->StartLifeManager();
    // Two seconds left at step 2: the first two ticks count 2 to 1 to 0, and a third one ends the
    // event.
    streak().UpdateValues(OneClearInfo_Json{2, 2});
    int finished = 0;
    streak().OnEventFinish += [&finished] { ++finished; };

    // Whole seconds reach the tick as the clock gathers them: step frame by frame.
    const auto stepUntil = [this](const std::function<bool()>& done, int frames) {
        // Stops on the frame where the condition first holds, so the checks that follow see the
        // state just after that tick.
        for (int i = 0; i < frames && !done(); ++i) h.StepFrame();
        return done();
    };
    ASSERT_TRUE(stepUntil([] { return streak().remainTime.Value() == 0; }, 2 * 60 + 5));
    // At zero the event is off, but the model keeps its step and its started flag until the
    // following tick.
    EXPECT_FALSE(streak().IsEventOn());
    EXPECT_TRUE(streak().initalized.Value());
    EXPECT_EQ(streak().step.Value(), 2);
    EXPECT_EQ(finished, 0);

    ASSERT_TRUE(stepUntil([&finished] { return finished == 1; }, 60 + 5));
    EXPECT_EQ(streak().step.Value(), 0);
    EXPECT_FALSE(streak().initalized.Value());
    // One handler left means the model dropped its subscription when it ended the event, so later
    // ticks do not finish it twice.
    EXPECT_EQ(LifeManager::Instance()->OnTicking.Count(), 1u);   // the manager's own do-nothing handler

    h.RunSeconds(29.0);
    EXPECT_EQ(server.PostCount(), 0u);
    h.RunSeconds(1.0);
    ASSERT_TRUE(PumpUntil([] { return streak().initalized.Value(); }));
    EXPECT_EQ(server.CommandNames(), (std::vector<std::string>{"get_party_info"}));
    // The local step was reset to 0 and the time had run out, so these two values come from the
    // server's reply.
    EXPECT_GT(streak().remainTime.Value(), 590);
    EXPECT_EQ(streak().step.Value(), 2);
    EXPECT_EQ(finished, 1);
}

} // namespace
} // namespace server_tests
