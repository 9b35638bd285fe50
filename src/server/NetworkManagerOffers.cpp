// The targeted offer's two reports ("set_ev_optimove_view", "set_ev_optimove_bonus") and the
// notice claim ("set_notice_reward" with the user record and the items).
#include "server/NetworkManager.h"

#include <memory>
#include <string>
#include <utility>

#include "engine/Debug.h"
#include "engine/HttpRedaction.h"
#include "server/JSONObjectExtend.h"

namespace {

// The reply's first item reports success, and no item reports failure.
bool FirstItemSucceeded(const engine::Json& items) {
    // The tests run left to right: the null check must come first because NoticeHandler is given
    // the item itself. An empty reply therefore ends at the first test.
    const engine::Json* first = NetworkManager::ReplyItem(items, 0);
    return first && NetworkManager::NoticeHandler(*first) && JSONObjectExtend::HasSuccess(items);
}

// Item `position` of a reply array when it is a JSON object or array.
const engine::Json* Structured(const engine::Json& reply, std::size_t position) {
    // The position is compared with the size before indexing. In a reply of two items, position 2
    // gives null instead of reading past the end.
    if (!reply.is_array() || position >= reply.size()) return nullptr;
    const engine::Json& item = reply[position];
    return item.is_object() || item.is_array() ? &item : nullptr;
}

// Accepts null, so a lookup that found nothing can be passed straight in. The returned pointer
// leads into the item and is valid only while the reply that holds it lives.
const engine::Json* ResultOf(const engine::Json* item) {
    if (!item || !item->is_object()) return nullptr;
    const auto found = item->find("result");
    return found == item->end() ? nullptr : &*found;
}

} // namespace

// A report without an answer to the caller: the reply is only logged, after passing through the
// redaction helper, and a failure is dropped silently.
void NetworkManager::SendOptivmovePopupShow() {
    const std::string message = engine::DumpJson(Command("set_ev_optimove_view", 0, CommonParams()));
    SendCommandShared(
        message,
        [](const engine::HttpRequest& response, const std::string&, int) {
            engine::Debug::Log("[OptiMove] set_ev_optimove_view reply : " +
                               engine::HttpRedaction::JsonText(response.Text()));
        },
        [](int) {}, "");
}

// Claims the bonus for `pid` and tells OnComplete whether the server accepted it. A transport
// failure and a refused or unreadable reply both come back as false.
void NetworkManager::SendOptivmoveBonusEarn(int pid, std::function<void(bool accepted)> OnComplete) {
    engine::Json params = CommonParams();
    params["pid"] = pid;
    const std::string message = engine::DumpJson(Command("set_ev_optimove_bonus", 0, std::move(params)));
    // Exactly one answer, whichever way the exchange ends.
    auto done = std::make_shared<std::function<void(bool)>>(std::move(OnComplete));
    SendCommandShared(
        message,
        [this, done](const engine::HttpRequest& response, const std::string& cmd, int retryCount) {
            engine::Debug::Log("[OptiMove] set_ev_optimove_bonus reply : " +
                               engine::HttpRedaction::JsonText(response.Text()));
            const std::optional<engine::Json> items = ReadReplyItems(response.Text(), cmd, retryCount);
            const bool accepted = items && FirstItemSucceeded(*items);
            if (!accepted) engine::Debug::LogWarning("[OptiMove] the bonus claim was not accepted");
            // The shared holder is emptied before the call, so a later handler, or one entered
            // from inside the callback, finds nothing to run. An empty OnComplete is skipped by
            // the same test.
            if (auto call = std::exchange(*done, nullptr)) call(accepted);
        },
        [done](int code) {
            engine::Debug::LogWarning("[OptiMove] set_ev_optimove_bonus failed: " + std::to_string(code));
            if (auto call = std::exchange(*done, nullptr)) call(false);
        },
        "");
}

// Strict about the type: only the JSON boolean true counts. A `1`, the text "true" or a missing
// member all read as not granted.
bool NetworkManager::NoticeHandler(const engine::Json& item) {
    if (!item.is_object()) return false;
    const auto success = item.find("success");
    return success != item.end() && success->is_boolean() && success->get<bool>();
}

// Claims a notice and refreshes the player's record and items in the same request. The subscriber
// gets one bool followed by completion; a stream error is turned into false, so it needs no error
// path for a failed post.
engine::Observable<bool> NetworkManager::ReqNotice(int nid) {
    return engine::Observable<>::Create<bool>([nid](engine::Observer<bool> down) -> engine::Subscription {
        engine::Json claim = CommonParams();
        claim["nid"] = nid;
        // The positions matter: the reply is read by the same order, with the claim at 0, the user
        // record at 1 and the items at 2.
        const engine::Json batch = engine::Json::array({Command("set_notice_reward", 0, std::move(claim)),
                                                        Command("user_info", 1, CommonParams()),
                                                        Command("user_item", 2, CommonParams())});
        return Post(batch).Subscribe(
            [down](const engine::Json& reply) {
                bool claimed = false;
                const engine::Json* info = Structured(reply, 1);
                const engine::Json* items = Structured(reply, 2);
                // The size test keeps `reply[0]` in range and demands an answer to all three
                // commands. A claim granted without both records counts as not claimed.
                if (!reply.is_null() && reply.is_array() && reply.size() >= 3 && info && items &&
                    NoticeHandler(reply[0])) {
                    const engine::Json* infoResult = ResultOf(info);
                    const engine::Json* itemsResult = ResultOf(items);
                    // Looked up when the reply arrives, since the lambda holds no pointer to the
                    // manager and the instance may be gone by then.
                    NetworkManager* network = NetworkManager::Instance();
                    // Both records are read before either is applied: half a reply changes nothing.
                    if (network && infoResult && infoResult->is_object() && !infoResult->empty() && itemsResult &&
                        itemsResult->is_array() && network->UserInfoHandler(*infoResult)) {
                        // Reached only after UserInfoHandler has accepted the user record, so a
                        // rejected record leaves the items untouched too.
                        network->UserItemHandler(*itemsResult);
                        claimed = true;
                    }
                }
                if (!claimed) engine::Debug::LogWarning("[NOTICE] set_notice_reward was not granted");
                down.OnNext(claimed);
                down.OnCompleted();
            },
            [down](const engine::StreamError& error) {
                engine::Debug::LogWarning("[NOTICE] set_notice_reward failed: " + engine::ErrorMessage(error));
                down.OnNext(false);
                down.OnCompleted();
            });
    });
}
