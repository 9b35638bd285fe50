/*
 * Records plug-in calls as text and answers them with one shared scripted status, while an
 * advertising-id request waits in a single slot until it is answered.
 */
#include "support/ScriptedDeviceBridge.h"

#include <utility>

namespace testing_support {

std::optional<std::string> ScriptedDeviceBridge::ReadBuildField(platform::BuildField field) const {
    auto it = buildFields.find(field);
    if (it == buildFields.end()) return std::nullopt;
    return it->second;
}

platform::NativeCallStatus ScriptedDeviceBridge::ResumeEvent() {
    calls.emplace_back("ResumeEvent");
    return callStatus;
}

platform::NativeCallStatus ScriptedDeviceBridge::SendPushToken(std::string_view token) {
    calls.push_back("SendPushToken:" + std::string(token));
    return callStatus;
}

platform::NativeCallStatus ScriptedDeviceBridge::ShowToast(std::string_view message) {
    calls.push_back("ShowToast:" + std::string(message));
    return callStatus;
}

void ScriptedDeviceBridge::RequestAdvertisingId(AdvertisingIdCallback onAnswer) {
    ++advertisingRequests;
    // An empty slot means nothing is pending, so an empty callback is stored as a no-op. A second
    // unanswered request replaces the first.
    pendingAdvertising_ = onAnswer ? std::move(onAnswer) : [](const platform::AdvertisingIdAnswer&) {};
    if (answerAdvertisingAtOnce) AnswerAdvertisingId();
}

bool ScriptedDeviceBridge::AnswerAdvertisingId() {
    if (!pendingAdvertising_) return false;
    // Emptied before the call, so a request made inside the callback is not wiped afterwards.
    AdvertisingIdCallback callback = std::move(pendingAdvertising_);
    pendingAdvertising_ = nullptr;
    callback(advertisingAnswer);
    return true;
}

} // namespace testing_support
