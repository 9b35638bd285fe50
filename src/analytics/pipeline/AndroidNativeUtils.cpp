/*
 * Forwards each call to the current device bridge and hands its status back unchanged, leaving
 * callers to react to failures.
 */
#include "analytics/pipeline/AndroidNativeUtils.h"

using platform::DeviceBridge;
using platform::NativeCallStatus;

NativeCallStatus AndroidNativeUtils::CheckFBPushOpen() { return DeviceBridge::Current().ResumeEvent(); }

NativeCallStatus AndroidNativeUtils::SendToFacebookPushToken(std::string_view token) {
    return DeviceBridge::Current().SendPushToken(token);
}

NativeCallStatus AndroidNativeUtils::ShowToast(std::string_view message) {
    return DeviceBridge::Current().ShowToast(message);
}

// An absent reading becomes 0, the same as a silent device.
int AndroidNativeUtils::GetMediaVolume() { return DeviceBridge::Current().MediaVolume().value_or(0); }
