// The local notifications the game leaves behind when it loses focus or quits, what a
// regain of focus does, and the tap's event, against the scripted scheduler.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "analytics/events/InitialLaunchFunnelManager.h"
#include "analytics/notifications/LocalPushManager.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/Singleton.h"
#include "economy/LifeManager.h"
#include "engine/Debug.h"
#include "engine/Settings.h"
#include "engine/Time.h"
#include "server/NetworkManager.h"
#include "social/FacebookManager.h"
#include "support/EngineHarness.h"
#include "support/ScriptedLocalNotifications.h"

namespace {

using G = GameGlobalData;
using Kind = LocalPushManager::LocalPushType;
using Delays = std::map<int, int>;   // kind -> delay in seconds

// Wednesday 4 March 2026, 10:00:00 UTC (the harness's local clock is UTC).
constexpr std::int64_t kNowSeconds = 1'772'618'400;

// Each case runs on a fresh set of singletons. The members made public are the ones the case
// table's free lambdas and the plain start test use without a fixture object.
class LocalPushManagerTest : public ::testing::Test {
protected:
    // The singletons are created after the reset, and the frame is stepped before the clock moves
    // to the test's time. The clearing comes last, so that whatever start-up recorded is not
    // counted as a case's own work.
    void SetUp() override {
        ResetAll();
        LocalDataManager::Instance();
        LifeManager::Instance();
        NetworkManager::Instance();
        push = LocalPushManager::Create();
        h.StepFrame();   // the first frame initialises the scheduler
        h.clock().SetUtcMicros(kNowSeconds * 1'000'000);
        G::CURRENT_SCENE = G::LOBBY_SCENE;
        LifeManager::Instance()->life = 5;
        // Each case sets what it needs on top of a player with a full set of lives, no quest
        // reward due, no league and no free-draw information.
        GameDataManager::Instance()->gameDataContainer.emplace();
        // The id is a distinctive digit string because the table test searches the notification
        // texts for it.
        GameDataManager::GameData()->userInfo.hv_uid = "4321";
        notes->scheduled.clear();
        notes->cancelCount = 0;
    }
    void TearDown() override { ResetAll(); }

public:
    // Static state outlives a test object, so this runs on both sides of every case. A static left
    // out here would carry one case's options or marks into the next.
    static void ResetAll() {
        ResetSingletonsForTest();
        G::ResetForTest();
        InitialLaunchFunnelManager::ResetForTest();
        FacebookManager::ResetStaticsForTest();
        engine::Settings::ResetForTest();
    }

    static NetworkManager& network() { return *NetworkManager::Instance(); }
    // Replaces the whole quest list with a single quest, so no other quest can cause or hide a
    // reward reminder.
    static void QuestProgress(int process, int goal) {
        QuestInfo_Json quest;
        quest.qid = "q1";
        quest.process_value = process;
        quest.q_goal_num = goal;
        network().set_questInfoList(std::vector<QuestInfo_Json>{quest});
    }
    // The end time is an absolute second, not a delay. The sum still fits a 32-bit int: 1772618400
    // + 9000 is below 2147483647. League type 2 counts as being in a league, while the table uses
    // 0 for none.
    static void InLeagueEndingIn(int seconds) {
        GameDataManager::GameData()->userInfo.league_type = 2;
        network().leagueEndTime = static_cast<int>(kNowSeconds) + seconds;
    }
protected:
    // Sends the loss of focus and reads back what is pending. Keying by id makes the comparison
    // independent of scheduling order, but two entries with one id would collapse into the later
    // one.
    Delays LoseFocus() {
        h.engine().NotifyFocus(false);
        Delays delays;
        for (const auto& one : notes->pending) delays[one.id] = one.delaySeconds;
        return delays;
    }

