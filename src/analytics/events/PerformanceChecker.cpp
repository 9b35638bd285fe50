/*
 * Measures the time between loading steps and sends each step with its lap, frame-rate flag and
 * time since launch. Initialize must run first: it starts both clocks and stores the platform and
 * version entries, which stay in the shared dictionary for the later events. Each SendAppEvent
 * closes the running lap and opens the next.
 */
#include "analytics/events/PerformanceChecker.h"

#include "analytics/events/AppEventParameters.h"
#include "engine/Debug.h"
#include "engine/Time.h"
#include "social/FacebookManager.h"

#include <cmath>
#include <string>

void PerformanceChecker::Initialize() {
    using AppEventParam::AppEventParameters;
    using AppEventParam::ParamType;
    AppEventParameters::SetParam(dicParams, ParamType::PLATFORM);
    AppEventParameters::SetParam(dicParams, ParamType::PLAYER_APP_VERSION);
    s_StartupTime = s_Timelap = engine::Time::realtimeSinceStartup();
}

float PerformanceChecker::SinceCheckStart() { return engine::Time::realtimeSinceStartup() - s_StartupTime; }

// Reading the lap also restarts it, so a second call straight after returns almost 0. Use
// SinceCheckStart for a reading that changes nothing.
float PerformanceChecker::SinceTimeLap() {
    const float now = engine::Time::realtimeSinceStartup();
    const float lap = now - s_Timelap;
    s_Timelap = now;
    return lap;
}

std::string_view PerformanceChecker::EnterBy() {
    switch (enterBy) {
    case LobbyEnterBy::PREVIOUS_HISTORY: return "21. Player Entered Lobby by default";
    case LobbyEnterBy::LOGIN_BUTTON: return "13-1. Player Entered Lobby as FB User";
    // GUEST_BUTTON lands here, as would a value outside the enum.
    default: return "13-2. Player Entered Lobby as Guest";
    }
}

void PerformanceChecker::SendAppEvent(std::string_view step) {
    using AppEventParam::AppEventParameters;
    using AppEventParam::ParamType;
    dicParams.Set("STEP", std::string(step));
    AppEventParameters::SetParam(dicParams, ParamType::IS_FPS_BELOW_10);
    AppEventParameters::SetParam(dicParams, ParamType::TIME_ELAPSED_SINCE_LAUNCH_IN_SECONDS);
    // Taken once and kept, because both events below need the same lap. With steps at 2.0 s and
    // 5.7 s it is 3.7: the dictionary gets 3, the event value 3.7.
    const float lap = SinceTimeLap();
    dicParams.Set("TIME_ELAPSED_SINCE_LAST_STEP_IN_SECONDS", static_cast<int>(std::floor(lap)));
    engine::Debug::Log("[LOADING] " + std::string(step));
    FacebookManager* social = FacebookManager::Instance();
    // The lap has already restarted and the step is logged, so timing stays right even when
    // nothing can be sent.
    if (!social) return;
    social->SendAppEvent("LOADING_M", lap, dicParams);
    if (social->isFirstAppEvent) social->SendAppEvent("FIRST_LOADING_M", lap, dicParams);
}

void PerformanceChecker::ResetForTest() {
    enterBy = LobbyEnterBy::PREVIOUS_HISTORY;
    s_StartupTime = s_Timelap = 0.f;
    dicParams = {};
}
