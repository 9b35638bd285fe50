#pragma once
// Social-network SDK fake: the test decides when and how initialisation, logins, graph
// requests and request dialogs end, and reads back every call and event.
//
//     testing_support::ScopedSocialNetwork sdk;   // installed for this test
//     sdk->completeInitAtOnce = false;
//     ... game calls Init ...
//     sdk->CompleteInit(true);
//
// A login, graph request or dialog is answered at once from its script when one is there
// (loginScript, graphReplies by path, appRequestScript); otherwise it waits until the test
// completes it by its index among the pending ones.
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/SocialNetwork.h"

namespace testing_support {

class ScriptedSocialNetwork final : public platform::SocialNetwork {
public:
    struct LoggedEvent {
        std::string name;
        std::optional<float> valueToSum;
        platform::EventParameters parameters;
    };
    // A scripted login answer and whether the SDK is logged in once it has arrived.
    struct LoginStep {
        Result result;
        bool loggedInAfter = true;
    };
    struct AppRequestCall {
        std::string message;
        std::optional<std::vector<std::string>> recipients;
        std::optional<std::string> data;
        std::string title;
    };

    // Script.
    bool completeInitAtOnce = true;  // Init completes inside the call, with initSucceeds
    bool initSucceeds = true;
    bool loggedIn = false;
    std::string token;                      // the current token while logged in
    std::deque<LoginStep> loginScript;      // answered at once, in order
    std::map<std::string, Result> graphReplies;   // by path with query; answered at once
    std::deque<Result> appRequestScript;    // answered at once, in order
    std::string appLink;                    // the deep link GetAppLink answers (empty: none)

    // Ends a pending Init; false when none is pending.
    bool CompleteInit(bool success);
    // The SDK's screens cover (false) or uncover (true) the game.
    void ReportGameShown(bool isGameShown);
    // Ends the pending call at `index` (0 the oldest still pending); false when there is none.
    bool CompleteLogin(std::size_t index, const Result& result, bool loggedInAfter);
    bool CompleteGraph(std::size_t index, const Result& result);
    bool CompleteAppRequest(std::size_t index, const Result& result);
    std::size_t PendingLogins() const { return pendingLogins_.size(); }
    std::size_t PendingGraphs() const { return pendingGraphs_.size(); }
    std::size_t PendingAppRequests() const { return pendingAppRequests_.size(); }

    // Record.
    int initCalls = 0;
    int activateCalls = 0;
    int logoutCalls = 0;
    std::vector<LoggedEvent> events;  // only those logged while initialised
    std::vector<std::vector<std::string>> loginPermissions;   // each login's permissions
    std::vector<std::string> graphPaths;                      // each graph request's path
    std::vector<AppRequestCall> appRequests;

    void Init(InitCompleteCallback onInitComplete, HideCallback onGameHidden) override;
    bool IsInitialized() const override { return initialized_; }
    void ActivateApp() override { ++activateCalls; }
    void LogAppEvent(std::string_view eventName, std::optional<float> valueToSum,
                     const platform::EventParameters& parameters) override;
    bool IsLoggedIn() const override { return loggedIn; }
    std::string CurrentAccessToken() const override { return loggedIn ? token : std::string(); }
    void LogInWithReadPermissions(std::vector<std::string> permissions, ResultCallback onResult) override;
    void GraphRequest(std::string pathWithQuery, ResultCallback onResult) override;
    void AppRequest(std::string message, std::optional<std::vector<std::string>> recipients,
                    std::optional<std::string> data, std::string title, ResultCallback onResult) override;
    void LogOut() override;
    void GetAppLink(AppLinkCallback onResult) override {
        ++appLinkCalls;
        if (initialized_ && onResult) onResult(appLink);
    }
    int appLinkCalls = 0;

private:
    bool initialized_ = false;
    InitCompleteCallback pendingInit_;
    HideCallback onHide_;
    std::vector<ResultCallback> pendingLogins_;
    std::vector<ResultCallback> pendingGraphs_;
    std::vector<ResultCallback> pendingAppRequests_;
};

using ScopedSocialNetwork = platform::ScopedPlatformService<platform::SocialNetwork, ScriptedSocialNetwork>;

} // namespace testing_support
