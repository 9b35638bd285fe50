/*
 * Drives the desktop implementations of the social network, install attribution and device bridge
 * through their Current() accessors, together with the ordered parameter list and the value texts
 * their events are logged with. Those three instances, the settings and the log are shared by the
 * whole process, so the fixture resets them on both sides of a test. Several tests follow one
 * path: make the calls, then read the lines Debug captured to see what was written, at which level
 * and with which values masked. The final test installs a scripted network for a scope and checks
 * that the desktop one answers again afterwards.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Debug.h"
#include "engine/FileSystem.h"
#include "engine/Settings.h"
#include "platform/DeviceBridge.h"
#include "platform/EventParameters.h"
#include "platform/InstallAttribution.h"
#include "platform/SocialNetwork.h"
#include "support/ScriptedSocialNetwork.h"
#include "support/TempFolder.h"

namespace {

using engine::Debug;
using engine::LogLevel;
using platform::EventParameters;
using platform::EventValue;

// Debug lines captured; settings and stand-ins back to their defaults around each test.
class DesktopStandInsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Settings::ResetForTest();
        Debug::SetConsoleOutput(false);
        // Events are written at Debug level and leave no captured line at Info, so the level has
        // to be lowered before a test looks for them.
        Debug::SetLevel(LogLevel::Debug);
        Debug::CaptureLines(true);
        Debug::ClearCapturedLines();
        ResetStandIns();
    }
    void TearDown() override {
        ResetStandIns();
        Debug::SetLevel(LogLevel::Info);
        Debug::ClearCapturedLines();
        engine::Settings::ResetForTest();
    }
    // Exchanging in null removes the installed instance, and the next Current() gives a desktop
    // one that has not been initialised. A network brought up by one test therefore cannot still
    // be up in the next.
    static void ResetStandIns() {
        platform::SocialNetwork::Exchange(nullptr);
        platform::InstallAttribution::Exchange(nullptr);
        platform::DeviceBridge::Exchange(nullptr);
    }
    // Ends each captured line with a newline, so an empty result means nothing was logged and one
    // search covers all the lines.
    static std::string AllLines() {
        std::string all;
        for (const engine::LogLine& line : Debug::CapturedLines()) all += line.text + "\n";
        return all;
    }
};

TEST_F(DesktopStandInsTest, ParametersKeepFirstSetOrderAndReplaceInPlace) {
    EventParameters parameters{{"LEVEL", 3}, {"RESULT", std::string("clear")}};
    parameters.Set("MOVES", 12);
    // LEVEL already sits in the first slot, so its value changes from 3 to 4 there and no fourth
    // entry appears. Remove tells whether the key was present, which is why the second removal of
    // RESULT is false and two entries are left.
    parameters.Set("LEVEL", 4);

    std::vector<std::string> keys;
    for (const auto& [key, value] : parameters) keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"LEVEL", "RESULT", "MOVES"}));
    EXPECT_EQ(*parameters.Find("LEVEL"), EventValue(4));
    EXPECT_TRUE(parameters.Remove("RESULT"));
    EXPECT_FALSE(parameters.Remove("RESULT"));
    EXPECT_EQ(parameters.size(), 2U);
}

TEST_F(DesktopStandInsTest, ValueTextFormsAsTheEventsSpellThem) {
    // A value holding nothing gives empty text, and booleans are capitalised. 1767225600123 does
    // not fit in 32 bits, so that row shows 64-bit integers come through whole.
    const std::vector<std::pair<EventValue, std::string>> cases = {
        {EventValue{}, ""},
        {EventValue(-42), "-42"},
        {EventValue(std::int64_t{1767225600123}), "1767225600123"},
        {EventValue(1.5f), "1.5"},
        {EventValue(0.1f), "0.1"},      // shortest form of the float, not its double expansion
        {EventValue(2.25), "2.25"},
        {EventValue(true), "True"},
        {EventValue(false), "False"},
        {EventValue(std::string("USD")), "USD"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(platform::EventValueText(value), text);
}

TEST_F(DesktopStandInsTest, SocialNetworkWithoutProfileNeverComesUpButStillCallsBack) {
    platform::SocialNetwork& sdk = platform::SocialNetwork::Current();
    int completions = 0;
    sdk.Init([&] { ++completions; }, nullptr);

    // No frame is stepped here, so the completion has to run inside Init, even though the network
    // stays down.
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(sdk.IsInitialized());
    // Drops whatever Init logged, so the empty log below speaks for the event call alone.
    Debug::ClearCapturedLines();
    sdk.LogAppEvent("LEVEL_STARTED", std::nullopt, EventParameters{{"LEVEL", 3}});
    EXPECT_EQ(AllLines(), "");
}

TEST_F(DesktopStandInsTest, SocialNetworkWithProfileLogsEventsAtDebugLevelWithIdsMasked) {
    // The setting names the local profile's file.
    testing_support::TempFolder folder;
    const auto profile = folder.path() / "profile.json";
    ASSERT_TRUE(engine::FileSystem::WriteAllText(profile, R"({"id": "desk-player", "token": "t"})").ok());
    // The path has to be in the settings before the network is fetched and initialised, since the
    // same calls without it leave the network down.
    engine::Settings::Set(platform::SocialNetwork::kProfileSetting, profile.string());
    platform::SocialNetwork& sdk = platform::SocialNetwork::Current();
    sdk.Init(nullptr, nullptr);
    ASSERT_TRUE(sdk.IsInitialized());
    Debug::ClearCapturedLines();

    // Two of the three parameters carry an id and come out as ***, while LEVEL keeps its 31. The
    // float 4.99 prints in its shortest form; widened to double it would read 4.98999977 and so
    // on.
    sdk.LogAppEvent("COIN_PURCHASED", 4.99f,
                    EventParameters{{"LEVEL", 31}, {"PLAYER_UID", std::string("77001234")},
                                    {"HV_UID", std::string("77001234")}});

    ASSERT_EQ(Debug::CapturedLines().size(), 1U);
    const engine::LogLine& line = Debug::CapturedLines()[0];
    EXPECT_EQ(line.level, LogLevel::Debug);
    EXPECT_EQ(line.text,
              "[SocialNetwork] App event COIN_PURCHASED valueToSum 4.99 {LEVEL: 31, PLAYER_UID: ***, HV_UID: ***}");

    // At the default level nothing of it shows.
    Debug::SetLevel(LogLevel::Info);
    Debug::ClearCapturedLines();
    sdk.LogAppEvent("LEVEL_STARTED", std::nullopt, {});
    EXPECT_EQ(AllLines(), "");
}

TEST_F(DesktopStandInsTest, AttributionNeverLogsTheKeyOrTheCustomerIdAndHasNoData) {
    platform::InstallAttribution& sdk = platform::InstallAttribution::Current();
    sdk.Init("Dk3vQ9xZpL2mN8rT5wY7aB", "com.halvind.dorvane2");
    sdk.SetCustomerUserId("77001234");
    sdk.TrackEvent("hv_retention_d1", platform::TextParameters{{"HV_UID", "77001234"}});

    // Covers everything captured since SetUp, so a key or id printed by Init or SetCustomerUserId
    // is caught as well as one in the event line.
    const std::string all = AllLines();
    EXPECT_EQ(all.find("Dk3vQ9xZpL2mN8rT5wY7aB"), std::string::npos) << all;
    EXPECT_EQ(all.find("77001234"), std::string::npos) << all;
    EXPECT_NE(all.find("[Attribution] Event hv_retention_d1 {HV_UID: ***}"), std::string::npos) << all;
    for (const engine::LogLine& line : Debug::CapturedLines()) EXPECT_EQ(line.level, LogLevel::Debug);

    EXPECT_EQ(sdk.InstallId(), "");
    EXPECT_FALSE(sdk.ConversionData().has_value());
}

TEST_F(DesktopStandInsTest, DeviceBridgeAnswersNotAvailableEverywhere) {
    platform::DeviceBridge& bridge = platform::DeviceBridge::Current();
    for (platform::BuildField field :
         {platform::BuildField::VersionRelease, platform::BuildField::Manufacturer, platform::BuildField::Model})
        EXPECT_FALSE(bridge.ReadBuildField(field).has_value());
    EXPECT_EQ(bridge.ResumeEvent(), platform::NativeCallStatus::NotAvailable);
    EXPECT_EQ(bridge.SendPushToken("token"), platform::NativeCallStatus::NotAvailable);
    EXPECT_EQ(bridge.ShowToast("hello"), platform::NativeCallStatus::NotAvailable);
    EXPECT_FALSE(bridge.MediaVolume().has_value());

    int answers = 0;
    // The answer comes inside the call, without a frame. Counting it matters because the checks in
    // the callback would pass unnoticed if the callback never ran.
    bridge.RequestAdvertisingId([&](const platform::AdvertisingIdAnswer& answer) {
        ++answers;
        EXPECT_FALSE(answer.id.has_value());
        EXPECT_FALSE(answer.trackingEnabled);
        EXPECT_EQ(answer.error, platform::DeviceBridge::kNotAvailable);
    });
    EXPECT_EQ(answers, 1);
}

TEST_F(DesktopStandInsTest, ScopedFakeIsCurrentOnlyForItsScope) {
    {
        testing_support::ScopedSocialNetwork fake;
        // With this off, Init only keeps its callback and CompleteInit runs it later. The first
        // CompleteInit finds one waiting and returns true; the second finds none, returns false
        // and leaves the count at 1.
        fake->completeInitAtOnce = false;
        int completions = 0;
        platform::SocialNetwork::Current().Init([&] { ++completions; }, nullptr);
        EXPECT_EQ(fake->initCalls, 1);
        EXPECT_EQ(completions, 0);
        EXPECT_TRUE(fake->CompleteInit(true));
        EXPECT_FALSE(fake->CompleteInit(true));
        EXPECT_EQ(completions, 1);
        EXPECT_TRUE(platform::SocialNetwork::Current().IsInitialized());
    }
    // The desktop one is back, and without a profile it does not come up.
    platform::SocialNetwork::Current().Init(nullptr, nullptr);
    EXPECT_FALSE(platform::SocialNetwork::Current().IsInitialized());
}

} // namespace
