/*
 * Sends first-run funnel steps and first-session times through FacebookManager, and counts each
 * one on the game's own server. Initialize fills the lasting entries and starts the clocks; each
 * SendAppEvent then refreshes the step entries in the same dictionary. Both senders overwrite
 * sLastStep, and both do nothing unless FacebookManager exists and marks this as the first run.
 */
#include "analytics/events/InitialLaunchFunnelManager.h"

#include <cmath>
#include <string>

#include "analytics/events/AppEventParameters.h"
#include "engine/Time.h"
#include "server/NetworkManager.h"
#include "social/FacebookManager.h"

using AppEventParam::AppEventParameters;
using AppEventParam::ParamType;

void InitialLaunchFunnelManager::Initialize() {
    AppEventParameters::SetParam(dicParams, ParamType::PLATFORM);
    dicParams.Set("PLAYER_LOGGED_IN_AS", std::string(kNoStep));
    s_StartupTime = engine::Time::realtimeSinceStartup();
    s_Timelap = s_StartupTime;
}

void InitialLaunchFunnelManager::SendAppEvent(std::string_view step) {
    FacebookManager* social = FacebookManager::Instance();
    // Leaves before the step is recorded, so a step refused here can still be sent later in the
    // run.
    if (!social || !social->isFirstAppEvent) return;
    const bool levelResult = step == kLevelClearedStep || step == kLevelFailedStep;
    // emplace reports false for a label already in the set, which drops the repeat. The level
    // results skip the set entirely.
    if (!levelResult && !listSentAppEventHash.emplace(step).second) return;

    dicParams.Set("STEP", std::string(step));
    sLastStep = std::string(step);
    dicParams.Set("PARAMETER", sParameter);
    // The parameter serves one step and then falls back to "N/A". A repeated step returns earlier,
    // so a parameter set for it stays waiting for the next step that is sent.
    sParameter = kNoStep;
    AppEventParameters::SetParam(dicParams, ParamType::PLAYER_UID);
    AppEventParameters::SetParam(dicParams, ParamType::TIME_ELAPSED_SINCE_LAUNCH_IN_SECONDS);

    // The level results are not steps of the way in: they report no lap and keep it running.
    float lap = 0.f;
    if (!levelResult) {
        const float now = engine::Time::realtimeSinceStartup();
        lap = now - s_Timelap;
        s_Timelap = now;
    }
    // The dictionary gets whole seconds, the event value keeps the fraction: a lap of 7.8 s is
    // sent as 7 and 7.8.
    dicParams.Set("TIME_ELAPSED_SINCE_LAST_STEP_IN_SECONDS", static_cast<int>(std::floor(lap)));
    social->SendAppEvent("INITIAL_LAUNCH_FUNNEL_M_3", lap, dicParams);
    if (NetworkManager* network = NetworkManager::Instance()) network->SendOurServerCount(step, "0");
}

void InitialLaunchFunnelManager::SendSessionTimeAppEvent(int seconds) {
    FacebookManager* social = FacebookManager::Instance();
    if (!social || !social->isFirstAppEvent) return;
    const std::string text = std::to_string(seconds);
    dicSessionTimerParams.Set("SESSION_TIME_SO_FAR", text);
    // From here on the last step reads as a number of seconds, such as "35", until another funnel
    // step replaces it.
    sLastStep = text;
    AppEventParameters::SetParam(dicSessionTimerParams, ParamType::PLAYER_UID);
    social->SendAppEvent("FIRST_SESSION_TIME", static_cast<float>(seconds), dicSessionTimerParams);
    // The second event goes out in addition to the first, with the same value and dictionary.
    if (isKeepFocus)
        social->SendAppEvent("FIRST_SESSION_TIME_2", static_cast<float>(seconds), dicSessionTimerParams);
    if (NetworkManager* network = NetworkManager::Instance()) network->SendOurServerCount(text, "0");
}

void InitialLaunchFunnelManager::ResetForTest() {
    // The state is static and outlives any one test, so every field goes back to its declared
    // starting value.
    dicSessionTimerParams = {};
    s_StartupTime = 0.f;
    s_Timelap = 0.f;
    dicParams = {};
    sLastStep = kNoStep;
    listSentAppEventHash.clear();
    isKeepFocus = true;
    sParameter = kNoStep;
    isFirstLobby = true;
}
