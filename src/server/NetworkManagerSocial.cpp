// The inbox and life-send commands of the server facade: "message_get", "message_receipt"
// and "social_life", and the request dialog's own records ("message_send", "message_invite").
//
// Every request carries its caller's callbacks in its own closure. A shared slot would let a
// later send run an earlier caller's callback (a row removed twice, a served mark on the
// wrong row), so there is none.
#include "server/NetworkManager.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/Debug.h"
#include "engine/Json.h"
#include "server/JSONObjectExtend.h"
#include "engine/FileSystem.h"
#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"

namespace {

// Shared ending of a failed message_receipt or social_life. ShowLoadingAnimation(false, false)
// comes before the caller's handler, so an animation the handler starts itself is not switched off
// again afterwards. An empty handler is skipped.
void Fail(NetworkManager& network, const std::function<void()>& onFailed) {
    engine::Debug::LogWarning("error");
    network.ShowLoadingAnimation(false, false);
    if (onFailed) onFailed();
}

} // namespace

// Callback runs when the command succeeds, without the reply body being read: it tells the caller
// that message_receipt went through, not what the server answered. The loading animation is left
// to the caller on success and is handled here only on failure.
void NetworkManager::GetLifeByMessageForNetwork(int mid, std::function<void()> Callback,
                                                std::function<void()> OnFailed) {
    engine::Json params = engine::Json::object();
    AddSocialCommonParams(params);
    params["mid"] = mid;
    // The reply comes later, so the failure closure holds a Ref and asks it for the live object
    // instead of using this. If the manager is gone by then, neither Fail nor OnFailed runs.
    engine::Ref<NetworkManager> self(this);
    SendCommand(
        engine::DumpJson(Command("message_receipt", 0, std::move(params))),
        [Callback](const engine::HttpRequest&, const std::string&, int) {
            if (Callback) Callback();
        },
        [self, OnFailed](int) {
            if (NetworkManager* live = self.get()) Fail(*live, OnFailed);
        },
        "message_receipt");
}

void NetworkManager::LifeSendNetwork(std::string friendHVUID, std::function<void()> Callback,
                                     std::function<void()> OnFailed) {
    const std::vector<UserInfo_Jons>* friends = friendsList();
    // The order of the tests matters: the list pointer is checked before begin() is called on it.
    // A null list, an empty id and an id that matches no row all give false and end in the same
    // refusal.
    const bool isFriend = friends && !friendHVUID.empty() &&
                          std::any_of(friends->begin(), friends->end(),
                                      [&friendHVUID](const UserInfo_Jons& row) { return row.hv_uid == friendHVUID; });
    if (!isFriend) {
        // Lives go only to the player's friends; any other recipient is a fault of the caller.
        engine::Debug::LogWarning("social_life: the recipient is not among the friends; nothing is sent");
        // This handler runs before the method returns and does not pass through Fail, so the
        // loading animation stays as it is. Callers must be ready for OnFailed to arrive during
        // the call itself.
        if (OnFailed) OnFailed();
        return;
    }
    engine::Json params = engine::Json::object();
    AddDeviceAndVersionAndHVUID(params);
    // The id may be moved away only here, after the friend check has finished reading it by
    // reference.
    params["to"] = std::move(friendHVUID);
    engine::Ref<NetworkManager> self(this);
    SendCommand(
        engine::DumpJson(Command("social_life", 0, std::move(params))),
        [Callback](const engine::HttpRequest&, const std::string&, int) {
            if (Callback) Callback();
        },
        [self, OnFailed](int) {
            if (NetworkManager* live = self.get()) Fail(*live, OnFailed);
        },
        "social_life");
}

// OnComplete runs after a success and after a failure alike and gets only the caller back. It
// carries no result flag, so a handler learns the outcome from the inbox itself.
void NetworkManager::GetMessageList(engine::Ref<engine::GameObject> caller, MessageListComplete OnComplete) {
    engine::Json params = engine::Json::object();
    AddSocialCommonParams(params);
    engine::Ref<NetworkManager> self(this);
    SendCommand(
        engine::DumpJson(Command("message_get", 0, std::move(params))),
        [self, caller, OnComplete](const engine::HttpRequest& response, const std::string& cmd, int retryCount) {
            // The inbox is filled before OnComplete, so the handler already sees the new list. If
            // the manager is gone the body is not read, yet OnComplete still runs.
            if (NetworkManager* live = self.get()) live->ReadMessageList(response.Text(), cmd, retryCount);
            if (OnComplete) OnComplete(caller);
        },
        [caller, OnComplete](int) {
            engine::Debug::LogWarning("error");
            if (OnComplete) OnComplete(caller);
        },
        "message_get");
}

