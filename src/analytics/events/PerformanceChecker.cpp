#include "analytics/events/PerformanceChecker.h"

#include "analytics/events/AppEventParameters.h"
#include "engine/Time.h"

void PerformanceChecker::Initialize() {
    using AppEventParam::AppEventParameters;
    using AppEventParam::ParamType;
    AppEventParameters::SetParam(dicParams, ParamType::PLATFORM);
    AppEventParameters::SetParam(dicParams, ParamType::PLAYER_APP_VERSION);
    s_StartupTime = s_Timelap = engine::Time::realtimeSinceStartup();
}

float PerformanceChecker::SinceCheckStart() { return engine::Time::realtimeSinceStartup() - s_StartupTime; }

float PerformanceChecker::SinceTimeLap() {
    const float now = engine::Time::realtimeSinceStartup();
    const float lap = now - s_Timelap;
    s_Timelap = now;
    return lap;
}

void PerformanceChecker::ResetForTest() {
    s_StartupTime = s_Timelap = 0.f;
    dicParams = {};
}