    testing_support::EngineHarness h;
    testing_support::ScopedLocalNotifications notes;
    LocalPushManager* push = nullptr;
};

constexpr int kFull = static_cast<int>(Kind::FullLife);
constexpr int k24 = static_cast<int>(Kind::AppExitAfter24H);
constexpr int k48 = static_cast<int>(Kind::AppExitAfter48H);
// Named after the delay expected for it, 259200 / 3600 = 72 hours, rather than after the 96H in
// the enumerator.
constexpr int k72 = static_cast<int>(Kind::AppExitAfter96H);
constexpr int kOne = static_cast<int>(Kind::OneLife);
constexpr int k4h = static_cast<int>(Kind::FirstLaunchAfter4H);
constexpr int kQuest = static_cast<int>(Kind::MissGetQuestReward);
constexpr int kLeagueSoon = static_cast<int>(Kind::EndLeagueBefore2Hours);
constexpr int kLeagueEnd = static_cast<int>(Kind::EndLeague);
constexpr int kForget = static_cast<int>(Kind::FreeGachaForget);
constexpr int kRecharge = static_cast<int>(Kind::FreeGachaRechargeComplete);

// The three reminders that follow any leaving while the exit option is on: one, two and three days
// in seconds. Most rows of the table add to this set.
const Delays kLeave{{k24, 86400}, {k48, 172800}, {k72, 259200}};

// The base is taken by value, so kLeave itself stays unchanged. A kind present in both takes the
// delay from the second map.
Delays With(Delays base, const Delays& more) {
    for (const auto& [kind, delay] : more) base[kind] = delay;
    return base;
}

// The arrangement is a function because the table is built before any singleton exists; it runs
// only after SetUp. The expected map is complete, so an extra notification fails a case just as a
// missing one does.
struct SetCase {
    const char* name;
    std::function<void()> arrange;
    Delays expected;
};

// The rest time is the seconds until the next life, and each further life takes 1200. With 3 of 5
// lives and 500 left, the full set comes after 500 + 1200 = 1700; with none and 700 left, after
// 700 + 4 * 1200 = 5500.
void Lives(int life, int restTime) {
    LifeManager::Instance()->life = life;
    LifeManager::Instance()->restTime = restTime;
}
void LaunchedSecondsAgo(int seconds) {
    G::localpush4HourFlag = true;
    G::AppLaunchTime = LocalDateTime(std::chrono::seconds(kNowSeconds - seconds));
}
// The flag says that free-draw information arrived. Without it a remaining time of 0 means
// nothing, which the table's last row checks.
void FreeDrawIn(int seconds) {
    G::isSuccessGachaNetwork = true;
    NetworkManager::Instance()->freeGachaRemaintime = seconds;
}

// The league's early warning comes 7200 seconds before the end: 9000 - 7200 = 1800, while an end
// 5000 ahead is already too close for it. The four-hour reminder counts from the launch, so a
// launch 600 seconds ago leaves 13800.
const SetCase kSetCases[] = {
    {"Lives3Rest500", [] { Lives(3, 500); }, With(kLeave, {{kFull, 1700}})},
    {"Lives0Rest700", [] { Lives(0, 700); }, With(kLeave, {{kFull, 5500}, {kOne, 700}})},
    {"LivesFull", [] { Lives(5, 0); }, kLeave},
    {"Lives2OnTheTitle", [] { Lives(2, 100); G::CURRENT_SCENE = G::MAIN_SCENE; }, kLeave},
    {"Lives2LifeOptionOff", [] { Lives(2, 100); G::localpush_life = 0; }, kLeave},
    {"LeaveOptionOffWithTheFourHoursPending", [] { LaunchedSecondsAgo(0); G::localpush_exit = 0; }, {}},
    {"FourHoursAfterThisLaunch", [] { LaunchedSecondsAgo(600); }, With(kLeave, {{k4h, 4 * 3600 - 600}})},
    {"LeagueEnd5000Ahead", [] { LocalPushManagerTest::InLeagueEndingIn(5000); }, With(kLeave, {{kLeagueEnd, 5000}})},
    {"LeagueEnd9000Ahead", [] { LocalPushManagerTest::InLeagueEndingIn(9000); },
     With(kLeave, {{kLeagueEnd, 9000}, {kLeagueSoon, 1800}})},
    {"LeagueOptionOff", [] { LocalPushManagerTest::InLeagueEndingIn(9000); G::localpush_league = 0; }, kLeave},
    {"InNoLeague",
     [] { LocalPushManagerTest::InLeagueEndingIn(9000); GameDataManager::GameData()->userInfo.league_type = 0; },
     kLeave},
    {"QuestAt4Of5", [] { LocalPushManagerTest::QuestProgress(4, 5); }, kLeave},
    {"QuestOfGoal0", [] { LocalPushManagerTest::QuestProgress(3, 0); }, kLeave},
    {"QuestAt5Of5", [] { LocalPushManagerTest::QuestProgress(5, 5); }, With(kLeave, {{kQuest, 180}})},
    {"ExtraBoxAt3Alone",
     [] {
         // The quest itself is unfinished at 0 of 5, so the 180-second reminder can only come from
         // the extra box.
         LocalPushManagerTest::QuestProgress(0, 5);
         QuestExtraInfo_Json box;
         box.extraGoalProcess = 3;
         NetworkManager::Instance()->set_questExtraInfo(box);
     },
     With(kLeave, {{kQuest, 180}})},
    {"QuestWithTheLeagueOptionOff", [] { LocalPushManagerTest::QuestProgress(5, 5); G::localpush_league = 0; }, kLeave},
    {"FreeDrawRecharging900", [] { FreeDrawIn(900); }, With(kLeave, {{kRecharge, 900}})},
    {"FreeDrawReady", [] { FreeDrawIn(0); }, With(kLeave, {{kForget, 60}})},
    {"NoFreeDrawInformationThisRun", [] { NetworkManager::Instance()->freeGachaRemaintime = 0; }, kLeave},
};

class LocalPushSetTest : public LocalPushManagerTest, public ::testing::WithParamInterface<SetCase> {};

TEST_P(LocalPushSetTest, ALossOfFocusReplacesThePendingSetWithTheOneTheStateAsksFor) {
    // A delay of 99 occurs in no expected set, so a leftover that survives the loss of focus is
    // visible in the comparison.
    notes->Schedule(5, "Dorvane", "left over", 99);
    GetParam().arrange();
    EXPECT_EQ(LoseFocus(), GetParam().expected);
    for (const auto& one : notes->pending) {
        EXPECT_EQ(one.title, "Dorvane") << one.id;
        EXPECT_FALSE(one.text.empty()) << one.id;
        EXPECT_EQ(one.text.find("4321"), std::string::npos) << "no player id in a notification";
    }
}

// The case names become part of the test names, so they must be unique and contain only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, LocalPushSetTest, ::testing::ValuesIn(kSetCases),
                         [](const ::testing::TestParamInfo<SetCase>& one) { return std::string(one.param.name); });

