#include "support/ScriptedSocialNetwork.h"

#include <utility>

namespace testing_support {

void ScriptedSocialNetwork::Init(InitCompleteCallback onInitComplete, HideCallback onHideUnity) {
    ++initCalls;
    onHide_ = std::move(onHideUnity);
    // An empty callback still marks an Init as pending, so CompleteInit reports it.
    pendingInit_ = onInitComplete ? std::move(onInitComplete) : [] {};
    if (completeInitAtOnce) CompleteInit(initSucceeds);
}

bool ScriptedSocialNetwork::CompleteInit(bool success) {
    if (!pendingInit_) return false;
    initialized_ = success;
    InitCompleteCallback callback = std::move(pendingInit_);
    pendingInit_ = nullptr;
    callback();
    return true;
}

void ScriptedSocialNetwork::ReportGameShown(bool isGameShown) {
    if (onHide_) onHide_(isGameShown);
}

void ScriptedSocialNetwork::LogAppEvent(std::string_view eventName, std::optional<float> valueToSum,
                                        const platform::EventParameters& parameters) {
    if (!initialized_) return;
    events.push_back(LoggedEvent{std::string(eventName), valueToSum, parameters});
}

} // namespace testing_support
