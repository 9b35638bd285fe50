// Lives, unlimited lives and the five timed buffs: refill, expiry, restarts, texts and the
// keys they survive a restart in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameConstant.h"
#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/Singleton.h"
#include "core/GameUtils.h"
#include "economy/LifeManager.h"
#include "engine/Debug.h"
#include "engine/KeyValueStore.h"
#include "social/FacebookManager.h"
#include "support/EngineHarness.h"
#include "support/ScriptedSocialNetwork.h"

namespace {

// Tests compare start times with this value exactly, so it holds as an expected start only while
// the test has not moved the clock. A test that waits first adds the wait, as in kCreatedAt + 100.
constexpr int kCreatedAt = 1'767'225'600;   // the harness clock's start, 2026-01-01 UTC

// GoogleTest builds a new fixture object for each test, so the harness and its clock start afresh
// as well. A LifeManager is created by the first Instance() call in the test body, after the
// resets in SetUp.
class LifeManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSingletonsForTest();
        GameGlobalData::ResetForTest();
    }
    // Runs while the harness member still exists, because members are destroyed after TearDown.
    // The singletons are therefore reset before the clock and the engine doubles go away.
    void TearDown() override {
        ResetSingletonsForTest();
        GameGlobalData::ResetForTest();
    }
    // Moves the device clock; no frame runs, so only the refreshes the test calls happen.
    void Wait(int seconds) { h.clock().AdvanceSeconds(seconds); }
    // Reads the time through the game's own helper, so expected values follow Wait: after
    // Wait(600) it returns 600 more than before.
    int Now() const { return GameUtils::POSIX(); }
    testing_support::EngineHarness h;
};

TEST_F(LifeManagerTest, StartsWithFullLivesNoBuffsAndEveryClockAtCreation) {
    LifeManager* lives = LifeManager::Instance();
    ASSERT_NE(lives, nullptr);
    EXPECT_EQ(lives->life, 5);
    EXPECT_EQ(lives->isFreeLife, 0);
    EXPECT_EQ(lives->medalBuffTime, 3600);
    // All six starts are equal because no time passes between the harness's start and the creation
    // of the manager. The medal duration is already 3600 here, and its restart relies on that
    // value.
    for (int start : {lives->lastLifeTick, lives->lastMedalTick, lives->lastTurtleTick, lives->lastUFOTick,
                      lives->lastRocketTick, lives->lastOneMoveTick})
        EXPECT_EQ(start, kCreatedAt);
}

// A restart zeroes the seconds, starts now and saves the buff's three keys; the flag is the
// granting code's to set.
TEST_F(LifeManagerTest, RestartsZeroTheDurationStartNowAndSave) {
    LifeManager* lives = LifeManager::Instance();
    // Pointers to members let one loop drive all the rows. The medal buff is left out because its
    // restart keeps the duration, which would break the check for 0 seconds; the buff tests
    // further down cover it.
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
    // Moves away from the creation time. Without this step the start fields would already hold the
    // expected value and a restart that did nothing would pass.
    h.clock().AdvanceSeconds(100);
    for (const Buff& buff : buffs) {
        SCOPED_TRACE(buff.name);
        // The flag and the seconds get values a restart could change: the seconds must drop from
        // 900 to 0, while the flag must still be 1 both in the field and under its key.
        lives->*buff.flag = 1;
        lives->*buff.seconds = 900;
        (lives->*buff.restart)();
        EXPECT_EQ(lives->*buff.seconds, 0);
        EXPECT_EQ(lives->*buff.start, kCreatedAt + 100);
        EXPECT_EQ(lives->*buff.flag, 1);
        // The default of -1 is not a value expected here, so a key that was never written fails
        // the comparison instead of passing as 0.
        EXPECT_EQ(engine::Prefs::GetInt(buff.startKey, -1), kCreatedAt + 100);
        EXPECT_EQ(engine::Prefs::GetInt(buff.flagKey, -1), 1);
        EXPECT_EQ(engine::Prefs::GetInt(buff.secondsKey, -1), 0);
    }
    EXPECT_EQ(engine::Prefs::GetInt("HeartCount", -1), 5) << "the lives' keys are written together";
}

// ---- lives ----