TEST_F(LocalPushManagerTest, TheDayRemindersComeOncePerLocalDayAndTheFourHoursEndForGood) {
    QuestProgress(5, 5);
    G::isSuccessGachaNetwork = true;
    EXPECT_TRUE(LoseFocus().count(kQuest));
    EXPECT_TRUE(notes->Find(kForget));
    h.engine().NotifyFocus(true);
    EXPECT_TRUE(notes->pending.empty()) << "nothing is pending while the game is in front";
    Delays again = LoseFocus();
    EXPECT_FALSE(again.count(kQuest));
    EXPECT_FALSE(again.count(kForget));
    // The next day both come back.
    h.engine().NotifyFocus(true);
    // A full day later the local date has changed, which is what brings the once-a-day reminders
    // back.
    h.clock().AdvanceSeconds(86400);
    again = LoseFocus();
    EXPECT_EQ(again[kQuest], 180);
    EXPECT_EQ(again[kForget], 60);

    // The four-hour moment is written once and, once passed, never considered again.
    h.engine().NotifyFocus(true);
    G::localpush4HourFlag = true;
    G::AppLaunchTime = LocalDateTime(std::chrono::microseconds(engine::Time::UtcNowMicros()));
    EXPECT_EQ(LoseFocus()[k4h], 4 * 3600);
    const std::string moment = LocalDataManager::Instance()->GetDT4HourAfterInstall();
    EXPECT_FALSE(moment.empty());
    h.engine().NotifyFocus(true);
    h.clock().AdvanceSeconds(3600);
    G::AppLaunchTime = LocalDateTime(std::chrono::microseconds(engine::Time::UtcNowMicros()));   // a later launch
    // The delay is measured to the stored moment: 14400 - 3600 = 10800. Counting from the later
    // launch would give 14400 again.
    EXPECT_EQ(LoseFocus()[k4h], 3 * 3600);
    EXPECT_EQ(LocalDataManager::Instance()->GetDT4HourAfterInstall(), moment);
    h.engine().NotifyFocus(true);
    // One second beyond the stored moment, so the reminder is past due rather than exactly due.
    h.clock().AdvanceSeconds(3 * 3600 + 1);
    EXPECT_FALSE(LoseFocus().count(k4h));
    EXPECT_EQ(LocalDataManager::Instance()->GetFirst4Hours(), 1);
}

