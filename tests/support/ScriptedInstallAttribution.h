#pragma once
// Install-attribution SDK fake: records the start, the customer user id and every event;
// the test sets the install id and hands over conversion data when it likes.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/InstallAttribution.h"

namespace testing_support {

class ScriptedInstallAttribution final : public platform::InstallAttribution {
public:
    struct TrackedEvent {
        std::string name;
        platform::TextParameters parameters;
    };

    // Script.
    std::string installId;
    std::optional<std::string> conversionData;
    // Runs as each event arrives, before it is recorded: what the game had stored by then.
    std::function<void(std::string_view eventName)> onTrack;

    // Record.
    int initCalls = 0;
    std::string devKey;
    std::string appId;
    std::optional<std::string> customerUserId;
    std::vector<TrackedEvent> events;

    void Init(std::string_view key, std::string_view app) override;
    void SetCustomerUserId(std::string_view userId) override { customerUserId = std::string(userId); }
    void TrackEvent(std::string_view eventName, const platform::TextParameters& parameters) override;
    std::string InstallId() const override { return installId; }
    std::optional<std::string> ConversionData() const override { return conversionData; }
};

using ScopedInstallAttribution =
    platform::ScopedPlatformService<platform::InstallAttribution, ScriptedInstallAttribution>;

} // namespace testing_support
