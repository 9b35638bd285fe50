#include "platform/SocialNetwork.h"

#include <string>
#include <utility>

#include "engine/Debug.h"
#include "engine/Settings.h"

namespace platform {
namespace {

class DesktopSocialNetwork final : public SocialNetwork {
public:
    void Init(InitCompleteCallback onInitComplete, HideCallback) override {
        // The profile's content is not logged: it stands for a login.
        initialized_ = !engine::Settings::Get(kProfileSetting).empty();
        engine::Debug::LogDebug(initialized_ ? "[SocialNetwork] Initialised with the local profile"
                                             : "[SocialNetwork] Not initialised: no local profile");
        if (onInitComplete) onInitComplete();
    }

    bool IsInitialized() const override { return initialized_; }

    void ActivateApp() override {
        if (initialized_) engine::Debug::LogDebug("[SocialNetwork] App activated");
    }

    void LogAppEvent(std::string_view eventName, std::optional<float> valueToSum,
                     const EventParameters& parameters) override {
        if (!initialized_) return;
        std::string line = "[SocialNetwork] App event " + std::string(eventName);
        if (valueToSum) line += " valueToSum " + EventValueText(*valueToSum);
        line += " " + ParametersForLog(parameters);
        engine::Debug::LogDebug(line);
    }

private:
    bool initialized_ = false;
};

} // namespace

std::unique_ptr<SocialNetwork> SocialNetwork::CreateDesktop() { return std::make_unique<DesktopSocialNetwork>(); }

} // namespace platform
