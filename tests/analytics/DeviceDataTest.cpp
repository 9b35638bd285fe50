/*
 * Exercises DeviceDataCollector, which gathers the install record and the device values.
 * Constructing one creates the install id, time and day in Prefs, reads them back if they exist,
 * or fills the gaps from the stored id. The tests therefore set the clock, Prefs or device bridge
 * before they build a collector, and clear Prefs when they want a new install. Later tests cover
 * the build fields, time offset, app version, language, screen and locale name.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <regex>
#include <string>
#include <vector>

#include "analytics/pipeline/DeviceDataCollector.h"
#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/Debug.h"
#include "engine/KeyValueStore.h"
#include "support/EngineHarness.h"
#include "support/ScriptedDeviceBridge.h"

namespace {

using AppEvents::DeviceDataCollector;
using engine::Prefs;
using namespace std::chrono;

constexpr int kHour = 3600;

// The time of day may run past 24 hours and then spills into the next day: 1 January plus 26h is
// 02:00 UTC on the 2nd.
std::int64_t UtcMicros(sys_days day, seconds timeOfDay, microseconds fraction = microseconds(0)) {
    return duration_cast<microseconds>((day + timeOfDay + fraction).time_since_epoch()).count();
}

// Whole days since 1 January 1970, the same count installDayFromEpoch uses.
int DayNumber(sys_days day) { return static_cast<int>(day.time_since_epoch().count()); }

class DeviceDataTest : public ::testing::Test {
protected:
    // The version and language that tests set are static state of Application and would carry over
    // into the next test.
    void TearDown() override { engine::Application::ResetForTest(); }

    // The first argument is UTC and is not shifted by the offset; the offset only decides what
    // local time the code under test sees.
    void SetLocalClock(std::int64_t utcMicros, int offsetSeconds) {
        harness.clock().SetUtcMicros(utcMicros);
        harness.clock().SetUtcOffsetSeconds(offsetSeconds);
    }

    testing_support::EngineHarness harness;
};

TEST_F(DeviceDataTest, FirstStartMakesTheInstallRecordAndLaterStartsReadItBack) {
    const sys_days installDay = 2026y / March / 14;
    SetLocalClock(UtcMicros(installDay, 9h + 26min + 53s, 589793us), 0);

    const DeviceDataCollector first;
    std::smatch match;
    // The id is the install time in seconds, a dash and a random GUID: the fixed 4 is its version
    // digit, and [89ab] holds the variant bits.
    const std::regex form("^([0-9]+)-[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    ASSERT_TRUE(std::regex_match(first.installID(), match, form)) << first.installID();
    // Integer division drops the 589793 microseconds, so the prefix holds whole seconds.
    EXPECT_EQ(match[1].str(), std::to_string(harness.clock().UtcMicros() / 1'000'000));
    // The fraction has seven digits, in steps of 100 ns, so 589793 microseconds are written as
    // 5897930.
    EXPECT_EQ(first.installTime(), "2026-03-14T09:26:53.5897930Z");
    EXPECT_EQ(first.installDayFromEpoch(), DayNumber(installDay));

    EXPECT_EQ(Prefs::GetString(DeviceDataCollector::KEY_INSTALL_ID), first.installID());
    EXPECT_EQ(Prefs::GetString(DeviceDataCollector::KEY_INSTALL_TIME), first.installTime());
    EXPECT_EQ(Prefs::GetInt(DeviceDataCollector::KEY_INSTALL_DAY_FROM_EPOCH), first.installDayFromEpoch());

    // Days later, in another time zone: the same install.
    harness.clock().AdvanceSeconds(3 * 24 * kHour);
    harness.clock().SetUtcOffsetSeconds(-7 * kHour);
    // Both the date and the zone have moved, so a value worked out again from the clock, and not
    // read from Prefs, would differ here.
    const DeviceDataCollector later;
    EXPECT_EQ(later.installID(), first.installID());
    EXPECT_EQ(later.installTime(), first.installTime());
    EXPECT_EQ(later.installDayFromEpoch(), first.installDayFromEpoch());

    // A new install (data cleared) gets a new GUID, not a fixed one.
    Prefs::DeleteAll();
    const DeviceDataCollector reinstalled;
    // The comparison starts at the first dash because the seconds in front differ anyway after
    // three days, which would hide a repeated GUID.
    EXPECT_NE(reinstalled.installID().substr(reinstalled.installID().find('-')),
              first.installID().substr(first.installID().find('-')));
}

// The day is counted after the offset is added to UTC. 15:30 UTC at +9 h is 00:30 on the 2nd and
// gives the next day number, while 02:00 UTC at -5 h is 21:00 on 31 December and gives the one
// before.
TEST_F(DeviceDataTest, InstallDayIsTheLocalDay) {
    const sys_days newYear = 2026y / January / 1;
    struct Case {
        seconds utcTime;
        int offset;
        int expectedDay;
    };
    const std::vector<Case> cases = {
        {14h + 30min, 9 * kHour, DayNumber(newYear)},          // 23:30 local: events after midnight are a day later
        {15h + 30min, 9 * kHour, DayNumber(newYear) + 1},      // 00:30 local on the 2nd
        {26h, -5 * kHour, DayNumber(newYear)},                 // 21:00 local on the 1st, UTC already the 2nd
        {2h, -5 * kHour, DayNumber(newYear) - 1},              // still New Year's Eve locally
    };
    for (const Case& c : cases) {
        // Without this the second case would read back the record the first one stored, and the
        // new clock would have no effect.
        Prefs::DeleteAll();
        SetLocalClock(UtcMicros(newYear, c.utcTime), c.offset);
        EXPECT_EQ(DeviceDataCollector().installDayFromEpoch(), c.expectedDay)
            << "utc +" << c.utcTime.count() << " s, offset " << c.offset;
    }
}

// An id without its time and day is kept, and the two are rebuilt from the seconds at its front
// and written to Prefs.
TEST_F(DeviceDataTest, IncompleteInstallRecordIsFilledFromTheInstallId) {
    const std::string id = "1767225600-0f8e2a4c-1b3d-4e5f-8a9b-0c1d2e3f4a5b";  // 2026-01-01 00:00 UTC
    Prefs::SetString(DeviceDataCollector::KEY_INSTALL_ID, id);
    // The clock is months past the id's time, so values taken from the current time would not
    // match the January ones expected below.
    SetLocalClock(UtcMicros(2026y / May / 5, 12h), 3 * kHour);

    const DeviceDataCollector collector;
    EXPECT_EQ(collector.installID(), id);
    EXPECT_EQ(collector.installTime(), "2026-01-01T00:00:00.0000000Z");
    EXPECT_EQ(collector.installDayFromEpoch(), DayNumber(2026y / January / 1));
    EXPECT_EQ(Prefs::GetString(DeviceDataCollector::KEY_INSTALL_TIME), collector.installTime());
    EXPECT_EQ(Prefs::GetInt(DeviceDataCollector::KEY_INSTALL_DAY_FROM_EPOCH), collector.installDayFromEpoch());
    EXPECT_TRUE(engine::Debug::HasLine("[AppEvents] Install record incomplete"));

    // An empty id is no install at all: a fresh record replaces it.
    Prefs::DeleteAll();
    Prefs::SetString(DeviceDataCollector::KEY_INSTALL_ID, "");
    const DeviceDataCollector fresh;
    EXPECT_FALSE(fresh.installID().empty());
    EXPECT_EQ(Prefs::GetString(DeviceDataCollector::KEY_INSTALL_ID), fresh.installID());
}

// The manufacturer decides the platform: "Amazon" and also "Amazon Fire" give Amazon, while
// samsung gives Android.
TEST_F(DeviceDataTest, DeviceFieldsComeFromTheBuildDescription) {
    struct Case {
        std::string manufacturer;
        std::string platform;
    };
    for (const Case& c : std::vector<Case>{{"Amazon", "Amazon"}, {"Amazon Fire", "Amazon"}, {"samsung", "Android"}}) {
        // The scripted bridge has to be in place before the collector is built, and each pass gets
        // a new one with its own fields.
        testing_support::ScopedDeviceBridge bridge;
        bridge->buildFields = {{platform::BuildField::VersionRelease, "13"},
                               {platform::BuildField::Manufacturer, c.manufacturer},
                               {platform::BuildField::Model, "SM-S918B"}};
        const DeviceDataCollector collector;
        EXPECT_EQ(collector.osVersion(), "13");
        EXPECT_EQ(collector.manufacturer(), c.manufacturer);
        EXPECT_EQ(collector.deviceModel(), "SM-S918B");
        EXPECT_EQ(collector.platformType(), c.platform) << c.manufacturer;
    }
}

// The unknown manufacturer is not an Amazon one, so the platform falls back to Android even on a
// desktop.
TEST_F(DeviceDataTest, OffAndroidTheOsNamesItselfAndTheDeviceIsUnknown) {
    const DeviceDataCollector collector;  // the desktop bridge has no build description
    EXPECT_EQ(collector.osVersion(), engine::Application::operatingSystem());
    EXPECT_EQ(collector.manufacturer(), DeviceDataCollector::kUnknownDeviceField);
    EXPECT_EQ(collector.deviceModel(), DeviceDataCollector::kUnknownDeviceField);
    EXPECT_EQ(collector.platformType(), "Android");
}

// Half hours are cut off, not rounded down: -12600 s is -3.5 h and gives -3, where a floor would
// give -4, and -1800 s gives 0.
TEST_F(DeviceDataTest, TimeOffsetIsWholeHoursTruncatedTowardZero) {
    const std::vector<std::pair<int, int>> cases = {
        {9 * kHour, 9}, {5 * kHour + 30 * 60, 5}, {-(3 * kHour + 30 * 60), -3}, {-30 * 60, 0}, {0, 0}, {-8 * kHour, -8}};
    for (const auto& [offset, hours] : cases) {
        harness.clock().SetUtcOffsetSeconds(offset);
        EXPECT_EQ(DeviceDataCollector().timeOffset(), hours) << offset;
    }
}

TEST_F(DeviceDataTest, AppVersionLanguageAndScreenAsTheEngineReportsThem) {
    engine::Application::SetVersion("2.3.1", 231);
    engine::Application::SetSystemLanguage(engine::SystemLanguage::Korean);
    engine::Screen::SetResolution(1080, 1920);

    const DeviceDataCollector collector;
    EXPECT_EQ(collector.appVersion(), "2.3.1");
    EXPECT_EQ(collector.language(), "Korean");
    EXPECT_EQ(collector.screenResolution(), "1080x1920");
    // The orientation follows from the sizes: higher than wide is Portrait, and the swapped
    // 1920x1080 below is LandscapeLeft.
    EXPECT_EQ(collector.screenOrientation(), "Portrait");

    // The screen values are read when asked, not kept.
    engine::Screen::SetResolution(1920, 1080);
    EXPECT_EQ(collector.screenResolution(), "1920x1080");
    EXPECT_EQ(collector.screenOrientation(), "LandscapeLeft");
}

// The encoding after a dot and the modifier after an @ are dropped, and the underscore becomes a
// dash. C and POSIX name no culture and give an empty name, and C.UTF-8 does the same once its
// suffix is gone.
TEST_F(DeviceDataTest, CultureNameFromThePosixLocale) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"ko_KR.UTF-8", "ko-KR"}, {"en_US", "en-US"}, {"de_DE@euro", "de-DE"}, {"fr", "fr"}, {"C", ""},
        {"POSIX", ""},          {"C.UTF-8", ""},    {"", ""}};
    for (const auto& [locale, culture] : cases) EXPECT_EQ(DeviceDataCollector::CultureName(locale), culture) << locale;
}

} // namespace
