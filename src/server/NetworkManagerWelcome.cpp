// The welcome-back commands: the claim of the 4-6-day reward, and the 7-day series with its
// daily claim.
#include <utility>

#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/UserGameDataContainer.h"
#include "engine/Debug.h"
#include "engine/HttpRedaction.h"
#include "engine/Json.h"
#include "server/JSONObjectExtend.h"
#include "server/NetworkManager.h"

// The pointer leads into the live game data record, which keeps ownership. It is null while there
// is no record, so test it before use.
Network::contents::Respnse_Welcomeback* NetworkManager::welcomeback() const {
    UserGameDataContainer* record = GameDataManager::GameData();
    return record ? &record->welcomeback : nullptr;
}

// The request is built inside the Create function, which ties the post to a subscription rather
// than to this call. The subscriber gets one bool and then completion, on success and on error
// alike.
engine::Observable<bool> NetworkManager::ReqSetWelcomebackReward() {
    return engine::Observable<>::Create<bool>([](engine::Observer<bool> down) -> engine::Subscription {
        engine::Json params = engine::Json::object();
        JSONObjectExtend::SetHVUID(&params);
        // A reactive post never fails towards its subscriber: a lost request is [{"success": false}].
        return Post(Command("set_ev_welcomeback_reward", 1, std::move(params)))
            .Subscribe(
                [down](const engine::Json& reply) {
                    // The null test comes before ReplyItem. Item 0 alone decides, because a single
                    // command was posted.
                    down.OnNext(!reply.is_null() && JSONObjectExtend::IsSucceeded(ReplyItem(reply, 0)));
                    down.OnCompleted();
                },
                [down](const engine::StreamError& error) {
                    // A stream error is logged and turned into an ordinary false, so subscribers
                    // need no error branch of their own.
                    engine::Debug::LogError(engine::ErrorMessage(error));
                    down.OnNext(false);
                    down.OnCompleted();
                });
    });
}

// Both handlers are kept in members because ReadWelcomebackOver7DaysInfo runs them from there.
// They must be set before SendCommand, and a further call replaces the pair.
void NetworkManager::GetWelcomebackOver7daysInfo(std::function<void()> handler, std::function<void()> failAction) {
    OnSuccessWelcomeBack7DayInfo = std::move(handler);
    OnFailWelcomeBack7DayInfo = std::move(failAction);
    engine::Json params = engine::Json::object();
    JSONObjectExtend::SetHVUID(&params);
    // The command travels in a one-element array, so its answer is looked up as item 0 of the
    // reply.
    SendCommand(
        engine::DumpJson(engine::Json::array({Command("get_dormant_info", 0, std::move(params))})),
        [this](const engine::HttpRequest& response, const std::string& cmd, int retryCount) {
            ReadWelcomebackOver7DaysInfo(response.Text(), cmd, retryCount);
        },
        [this](int) {
            if (OnFailWelcomeBack7DayInfo) OnFailWelcomeBack7DayInfo();
        },
        "");
}

// Only a body that is not a JSON array ends in the failure handler. A missing item, an empty
// result or an unreadable one still ends in the success handler, so callers should ask
// TryToGetWelcomeOver7Days whether a series is held.
void NetworkManager::ReadWelcomebackOver7DaysInfo(std::string_view body, const std::string& cmd, int retryCount) {
    engine::JsonResult<engine::Json> parsed = engine::ParseJson(body);
    if (!parsed.ok() || !parsed.value().is_array()) {
        SendJsonListError(cmd, retryCount);
        GameGlobalData::isResonseWelcomebackOver7days = true;
        if (OnFailWelcomeBack7DayInfo) OnFailWelcomeBack7DayInfo();
        return;
    }
    const engine::Json& items = parsed.value();
    if (const engine::Json* first = ReplyItem(items, 0)) {
        const auto result = first->find("result");
        // No series ("[]" or nothing) keeps what an earlier reply of the run stored.
        const bool empty = result == first->end() || result->is_null() || (result->is_array() && result->empty()) ||
                           (result->is_string() && result->get<std::string>().empty());
        if (!empty) {
            engine::JsonResult<WelcomebackRewardInfo> info = engine::FromJsonValue<WelcomebackRewardInfo>(*result);
            // Assignment happens only after the whole result has been converted, so an unreadable
            // one leaves the earlier series in place.
            if (info.ok())
                welcomebackOver7DaysRewardInfo = std::move(info).value();
            else
                engine::Debug::LogWarning("[Net] get_dormant_info result unreadable: " + info.error());
        }
    }
    if (OnSuccessWelcomeBack7DayInfo) OnSuccessWelcomeBack7DayInfo();
}

// Anything but a non-empty JSON array counts as not claimed: "[]" gives false, and so does a bare
// object such as {"success": true}.
bool NetworkManager::IsClaimDormantSuccess(std::string_view body) {
    engine::JsonResult<engine::Json> parsed = engine::ParseJson(body);
    if (!parsed.ok() || !parsed.value().is_array()) return false;
    // An empty list claims nothing: only a reply that answers the claim counts.
    return !parsed.value().empty() && JSONObjectExtend::HasSuccess(parsed.value());
}

void NetworkManager::SendClaimWelcomebackOver7Days(std::function<void(bool)> OnResult) {
    engine::Json params = engine::Json::object();
    JSONObjectExtend::SetHVUID(&params);
    // One handler serves both closures through the shared pointer, so state held inside the
    // caller's function is not split between two copies.
    auto result = std::make_shared<std::function<void(bool)>>(std::move(OnResult));
    SendCommand(
        engine::DumpJson(engine::Json::array({Command("set_claim_dormant", 0, std::move(params))})),
        [result](const engine::HttpRequest& response, const std::string&, int) {
            const std::string text = response.Text();
            // Only the redacted form of the body goes to the log; the success check below needs
            // the original text.
            engine::Debug::Log("[Net] set_claim_dormant : " + engine::HttpRedaction::JsonText(text));
            if (*result) (*result)(IsClaimDormantSuccess(text));
        },
        [result](int) {
            if (*result) (*result)(false);
        },
        "");
}

// On true, info points into the member itself, not to a copy, so a later get_dormant_info reply
// can change what the caller sees. On false it is set to null.
bool NetworkManager::TryToGetWelcomeOver7Days(WelcomebackRewardInfo*& info) {
    info = welcomebackOver7DaysRewardInfo ? &*welcomebackOver7DaysRewardInfo : nullptr;
    return info != nullptr;
}

// A stored series with an empty rewardInfo does not count: the user needs at least one reward
// entry.
bool NetworkManager::IsWelcomebackOver7DaysUser() const {
    return welcomebackOver7DaysRewardInfo && !welcomebackOver7DaysRewardInfo->rewardInfo.empty();
}

// Only the exact value 1 allows a claim; 0, 2 or no stored series all give false.
bool NetworkManager::CanReceiveOver7DaysReward() const {
    return welcomebackOver7DaysRewardInfo && welcomebackOver7DaysRewardInfo->can_receive == 1;
}
