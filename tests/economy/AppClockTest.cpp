// The app clock on the fixed step: the countdowns that drop the fraction, the tick and the
// timers that keep it, the stop flag, and timed grants running out on the clock.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/GameUtils.h"
#include "core/LocalDataManager.h"
#include "core/Singleton.h"
#include "economy/LifeManager.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/KeyValueStore.h"
#include "server/NetworkManager.h"
#include "support/EngineHarness.h"

namespace {

// Moves a manual clock by chosen amounts and checks what LifeManager makes of the time: server
// countdowns, ticks, timers, the challenge and timed grants. A test calls Start once for a running
// manager with game data, sets up state, then calls Step, which advances the clock and runs one
// engine frame. Results are read from the shared singletons, from the saved keys or from this
// list. The list lives outside the fixture because CountTick is a plain function, which can be
// added and later removed by its address.
std::vector<int> ticks;   // what CountTick was handed
void CountTick(int seconds) { ticks.push_back(seconds); }

// The harness is a member, so it is built before SetUp and destroyed after TearDown: both resets
// run while the engine exists. Resetting at both ends keeps singletons and global data from
// leaking between tests.
class AppClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSingletonsForTest();
        GameGlobalData::ResetForTest();
        ticks.clear();
    }
    void TearDown() override {
        ResetSingletonsForTest();
        GameGlobalData::ResetForTest();
    }

    // The lives manager after the title scene started it, with game data loaded.
    LifeManager& Start() {
        GameDataManager::Instance()->gameDataContainer = UserGameDataContainer{};
        GameDataManager::Instance()->gameDataContainer->questBasicInfo.emplace();   // a quest board to count down
        NetworkManager::Instance();
        LifeManager* lives = LifeManager::Instance();
        // The manager exists for one frame before it is started. That frame also counts in the
        // challenge test, where time runs from the manager's creation.
        h.StepFrame();
        lives->StartLifeManager();
        return *lives;
    }
    // One frame `seconds` after the last; its first fixed step sees all of that time.
    void Step(double seconds) {
        h.clock().AdvanceSeconds(seconds);
        h.engine().Step();
    }
    // Use only after Start, which puts the game data container in place; the pointer is
    // dereferenced unchecked.
    static UserGameDataContainer& Data() { return *GameDataManager::GameData(); }

    testing_support::EngineHarness h;
};

TEST_F(AppClockTest, ServerCountdownsTakeWholeSecondsOnceMoreThanOneGatheredAndDropTheRest) {
    // The countdowns live in different objects, so each case brings its own setter and getter;
    // reading as double lets one expected list serve them all.
    struct Case {
        const char* name;
        std::function<void(int)> set;
        std::function<double()> get;
    };
    const Case cases[] = {
        {"new quests", [](int v) { Data().questBasicInfo->newQuestRemainTime = v; },
         [] { return Data().questBasicInfo->newQuestRemainTime; }},
        {"coin sale", [](int v) { Data().coinSaleInfo.remain_time = v; }, [] { return Data().coinSaleInfo.remain_time; }},
        {"treasure box", [](int v) { NetworkManager::Instance()->set_tBoxRemainTime(v); },
         [] { return NetworkManager::Instance()->tBoxRemainTime(); }},
        {"free gacha", [](int v) { NetworkManager::Instance()->freeGachaRemaintime = v; },
         [] { return NetworkManager::Instance()->freeGachaRemaintime; }},
    };
    LifeManager& lives = Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.set(100);
        std::vector<double> seen;
        for (int i = 0; i < 4; ++i) {
            Step(0.6);
            seen.push_back(c.get());
        }
        EXPECT_EQ(seen, (std::vector<double>{100, 99, 99, 98})) << "1.2 s gathered gives 1 s; 0.2 s is lost";
        // Zero stops this countdown, so the steps of the later cases gather nothing for it. That
        // is why questTime is still 0 at the end, long after the first case.
        c.set(0);
    }
    EXPECT_EQ(NetworkManager::Instance()->myChargeRemainTime(), 9999) << "no costume information yet";
    EXPECT_EQ(lives.questTime, 0.f);
}

TEST_F(AppClockTest, ACountdownWithNothingToCountGathersNothing) {
    LifeManager& lives = Start();
    Data().coinSaleInfo.remain_time = 0;
    Step(0.6);
    Step(0.6);
    EXPECT_EQ(lives.saleTime, 0.f);
    // Had the two idle steps been gathered, the next one would reach 1.8 s and take a second off
    // at once, leaving 9.
    Data().coinSaleInfo.remain_time = 10;
    Step(0.6);
    EXPECT_EQ(Data().coinSaleInfo.remain_time, 10) << "0.6 s, not 1.8 s";
}

