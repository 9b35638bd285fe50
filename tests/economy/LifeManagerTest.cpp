#include <gtest/gtest.h>

#include <string>

#include "core/Singleton.h"
#include "economy/LifeManager.h"
#include "engine/KeyValueStore.h"
#include "support/EngineHarness.h"

namespace {

constexpr int kCreatedAt = 1'767'225'600;   // the harness clock's start, 2026-01-01 UTC

class LifeManagerTest : public ::testing::Test {
protected:
    void SetUp() override { ResetSingletonsForTest(); }
    void TearDown() override { ResetSingletonsForTest(); }
    testing_support::EngineHarness h;
};

TEST_F(LifeManagerTest, StartsWithFullLivesNoBuffsAndEveryClockAtCreation) {
    LifeManager* lives = LifeManager::Instance();
    ASSERT_NE(lives, nullptr);
    EXPECT_EQ(lives->life, 5);
    EXPECT_EQ(lives->isFreeLife, 0);
    EXPECT_EQ(lives->medalBuffTime, 3600);
    for (int start : {lives->lastLifeTick, lives->lastMedalTick, lives->lastTurtleTick, lives->lastUFOTick,
                      lives->lastRocketTick, lives->lastOneMoveTick})
        EXPECT_EQ(start, kCreatedAt);
}

// A restart zeroes the seconds, starts now and saves the buff's three keys; the flag is the
// granting code's to set.
TEST_F(LifeManagerTest, RestartsZeroTheDurationStartNowAndSave) {
    LifeManager* lives = LifeManager::Instance();
    struct Buff {
        const char* name;
        void (LifeManager::*restart)();
        int LifeManager::*flag;
        int LifeManager::*seconds;
        int LifeManager::*start;
        const char *startKey, *flagKey, *secondsKey;
    };
    const Buff buffs[] = {
        {"lives", &LifeManager::InitLifeTick, &LifeManager::isFreeLife, &LifeManager::freeFeedTime,
         &LifeManager::lastLifeTick, "HeartTick", "FreeLifeAble", "FreeFeedTime"},
        {"turtle", &LifeManager::InitTurtleTick, &LifeManager::isTurtleBuff, &LifeManager::TurtleBuffTime,
         &LifeManager::lastTurtleTick, "lastTurtleTick", "isTurtleBuff", "TurtleBuffTime"},
        {"ufo", &LifeManager::InitUFOTick, &LifeManager::isUFOBuff, &LifeManager::UFOBuffTime,
         &LifeManager::lastUFOTick, "lastUFOTick", "isUFOBuff", "UFOBuffTime"},
        {"rocket", &LifeManager::InitRocketTick, &LifeManager::isRocketBuff, &LifeManager::RocketBuffTime,
         &LifeManager::lastRocketTick, "lastRocketTick", "isRocketBuff", "RocketBuffTime"},
        {"one move", &LifeManager::InitOneMoveTick, &LifeManager::isOneMoveBuff, &LifeManager::OneMoveBuffTime,
         &LifeManager::lastOneMoveTick, "lastOneMoveTick", "isOneMoveBuff", "OneMoveBuffTime"},
    };
    h.clock().AdvanceSeconds(100);
    for (const Buff& buff : buffs) {
        SCOPED_TRACE(buff.name);
        lives->*buff.flag = 1;
        lives->*buff.seconds = 900;
        (lives->*buff.restart)();
        EXPECT_EQ(lives->*buff.seconds, 0);
        EXPECT_EQ(lives->*buff.start, kCreatedAt + 100);
        EXPECT_EQ(lives->*buff.flag, 1);
        EXPECT_EQ(engine::Prefs::GetInt(buff.startKey, -1), kCreatedAt + 100);
        EXPECT_EQ(engine::Prefs::GetInt(buff.flagKey, -1), 1);
        EXPECT_EQ(engine::Prefs::GetInt(buff.secondsKey, -1), 0);
    }
    EXPECT_EQ(engine::Prefs::GetInt("HeartCount", -1), 5) << "the lives' keys are written together";
}

} // namespace