TEST_F(LifeManagerTest, TheRefreshRefillsWholePeriodsAndEndsUnlimitedLivesOnTime) {
    // One row sets the four stored values and names what a single refresh must leave behind. The
    // field freeFeedTime has no expected value of its own because the refresh must not change it.
    struct Case {
        const char* name;
        int life, isFreeLife, freeFeedTime;
        int elapsed;   // since lastLifeTick; negative: the device clock was set back
        int lifeAfter;
        bool tickIsNow;   // lastLifeTick moved to now
        int freeAfter;
        const char* text;
    };
    // A life takes 1200 s. 10,200 s hold 8 whole periods, and 1 + 8 = 9 is cut to 5; 2500 s hold
    // two, and 3 + 2 = 5. The refresh that fills the lives still returns the time of a new period,
    // "20:00". The one that ends unlimited lives returns the kept duration counted from now, so
    // 3600 gives "1:00:00" and 0 gives "00:00".
    const Case cases[] = {
        {"10,200 s at 1 life: 8 periods, clamped to 5", 1, 0, 0, 10'200, 5, true, 0, "20:00"},
        {"1199 s at 3 lives: nothing yet", 3, 0, 0, 1199, 3, false, 0, "00:01"},
        {"2500 s at 3 lives: two periods, the 100 s left over dropped", 3, 0, 0, 2500, 5, true, 0, "20:00"},
        {"a clock set back shows at most a full period", 3, 0, 0, -500, 3, false, 0, "20:00"},
        {"unlimited lives with 1 s left", 2, 1, 3600, 3599, 2, false, 1, "00:01"},
        {"unlimited lives at their end: 5 lives", 2, 1, 3600, 3600, 5, true, 0, "1:00:00"},
        {"unlimited lives of 0 s end at once", 2, 1, 0, 0, 5, true, 0, "00:00"},
        {"unlimited lives on a clock set back: the full period, still on", 2, 1, 1800, -100, 2, false, 1, "30:00"},
    };
    LifeManager* lives = LifeManager::Instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Worked out anew for each row because the clock moves at the end of the loop. An elapsed
        // value of -500 puts the start 500 s in the future, as after a device clock was turned
        // back.
        const int start = Now() - c.elapsed;
        lives->life = c.life;
        lives->isFreeLife = c.isFreeLife;
        lives->freeFeedTime = c.freeFeedTime;
        lives->lastLifeTick = start;
        EXPECT_EQ(lives->RefreshLifeTime(), c.text);
        EXPECT_EQ(lives->life, c.lifeAfter);
        EXPECT_EQ(lives->isFreeLife, c.freeAfter);
        EXPECT_EQ(lives->lastLifeTick, c.tickIsNow ? Now() : start);
        EXPECT_EQ(lives->freeFeedTime, c.freeFeedTime) << "the period's length is kept";
        // The keys are written even when no life is added: the 1199 s row must store 3 over the 5
        // that the row before it left.
        EXPECT_EQ(engine::Prefs::GetInt("HeartCount", -1), c.lifeAfter);
        EXPECT_EQ(engine::Prefs::GetInt("HeartTick", -1), lives->lastLifeTick);
        EXPECT_EQ(engine::Prefs::GetInt("FreeLifeAble", -1), c.freeAfter);
        // Keeps neighbouring rows apart. The two rows that end unlimited lives both leave 5 lives
        // and a start of now, so at the same second the second row could pass on the keys the
        // first one stored.
        Wait(1);
    }
}

TEST_F(LifeManagerTest, FullLivesShowTheFullLabelAndWriteNothing) {
    LifeManager* lives = LifeManager::Instance();
    lives->strID_Full = "Life_Full";
    lives->life = 3;
    // 2500 s are two periods, so the first refresh takes 3 lives to 5 and saves. The second
    // refresh is the one under test, as it starts with full lives.
    lives->lastLifeTick = Now() - 2500;
    lives->RefreshLifeTime();
    // Removing the key makes a later write visible: if the refresh at full lives saved anything
    // under it, the key would be back. The 5000 s that follow are more than four periods, so
    // skipped work cannot be put down to too little time.
    engine::Prefs::DeleteKey("HeartTick");
    Wait(5000);
    EXPECT_EQ(lives->RefreshLifeTime(), "Life_Full") << "the key itself without a language table";
    EXPECT_FALSE(engine::Prefs::HasKey("HeartTick"));
    EXPECT_TRUE(lives->IsLifeFull());
    EXPECT_EQ(GameUtils::GetAppEventCurrentLife(), 5);
}

