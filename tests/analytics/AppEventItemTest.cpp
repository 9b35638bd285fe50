// The upload record of one event, and the time stamps and ids it is built from.
#include <gtest/gtest.h>

#include <regex>

#include "analytics/pipeline/AppEventItem.h"
#include "analytics/pipeline/AppEventUtility.h"
#include "support/EngineHarness.h"

namespace {

using AppEvents::AppEventItem;
using AppEvents::AppEventUtility;
using AppEvents::EventParameters;

// An event key that matches a fixed one after lower-casing gives way to it: PLATFORM becomes
// platform, takes the fixed value Android and keeps the event's place, second in params. The fixed
// keys the event lacks, timezone_offset and fps, follow its own entries.
TEST(AppEventItemTest, UploadFormKeepsMemberOrderLowerCasesKeysAndWritesValuesByKind) {
    testing_support::EngineHarness h;
    h.clock().AdvanceSeconds(10.25);
    const AppEventItem item(7, "LEVEL_STARTED", std::nullopt,
                            {{"LEVEL_NUMBER", 3},
                             {"PLATFORM", std::string("from-event")},
                             {"RATIO", 2.5f},
                             {"Share", 0.125},
                             {"IS_NEW", true},
                             {"IS_OLD", false},
                             {"NOTE", std::monostate{}}},
                            true);
    const EventParameters properties{{"session_id", std::string("S-1-x")}, {"user_id", std::string("")}};
    const EventParameters fixed{{"platform", std::string("Android")}, {"timezone_offset", 9}, {"fps", 59.5f}};

    // The float 2.5 and the double 0.125 both get the hint "float", as does the fixed fps.
    // Booleans turn into 1 and 0, a monostate into an empty text and a missing sum into 0. The
    // properties sit at the top level, ahead of the event time.
    EXPECT_EQ(engine::DumpJson(item.JSONify(true, &properties, &fixed)),
              R"({"session_id":"S-1-x","user_id":"","event_time":"2026-01-01T00:00:10.2500000Z",)"
              R"("event_name":"level_started","params":{"level_number":3,"platform":"Android","ratio":2.5,)"
              R"("share":0.125,"is_new":1,"is_old":0,"note":"","timezone_offset":9,"fps":59.5,)"
              R"("session_step":7,"value_to_sum":0},"params_type_hint":{"ratio":"float","share":"float","fps":"float"}})");
    // Whole seconds only: 1,767,225,600 for the start of 2026 plus 10, with the quarter second
    // dropped.
    EXPECT_EQ(item.timestamp(), 1'767'225'610);
}

TEST(AppEventItemTest, BareRecordKeepsCaseAndNullsWithoutConversion) {
    testing_support::EngineHarness h;
    // The sum 1.5 is a float, yet the hints stay empty in this form.
    const AppEventItem item(0, "Coin_Used", 1.5f, {{"Where", std::string("Shop")}, {"Gone", std::monostate{}}}, false);
    EXPECT_EQ(item.ToString(), R"({"event_time":"2026-01-01T00:00:00.0000000Z","event_name":"Coin_Used",)"
                               R"("params":{"Where":"Shop","Gone":null,"session_step":0,"value_to_sum":1.5},)"
                               R"("params_type_hint":{}})");
}

TEST(AppEventItemTest, IsoTimestampsHaveSevenFractionDigitsInUtc) {
    EXPECT_EQ(AppEventUtility::IsoTimestamp(0), "1970-01-01T00:00:00.0000000Z");
    // The input counts microseconds, which fill six digits, so the seventh is a padding zero.
    EXPECT_EQ(AppEventUtility::IsoTimestamp(1'709'251'199'123'456), "2024-02-29T23:59:59.1234560Z");
    // Times before 1970 must round down to the earlier second; cutting towards zero would land on
    // 1970 with a negative fraction.
    EXPECT_EQ(AppEventUtility::IsoTimestamp(-1), "1969-12-31T23:59:59.9999990Z");
}

TEST(AppEventItemTest, LocalDayCountReadsTheLocalWallClockAsUtc) {
    testing_support::EngineHarness h;
    h.clock().SetUtcMicros(1'767'227'400'000'000); // 2026-01-01 00:30 UTC
    EXPECT_EQ(AppEventUtility::GetDaysFromEpochLocal(), 20454);
    h.clock().SetUtcOffsetSeconds(-3600);           // still 2025-12-31 locally
    // 1,767,227,400 less 3,600 is 1,767,223,800, which divided by 86,400 and rounded down gives
    // 20453.
    EXPECT_EQ(AppEventUtility::GetDaysFromEpochLocal(), 20453);
    EXPECT_EQ(AppEventUtility::GetUnixTimestamp(), 1'767'227'400);
    EXPECT_EQ(AppEventUtility::GetUnixTimestampLocal(), 1'767'223'800);
    EXPECT_EQ(AppEventUtility::GetDaysFromEpochLocal(1'767'231'000), 20454); // 01:30 UTC is 00:30 locally
}

TEST(AppEventItemTest, GuidsAreLowerCaseVersionFourAndDistinct) {
    // The 4 that opens the third group is the version, and 8, 9, a or b at the start of the fourth
    // is the variant.
    const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
    const std::string a = AppEventUtility::NewGuid();
    const std::string b = AppEventUtility::NewGuid();
    EXPECT_TRUE(std::regex_match(a, form)) << a;
    EXPECT_TRUE(std::regex_match(b, form)) << b;
    EXPECT_NE(a, b);
}

} // namespace
