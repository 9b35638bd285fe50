#pragma once
// The first-run funnel: the steps of the app's first run on this device, each sent once
// per run as "INITIAL_LAUNCH_FUNNEL_M_3" (the level results as often as they happen). What
// the standard parameters read of it is the last step sent; the first-session timer
// (FacebookManager) reports through it every 5 s of the first run.
#include <set>
#include <string>
#include <string_view>

#include "platform/EventParameters.h"

class InitialLaunchFunnelManager {
public:
    static constexpr const char* kNoStep = "N/A";
    static constexpr std::string_view kLevelClearedStep = "90. Level Cleared";
    static constexpr std::string_view kLevelFailedStep = "101. Level Failed";

    static inline float s_StartupTime = 0.f;   // real time when the funnel started timing
    static inline float s_Timelap = 0.f;       // real time of the previous timed step
    static inline platform::EventParameters dicParams;   // reused by every funnel event
    // The last step sent in this run (once the first-session timer runs, its last second count).
    static inline std::string sLastStep = kNoStep;
    // Steps already sent in this run. The labels themselves, so that two steps can never
    // stand for each other.
    static inline std::set<std::string, std::less<>> listSentAppEventHash;
    static inline bool isKeepFocus = true;
    static inline std::string sParameter = kNoStep;   // PARAMETER of the next step
    static inline bool isFirstLobby = true;   // no lobby has started yet in this run

    static const std::string& GetSLastStep() { return sLastStep; }

    // At the boot scene's first frame: the platform, "PLAYER_LOGGED_IN_AS" "N/A", both clocks now.
    static void Initialize();
    static void SetParameter(std::string text) { sParameter = std::move(text); }
    // One funnel step, only on the first run of the app on this device.
    static void SendAppEvent(std::string_view step);
    // The first-session time so far ("FIRST_SESSION_TIME", and "FIRST_SESSION_TIME_2" while
    // the app never lost focus), on the first run only.
    static void SendSessionTimeAppEvent(int seconds);
    static inline platform::EventParameters dicSessionTimerParams;

    static void ResetForTest();
};
