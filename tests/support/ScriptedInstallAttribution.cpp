/*
 * Keeps the latest Init arguments and appends tracked events, running the test's hook first, while
 * the list still lacks the current event.
 */
#include "support/ScriptedInstallAttribution.h"

namespace testing_support {

void ScriptedInstallAttribution::Init(std::string_view key, std::string_view app) {
    ++initCalls;
    devKey = std::string(key);
    appId = std::string(app);
}

void ScriptedInstallAttribution::TrackEvent(std::string_view eventName, const platform::TextParameters& parameters) {
    if (onTrack) onTrack(eventName);
    events.push_back(TrackedEvent{std::string(eventName), parameters});
}

} // namespace testing_support