TEST_F(LifeManagerTest, UnlimitedLivesEndingSendTheirEventInTheLevelAndTheLobbyOnly) {
    testing_support::ScopedSocialNetwork sdk;
    sdk->Init([] {}, [](bool) {});
    // The rows separate two effects. Clearing the FreeLifeUp value depends on the scene alone,
    // while the event also needs a stored level above 0: the lobby row with level 0 clears the
    // value but sends nothing.
    struct Case {
        const char* name;
        int scene;
        int storedLevel;
        int location;   // -1: no event
        int freeLifeUpAfter;
    };
    const Case cases[] = {
        {"in a level", GameGlobalData::INGAME_SCENE, 7, 1, 0},
        {"in the lobby", GameGlobalData::LOBBY_SCENE, 7, 0, 0},
        {"in the lobby with no level stored", GameGlobalData::LOBBY_SCENE, 0, -1, 0},
        {"on the title", GameGlobalData::MAIN_SCENE, 7, -1, 1},
    };
    LifeManager* lives = LifeManager::Instance();
    LocalDataManager* local = LocalDataManager::Instance();
    FacebookManager::Instance();
    h.StepFrame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Events pile up in the double, so they are dropped before each row; the count of 1 below
        // then belongs to this row.
        sdk->events.clear();
        GameGlobalData::CURRENT_SCENE = c.scene;
        local->SetGameLevel(c.storedLevel);
        // Set again in each row because the level and lobby rows clear it. The title row needs a 1
        // here to show that it is left alone.
        local->SetFreeLifeUp(1);
        local->SetCostumeWearItem(11);
        lives->life = 1;
        // A period of 60 s that began 60 s ago has exactly 0 s left, which is enough for the next
        // refresh to end it.
        lives->isFreeLife = 1;
        lives->freeFeedTime = 60;
        lives->lastLifeTick = Now() - 60;
        lives->RefreshLifeTime();
        EXPECT_EQ(lives->life, 5);
        EXPECT_EQ(local->GetCostumeWearItem(), 0) << "a worn unlimited-life costume item is taken off";
        EXPECT_EQ(local->GetFreeLifeUp(), c.freeLifeUpAfter);
        if (c.location < 0) {
            EXPECT_TRUE(sdk->events.empty());
            continue;
        }
        // Fatal on purpose: the next line indexes the first event, which must exist.
        ASSERT_EQ(sdk->events.size(), 1u);
        const auto& event = sdk->events[0];
        EXPECT_EQ(event.name, "EMPTY_LIFE_EARLY_LEVEL_M");
        EXPECT_EQ(event.valueToSum, 0.f);
        // The stored level 7 travels as text under END_LEVEL, while the location is a number, 1 in
        // a level and 0 in the lobby. LOCATION_LEVEL is the literal word NULL, not an absent
        // value.
        const platform::EventParameters expected{{"PLAYER_UID", std::string(GameConstant::EMPTY_HV_UID)},
                                                 {"USER_LOCATION", c.location},
                                                 {"LOCATION_LEVEL", std::string("NULL")},
                                                 {"END_LEVEL", std::string("7")}};
        EXPECT_EQ(event.parameters, expected);
    }
    // The duration of 60 s is still in place from the loop, since ending unlimited lives keeps it.
    // Setting the flag and a start 60 s ago is therefore enough to end them once more.
    local->SetCostumeWearItem(16);
    lives->isFreeLife = 1;
    lives->lastLifeTick = Now() - 60;
    lives->RefreshLifeTime();
    EXPECT_EQ(local->GetCostumeWearItem(), 16) << "other worn items stay";
}

