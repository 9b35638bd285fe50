#pragma once
// The first-run funnel: the steps of the app's first run on this device. What the
// standard parameters read of it is the last step sent; the funnel events themselves land
// with the launch-funnel tracker.
#include <string>

class InitialLaunchFunnelManager {
public:
    static constexpr const char* kNoStep = "N/A";

    // The last step sent in this run (once the first-session timer runs, its last second count).
    static inline std::string sLastStep = kNoStep;

    static const std::string& GetSLastStep() { return sLastStep; }

    static void ResetForTest() { sLastStep = kNoStep; }
};
