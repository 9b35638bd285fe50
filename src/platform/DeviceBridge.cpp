/*
 * Answers each device call on the desktop with nothing to offer: empty optionals for values that
 * are read, NotAvailable for native calls.
 */
#include "platform/DeviceBridge.h"

#include <string>

namespace platform {
namespace {

class DesktopDeviceBridge final : public DeviceBridge {
public:
    std::optional<std::string> ReadBuildField(BuildField) const override { return std::nullopt; }

    NativeCallStatus ResumeEvent() override { return NativeCallStatus::NotAvailable; }
    NativeCallStatus SendPushToken(std::string_view) override { return NativeCallStatus::NotAvailable; }
    NativeCallStatus ShowToast(std::string_view) override { return NativeCallStatus::NotAvailable; }
    std::optional<int> MediaVolume() override { return std::nullopt; }

    // The answer comes inside the call, before it returns, so the caller must have its own state
    // ready first. An empty callback is skipped.
    void RequestAdvertisingId(AdvertisingIdCallback onAnswer) override {
        if (onAnswer) onAnswer(AdvertisingIdAnswer{std::nullopt, false, std::string(kNotAvailable)});
    }
};

} // namespace

std::unique_ptr<DeviceBridge> DeviceBridge::CreateDesktop() { return std::make_unique<DesktopDeviceBridge>(); }

} // namespace platform