TEST_F(AppClockTest, TheTickKeepsTheFractionAndRunsEveryHandlerAsOftenAsAdded) {
    LifeManager& lives = Start();
    lives.OnTicking.Add(&CountTick);
    lives.OnTicking.Add(&CountTick);
    std::vector<int> perStep;
    for (int i = 0; i < 5; ++i) {
        ticks.clear();
        Step(0.7);
        perStep.push_back(ticks.empty() ? 0 : ticks.front());
        EXPECT_TRUE(ticks.empty() || ticks.size() == 2u) << "both entries run";
    }
    // Only whole seconds are taken from what is gathered: 1.4 hands out 1 and keeps 0.4, which
    // with the next 0.7 makes 1.1. The last step leaves 0.5.
    EXPECT_EQ(perStep, (std::vector<int>{0, 1, 1, 0, 1})) << "0.7, 1.4, 1.1, 0.8, 1.5 gathered";

    lives.OnTicking.Remove(&CountTick);
    ticks.clear();
    // The 0.5 s left over makes 2.5 s, handed out as one call with 2 rather than two calls with 1.
    Step(2.0);
    EXPECT_EQ(ticks, std::vector<int>{2}) << "removing takes out one entry";
}

TEST_F(AppClockTest, PerSecondTimersKeepTheFractionAndAKilledOneNeverCallsBack) {
    LifeManager& lives = Start();
    std::vector<int> kept, killed;
    const LifeManager::TimerHandle keep = lives.CreateTimer([&](int n) { kept.push_back(n); });
    const LifeManager::TimerHandle kill = lives.CreateTimer([&](int n) { killed.push_back(n); });
    Step(0.7);
    // Killed with 0.7 s already gathered, so the next step would have called it.
    lives.KillTimer(kill);
    lives.KillTimer({});   // a null handle is ignored
    Step(0.7);
    Step(0.7);
    Step(2.5);
    EXPECT_EQ(kept, (std::vector<int>{1, 1, 2})) << "1.4, 1.1, then 2.6 gathered";
    EXPECT_TRUE(killed.empty());
    EXPECT_TRUE(keep.IsRunning());
}

TEST_F(AppClockTest, TheStopFlagHaltsRefreshesAndCountdownsButNotTheTick) {
    LifeManager& lives = Start();
    lives.OnTicking.Add(&CountTick);
    lives.life = 2;
    lives.lastLifeTick = GameUtils::POSIX();
    Data().questBasicInfo->newQuestRemainTime = 100;
    // Set after the lives and the countdown are in place, so both have something to lose: 2500 s
    // would use up the 100 s countdown many times over. The tick goes on and carries its fraction,
    // 0.5 s from the first step into the second.
    lives.isPure = true;
    Step(1.5);
    Step(2500);
    EXPECT_EQ(lives.life, 2);
    EXPECT_EQ(Data().questBasicInfo->newQuestRemainTime, 100);
    EXPECT_EQ(ticks, (std::vector<int>{1, 2500}));
}

TEST_F(AppClockTest, TheChallengeCountsOnlyWhileOnAndThenTakesAllTheTimeSinceItsLastCount) {
    LifeManager& lives = Start();
    AWSChallengeInfo& challenge = GameGlobalData::awsChallengeInfo;
    challenge.remain_time = 1000;
    // Counting needs both this flag and the server's information. While either is absent the time
    // is not dropped but waits, and is taken in one go at the first step that has both.
    lives.initAWSChallenge = true;
    Step(1.5);
    EXPECT_EQ(challenge.remain_time.Value(), 1000) << "no challenge information from the server yet";
    challenge.initalized = true;
    Step(1.5);
    EXPECT_EQ(challenge.remain_time.Value(), 997) << "all the 3 s and a frame since the manager was made";
    // Switching off leaves the last counted moment where it was, so these 3.2 s are charged later:
    // with the 0.5 s step they make 3.7 s, and 3 whole seconds come off 997.
    lives.initAWSChallenge = false;
    Step(3.2);
    EXPECT_EQ(challenge.remain_time.Value(), 997);
    lives.initAWSChallenge = true;
    Step(0.5);
    EXPECT_EQ(challenge.remain_time.Value(), 994) << "3.7 s since the last counted step, and the fraction kept";
}

