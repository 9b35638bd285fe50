#pragma once
// The maker's native plug-in calls, through the device bridge. Off Android each call
// does nothing and says so (NotAvailable); a plug-in error comes back as Failed.
#include <string_view>

#include "platform/DeviceBridge.h"

class AndroidNativeUtils {
public:
    static void Initialize() {}
    // Once the social SDK is up: the plug-in checks whether the app was opened by a push.
    static platform::NativeCallStatus CheckFBPushOpen();
    static platform::NativeCallStatus SendToFacebookPushToken(std::string_view token);
    static platform::NativeCallStatus ShowToast(std::string_view message);
    // 0 off Android.
    static int GetMediaVolume();
};
