#pragma once
// Device-bridge fake: an Android-like device whose build fields, volume, call outcome and
// advertising answer the test sets. Unset build fields read as not available.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/DeviceBridge.h"

namespace testing_support {

class ScriptedDeviceBridge final : public platform::DeviceBridge {
public:
    // Script.
    std::map<platform::BuildField, std::string> buildFields;
    platform::NativeCallStatus callStatus = platform::NativeCallStatus::Done;
    std::optional<int> mediaVolume;
    platform::AdvertisingIdAnswer advertisingAnswer;
    bool answerAdvertisingAtOnce = true;

    // Answers a pending advertising-id request; false when none is pending.
    bool AnswerAdvertisingId();

    // Record: the plug-in calls in order, as "ResumeEvent", "SendPushToken:<token>", "ShowToast:<text>".
    std::vector<std::string> calls;
    int advertisingRequests = 0;

    std::optional<std::string> ReadBuildField(platform::BuildField field) const override;
    platform::NativeCallStatus ResumeEvent() override;
    platform::NativeCallStatus SendPushToken(std::string_view token) override;
    platform::NativeCallStatus ShowToast(std::string_view message) override;
    std::optional<int> MediaVolume() override { return mediaVolume; }
    void RequestAdvertisingId(AdvertisingIdCallback onAnswer) override;

private:
    AdvertisingIdCallback pendingAdvertising_;
};

using ScopedDeviceBridge = platform::ScopedPlatformService<platform::DeviceBridge, ScriptedDeviceBridge>;

} // namespace testing_support
