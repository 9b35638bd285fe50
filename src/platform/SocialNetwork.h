#pragma once
// The social network's SDK as the game uses it: its start-up, the login with its token and
// permissions, graph requests, the request dialog, and its event log.
//
// Desktop: there is no social network here and nothing is contacted. The SDK comes up only
// with a local profile: the JSON file the setting "social.profile" names, else
// "social-profile.json" in the data folder. The profile holds the player's id, names, token
// text, granted permissions, playing and invitable friends, the request dialog's answer and,
// optionally, a login outcome to act out ("cancel" or "error"). The player starts logged
// out; a login is remembered in "social-session.json" in the data folder (the id and the
// granted permissions, never the token) until the player logs out. Events go to the log at
// debug level with secret-looking values masked; the token and the profile never do.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/EventParameters.h"
#include "platform/PlatformService.h"

namespace platform {

class SocialNetwork : public PlatformService<SocialNetwork> {
public:
    using InitCompleteCallback = std::function<void()>;
    // Told true when the SDK's own screens uncover the game, false when they cover it.
    using HideCallback = std::function<void(bool isGameShown)>;

    // What a login, a graph request or the request dialog hands back: an error text (empty
    // when none) and the raw result text (JSON).
    struct Result {
        std::string error;
        std::string rawResult;
    };
    using ResultCallback = std::function<void(const Result&)>;

    static constexpr std::string_view kProfileSetting = "social.profile";
    static constexpr std::string_view kDefaultProfileFile = "social-profile.json";
    static constexpr std::string_view kSessionFile = "social-session.json";

    virtual ~SocialNetwork() = default;

    // Starts the SDK. `onInitComplete` runs once, on the main thread, whether or not it
    // came up; ask IsInitialized() for which.
    virtual void Init(InitCompleteCallback onInitComplete, HideCallback onGameHidden) = 0;
    // True once initialisation has completed successfully.
    virtual bool IsInitialized() const = 0;
    // Records an app activation with the social network.
    virtual void ActivateApp() = 0;
    // Logs an app event; dropped while the SDK is not initialised.
    virtual void LogAppEvent(std::string_view eventName, std::optional<float> valueToSum,
                             const EventParameters& parameters) = 0;

    // ---- the session ----
    // True while a social login is valid.
    virtual bool IsLoggedIn() const = 0;
    // The token text of the current login; empty when logged out.
    virtual std::string CurrentAccessToken() const = 0;
    // Logs in asking for these read permissions; `onResult` runs once.
    virtual void LogInWithReadPermissions(std::vector<std::string> permissions, ResultCallback onResult) = 0;
    // GET of a graph path with its query; `onResult` runs once.
    virtual void GraphRequest(std::string pathWithQuery, ResultCallback onResult) = 0;
    // The request dialog. Without recipients the player picks in the SDK's own chooser.
    // `onResult` runs once; its raw result names the request and its recipients.
    virtual void AppRequest(std::string message, std::optional<std::vector<std::string>> recipients,
                            std::optional<std::string> data, std::string title, ResultCallback onResult) = 0;
    // Forgets the login.
    virtual void LogOut() = 0;

    // The deep link the app was opened with: its address, or an empty one when the app was
    // opened without. `onResult` runs once; nothing while the SDK is not initialised.
    using AppLinkCallback = std::function<void(const std::string& url)>;
    virtual void GetAppLink(AppLinkCallback onResult) = 0;

    static std::unique_ptr<SocialNetwork> CreateDesktop();
};

} // namespace platform
