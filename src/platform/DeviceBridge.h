#pragma once
// The bridge to the device's native side: the text fields of the OS build description,
// the maker's native plug-in calls, and the advertising identifier.
//
// Each answers "not available" where there is no such native side (the desktop): an
// empty optional for values, NativeCallStatus::NotAvailable for calls. Callers decide
// what stands in; the bridge never invents a device.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/PlatformService.h"

namespace platform {

// Static text fields of the OS build description.
enum class BuildField {
    VersionRelease,  // "RELEASE" of android/os/Build$VERSION
    Manufacturer,    // "MANUFACTURER" of android/os/Build
    Model,           // "MODEL" of android/os/Build
};

enum class NativeCallStatus {
    Done,
    NotAvailable,   // no native side on this platform; nothing happened
    Failed,         // the native side raised an error (logged by the bridge)
};

struct AdvertisingIdAnswer {
    std::optional<std::string> id;  // none when the platform has none to give
    bool trackingEnabled = false;
    std::string error;              // empty when the platform answered
};

class DeviceBridge : public PlatformService<DeviceBridge> {
public:
    static constexpr std::string_view kNotAvailable = "not available on this platform";
    using AdvertisingIdCallback = std::function<void(const AdvertisingIdAnswer&)>;

    virtual ~DeviceBridge() = default;

    virtual std::optional<std::string> ReadBuildField(BuildField field) const = 0;

    // The plug-in's calls: tell it the app resumed (it checks for an opened push), hand
    // the social network a push token, show a toast, read the media volume.
    virtual NativeCallStatus ResumeEvent() = 0;
    virtual NativeCallStatus SendPushToken(std::string_view token) = 0;
    virtual NativeCallStatus ShowToast(std::string_view message) = 0;
    virtual std::optional<int> MediaVolume() = 0;

    // The answer comes once, on the main thread (at once where the platform has none).
    virtual void RequestAdvertisingId(AdvertisingIdCallback onAnswer) = 0;

    static std::unique_ptr<DeviceBridge> CreateDesktop();
};

} // namespace platform