TEST_F(LocalPushManagerTest, TheQuitLeavesTheSetAndTheTitleOfTheFreeDrawFallsBackToTheGame) {
    InLeagueEndingIn(9000);
    G::isSuccessGachaNetwork = true;
    network().freeGachaRemaintime = 900;
    // No loss of focus is sent first, so the quit alone has to schedule the set.
    h.engine().Quit();
    ASSERT_NE(notes->Find(kLeagueSoon), nullptr) << "the managers it reads are still there at quit";
    EXPECT_EQ(notes->Find(kLeagueEnd)->delaySeconds, 9000);
    const auto* draw = notes->Find(kRecharge);
    ASSERT_NE(draw, nullptr);
    EXPECT_EQ(draw->title, "Dorvane");
    EXPECT_EQ(draw->text, "Your free draw is ready!");
}

// A plain test, because the fixture's SetUp already steps the first frame. The inner block
// destroys the harness before the final reset.
TEST(LocalPushManagerStartTest, BeforeTheFirstFrameAFocusChangeOnlyLogs) {
    LocalPushManagerTest::ResetAll();
    {
        testing_support::EngineHarness h;
        testing_support::ScopedLocalNotifications notes;
        LocalDataManager::Instance();
        NetworkManager::Instance();
        LocalPushManagerTest::QuestProgress(5, 5);   // would be due
        LocalPushManager* fresh = LocalPushManager::Create();
        h.engine().NotifyFocus(false);
        EXPECT_FALSE(fresh->isInitialized);
        EXPECT_TRUE(notes->pending.empty());
        EXPECT_EQ(notes->cancelCount, 0);
        EXPECT_TRUE(engine::Debug::HasLine("AllCancelNoti in not initialized"));
        // An early focus change must not use up the day's mark, or the player would miss that
        // day's quest reminder.
        EXPECT_EQ(LocalDataManager::Instance()->GetOneDayQuestPush(), 0) << "the day's reminder is still to come";
        h.StepFrame();
        EXPECT_TRUE(fresh->isInitialized);
        EXPECT_EQ(notes->initializeCount, 1);
    }
    LocalPushManagerTest::ResetAll();
}

TEST_F(LocalPushManagerTest, TheDeveloperCheckSchedulesSixKindsTenSecondsApart) {
    push->TestPush();
    std::vector<std::pair<int, int>> got;
    for (const auto& one : notes->pending) got.emplace_back(one.id, one.delaySeconds);
    // Compared as a list rather than a map, so the order of scheduling counts too.
    EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{kOne, 10}, {kFull, 20}, {k4h, 30}, {k24, 40}, {k48, 50}, {k72, 60}}));
}

} // namespace
