// The first-session timer: on the device's first run the time so far every 5 s of game time,
// standing still while the game is paused; nothing on later runs.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "analytics/events/InitialLaunchFunnelManager.h"
#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/Singleton.h"
#include "core/Version_PL.h"
#include "engine/Settings.h"
#include "engine/Time.h"
#include "social/FacebookManager.h"
#include "support/EngineHarness.h"
#include "support/ScriptedSocialNetwork.h"

namespace {

class FirstSessionTimerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAll();
        Version_PL::Instance();
        sdk->Init([] {}, [](bool) {});
    }
    void TearDown() override {
        engine::Time::SetTimeScale(1.f);
        ResetAll();
    }
    static void ResetAll() {
        ResetSingletonsForTest();
        GameGlobalData::ResetForTest();
        FacebookManager::ResetStaticsForTest();
        InitialLaunchFunnelManager::ResetForTest();
        engine::Settings::ResetForTest();
    }
    void StartManager() {
        FacebookManager::Instance();
        h.StepFrame(); // Start: Init reads the first-launch flag and starts the timer
        sdk->events.clear();
    }
    // (name, seconds so far) of each session-time event since the last call.
    std::vector<std::pair<std::string, float>> Reports() {
        std::vector<std::pair<std::string, float>> reports;
        for (const auto& event : sdk->events)
            if (event.name.starts_with("FIRST_SESSION_TIME")) {
                const platform::EventValue* so = event.parameters.Find("SESSION_TIME_SO_FAR");
                EXPECT_TRUE(so && *so == platform::EventValue(std::to_string(static_cast<int>(*event.valueToSum))));
                reports.emplace_back(event.name, event.valueToSum.value_or(-1.f));
            }
        sdk->events.clear();
        return reports;
    }

    testing_support::ScopedSocialNetwork sdk;
    testing_support::EngineHarness h;
};

using Reported = std::vector<std::pair<std::string, float>>;

TEST_F(FirstSessionTimerTest, TheFirstRunReportsEveryFiveSecondsOfGameTimeAndStandsStillWhilePaused) {
    StartManager();
    ASSERT_TRUE(FacebookManager::Instance()->isFirstAppEvent);

    h.RunSeconds(4.9);
    EXPECT_TRUE(Reports().empty());
    h.RunSeconds(10.2);
    EXPECT_EQ(Reports(), (Reported{{"FIRST_SESSION_TIME", 5.f},
                                   {"FIRST_SESSION_TIME_2", 5.f},
                                   {"FIRST_SESSION_TIME", 10.f},
                                   {"FIRST_SESSION_TIME_2", 10.f},
                                   {"FIRST_SESSION_TIME", 15.f},
                                   {"FIRST_SESSION_TIME_2", 15.f}}));

    engine::Time::SetTimeScale(0.f); // the in-level options popup stops game time
    h.RunSeconds(30.0);
    EXPECT_TRUE(Reports().empty());
    engine::Time::SetTimeScale(1.f);

    // After the first loss of focus the second event is no longer sent.
    InitialLaunchFunnelManager::isKeepFocus = false;
    h.RunSeconds(5.1);
    EXPECT_EQ(Reports(), (Reported{{"FIRST_SESSION_TIME", 20.f}}));
    EXPECT_EQ(InitialLaunchFunnelManager::GetSLastStep(), "20");
}

TEST_F(FirstSessionTimerTest, ALaterRunStartsNoTimer) {
    LocalDataManager::Instance()->SetAppEventFirstLaunchFunnel();
    StartManager();
    ASSERT_FALSE(FacebookManager::Instance()->isFirstAppEvent);
    h.RunSeconds(20.0);
    EXPECT_TRUE(Reports().empty());
}

} // namespace