// The timed item ids as the next fixed step picks them up, saves them and ends them.
TEST_F(AppClockTest, TimedGrantsRunFromTheNextStepAndEndOnTime) {
    // Ids in one case share the same saved keys, so each grant must have ended before the next id
    // is tried.
    struct Case {
        std::vector<int> ids;
        const char *flagKey, *secondsKey;
    };
    const Case cases[] = {
        {{9, 22}, "isOneMoveBuff", "OneMoveBuffTime"},
        {{10, 11, 12}, "FreeLifeAble", "FreeFeedTime"},
        {{16, 18, 20}, "isTurtleBuff", "TurtleBuffTime"},
        {{17, 19, 21}, "isUFOBuff", "UFOBuffTime"},
        {{23, 24, 25}, "isRocketBuff", "RocketBuffTime"},
    };
    LifeManager& lives = Start();
    for (const Case& c : cases) {
        for (int iid : c.ids) {
            SCOPED_TRACE("item id " + std::to_string(iid));
            engine::Debug::ClearCapturedLines();
            GameUtils::EarnItemByIID(iid, 0);
            EXPECT_TRUE(engine::Debug::HasLine("[ITEM] A timed grant of 0 s grants nothing"));
            Step(0.02);
            EXPECT_EQ(engine::Prefs::GetInt(c.flagKey, 0), 0) << "nothing started";

            GameUtils::EarnItemByIID(iid, 600);
            // The default of -1 tells a stored 0 from a key that was never written. The grant is
            // only picked up, started and saved by the step that follows.
            EXPECT_EQ(engine::Prefs::GetInt(c.secondsKey, -1), 0) << "a grant saves nothing itself";
            Step(0.02);
            EXPECT_EQ(engine::Prefs::GetInt(c.flagKey, -1), 1);
            EXPECT_EQ(engine::Prefs::GetInt(c.secondsKey, -1), 600);
            // The 600 s run from the step that picked the grant up: after 599 s it is still on,
            // and the step that reaches 600 s ends it.
            Step(599);
            EXPECT_EQ(engine::Prefs::GetInt(c.flagKey, -1), 1);
            Step(1);
            EXPECT_EQ(engine::Prefs::GetInt(c.flagKey, -1), 0) << "ended on time";
        }
    }
    EXPECT_EQ(lives.life, 5) << "unlimited lives end with full lives";
}

TEST_F(AppClockTest, LivesAndBuffsComeBackFromTheirKeysAfterARestart) {
    LifeManager& lives = Start();
    lives.life = 2;
    lives.lastLifeTick = GameUtils::POSIX() - 600;
    GameUtils::EarnItemByIID(10, 1800);   // unlimited lives
    GameUtils::EarnItemByIID(9, 1000);    // one move
    GameUtils::EarnItemByIID(16, 3600);   // turtle
    GameUtils::EarnItemByIID(17, 7200);   // UFO
    GameUtils::EarnItemByIID(23, 1200);   // rocket
    lives.InitMedalTick();
    lives.isMedalBuff = 1;
    lives.medalBuffTime = 900;
    Step(0.02);
    h.engine().Step();   // the store commits at the end of the frame
    const std::filesystem::path folder = h.dataDir();
    // Taken before the reset and used to set the second harness's clock, so that the time away is
    // exactly 1000 s.
    const std::int64_t closedAt = engine::Time::UtcNowMicros();
    ResetSingletonsForTest();

    // Opens the same data folder, so the new manager has only the saved keys to work from.
    testing_support::EngineHarness restarted(folder);
    restarted.clock().SetUtcMicros(closedAt + 1000LL * 1'000'000);   // back after 1000 s
    LifeManager* again = LifeManager::Instance();
    restarted.StepFrame();
    again->StartLifeManager();
    EXPECT_EQ(again->life, 2);
    EXPECT_EQ(again->isFreeLife, 1);
    // Each remaining time is the grant less the 1000 s away: 1800 leaves 800, the turtle's 3600
    // leaves 2600 (43:20), the UFO's 7200 leaves 6200 (1:43:20) and the rocket's 1200 leaves 200
    // (03:20).
    EXPECT_EQ(again->GetFreeLifeRemainTimeSec(), 800);
    EXPECT_EQ(again->RefreshTurtleTime(), "43:20");
    EXPECT_EQ(again->RefreshUFOTime(), "1:43:20");
    EXPECT_EQ(again->RefreshRocketTime(), "03:20");
    EXPECT_EQ(again->RefreshOneMoveTime(), "16:40") << "ran out while closed; the ending refresh shows its length";
    EXPECT_EQ(again->isOneMoveBuff, 0);
    // The 900 s ran out 100 s before the return, so the text is the full length again, as with the
    // one move buff.
    EXPECT_EQ(again->RefreshMedalTime(), "15:00");
    EXPECT_EQ(again->isMedalBuff, 0) << "the medal buff too";
    // The second harness is local and is destroyed before TearDown runs, so the singletons made
    // under it are reset here while it still exists.
    ResetSingletonsForTest();
}

} // namespace
