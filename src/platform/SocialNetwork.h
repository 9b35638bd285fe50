#pragma once
// The social network's SDK as the game uses it: its start-up, whether it came up, and
// its event log. The session (login, token, friends, requests) joins this interface as
// the social features land.
//
// Desktop: there is no social network here. The SDK counts as initialised only when a
// local profile is configured (setting "social.profile"); its events then go to the log
// at debug level, with secret-looking values masked. Without a profile it never comes
// up, and the game runs as a guest whose social events are dropped.
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/EventParameters.h"
#include "platform/PlatformService.h"

namespace platform {

class SocialNetwork : public PlatformService<SocialNetwork> {
public:
    using InitCompleteCallback = std::function<void()>;
    // Told true when the SDK's own screens uncover the game, false when they cover it.
    using HideCallback = std::function<void(bool isGameShown)>;

    static constexpr std::string_view kProfileSetting = "social.profile";

    virtual ~SocialNetwork() = default;

    // Starts the SDK. `onInitComplete` runs once, on the main thread, whether or not it
    // came up; ask IsInitialized() for which.
    virtual void Init(InitCompleteCallback onInitComplete, HideCallback onHideUnity) = 0;
    // True once initialisation has completed successfully.
    virtual bool IsInitialized() const = 0;
    // Records an app activation with the social network.
    virtual void ActivateApp() = 0;
    // Logs an app event; dropped while the SDK is not initialised.
    virtual void LogAppEvent(std::string_view eventName, std::optional<float> valueToSum,
                             const EventParameters& parameters) = 0;

    static std::unique_ptr<SocialNetwork> CreateDesktop();
};

} // namespace platform
