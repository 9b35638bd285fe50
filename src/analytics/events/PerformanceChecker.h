#pragma once
// Times the loading steps from the boot scene to the lobby and sends each as an event. The
// launch clock it starts is also what the standard parameters report as the time since launch.
#include <string_view>

#include "platform/EventParameters.h"

class PerformanceChecker {
public:
    // Real time (seconds since the engine started) when the boot scene began timing.
    static inline float s_StartupTime = 0.f;
    // Real time of the previous step: the start of the running lap.
    static inline float s_Timelap = 0.f;
    // One dictionary reused by every loading event; keys once set stay.
    static inline platform::EventParameters dicParams;

    // At the boot scene's first frame: the platform and version parameters, both clocks now.
    static void Initialize();
    static float SinceCheckStart();
    // Seconds of the running lap; a new lap starts now.
    static float SinceTimeLap();

    // How the lobby was reached this run.
    enum class LobbyEnterBy { PREVIOUS_HISTORY = 0, GUEST_BUTTON = 1, LOGIN_BUTTON = 2 };
    static inline LobbyEnterBy enterBy = LobbyEnterBy::PREVIOUS_HISTORY;
    static void SetEnterBy(LobbyEnterBy reason) { enterBy = reason; }
    // The lobby-entry step label of this run.
    static std::string_view EnterBy();

    // One loading step: "LOADING_M" in every run, "FIRST_LOADING_M" too on the first run.
    static void SendAppEvent(std::string_view step);

    static void ResetForTest();
};