TEST_F(LifeManagerTest, TakingAndGivingLivesAtTheEdges) {
    LifeManager* lives = LifeManager::Instance();
    // Taken once, because the clock stands still in this test. It lies 300 s back so that a kept
    // period start and a restarted one can be told apart.
    const int periodStart = Now() - 300;
    struct Case {
        const char* name;
        void (LifeManager::*change)();
        int life, isFreeLife;
        int lifeAfter;
        bool periodRestarts;
    };
    // With full lives no period is running, so taking the first life must start one. If the old
    // start of 300 s ago stayed, that life would return after 900 s instead of 1200 s. At 4 lives
    // a period is already running, and restarting it would throw away the time waited.
    const Case cases[] = {
        {"a start at 5 starts the period", &LifeManager::RemoveOneLife, 5, 0, 4, true},
        {"a start at 4 keeps it", &LifeManager::RemoveOneLife, 4, 0, 3, false},
        {"a start at 0 changes nothing", &LifeManager::RemoveOneLife, 0, 0, 0, false},
        {"a start under unlimited lives costs nothing", &LifeManager::RemoveOneLife, 3, 1, 3, false},
        {"a clear at 4 gives 5", &LifeManager::AddLife1, 4, 0, 5, false},
        {"a clear at 6 gives 5, not 7", &LifeManager::AddLife1, 6, 0, 5, false},
        {"a clear under unlimited lives adds nothing", &LifeManager::AddLife1, 3, 1, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lives->life = c.life;
        lives->isFreeLife = c.isFreeLife;
        lives->lastLifeTick = periodStart;
        (lives->*c.change)();
        EXPECT_EQ(lives->life, c.lifeAfter);
        EXPECT_EQ(lives->lastLifeTick, c.periodRestarts ? Now() : periodStart);
    }
    // Read once after the loop, so it covers all the rows together; the stamp stays in the store
    // whatever the later rows do.
    EXPECT_FALSE(engine::Prefs::GetString("LastHeartTime", "").empty()) << "only the cut back to 5 stamps it";
}

// From the start of year 1 to 1970 there are 62,135,596,800 s. Adding the clock's 1,767,225,600 s
// gives 63,902,822,400 s, and ten million ticks per second make 639028224000000000. The number is
// stored as text because it does not fit the 32-bit integers used for the other keys.
TEST_F(LifeManagerTest, TheFullRefillStampsItsTimeInHundredNanosecondsSinceYearOne) {
    LifeManager* lives = LifeManager::Instance();
    lives->life = 2;
    lives->AddLifeMax();
    EXPECT_EQ(lives->life, 5);
    // 2026-01-01 00:00:00 UTC.
    EXPECT_EQ(engine::Prefs::GetString("LastHeartTime", ""), "639028224000000000");
}

TEST_F(LifeManagerTest, TimeTexts) {
    // The form changes at one hour: below it minutes and seconds with two digits each, so 425 s is
    // 7 x 60 + 5 or "07:05"; from 3600 s on, hours without padding come first. Hours are not
    // folded into days: 90,000 s gives 25 hours.
    const std::pair<int, const char*> cases[] = {{0, "00:00"},       {59, "00:59"},      {425, "07:05"},
                                                 {3599, "59:59"},    {3600, "1:00:00"},  {86'399, "23:59:59"},
                                                 {90'000, "25:00:00"}};
    for (const auto& [seconds, text] : cases) EXPECT_EQ(LifeManager::MakeTimeString(seconds), text) << seconds;
}

TEST_F(LifeManagerTest, TheCoinAdWaitStartsFromItsKeyOrNotAtAll) {
    LifeManager* lives = LifeManager::Instance();
    lives->StartLifeManager();
    EXPECT_FALSE(lives->isCoinADWaiting) << "no stored wait: the coin ad is offered";
    EXPECT_EQ(lives->AdCoinLifeTick, Now());
    // The second half needs a manager that has not been started yet. The pointer taken above
    // belongs to the instance dropped here, so the code below fetches its own.
    ResetSingletonsForTest();

    LifeManager* again = LifeManager::Instance();
    // The stored start must be in place before StartLifeManager, which decides from it whether a
    // wait is running. 100 s of the 14,400 s have passed, so 14,300 s remain.
    again->SetAdCoinTime(Now() - 100);
    again->adCoinFeedTime = 14'400;
    again->StartLifeManager();
    EXPECT_TRUE(again->isCoinADWaiting);
    EXPECT_EQ(again->AdCoinLifeTick, Now() - 100);
    EXPECT_EQ(again->GetFreeCoinRemainTimeSec(), 14'300);
}

// ---- buffs ----

struct BuffCase {
    const char* name;
    // The members of a row must all belong to the same buff. With a flag from one and a start from
    // another, the test would change one buff and check a different one.
    int LifeManager::*flag;
    int LifeManager::*seconds;
    int LifeManager::*start;
    void (LifeManager::*restart)();
    std::string (LifeManager::*refresh)();
    int (LifeManager::*remaining)() const;
    const char *startKey, *flagKey, *secondsKey;
};

// The keys of these five buffs are spelled like their fields, unlike those of the lives, which are
// stored as HeartTick, FreeLifeAble and FreeFeedTime.
const BuffCase kBuffs[] = {
    {"medal", &LifeManager::isMedalBuff, &LifeManager::medalBuffTime, &LifeManager::lastMedalTick,
     &LifeManager::InitMedalTick, &LifeManager::RefreshMedalTime, &LifeManager::GetMedalRemainTimeSec,
     "lastMedalTick", "isMedalBuff", "medalBuffTime"},
    {"turtle", &LifeManager::isTurtleBuff, &LifeManager::TurtleBuffTime, &LifeManager::lastTurtleTick,
     &LifeManager::InitTurtleTick, &LifeManager::RefreshTurtleTime, &LifeManager::GetTurtleRemainTimeSec,
     "lastTurtleTick", "isTurtleBuff", "TurtleBuffTime"},
    {"ufo", &LifeManager::isUFOBuff, &LifeManager::UFOBuffTime, &LifeManager::lastUFOTick,
     &LifeManager::InitUFOTick, &LifeManager::RefreshUFOTime, &LifeManager::GetUFORemainTimeSec, "lastUFOTick",
     "isUFOBuff", "UFOBuffTime"},
    {"rocket", &LifeManager::isRocketBuff, &LifeManager::RocketBuffTime, &LifeManager::lastRocketTick,
     &LifeManager::InitRocketTick, &LifeManager::RefreshRocketTime, &LifeManager::GetRocketRemainTimeSec,
     "lastRocketTick", "isRocketBuff", "RocketBuffTime"},
    {"one move", &LifeManager::isOneMoveBuff, &LifeManager::OneMoveBuffTime, &LifeManager::lastOneMoveTick,
     &LifeManager::InitOneMoveTick, &LifeManager::RefreshOneMoveTime, &LifeManager::GetOneMoveRemainTimeSec,
     "lastOneMoveTick", "isOneMoveBuff", "OneMoveBuffTime"},
};

// Recognises the row by which flag it points to. Pointers to different members compare unequal, so
// the table needs no extra column for the exception.
bool IsMedal(const BuffCase& buff) { return buff.flag == &LifeManager::isMedalBuff; }

// What the granting code does: restart an off buff and switch it on, then add the seconds;
// the medal buff, whose restart keeps its duration, is set to the grant instead.
void Grant(LifeManager& lives, const BuffCase& buff, int seconds) {
    if (lives.*buff.flag != 1) {
        (lives.*buff.restart)();
        lives.*buff.flag = 1;
        // The return skips the addition below. After its restart the medal buff holds 3600 s, so
        // adding 1800 s would make it last 5400 s.
        if (IsMedal(buff)) {
            lives.*buff.seconds = seconds;
            return;
        }
    }
    // Reached by a buff that was already on, and by a non-medal buff just restarted. The first
    // gives 1800 + 1800 = 3600 with the old start, the second 0 + 1800.
    lives.*buff.seconds += seconds;
}

TEST_F(LifeManagerTest, EveryBuffRunsItsGrantedTimeAndEndsOnTime) {
    LifeManager* lives = LifeManager::Instance();
    LocalDataManager* local = LocalDataManager::Instance();
    // The clock is never put back, so each buff begins an hour later than the one before it. That
    // is harmless because starts are compared with Now() and not with the creation time.
    for (const BuffCase& buff : kBuffs) {
        SCOPED_TRACE(buff.name);
        local->SetCostumeWearItem(16);   // a turtle costume item
        EXPECT_EQ((lives->*buff.refresh)(), "") << "off: no text, nothing saved";
        EXPECT_FALSE(engine::Prefs::HasKey(buff.flagKey));

        (lives->*buff.restart)();
        EXPECT_EQ(lives->*buff.seconds, IsMedal(buff) ? 3600 : 0) << "the medal's restart keeps its duration";
        Grant(*lives, buff, 1800);
        const int start = Now();
        EXPECT_EQ(lives->*buff.seconds, 1800) << "a medal grant of 1800 s lasts 1800 s, not 3600 + 1800";
        // 600 s of the first 1800 s are used when the second grant arrives. The total becomes 3600
        // s from the unchanged start, which leaves 3000 s, or "50:00".
        Wait(600);
        Grant(*lives, buff, 1800);
        EXPECT_EQ(lives->*buff.start, start) << "a grant while on keeps the start";
        EXPECT_EQ((lives->*buff.refresh)(), "50:00");
        EXPECT_EQ(engine::Prefs::GetInt(buff.secondsKey, -1), 3600) << "the refresh saves the grant";

        // 600 + 2999 = 3599 s have passed, one second short of the total. The single second after
        // this reaches the end exactly, so the pair fixes the edge: at 0 s left the buff is over.
        Wait(2999);
        EXPECT_EQ((lives->*buff.refresh)(), "00:01");
        EXPECT_EQ(lives->*buff.flag, 1);
        Wait(1);
        (lives->*buff.refresh)();
        EXPECT_EQ(lives->*buff.flag, 0);
        EXPECT_EQ(lives->*buff.start, Now());
        EXPECT_EQ(lives->*buff.seconds, 3600) << "the duration is kept";
        EXPECT_EQ(engine::Prefs::GetInt(buff.flagKey, -1), 0);
        EXPECT_EQ(engine::Prefs::GetInt(buff.startKey, -1), Now());
        // Item 16 is worn during all five runs. Four buffs must leave it on, and the one-move buff
        // must remove it although it is a turtle item.
        const bool oneMove = buff.flag == &LifeManager::isOneMoveBuff;
        EXPECT_EQ(local->GetCostumeWearItem(), oneMove ? 0 : 16)
            << "the end of the one-move buff takes off whatever costume item was worn";
        EXPECT_EQ((lives->*buff.refresh)(), "");
    }
}

TEST_F(LifeManagerTest, ABuffWithNoTimeEndsAndOneOnAClockSetBackShowsAtMostItsDuration) {
    LifeManager* lives = LifeManager::Instance();
    for (const BuffCase& buff : kBuffs) {
        SCOPED_TRACE(buff.name);
        lives->*buff.flag = 1;
        lives->*buff.seconds = 0;
        // With a start of now and 0 s of duration the buff is over before it runs. The refresh
        // that ends it still returns "00:00"; the empty text comes with the refresh after that.
        lives->*buff.start = Now();
        EXPECT_EQ((lives->*buff.refresh)(), "00:00");
        EXPECT_EQ(lives->*buff.flag, 0) << "a stored buff of 0 s ends at the next refresh";

        lives->*buff.flag = 1;
        lives->*buff.seconds = 600;
        // Unlimited subtraction would give 600 + 3000 = 3600 s left, an hour for a ten-minute
        // buff. The remaining time is cut to the duration instead, in the text and in the number
        // of seconds alike.
        lives->*buff.start = Now() + 3000;   // the device clock went back 50 minutes
        EXPECT_EQ((lives->*buff.refresh)(), "10:00");
        EXPECT_EQ((lives->*buff.remaining)(), 600);
        EXPECT_EQ(lives->*buff.flag, 1) << "nothing ends";
        EXPECT_EQ(lives->*buff.start, Now() + 3000) << "the stored start is kept";
    }
}

TEST_F(LifeManagerTest, TheStopFlagFreezesLivesAndBuffs) {
    LifeManager* lives = LifeManager::Instance();
    lives->isPure = true;
    // Both clocks are overdue: 5000 s are four whole periods, which would fill the lives, and the
    // turtle buff of 10 s began 100 s ago. Unchanged values therefore show that the flag stopped
    // the work.
    lives->life = 2;
    lives->lastLifeTick = Now() - 5000;
    lives->isTurtleBuff = 1;
    lives->TurtleBuffTime = 10;
    lives->lastTurtleTick = Now() - 100;
    EXPECT_EQ(lives->RefreshLifeTime(), "");
    EXPECT_EQ(lives->RefreshTurtleTime(), "");
    EXPECT_EQ(lives->life, 2);
    EXPECT_EQ(lives->isTurtleBuff, 1);
    EXPECT_FALSE(engine::Prefs::HasKey("HeartCount"));
}

} // namespace
