/*
 * Queues the callback of each login, graph request and dialog, then either answers it inside the
 * call from its script or leaves it for the test to complete by index. Both routes run through the
 * same Complete methods, so state and callbacks change in the same order. Init has a single
 * pending slot instead of a queue, and its success decides whether app events are recorded.
 */
#include "support/ScriptedSocialNetwork.h"

#include <utility>

namespace testing_support {
namespace {

// Takes the pending callback out before running it: the callback may start another call.
bool Finish(std::vector<platform::SocialNetwork::ResultCallback>& pending, std::size_t index,
            const platform::SocialNetwork::Result& result) {
    if (index >= pending.size()) return false;
    platform::SocialNetwork::ResultCallback callback = std::move(pending[index]);
    // Later entries move down by one: with three pending, finishing index 0 turns the old index 1
    // into 0.
    pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(index));
    if (callback) callback(result);
    return true;
}

} // namespace

void ScriptedSocialNetwork::Init(InitCompleteCallback onInitComplete, HideCallback onGameHidden) {
    ++initCalls;
    onHide_ = std::move(onGameHidden);
    // An empty callback still marks an Init as pending, so CompleteInit reports it.
    pendingInit_ = onInitComplete ? std::move(onInitComplete) : [] {};
    if (completeInitAtOnce) CompleteInit(initSucceeds);
}

bool ScriptedSocialNetwork::CompleteInit(bool success) {
    if (!pendingInit_) return false;
    // Set before the callback, which takes no argument and so has to ask IsInitialized how it
    // went. A failed Init runs the callback too.
    initialized_ = success;
    InitCompleteCallback callback = std::move(pendingInit_);
    pendingInit_ = nullptr;
    callback();
    return true;
}

void ScriptedSocialNetwork::ReportGameShown(bool isGameShown) {
    if (onHide_) onHide_(isGameShown);
}

void ScriptedSocialNetwork::LogAppEvent(std::string_view eventName, std::optional<float> valueToSum,
                                        const platform::EventParameters& parameters) {
    if (!initialized_) return;
    events.push_back(LoggedEvent{std::string(eventName), valueToSum, parameters});
}

void ScriptedSocialNetwork::LogInWithReadPermissions(std::vector<std::string> permissions, ResultCallback onResult) {
    loginPermissions.push_back(std::move(permissions));
    pendingLogins_.push_back(std::move(onResult));
    if (loginScript.empty()) return;
    // The step is copied and removed before it is played, so a callback that logs in again gets
    // the next step, not this one.
    const LoginStep step = loginScript.front();
    loginScript.pop_front();
    // The new login is the last in the queue, so older ones still waiting are left untouched.
    CompleteLogin(pendingLogins_.size() - 1, step.result, step.loggedInAfter);
}

bool ScriptedSocialNetwork::CompleteLogin(std::size_t index, const Result& result, bool loggedInAfter) {
    if (index >= pendingLogins_.size()) return false;
    // Changed only once the index is known to be valid, and before the callback, so the game sees
    // the new login state inside it.
    loggedIn = loggedInAfter;
    return Finish(pendingLogins_, index, result);
}

void ScriptedSocialNetwork::GraphRequest(std::string pathWithQuery, ResultCallback onResult) {
    graphPaths.push_back(pathWithQuery);
    pendingGraphs_.push_back(std::move(onResult));
    // The whole path with its query must match the key. The reply is not used up, so repeating the
    // request gets the same answer.
    if (const auto reply = graphReplies.find(pathWithQuery); reply != graphReplies.end())
        CompleteGraph(pendingGraphs_.size() - 1, reply->second);
}

bool ScriptedSocialNetwork::CompleteGraph(std::size_t index, const Result& result) {
    return Finish(pendingGraphs_, index, result);
}

void ScriptedSocialNetwork::AppRequest(std::string message, std::optional<std::vector<std::string>> recipients,
                                       std::optional<std::string> data, std::string title, ResultCallback onResult) {
    appRequests.push_back(AppRequestCall{std::move(message), std::move(recipients), std::move(data), std::move(title)});
    pendingAppRequests_.push_back(std::move(onResult));
    if (appRequestScript.empty()) return;
    const Result result = appRequestScript.front();
    appRequestScript.pop_front();
    CompleteAppRequest(pendingAppRequests_.size() - 1, result);
}

bool ScriptedSocialNetwork::CompleteAppRequest(std::size_t index, const Result& result) {
    return Finish(pendingAppRequests_, index, result);
}

void ScriptedSocialNetwork::LogOut() {
    ++logoutCalls;
    // The token itself is kept, but CurrentAccessToken reads as empty until a login sets the flag
    // again.
    loggedIn = false;
}

} // namespace testing_support