// Returns false only when the body is not a JSON array, after handing cmd and retryCount to
// SendJsonListError. True means the envelope was readable; the inbox may still be unchanged.
bool NetworkManager::ReadMessageList(std::string_view body, const std::string& cmd, int retryCount) {
    engine::JsonResult<engine::Json> parsed = engine::ParseJson(body);
    if (!parsed.ok() || !parsed.value().is_array()) {
        SendJsonListError(cmd, retryCount);
        return false;
    }
    const engine::Json& items = parsed.value();
    for (std::size_t i = 0; i < items.size(); ++i) {
        const engine::Json& item = items[i];
        if (!item.is_object() || !item.contains("result")) continue;
        const auto id = item.find("id");
        // An item counts only when its integer id equals its position. With ids 1, 1 the item at
        // index 0 is skipped and the one at index 1 is read; the loop ends at the first match.
        if (id == item.end() || !id->is_number_integer() || id->get<long long>() != static_cast<long long>(i))
            continue;
        engine::JsonResult<std::vector<MessageInfo_Json>> list =
            engine::FromJsonValue<std::vector<MessageInfo_Json>>(item["result"]);
        if (!list.ok()) {
            // A list we cannot read leaves the inbox as it was rather than half-filled.
            engine::Debug::LogWarning("message_get: unreadable result: " + list.error());
            return true;
        }
        // The inbox is replaced as a whole, not merged, so an empty result list empties it.
        // Without an inbox the parsed list is dropped.
        if (std::vector<MessageInfo_Json>* inbox = messageList()) *inbox = std::move(list.value());
        return true;
    }
    return true;
}

// ==== social commands: the request dialog's results to the server ====

void NetworkManager::AddSocialCommonParams(engine::Json& params) {
    // The id in memory wins; the stored one is consulted only while memory still holds the empty
    // id.
    if (GameGlobalData::hv_uid != GameConstant::EMPTY_HV_UID) {
        AddDeviceAndVersionAndHVUID(params);
        return;
    }
    const LocalDataManager* local = LocalDataManager::Instance();
    const std::string stored = local ? local->GetHVUID() : std::string(GameConstant::EMPTY_HV_UID);
    // With no id in either place params stays untouched, and the command is sent without the
    // common fields.
    if (stored == GameConstant::EMPTY_HV_UID) return;
    GameGlobalData::SetHVUID(stored);
    AddDeviceAndVersionAndHVUID(params);
}

// The three arguments go into the request as given, with no range or empty check here.
void NetworkManager::FaceBookAppRequestServer(std::string recvURL, int messageType, int messageForm) {
    engine::Json params = engine::Json::object();
    AddSocialCommonParams(params);
    params["recvURL"] = std::move(recvURL);
    params["message_type"] = messageType;
    params["message_form"] = messageForm;
    // The reply is not read, and a success calls nothing: each social command answers its own caller.
    SendCommand(
        engine::DumpJson(Command("message_send", 0, params)), [](const engine::HttpRequest&, const std::string&, int) {},
        [this](int) {
            engine::Debug::LogWarning("error");
            ShowLoadingAnimation(false, false);
        },
        "message_send");
}

// Takes the same route as message_send with recvURL as its only own field. The caller is told of
// neither outcome.
void NetworkManager::FaceBookInviteAppRequestServer(std::string recvURL) {
    engine::Json params = engine::Json::object();
    AddSocialCommonParams(params);
    params["recvURL"] = std::move(recvURL);
    SendCommand(
        engine::DumpJson(Command("message_invite", 0, params)),
        [](const engine::HttpRequest&, const std::string&, int) {},
        [this](int) {
            engine::Debug::LogWarning("error");
            ShowLoadingAnimation(false, false);
        },
        "message_invite");
}
