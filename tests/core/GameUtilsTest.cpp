/*
 * Runs the GameUtils helpers group by group: texts, clock arithmetic, player state, item grants,
 * pictures, random picks, a timed wait, and objects built from templates. The helpers are static
 * and read shared singletons, so a test first puts a user record, a LifeManager value or a clock
 * time in place and then looks at the result. In the item tests EarnItemByIID takes two routes:
 * inventory ids change rows of the user record, while buff ids change timers in LifeManager and
 * need no record. The harness clock starts at a known second and is moved by the tests, which lets
 * expected stamps be exact.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/GameUtils.h"
#include "core/LocalDataManager.h"
#include "core/Singleton.h"
#include "core/popup/PopupSceneRegistry.h"
#include "core/ui/ImageManager.h"
#include "economy/LifeManager.h"
#include "engine/Canvas.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Json.h"
#include "engine/KeyValueStore.h"
#include "engine/Random.h"
#include "engine/StringFormat.h"
#include "engine/Templates.h"
#include "engine/Time.h"
#include "server/NetworkManager.h"
#include "social/FacebookManager.h"
#include "support/EngineHarness.h"

using engine::Debug;
using engine::GameObject;
using testing_support::EngineHarness;

namespace {

constexpr int kHarnessStart = 1'767'225'600;   // 2026-01-01 00:00:00 UTC, a Thursday

// The product needs 64 bits: the harness start in microseconds is about 1.77 quadrillion, far
// beyond an int.
std::int64_t Micros(std::int64_t seconds) { return seconds * 1'000'000; }

class GameUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSingletonsForTest();
        GameGlobalData::ResetForTest();
        GameUtils::ResetForTest();
    }
    // Clears in the reverse order of SetUp, while the harness member is still alive.
    void TearDown() override {
        GameUtils::ResetForTest();
        GameGlobalData::ResetForTest();
        ResetSingletonsForTest();
    }

    // The game-init record, as the server would send it.
    static UserInfo_Jons& LoadGameData(const char* text) {
        engine::JsonResult<UserGameDataContainer> read = engine::FromJson<UserGameDataContainer>(text);
        EXPECT_TRUE(read.ok()) << read.error();
        // The container is set directly instead of through SetAllGameData, so no other manager
        // receives anything and each keeps its defaults.
        GameDataManager::Instance()->gameDataContainer = std::move(read).value();
        // The test JSON lists the inventory at its top level, while the tests read it from the
        // user record; this call brings the two together.
        GameDataManager::GameData()->ShareItemList();
        // Returns a reference into the manager's record, so a test that writes through it changes
        // what the helpers see next.
        return GameDataManager::GameData()->userInfo;
    }

    // A small record for tests that care only about the level and the id; its catalogue holds a
    // single item.
    static UserInfo_Jons& LoadUser(int gameLevel, const std::string& hvUid = "1000") {
        UserInfo_Jons& user = LoadGameData(R"({"itemList": [{"iid": 2, "unlock_level": 10}]})");
        user.game_level = gameLevel;
        user.hv_uid = hvUid;
        return user;
    }

    EngineHarness h;
};

struct TextCase {
    // Held as a string of its own, because the formatters share one builder and a later case would
    // overwrite a mere view of it.
    std::string got;
    const char* want;
};

// A failure names the case by its position in the list, counted from 0.
void ExpectTexts(const std::vector<TextCase>& cases) {
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(cases[i].got, cases[i].want) << "case " << i;
}

// The cases sit at the edges of each unit. 3725 is 1 hour, 2 minutes and 5 seconds. Hours are not
// wrapped after a day, except in the form with a day part, which appears at exactly 86400.
// Leftover units are cut and not rounded, so 7199 seconds are still 1Hour and 59 seconds are
// 00:00.
TEST_F(GameUtilsTest, DurationTexts) {
    ExpectTexts({
        {GameUtils::MakeHourTimeString(3725), "01:02:05"},
        {GameUtils::MakeHourTimeString(360000), "100:00:00"},
        {GameUtils::MakeHourTimeString(0), "00:00:00"},
        {GameUtils::SecToMinSec(3600), "60:00"},
        {GameUtils::SecToMinSec(59), "00:59"},
        {GameUtils::SecToDHMS(86399), "23:59:59"},
        {GameUtils::SecToDHMS(86400), "1D 00:00:00"},
        {GameUtils::SecToDHMS(86400 + 3661), "1D 01:01:01"},
        {GameUtils::SecToDHMS(12 * 86400 + 59), "12D 00:00:59"},
        {GameUtils::SecToHM(25 * 3600 + 61), "25:01"},
        {GameUtils::SecToHM(59), "00:00"},
        {GameUtils::SecToHour(7199), "1Hour"},
        {GameUtils::SecToHour(7200), "2Hour"},
    });
}

// A reward count of 1800 or more is read as seconds unless the flag forces a plain count: 1800
// gives 30min, 3599 gives 59min and 5400 is cut to 1hr. The comma cases include -123456, where no
// comma may follow the sign, and INT_MIN, whose positive counterpart does not fit in an int.
TEST_F(GameUtilsTest, NumberAndRewardTexts) {
    ExpectTexts({
        {GameUtils::SetCommaText(0), "0"},
        {GameUtils::SetCommaText(999), "999"},
        {GameUtils::SetCommaText(1000), "1,000"},
        {GameUtils::SetCommaText(1234567), "1,234,567"},
        {GameUtils::SetCommaText(-123), "-123"},
        {GameUtils::SetCommaText(-1234), "-1,234"},
        {GameUtils::SetCommaText(-123456), "-123,456"},
        {GameUtils::SetCommaText(INT_MIN), "-2,147,483,648"},
        {GameUtils::SetCommaText(INT_MAX), "2,147,483,647"},
        {GameUtils::RewardCountToString(5, false), "x5"},
        {GameUtils::RewardCountToString(1799, false), "x1799"},
        {GameUtils::RewardCountToString(1800, true), "x1800"},
        {GameUtils::RewardCountToString(1800, false), "30min"},
        {GameUtils::RewardCountToString(3599, false), "59min"},
        {GameUtils::RewardCountToString(3600, false), "1hr"},
        {GameUtils::RewardCountToString(5400, false), "1hr"},
        {GameUtils::RewardCountToString(86400, false), "24hr"},
        {GameUtils::RewardCountToString(86400, true), "x86400"},
        {GameUtils::GetCurrencyNumberString(0), "0"},
        {GameUtils::GetCurrencyNumberString(1234567), "1,234,567"},
        {GameUtils::GetCurrencyNumberString(-9876), "-9,876"},
        {GameUtils::GetCurrencyNumberString(4294967295u), "4,294,967,295"},
    });
}

TEST_F(GameUtilsTest, CurrencyTextFollowsTheDeviceSeparatorButCommaTextDoesNot) {
    const std::string before = engine::NumberGroupSeparator();
    engine::SetNumberGroupSeparator(".");
    const std::string currency = GameUtils::GetCurrencyNumberString(1234567);
    const std::string comma = GameUtils::SetCommaText(1234567);
    // The separator is process-wide, so it is put back before the checks, and both texts are taken
    // while the dot is in force.
    engine::SetNumberGroupSeparator(before);
    EXPECT_EQ(currency, "1.234.567");
    EXPECT_EQ(comma, "1,234,567");
}

// Callers keep a formatter's text while the next one reuses the shared builder.
TEST_F(GameUtilsTest, FormattedTextsAreCopiesOfTheSharedBuilder) {
    // Kept across the next call: if it only referred to the builder, it would read 1Hour by the
    // time it is checked.
    const std::string first = GameUtils::SecToMinSec(61);
    const std::string second = GameUtils::SecToHour(3600);
    EXPECT_EQ(first, "01:01");
    EXPECT_EQ(second, "1Hour");
    EXPECT_EQ(GameUtils::tempStringBuilder, "1Hour");
}

TEST_F(GameUtilsTest, StagesAndHighestStage) {
    // The stage is the level divided by 15 and rounded up: 15 gives 1 and 16 gives 2. For negative
    // levels, rounding up means -1 gives 0 and -16 gives -1. INT_MAX also rules out adding 14
    // before the division, which would overflow.
    for (const auto& [level, stage] : std::map<int, int>{{0, 0}, {1, 1}, {15, 1}, {16, 2}, {30, 2}, {31, 3},
                                                          {-1, 0}, {-15, -1}, {-16, -1}, {INT_MAX, 143165577}})
        EXPECT_EQ(GameUtils::LevelToStage(level), stage) << "level " << level;

    UserInfo_Jons& user = LoadUser(14);
    // The helper reports one more than the stored game_level: 14 becomes 15, the last level of
    // stage 1. With 15 stored it is level 16, which reads 02-1, and with 149 stored it is 150, the
    // end of stage 10. The stage has two digits, the position within it is not padded.
    EXPECT_EQ(GameUtils::GetAppEventHighestLevel(), 15);
    EXPECT_EQ(GameUtils::GetAppEventHighestStage(), "01-15");
    user.game_level = 15;
    EXPECT_EQ(GameUtils::GetAppEventHighestStage(), "02-1");
    user.game_level = 149;
    EXPECT_EQ(GameUtils::GetAppEventHighestStage(), "10-15");
}

TEST_F(GameUtilsTest, EpochSecondsOnTheEngineClock) {
    using std::chrono::seconds;
    EXPECT_EQ(GameUtils::POSIX(), kHarnessStart);
    h.clock().AdvanceSeconds(1.75);
    EXPECT_EQ(GameUtils::POSIX(), kHarnessStart + 1) << "truncated";

    EXPECT_EQ(GameUtils::ConvertToTimestamp(GameUtils::Epoch), 0);
    // One and a half seconds before the epoch gives -1; rounding down would give -2.
    EXPECT_EQ(GameUtils::ConvertToTimestamp(GameUtils::Epoch - std::chrono::milliseconds(1500)), -1)
        << "toward zero";
    // Two to the power of 40 seconds is far more than an int can hold, so the result stops at
    // INT_MAX.
    EXPECT_EQ(GameUtils::ConvertToTimestamp(GameUtils::Epoch + seconds(1LL << 40)), INT_MAX) << "saturates";
    EXPECT_EQ(GameUtils::ConvertToTimestamp(LocalDateTime(seconds(90))), 90);
    EXPECT_EQ(GameUtils::ConvertToTimestampHours(GameUtils::Epoch + seconds(7199)), 1);
    EXPECT_FLOAT_EQ(GameUtils::ConvertToTimestampDouble(GameUtils::Epoch + std::chrono::milliseconds(2500)), 2.5f);

    // A quarter second is exact in binary, so the expected microseconds can be compared without a
    // tolerance.
    const UtcDateTime stamp = GameUtils::UnixTimeStampToDateTime(kHarnessStart + 0.25);
    EXPECT_EQ(stamp.time_since_epoch(), std::chrono::microseconds(Micros(kHarnessStart) + 250'000));
    // Not-a-number, infinity and times far outside the calendar range all give the epoch and a log
    // line. The log is cleared for each value so that an earlier line cannot stand in for a
    // missing one.
    for (double bad : {std::nan(""), HUGE_VAL, 1e300, -1e12}) {
        Debug::ClearCapturedLines();
        EXPECT_EQ(GameUtils::UnixTimeStampToDateTime(bad), GameUtils::Epoch) << bad;
        EXPECT_TRUE(Debug::HasLine("[TIME] Unix time stamp out of range")) << bad;
    }
}

TEST_F(GameUtilsTest, TimeSinceTheLastQuit) {
    LocalDataManager* local = LocalDataManager::Instance();
    EXPECT_EQ(GameUtils::GetPlayerHoursSinceLastSession(), -100) << "nothing stored";
    EXPECT_EQ(GameUtils::GetPlayerDaysSinceLastSession(), -100);

    local->SetLastSessionTime();
    struct Case {
        double after;   // seconds on from the quit
        int hours, days;
    };
    // The cases give seconds since the quit, while the clock takes steps, so only the difference
    // is advanced. This needs the cases in rising order.
    double elapsed = 0;
    for (const Case& c :
         {Case{0, 0, 0}, Case{3 * 3600 - 1, 2, 0}, Case{49 * 3600, 49, 2}, Case{400 * 86400.0, 9600, 400}}) {
        h.clock().AdvanceSeconds(c.after - elapsed);
        elapsed = c.after;
        EXPECT_EQ(GameUtils::GetPlayerHoursSinceLastSession(), c.hours) << c.after;
        EXPECT_EQ(GameUtils::GetPlayerDaysSinceLastSession(), c.days) << c.after;
    }

    // The quit is stored 400 days after the harness start, and the clock then returns to that
    // start. The quit now lies in the future, which gives -101, a different answer from the -100
    // for nothing stored.
    local->SetLastSessionTime();
    h.clock().SetUtcMicros(Micros(kHarnessStart));
    EXPECT_EQ(GameUtils::GetPlayerHoursSinceLastSession(), -101) << "the clock went back";
    EXPECT_EQ(GameUtils::GetPlayerDaysSinceLastSession(), -101);

    engine::Prefs::SetString("LastSessionTime", "5233041986427387904");   // 1970-01-01 UTC
    // The harness start divided by 86400 is 20454 whole days.
    EXPECT_EQ(GameUtils::GetPlayerDaysSinceLastSession(), kHarnessStart / 86400);
    // A word, two numbers, more digits than 64 bits can hold and a negative number are all treated
    // as if nothing had been stored.
    for (const char* unreadable : {"yesterday", "12 34", "99999999999999999999", "-1"}) {
        engine::Prefs::SetString("LastSessionTime", unreadable);
        EXPECT_EQ(GameUtils::GetPlayerHoursSinceLastSession(), -100) << unreadable;
    }
}

TEST_F(GameUtilsTest, StoredIdentityValues) {
    LocalDataManager* local = LocalDataManager::Instance();
    EXPECT_EQ(GameUtils::GetAppEventPlayerUID(), "GUEST-none");
    local->SetHVUID("1234");
    EXPECT_EQ(GameUtils::GetAppEventPlayerUID(), "GUEST-1234");
    // An empty stored id differs from a missing one: the missing id gives GUEST-none, the empty
    // one N/A.
    local->SetHVUID("");
    EXPECT_EQ(GameUtils::GetAppEventPlayerUID(), "N/A");
    // Logged in with the social network: the user record's social id.
    FacebookManager::Instance()->isFBLogin = true;
    EXPECT_EQ(GameUtils::GetAppEventPlayerUID(), "N/A") << "no user record yet";
    // An empty record is enough here, because only the social id is read from it.
    GameDataManager::Instance()->gameDataContainer.emplace();
    GameDataManager::GameData()->userInfo.fb_uid = "1029384756";
    EXPECT_EQ(GameUtils::GetAppEventPlayerUID(), "FB-1029384756");
    FacebookManager::Instance()->isFBLogin = false;

    EXPECT_FALSE(GameUtils::IsUserMainCountry()) << "nothing stored";
    // The code is compared as a whole and without regard to case: gb and Us count, while G and GBR
    // do not, although one is the start of GB and the other begins with it.
    for (const auto& [code, main] : std::map<std::string, bool>{
             {"GB", true}, {"gb", true}, {"Us", true}, {"KR", false}, {"G", false}, {"GBR", false}, {"", false}}) {
        local->SetCountryCode(code);
        EXPECT_EQ(GameUtils::IsUserMainCountry(), main) << "'" << code << "'";
    }
}

TEST_F(GameUtilsTest, AnalyticsTimesAndWeekdays) {
    struct Case {
        std::int64_t utc;
        const char* day;
        const char* time;
    };
    const std::int64_t day = 86400;
    // The time is cut down to the half hour: 09:29:59 is reported as 09:00, and only 09:30 moves
    // on. The cases also step back to the day before and forward to the weekend to check the day
    // names.
    for (const Case& c : {Case{kHarnessStart, "THU", "00:00"},
                          Case{kHarnessStart + 9 * 3600 + 29 * 60 + 59, "THU", "09:00"},
                          Case{kHarnessStart + 9 * 3600 + 30 * 60, "THU", "09:30"},
                          Case{kHarnessStart + 2 * day + 23 * 3600 + 59 * 60, "SAT", "23:30"},
                          Case{kHarnessStart + 3 * day, "SUN", "00:00"}, Case{kHarnessStart - day, "WED", "00:00"}}) {
        h.clock().SetUtcMicros(Micros(c.utc));
        EXPECT_EQ(GameUtils::GetAppEventNowDayOfWeek(), c.day) << c.utc;
        EXPECT_EQ(GameUtils::GetAppEventNowTime(), c.time) << c.utc;
    }

    h.clock().SetUtcMicros(Micros(kHarnessStart + 9 * 3600 + 10 * 60));
    // At 09:10 UTC an offset of minus nine and a half hours puts the local clock at 23:40 on the
    // day before, which is cut to 23:30.
    h.clock().SetUtcOffsetSeconds(-(9 * 3600 + 30 * 60));
    EXPECT_EQ(GameUtils::GetAppEventNowTime(), "09:00");
    EXPECT_EQ(GameUtils::GetAppEventNowLocalTime(), "23:30") << "the local clock runs on the offset";
}

TEST_F(GameUtilsTest, AGroupIsIdsEndingInZeroToFour) {
    EXPECT_TRUE(GameUtils::IsAGroup()) << "no user record";
    UserInfo_Jons& user = LoadUser(0);
    // The last digit decides only if the id reads as an int: 1235 ends in 5 and is out. 2147483647
    // still fits and is out for its 7, but 2147483648 does not fit and counts as in despite its 8.
    // A negative number is in, blanks and a leading plus are accepted, and text is in.
    const std::map<std::string, bool> cases = {
        {"1234", true},       {"1235", false},       {"1230", true},        {"9", false},
        {"none", true},       {"", true},            {"-7", true},          {" 1238 ", false},
        {"+1236", false},     {"12a", true},         {"2147483647", false}, {"2147483648", true},
        {"99999999999", true}, {"+-5", true},
    };
    for (const auto& [id, aGroup] : cases) {
        user.hv_uid = id;
        EXPECT_EQ(GameUtils::IsAGroup(), aGroup) << "hv_uid '" << id << "'";
    }
}

TEST_F(GameUtilsTest, PlayerStateValues) {
    EXPECT_EQ(GameUtils::GetAppEventPayCount(), "NO");
    NetworkManager::Instance()->pay_count = 2;
    EXPECT_EQ(GameUtils::GetAppEventPayCount(), "YES");

    LifeManager* lives = LifeManager::Instance();
    lives->life = 3;
    EXPECT_EQ(GameUtils::GetAppEventCurrentLife(), 3);
    // Running unlimited lives hide the real number: life is still 3, yet the helper reports -1.
    lives->isFreeLife = 1;
    EXPECT_EQ(GameUtils::GetAppEventCurrentLife(), -1);

    EXPECT_FALSE(GameUtils::IsUserReachedMaxLevel()) << "no user record";
    UserInfo_Jons& user = LoadUser(300);
    // With a maximum of 300, a game_level of 300 is not yet at the end; only 301 is past the last
    // level.
    GameGlobalData::GameMaxLevel = 300;
    EXPECT_FALSE(GameUtils::IsUserReachedMaxLevel());
    user.game_level = 301;
    EXPECT_TRUE(GameUtils::IsUserReachedMaxLevel());

    GameGlobalData::CURRENT_SCENE = GameGlobalData::LOBBY_SCENE;
    EXPECT_TRUE(GameUtils::IsLobbyScene());
    GameGlobalData::CURRENT_SCENE = GameGlobalData::INGAME_SCENE;
    EXPECT_FALSE(GameUtils::IsLobbyScene());

    // Only the empty text and the exact words none and off are invalid. None with a capital and
    // offline, which merely begins with off, are accepted.
    for (const auto& [id, valid] : std::map<std::string, bool>{
             {"", false}, {"none", false}, {"off", false}, {"None", true}, {"1234", true}, {"offline", true}})
        EXPECT_EQ(GameUtils::IsValidHVUID(id), valid) << "'" << id << "'";
}

// ---- items ----

constexpr const char* kInventory = R"({
    "myItemList": [{"iid": 2, "item_cnt": 3}, {"iid": 15, "item_cnt": 1}, {"iid": 14, "item_cnt": 4}],
    "itemList": [{"iid": 2, "unlock_level": 10}, {"iid": 3, "unlock_level": 20}, {"iid": 7, "unlock_level": 0},
                 {"iid": 13, "unlock_level": 0}, {"iid": 14, "unlock_level": 0}, {"iid": 37, "unlock_level": 41},
                 {"iid": 39, "unlock_level": 51}],
    "userInfo": {"game_level": 20}})";

TEST_F(GameUtilsTest, GrantsAndCountsWorkOnTheUserRecordsInventory) {
    UserInfo_Jons& user = LoadGameData(kInventory);
    GameUtils::EarnItemByIID(2, 5);
    // A negative grant takes items away: 1 becomes 0, and the row stays in the list, as the size
    // check below shows.
    GameUtils::EarnItemByIID(15, -1);
    GameUtils::EarnItemByIID(14, 2);
    EXPECT_EQ(GameUtils::GetPunchGunCount(), 8);
    EXPECT_EQ(GameUtils::GetScissorsCount(), 0);
    EXPECT_EQ(GameUtils::GetItemCountByIID(14), 6) << "an id outside the tables still adds to a row it has";
    EXPECT_EQ(GameUtils::GetSandShovelCount(), 0);
    EXPECT_EQ(user.myItemList.size(), 3u);

    // 8 plus INT_MAX would overflow an int, so the sum has to be limited.
    GameUtils::EarnItemByIID(2, INT_MAX);
    EXPECT_EQ(GameUtils::GetPunchGunCount(), INT_MAX) << "counts stop at the limit instead of wrapping";
}

TEST_F(GameUtilsTest, PunchGunGrantWithoutARowMakesTheRowAsTheCatalogueHoldsIt) {
    UserInfo_Jons& user = LoadGameData(kInventory);
    // With the row for id 2 removed, ids 15 and 14 remain, so a newly made row must land at index
    // 2. The second grant then adds to that row, giving 3, and id 7 gets index 3.
    std::erase_if(user.myItemList, [](const MyItem_Json& row) { return row.iid == 2; });
    GameUtils::EarnItemByIID(2, 2);
    GameUtils::EarnItemByIID(2, 1);
    GameUtils::EarnItemByIID(7, 1);
    EXPECT_EQ(GameUtils::GetPunchGunCount(), 3);
    EXPECT_EQ(GameUtils::GetTurtleCount(), 1);
    ASSERT_EQ(user.myItemList.size(), 4u);
    EXPECT_EQ(user.myItemList[2].iid, 2) << "new rows go last";
    EXPECT_EQ(user.myItemList[3].iid, 7);
}

TEST_F(GameUtilsTest, GrantMakesNoRowForNothingTheMedalIdsOrUnknownIds) {
    UserInfo_Jons& user = LoadGameData(kInventory);
    // A copy taken before the loop, so that each row can be compared after the five refused
    // grants.
    const std::vector<MyItem_Json> before = user.myItemList;
    for (int iid : {0, 13, 4, 99, -2}) {   // 13 is in the catalogue; 4 and 99 are not
        Debug::ClearCapturedLines();
        GameUtils::EarnItemByIID(iid, 1);
        EXPECT_EQ(GameUtils::GetItemCountByIID(iid), 0) << iid;
        // For id 0 only the count is checked; the log line is expected for the other four ids.
        if (iid != 0) {
            EXPECT_TRUE(Debug::HasLine("[ITEM] No item " + std::to_string(iid) + " to grant")) << iid;
        }
    }
    // Stops the test if the size changed, because the loop below indexes both lists by the old
    // one.
    ASSERT_EQ(user.myItemList.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(user.myItemList[i].iid, before[i].iid);
        EXPECT_EQ(user.myItemList[i].item_cnt, before[i].item_cnt);
    }
}

TEST_F(GameUtilsTest, WithoutGameDataGrantsAndCountsAreHarmless) {
    GameUtils::EarnItemByIID(2, 5);
    EXPECT_EQ(GameUtils::GetPunchGunCount(), 0);
    EXPECT_FALSE(GameUtils::IsPunchGunLocked());
    // The grant must not create a record just to have somewhere to put the items.
    EXPECT_EQ(GameDataManager::GameData(), nullptr);
}

// An item is locked while the level is below its unlock level and opens on reaching it: the shovel
// is open at 20 and locked at 19. An item missing from the catalogue counts as open. The UFO and
// turtle locks look up ids 37 and 39, not the ids under which their buffs are granted.
TEST_F(GameUtilsTest, LocksCompareTheLevelWithTheCatalogue) {
    UserInfo_Jons& user = LoadGameData(kInventory);
    EXPECT_FALSE(GameUtils::IsPunchGunLocked()) << "level 20 reached, unlocks at 10";
    EXPECT_FALSE(GameUtils::IsShovelLocked()) << "unlocks at exactly 20";
    EXPECT_FALSE(GameUtils::IsDartLocked()) << "not in the catalogue";
    EXPECT_TRUE(GameUtils::IsUFOLocked()) << "catalogue id 37";
    EXPECT_TRUE(GameUtils::IsTurtleLocked()) << "catalogue id 39";
    user.game_level = 19;
    EXPECT_TRUE(GameUtils::IsShovelLocked());
    user.game_level = 51;
    EXPECT_FALSE(GameUtils::IsTurtleLocked());
}

// ---- buffs ----

struct BuffCase {
    std::vector<int> ids;
    // Pointers to members let one loop read and write the three matching LifeManager fields of
    // each buff without a branch for each kind.
    int LifeManager::*flag;
    int LifeManager::*seconds;
    int LifeManager::*start;
};

// Several ids share one timer; a grant of 10, 11 or 12, for example, runs the same free-life
// fields. An id placed in the wrong row would start another buff.
const BuffCase kBuffs[] = {
    {{9, 22}, &LifeManager::isOneMoveBuff, &LifeManager::OneMoveBuffTime, &LifeManager::lastOneMoveTick},
    {{10, 11, 12}, &LifeManager::isFreeLife, &LifeManager::freeFeedTime, &LifeManager::lastLifeTick},
    {{16, 18, 20}, &LifeManager::isTurtleBuff, &LifeManager::TurtleBuffTime, &LifeManager::lastTurtleTick},
    {{17, 19, 21}, &LifeManager::isUFOBuff, &LifeManager::UFOBuffTime, &LifeManager::lastUFOTick},
    {{23, 24, 25}, &LifeManager::isRocketBuff, &LifeManager::RocketBuffTime, &LifeManager::lastRocketTick},
};

TEST_F(GameUtilsTest, BuffGrantStartsAnOffBuffNowAndExtendsARunningOne) {
    LoadGameData(kInventory);
    LifeManager* lives = LifeManager::Instance();
    for (const BuffCase& buff : kBuffs) {
        for (int iid : buff.ids) {
            SCOPED_TRACE("item id " + std::to_string(iid));
            lives->*buff.flag = 0;
            // The leftover must be dropped and not added to: the first grant has to give 3600, not
            // 4100.
            lives->*buff.seconds = 500;   // left over from a buff that ended
            // Moves the clock so that the start stamp of this round cannot be confused with the
            // one from the round before.
            h.clock().AdvanceSeconds(100);
            const int now = GameUtils::POSIX();

            GameUtils::EarnItemByIID(iid, 3600);
            EXPECT_EQ(lives->*buff.flag, 1);
            EXPECT_EQ(lives->*buff.start, now);
            EXPECT_EQ(lives->*buff.seconds, 3600);

            h.clock().AdvanceSeconds(100);
            GameUtils::EarnItemByIID(iid, 3600);
            EXPECT_EQ(lives->*buff.start, now) << "a running buff keeps its start";
            // The second grant adds its full 3600, giving 7200 counted from the first start,
            // although 100 seconds have already passed.
            EXPECT_EQ(lives->*buff.seconds, 7200);
        }
    }
    EXPECT_EQ(GameUtils::GetItemCountByIID(17), 0) << "buffs are no inventory rows";
}

TEST_F(GameUtilsTest, BuffGrantTouchesOnlyItsOwnTimer) {
    LifeManager* lives = LifeManager::Instance();
    GameUtils::EarnItemByIID(17, 3600);   // no game data needed for a buff
    for (const BuffCase& buff : kBuffs) {
        // Finds the UFO row by comparing the member pointer, so the remaining rows can be required
        // to stay at 0.
        const bool ufo = buff.flag == &LifeManager::isUFOBuff;
        EXPECT_EQ(lives->*buff.flag, ufo ? 1 : 0);
        EXPECT_EQ(lives->*buff.seconds, ufo ? 3600 : 0);
    }
}

TEST_F(GameUtilsTest, InfinityLifeRunsLikeTheUnlimitedLifeItems) {
    LifeManager* lives = LifeManager::Instance();
    h.clock().AdvanceSeconds(60);
    GameUtils::SetInfinityLife(1800);
    EXPECT_EQ(lives->isFreeLife, 1);
    EXPECT_EQ(lives->lastLifeTick, kHarnessStart + 60);
    // The second call adds to the running time, 1800 plus 1800, in the same way as a second item
    // would.
    GameUtils::SetInfinityLife(1800);
    EXPECT_EQ(lives->freeFeedTime, 3600);
    EXPECT_EQ(GameUtils::GetAppEventCurrentLife(), -1);
}

// ---- pictures ----

TEST_F(GameUtilsTest, ItemIconsFollowTheIdTable) {
    ImageManager* images = ImageManager::Instance();
    // Each name carries its index, so the returned text shows which slot was picked.
    for (int i = 0; i < 13; ++i) images->ItemIconImage.push_back("icon_" + std::to_string(i));
    const std::map<int, int> icons = {{1, 0},  {2, 1},  {3, 2},  {4, 3},   {5, 4},   {6, 5},   {7, 6},
                                      {8, 7},  {9, 8},  {10, 9}, {11, 9},  {12, 9},  {15, 10}, {16, 11},
                                      {18, 11}, {20, 11}, {17, 12}, {19, 12}, {21, 12}, {22, 8}};
    // The range runs past both ends of the known ids, so gaps such as 13 and 14 are tried as well
    // as values outside.
    for (int iid = -2; iid <= 40; ++iid) {
        Debug::ClearCapturedLines();
        const auto known = icons.find(iid);
        EXPECT_EQ(GameUtils::GetItemIcon(iid), "icon_" + std::to_string(known == icons.end() ? 0 : known->second))
            << iid;
        const std::string error = "item icon for iid[" + std::to_string(iid) + "] is not exist!!";
        // Unknown ids fall back to icon_0, which is also the right icon for id 1. Only the error
        // line tells the two apart, so it must appear exactly when the id is not in the table.
        EXPECT_EQ(Debug::HasLine("[ERROR] Critical Error " + error), known == icons.end()) << iid;
    }

    // Id 15 needs slot 10, which a table of five does not have.
    images->ItemIconImage.resize(5);
    Debug::ClearCapturedLines();
    EXPECT_EQ(GameUtils::GetItemIcon(15), "") << "a short table gives no picture";
    EXPECT_TRUE(Debug::HasLine("ItemIconImage holds 5 sprites"));
}

TEST_F(GameUtilsTest, LeagueRewardPictures) {
    const std::map<int, int> pictures = {{2, 6}, {3, 7}, {4, 8}, {5, 9}, {6, 4}, {7, 5}, {8, 3}, {9, 1}, {15, 10}};
    // Each id from -1 to 20 is tried: those in the table give their index, the others give -1 and
    // a log line.
    for (int id = -1; id <= 20; ++id) {
        Debug::ClearCapturedLines();
        const auto known = pictures.find(id);
        EXPECT_EQ(GameUtils::LeagueRewardIDToEarnItemImageIndex(id), known == pictures.end() ? -1 : known->second);
        EXPECT_EQ(Debug::HasLine("[League] Can't find image for rewrad id : " + std::to_string(id)),
                  known == pictures.end())
            << id;
    }
}

// ---- random helpers (the harness seeds the engine's generators) ----

TEST_F(GameUtilsTest, MoodKeysUseEveryLineOnceBeforeAnyRepeats) {
    // The number of lines is indexed by mood: mood 1 has five, mood 2 has three and mood 3 has
    // one.
    GameGlobalData::mirelFeelingDescCount = {0, 5, 3, 1};
    const std::string prefix = "Outgame_Description_Mirel_Ment_Pleasure_";
    std::set<std::string> firstRound;
    // Three draws into a set can give three different keys only if no line repeats within the
    // round.
    for (int i = 0; i < 3; ++i) firstRound.insert(GameUtils::GetMirelFeelingDescKey(2));
    EXPECT_EQ(firstRound, (std::set<std::string>{prefix + "1", prefix + "2", prefix + "3"}));
    EXPECT_TRUE(GameGlobalData::listPleasureDesc.empty());

    const std::string fourth = GameUtils::GetMirelFeelingDescKey(2);
    EXPECT_TRUE(firstRound.contains(fourth)) << fourth;
    EXPECT_EQ(GameGlobalData::listPleasureDesc.size(), 2u) << "the pool refilled and gave one";

    EXPECT_EQ(GameUtils::GetMirelFeelingDescKey(3), "Outgame_Description_Mirel_Ment_Happiness_1");
    EXPECT_EQ(GameUtils::GetMirelFeelingDescKey(1).rfind("Outgame_Description_Mirel_Ment_Bored_", 0), 0u);
    // Mood 1 started with five lines and gave one; the draws for moods 2 and 3 took nothing from
    // it.
    EXPECT_EQ(GameGlobalData::listBoredDesc.size(), 4u) << "moods keep pools of their own";
}

TEST_F(GameUtilsTest, MoodWithoutLinesOrOutsideTheFourGivesNoKey) {
    // Mood 0 is a valid mood with no lines, unlike 4 and -1 below, which lie outside the table;
    // the two cases log different messages.
    GameGlobalData::mirelFeelingDescCount = {0, 1, 1, 1};
    EXPECT_EQ(GameUtils::GetMirelFeelingDescKey(0), "");
    EXPECT_TRUE(Debug::HasLine("[Mirel] No lines for mood 0"));
    EXPECT_EQ(GameUtils::GetMirelFeelingDescKey(4), "");
    EXPECT_EQ(GameUtils::GetMirelFeelingDescKey(-1), "");
    EXPECT_TRUE(Debug::HasLine("[Mirel] No mood -1"));
}

TEST_F(GameUtilsTest, ShuffleIsAUniformPermutation) {
    std::vector<int> list(20);
    for (int i = 0; i < 20; ++i) list[static_cast<std::size_t>(i)] = i;
    std::vector<int> shuffled = list;
    GameUtils::Shuffle(shuffled);
    // A shuffle may by chance return the list unchanged, but the seeded generator gives the same
    // outcome on each run.
    EXPECT_NE(shuffled, list);
    EXPECT_TRUE(std::is_permutation(shuffled.begin(), shuffled.end(), list.begin()));

    // Each of the six orders of three entries comes up about equally often.
    std::map<std::vector<int>, int> seen;
    constexpr int kRounds = 6000;
    for (int round = 0; round < kRounds; ++round) {
        std::vector<int> three{1, 2, 3};
        GameUtils::Shuffle(three);
        ++seen[three];
    }
    EXPECT_EQ(seen.size(), 6u);
    // Each order is expected 1000 times. The allowance of 150 is about five standard deviations,
    // so a fair shuffle passes with room, while a biased one drifts out.
    for (const auto& [order, count] : seen) EXPECT_NEAR(count, kRounds / 6, 150) << order[0] << order[1] << order[2];

    // The pointer form has to accept null, and a list of one entry has nothing to swap.
    std::vector<int>* none = nullptr;
    GameUtils::Shuffle(none);
    std::vector<std::string> one{"only"};
    GameUtils::Shuffle(one);
    EXPECT_EQ(one, std::vector<std::string>{"only"});
}

TEST_F(GameUtilsTest, ShuffleRepeatsUnderTheSameSeed) {
    const auto shuffleOnce = [] {
        // Seeding inside the lambda puts the generator back to the same state before each run;
        // without it the second shuffle would go on from where the first one stopped.
        engine::Random::SetGlobalSeed(EngineHarness::kSeed);
        std::vector<int> list{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
        GameUtils::Shuffle(list);
        return list;
    };
    EXPECT_EQ(shuffleOnce(), shuffleOnce());
}

// ---- condition wait ----

class Host : public engine::Component {};

TEST_F(GameUtilsTest, WaitForNeedsTheConditionToHoldWithoutABreak) {
    Host* host = GameObject::Create("Host")->AddComponent<Host>();
    bool condition = true;
    // The condition is captured by reference, so the changes made further down are what the
    // running wait sees.
    const engine::RoutineHandle wait = host->StartCoroutine(GameUtils::WaitFor([&] { return condition; }, 1.f));

    h.StepFrames(48);   // 0.8 s of truth
    condition = false;
    // One frame has to pass while the condition is false, or the wait would never notice the
    // break.
    h.StepFrame();
    condition = true;
    // At 60 frames a second, 58 frames are just under the one second asked for. Together with the
    // earlier 48 they would be well over it, so still running means the count began again; four
    // more frames then complete it.
    h.StepFrames(58);
    EXPECT_TRUE(wait.IsRunning()) << "the break started the count again";
    h.StepFrames(4);
    EXPECT_FALSE(wait.IsRunning());
}

TEST_F(GameUtilsTest, WaitForCountsRealTimeWhileTheGameIsFrozen) {
    Host* host = GameObject::Create("Host")->AddComponent<Host>();
    engine::Time::SetTimeScale(0.f);
    const engine::RoutineHandle wait = host->StartCoroutine(GameUtils::WaitFor([] { return true; }, 0.5f));
    // 33 frames are 0.55 seconds of real time, enough for the half second asked for, while game
    // time stands still at scale 0.
    h.StepFrames(33);
    engine::Time::SetTimeScale(1.f);
    EXPECT_FALSE(wait.IsRunning());

    // Even a hold time of 0 needs the condition to be true once, so this wait has no end of its
    // own.
    const engine::RoutineHandle never = host->StartCoroutine(GameUtils::WaitFor([] { return false; }, 0.f));
    h.RunSeconds(5);
    EXPECT_TRUE(never.IsRunning()) << "runs until its owner stops it";
    engine::Destroy(host->gameObject());
    // The destroyed host takes its routine with it; the check is made after a frame has passed.
    h.StepFrame();
    EXPECT_FALSE(never.IsRunning());
}

// ---- objects from templates ----

class Panel : public engine::Component {};

TEST_F(GameUtilsTest, EffectsAreFreshCopiesOfTheirTemplates) {
    // The template is registered under its full path, while CreateFX is given the short name only.
    // The child lets the test see that the template's own code built the object.
    engine::Templates::Register("Prefabs/FX/FX_Star", [](GameObject& root) { GameObject::Create("Glow", &root); });
    GameObject* first = GameUtils::CreateFX("FX_Star");
    GameObject* second = GameUtils::CreateFX("FX_Star");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->name(), "FX_Star");
    EXPECT_NE(first->FindChild("Glow"), nullptr);

    EXPECT_EQ(GameUtils::CreateFX("FX_Missing"), nullptr);
    EXPECT_TRUE(Debug::HasLine("[PL FX] Create FX failed!! - FX_Missing"));
}

TEST_F(GameUtilsTest, PanelsComeFromTheirTemplateAndAMissingOneIsAskedForAgain) {
    // Asking before the template exists is the point of this order: the later request can succeed
    // only if the failure was not remembered.
    EXPECT_EQ(GameUtils::CreateUI<Panel>("ShopPanel"), nullptr);
    EXPECT_TRUE(Debug::HasLine("[PL UI] Create UI failed!! - ShopPanel"));

    engine::Templates::Register("Prefabs/UI/ShopPanel", [](GameObject& root) { root.AddComponent<Panel>(); });
    Panel* panel = GameUtils::CreateUI<Panel>("ShopPanel");
    ASSERT_NE(panel, nullptr) << "the earlier miss was not cached";
    EXPECT_EQ(panel->gameObject()->name(), "ShopPanel");
    Panel* another = GameUtils::CreateUI<Panel>("ShopPanel");
    ASSERT_NE(another, nullptr);
    EXPECT_NE(another, panel);
}

TEST_F(GameUtilsTest, PanelWithoutTheAskedComponentIsNotLeftBehind) {
    engine::Templates::Register("Prefabs/UI/Plain", [](GameObject& root) { GameObject::Create("Body", &root); });
    EXPECT_EQ(GameUtils::CreateUI<Panel>("Plain"), nullptr);
    EXPECT_TRUE(Debug::HasLine("[PL UI] Create UI failed!! - Plain has no"));
    // The unsuitable object is looked up by name only after a frame, once its removal has taken
    // effect.
    h.StepFrame();
    EXPECT_EQ(GameObject::Find("Plain"), nullptr);
}

TEST_F(GameUtilsTest, BlockerOrderIsTheRunningScenesBlockerCanvas) {
    EXPECT_EQ(GameUtils::GetBlockerOrderInLayer(), 0) << "no blocker registered";
    const auto blockerWithOrder = [](int sceneID, int order) {
        GameObject* blocker = GameObject::CreateUI("Blocker" + std::to_string(sceneID));
        blocker->AddComponent<engine::Canvas>()->sortingOrder = order;
        PopupSceneRegistry::Register(sceneID, nullptr, blocker);
    };
    blockerWithOrder(GameGlobalData::LOBBY_SCENE, 300);
    blockerWithOrder(GameGlobalData::INGAME_SCENE, 500);
    blockerWithOrder(GameGlobalData::MAIN_SCENE, 100);
    // Scene 99 has no blocker of its own and gets the order of the title scene's blocker, 100.
    for (const auto& [scene, order] : std::map<int, int>{{GameGlobalData::LOBBY_SCENE, 300},
                                                         {GameGlobalData::INGAME_SCENE, 500},
                                                         {GameGlobalData::MAIN_SCENE, 100},
                                                         {99, 100}}) {
        GameGlobalData::CURRENT_SCENE = scene;
        EXPECT_EQ(GameUtils::GetBlockerOrderInLayer(), order) << "scene " << scene;
    }

    GameGlobalData::CURRENT_SCENE = GameGlobalData::LOBBY_SCENE;
    // Registering the lobby again takes the place of its first blocker, so the order drops from
    // 300 to 0 and a log line says why.
    PopupSceneRegistry::Register(GameGlobalData::LOBBY_SCENE, nullptr, GameObject::CreateUI("Bare"));
    EXPECT_EQ(GameUtils::GetBlockerOrderInLayer(), 0);
    EXPECT_TRUE(Debug::HasLine("[POPUP] the popup blocker Bare has no canvas"));
}

// The tree covers the ways a search could stop too early: a canvas two steps down below a plain
// object, one below a canvas that does not override, and one on an inactive object. Only canvases
// that override sorting change their layer, and the target's own canvas is left out.
TEST_F(GameUtilsTest, CanvasLayerChangesEveryOverridingCanvasBelowTheTarget) {
    GameObject* root = GameObject::CreateUI("Root");
    const auto canvasOn = [](GameObject* object, bool overrides) {
        auto* canvas = object->AddComponent<engine::Canvas>();
        canvas->overrideSorting = overrides;
        return canvas;
    };
    engine::Canvas* rootCanvas = canvasOn(root, true);
    GameObject* a = GameObject::CreateUI("A", root);
    engine::Canvas* aCanvas = canvasOn(a, true);
    engine::Canvas* aDeep = canvasOn(GameObject::CreateUI("Deep", GameObject::CreateUI("Plain", a)), true);
    GameObject* b = GameObject::CreateUI("B", root);
    engine::Canvas* bCanvas = canvasOn(b, false);
    GameObject* bChild = GameObject::CreateUI("B1", b);
    bChild->SetActive(false);
    engine::Canvas* bChildCanvas = canvasOn(bChild, true);

    GameUtils::ChangeCanvasLayer(&root->transform(), "UI_FX");
    EXPECT_EQ(rootCanvas->sortingLayerName, "Default") << "the target itself stays";
    EXPECT_EQ(aCanvas->sortingLayerName, "UI_FX");
    EXPECT_EQ(aDeep->sortingLayerName, "UI_FX") << "below an object without a canvas";
    EXPECT_EQ(bCanvas->sortingLayerName, "Default") << "not overriding";
    EXPECT_EQ(bChildCanvas->sortingLayerName, "UI_FX") << "below a canvas that does not override, inactive too";
    // A null target has to be accepted without any effect.
    GameUtils::ChangeCanvasLayer(nullptr, "UI_FX");
}

TEST_F(GameUtilsTest, LogWrappersFormatTheirArguments) {
    // With no further arguments the text goes out as it is, so the braces are not read as a
    // placeholder.
    GameUtils::Log("[TEST] plain {0}");
    GameUtils::Log("[TEST] {0} of {1}", 3, "five");
    GameUtils::LogError("[TEST] broken");
    GameUtils::Logerror("[TEST] code {0:D3}", 7);
    const auto& lines = Debug::CapturedLines();
    ASSERT_GE(lines.size(), 4u);
    // Counts back from the end because earlier lines may already be in the log; this holds only
    // while nothing else logs between the four calls and here.
    const auto last = lines.end() - 4;
    EXPECT_EQ(last[0].text, "[TEST] plain {0}");
    EXPECT_EQ(last[1].text, "[TEST] 3 of five");
    EXPECT_EQ(last[1].level, engine::LogLevel::Info);
    EXPECT_EQ(last[2].level, engine::LogLevel::Error);
    // The D3 format pads the number to three digits, so 7 becomes 007.
    EXPECT_EQ(last[3].text, "[TEST] code 007");
    EXPECT_EQ(last[3].level, engine::LogLevel::Error);
}

} // namespace
