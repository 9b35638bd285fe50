/*
 * Reduces each attribution call to a debug log line or a fixed empty answer. No state is kept, so
 * calls may come in any order and Init need not come first.
 */
#include "platform/InstallAttribution.h"

#include "engine/Debug.h"

namespace platform {
namespace {

class DesktopInstallAttribution final : public InstallAttribution {
public:
    void Init(std::string_view devKey, std::string_view appId) override {
        // Only whether the key is empty reaches the log, never its text.
        engine::Debug::LogDebug("[Attribution] Started for " + std::string(appId) +
                                (devKey.empty() ? " without a developer key" : ""));
    }

    // The parameter is unnamed, so the id cannot slip into the line.
    void SetCustomerUserId(std::string_view) override { engine::Debug::LogDebug("[Attribution] Customer user id set"); }

    void TrackEvent(std::string_view eventName, const TextParameters& parameters) override {
        engine::Debug::LogDebug("[Attribution] Event " + std::string(eventName) + " " + ParametersForLog(parameters));
    }

    std::string InstallId() const override { return {}; }
    std::optional<std::string> ConversionData() const override { return std::nullopt; }
};

} // namespace

std::unique_ptr<InstallAttribution> InstallAttribution::CreateDesktop() {
    return std::make_unique<DesktopInstallAttribution>();
}

} // namespace platform
