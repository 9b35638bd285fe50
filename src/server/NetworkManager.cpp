/*
 * Builds JSON commands for the game server, posts them and writes the replies into the shared game
 * record. SendCommand and its shared twin hand text to a ServerProxy with callbacks; PostWWW, Post
 * and Request wrap a post as an observable with a timeout, retries and errors turned into replies.
 * CommonParams and Command build the envelope used by both ways. Session start runs through
 * SendGameInit, which replays waiting offline results first and falls back to the stored state or
 * a connection popup on failure. The views hand out pointers into the record, which are null
 * before it exists.
 */
#include "server/NetworkManager.h"
#include "server/NetworkManagerShared.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <iterator>
#include <random>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "analytics/events/AppEventParameters.h"
#include "analytics/pipeline/AppEventManager.h"
#include "core/GameDataManager.h"
#include "core/ServiceSettings.h"
#include "core/locale/LocaleManager.h"
#include "core/popup/POPUP_DEFINE.h"
#include "economy/LifeManager.h"
#include "engine/Routine.h"
#include "events/EventSaleManager.h"
#include "events/MetaContentsManager.h"
#include "server/InternetReachabilityWatcher.h"
#include "server/JSONObjectExtend.h"
#include "server/OfflineDataManager.h"
#include "session/IngameStateManager.h"
#include "social/FacebookManager.h"
#include "engine/FileSystem.h"
#include "engine/RuntimeSprites.h"
#include "engine/Time.h"
#include "core/GameGlobalData.h"
#include "core/GameUtils.h"
#include "core/LocalDataManager.h"
#include "core/NumberText.h"
#include "core/Version_PL.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/HttpRedaction.h"
#include "engine/Settings.h"
#include "engine/StringFormat.h"
#include "platform/NetworkReachability.h"
#include "server/CredentialPolicy.h"
#include "server/ServerCallReport.h"

namespace {

using facade::Record;
using facade::RecordForWrite;
using facade::ReadInt;
using facade::ItemAt;
using facade::ReplyList;
using facade::kCommandsField;

constexpr int kInGameItemIds[] = {2, 3, 4, 5};   // punch gun, sand shovel, dart, net gun
constexpr int kScissorsItemId = 15;

std::string Setting(std::string_view key) { return engine::Settings::Get(key); }

// Text members are copied as they come; a number keeps its decimal text.
std::optional<std::string> ReadText(const engine::Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number()) return engine::DumpJson(value);
    return std::nullopt;
}

void WarnUnreadable(std::string_view reader, std::string_view key) {
    engine::Debug::LogWarning("[NetworkManager] " + std::string(reader) + ": \"" + std::string(key) +
                              "\" is not readable; kept as it was");
}

void LogCountryCodeError(const engine::StreamError& error) {
    engine::Debug::LogError(engine::Format("[PL_NET] GetCountryCode Error: {0} {1} {2}", engine::ErrorMessage(error),
                                           "NetworkManager", ""));
}

std::string ReplyLogName(const std::string& cmd) { return cmd.empty() ? std::string("?") : cmd; }

} // namespace

// The development address serves until Awake chooses between the two settings.
NetworkManager::NetworkManager() : serverURL(Setting(kDevUrlSetting)) {}

void NetworkManager::Awake() {
    engine::DontDestroyOnLoad(gameObject());
    const Version_PL* version = Version_PL::Instance();
    // Only a present Version_PL that is marked as a development build picks the development
    // address; with no instance the live one is taken.
    serverURL = Setting(version && version->isDevVersion ? kDevUrlSetting : kLiveUrlSetting);
    // No address is the normal desktop state: the game plays offline and queues its results.
    if (serverURL.empty()) engine::Debug::Log("[NetworkManager] no game-server address is set; playing offline");
}

void NetworkManager::Start() {
    proxy->SendCheckVersion();
    LocalDataManager* local = LocalDataManager::Instance();
    // The lookup needs both the service's address and its key, and runs only while no country code
    // is stored, so one success spares later runs the request.
    const bool lookupSet = !ServiceSettings::IpApiHost().empty() && !ServiceSettings::IpApiKey().empty();
    if (local && local->GetCountryCode().empty() && lookupSet) {
        GetCountryCode().Subscribe(
            [this](NETWORK_ERROR_CODE code) {
                // Every code but SUCCESS arms a later attempt. A failed request delivers ERROR
                // first and then an error, so it is both retried here and logged by the handler
                // below.
                if (code != NETWORK_ERROR_CODE::SUCCESS) GetCountryCodeBackGround();
            },
            LogCountryCodeError);
    }
    // The platform's advertising id: the desktop has none to give.
    engine::Debug::Log("advertisingId " + AdvertisingID + " False ");
    if (local && local->GetFirstPlayData() == 0)
        local->SetFirstInstallTime(FacebookManager::InstallTimeText(AppEventParam::LocalNow()));
    if (local) {
        connectionTimeout = local->GetConnectionTimeout();
        timeout = local->GetTimeout();
    }
}

void NetworkManager::MarkApplicationQuitting() {
    Singleton<NetworkManager>::MarkApplicationQuitting();
    if (LocalDataManager* local = LocalDataManager::Instance()) local->SetLastSessionTime();
}

// Without an instance the development setting answers, the same value the constructor starts with.
std::string NetworkManager::ServerURL() {
    if (NetworkManager* network = Instance()) return network->serverURL;
    return Setting(kDevUrlSetting);
}

// ---- sending ----

void NetworkManager::SendCommand(std::string message, ServerProxy::SuccessCallback onSuccess,
                                 ServerProxy::FailureCallback onFailed, std::string tag) {
    // Makes a proxy for this one command. SendCommandShared passes the same arguments to the
    // manager's own proxy member instead.
    ServerProxy::Create()->SendMessage(serverURL, std::move(message), retry, connectionTimeout, timeout,
                                       std::move(onSuccess), std::move(onFailed), std::move(tag));
}

void NetworkManager::SendCommandShared(std::string message, ServerProxy::SuccessCallback onSuccess,
                                       ServerProxy::FailureCallback onFailed, std::string tag) {
    proxy->SendMessage(serverURL, std::move(message), retry, connectionTimeout, timeout, std::move(onSuccess),
                       std::move(onFailed), std::move(tag));
}

// Posts a form directly, without a proxy or a retry. A field without a value is left out with a
// warning and the rest still goes. When the credential check refuses, the method returns without
// calling onFinished, so a caller must not depend on that call.
void NetworkManager::RequestSend(const FormFields& fields, engine::HttpClient::Callback onFinished) {
    std::vector<engine::HttpFormField> form;
    // A plain copy of the fields that will really be sent, in the form CredentialPolicy reads.
    std::vector<std::pair<std::string, std::string>> sent;
    for (const auto& [key, value] : fields) {
        if (!value) {
            engine::Debug::LogWarning(key + " value is null");
            continue;
        }
        form.push_back(engine::HttpFormField::Text(key, *value));
        sent.emplace_back(key, *value);
    }
    if (!CredentialPolicy::AllowsSending(serverURL, sent)) return;
    // The manager's timeouts, so that a post nobody waits for cannot hang on for ever.
    engine::Engine::Current().http().PostForm(serverURL, std::move(form), ServerPostOptions(connectionTimeout, timeout),
                                              std::move(onFinished));
}

// Nothing is sent by this call itself: the post happens on subscription, and once for every
// subscription. WithLossMark relies on this, since its retry subscribes again to send again.
engine::Observable<engine::HttpRequestPtr> NetworkManager::PostWWW(const engine::Json& json, std::string url) {
    if (url.empty()) url = ServerURL();
    // Dumped once, outside the subscription, so a repeated attempt sends the same text with the
    // same request id and can be recognised as the same command.
    std::string text = engine::DumpJson(json);
    // Worked out before url is moved into the lambda. Only an answer from the game server says
    // that the offline queue can be replayed; a post to another address proves nothing about it.
    const bool toGameServer = url == ServerURL();
    return engine::Observable<>::Create<engine::HttpRequestPtr>(
        [url = std::move(url), text = std::move(text),
         toGameServer](engine::Observer<engine::HttpRequestPtr> down) -> engine::Subscription {
            if (url.empty()) {   // playing offline: fail as a lost connection, without a request
                down.OnError(engine::MakeError("no game-server address is set"));
                return {};
            }
            if (!CredentialPolicy::AllowsSending(url, text)) {
                down.OnError(engine::MakeError("credentials refused over plain HTTP"));
                return {};
            }
            // The callback must hand on the request pointer, which PostForm returns only after the
            // callback has been built. The shared holder bridges that gap and also gives the
            // cancel action below its target.
            auto sent = std::make_shared<engine::HttpRequestPtr>();
            *sent = engine::Engine::Current().http().PostForm(
                url, {engine::HttpFormField::Text(std::string(kCommandsField), text)},
                ServerProxy::PostOptions(text, 0, 0), [down, sent, toGameServer](engine::HttpRequest& request) {
                    // An HTTP error status goes down the error path like a lost connection, so the
                    // retry treats both alike.
                    if (!request.HasResponse() || request.IsHttpError()) {
                        down.OnError(std::make_exception_ptr(HttpRequestError::Of(request)));
                        return;
                    }
                    // The server answers again: what waited in the offline queue can go.
                    if (OfflineDataManager* queue = OfflineDataManager::Instance(); queue && toGameServer)
                        queue->ReplayWhenIdle();
                    down.OnNext(*sent);
                    down.OnCompleted();
                });
            // Dropping the subscription cancels the request; otherwise it would run on with nobody
            // to receive the reply.
            return engine::Subscription::Create([sent] {
                if (*sent) (*sent)->Cancel();
            });
        });
}

engine::Observable<engine::Json> NetworkManager::WithErrorHandling(
    const engine::Observable<engine::HttpRequestPtr>& www, float timeoutSeconds) {
    // Keeps the reply tree and drops the lost mark, for callers that treat a lost post and a
    // refusal alike.
    return WithLossMark(www, timeoutSeconds).Select([](const PostReply& reply) { return reply.json; });
}

// Turns a post into exactly one reply value, whatever happens. The order of the operators matters:
// the timeout sits before the retry, so each attempt has its own time; parsing sits after it, so
// an unreadable answer is not sent again; the catch comes last and turns what is left into a
// failure reply.
engine::Observable<NetworkManager::PostReply> NetworkManager::WithLossMark(
    const engine::Observable<engine::HttpRequestPtr>& www, float timeoutSeconds) {
    const NetworkManager* network = Instance();
    const double connect = network ? network->connectionTimeout : GameConstant::NETWORK_DEFAULT_CONNECTION_TIMEOUT;
    const double total = network ? network->timeout : GameConstant::NETWORK_DEFAULT_TIMEOUT;
    const int retries = network ? network->retry : GameConstant::NETWORK_DEFAULT_RETRY_COUNT;
    // The value -1 asks for the manager's own limits, added together. With a connect limit of 5 s
    // and a total of 10 s each attempt may take 15 s, so three attempts can last 45 s. The
    // unscaled clock keeps this running while game time is slowed or paused.
    const double wait = timeoutSeconds == -1.f ? connect + total : static_cast<double>(timeoutSeconds);
    // `retry` attempts in all, and at least one: callers wait for exactly one reply.
    const int attempts = std::max(1, retries);

    // Retry counts the repeats after the first attempt: a setting of 3 gives Retry(2) and three
    // attempts, while a setting of 0 is raised to 1 and gives Retry(0), a single attempt.
    return www.Timeout(wait, engine::TimerClock::Unscaled)
        .Retry(attempts - 1)
        .Select([](const engine::HttpRequestPtr& request) {
            engine::JsonResult<engine::Json> parsed = engine::ParseJson(request ? request->Text() : std::string());
            // Thrown inside the stream, so it lands in the catch below and becomes a reply marked
            // as lost, although the server did answer.
            if (!parsed.ok()) throw std::runtime_error("the reply is not JSON: " + parsed.error());
            return PostReply{std::move(parsed).value(), false};
        })
        .Catch([](const engine::StreamError& error) {
            const char* kind = engine::ErrorIs<engine::TimeoutError>(error) ? "timeout"
                               : engine::ErrorIs<HttpRequestError>(error) ? "HTTP error"
                                                                          : "error";
            engine::Debug::LogError(std::string("[Net] Post ") + kind + ": " +
                                    engine::HttpRedaction::JsonText(engine::ErrorMessage(error)));
            // The reply has the shape of a server refusal, so readers need no special case; the
            // true beside it is what tells a PostMarked caller that the post failed on the way.
            return PostReply{GenerateErrorJson(error), true};
        })
        .Share();
}

engine::Observable<NetworkManager::PostReply> NetworkManager::PostMarked(const engine::Json& json, float timeoutSeconds,
                                                                         std::string url) {
    return WithLossMark(PostWWW(json, std::move(url)), timeoutSeconds);
}

engine::Observable<engine::Json> NetworkManager::Post(const engine::Json& json, float timeoutSeconds, std::string url) {
    return WithErrorHandling(PostWWW(json, std::move(url)), timeoutSeconds);
}

// Gives the reply [{"success": false}] for every error; the error itself is not looked at.
// ReplyItem at position 0 finds an object in it, and IsSucceeded then answers false.
engine::Json NetworkManager::GenerateErrorJson(const engine::StreamError&) {
    engine::Json item = engine::Json::object();
    item["success"] = false;
    return engine::Json::array({std::move(item)});
}

// Adds one check to Post: a reply that is the JSON null becomes an error. A lost post does not
// arrive as an error here, because Post has already turned it into a "success" false reply, so
// subscribers must look at the flag as well.
engine::Observable<engine::Json> NetworkManager::Request(const engine::Json& json, float timeoutSeconds) {
    return engine::Observable<>::Create<engine::Json>(
        [json, timeoutSeconds](engine::Observer<engine::Json> down) -> engine::Subscription {
            return Post(json, timeoutSeconds)
                .Subscribe(
                    [down](const engine::Json& reply) {
                        if (reply.is_null()) {
                            down.OnError(engine::MakeError("Json is NULL"));
                            return;
                        }
                        down.OnNext(reply);
                        down.OnCompleted();
                    },
                    [down](const engine::StreamError& error) { down.OnError(error); });
        });
}

// ---- the envelope and replies ----

void NetworkManager::AddDeviceAndVersionAndHVUID(engine::Json& params) {
    LocalDataManager* local = LocalDataManager::Instance();
    const Version_PL* version = Version_PL::Instance();
    // Existing keys are overwritten. Without local data the placeholder id is written and without
    // version data "N/A" and 0, so callers that must not send a placeholder id ask HasAccount
    // first, as CommonParams does.
    params["hv_uid"] = local ? local->GetHVUID() : std::string(GameConstant::EMPTY_HV_UID);
    params["device"] = version ? version->Device_Text() : std::string("N/A");
    params["version"] = version ? version->GetVersion() : 0;
}

// Returns the parsed tree, or none after the failure has been reported and the loading display
// hidden. An empty body or the JSON null is reported as a JsonError; text that does not parse, or
// a bare value such as 5, as a JsonListError. An array or an object passes, with its items still
// unchecked.
std::optional<engine::Json> NetworkManager::ReadReplyItems(std::string_view body, const std::string& cmd,
                                                           int retryCount) {
    if (body.empty()) {
        SendJsonError(cmd, retryCount);
        return std::nullopt;
    }
    engine::JsonResult<engine::Json> parsed = engine::ParseJson(body);
    if (parsed.ok() && parsed.value().is_null()) {
        SendJsonError(cmd, retryCount);
        return std::nullopt;
    }
    if (!parsed.ok() || !(parsed.value().is_array() || parsed.value().is_object())) {
        engine::Debug::LogWarning("[Net] <<< RECV: " + ReplyLogName(cmd) + " reply holds no list of results");
        SendJsonListError(cmd, retryCount);
        return std::nullopt;
    }
    return std::move(parsed).value();
}

// Finds the item at a position, or null when it is missing or not an object. For an object reply
// the members are counted as items: {"a": {"success": true}} gives the inner object at position 0,
// while {"success": true} gives null because its member is a boolean. The pointer leads into items
// and must not outlive it.
const engine::Json* NetworkManager::ReplyItem(const engine::Json& items, std::size_t position) {
    if (items.is_array()) {
        if (position >= items.size() || !items[position].is_object()) return nullptr;
        return &items[position];
    }
    if (!items.is_object() || position >= items.size()) return nullptr;
    const engine::Json& member = std::next(items.begin(), static_cast<std::ptrdiff_t>(position)).value();
    return member.is_object() ? &member : nullptr;
}

void NetworkManager::SendNetworkLog(std::string_view state, std::string_view value) {
    float number = 0.f;
    const auto [stop, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    // The whole text must be a number. "12s" parses as 12 but stops before the s, so it is warned
    // about and reported as 0; the report itself is sent either way.
    if (error != std::errc() || stop != value.data() + value.size()) {
        engine::Debug::LogWarning("[Net] SERVER_CALL value is not a number: " + std::string(value));
        number = 0.f;
    }
    ServerCallReport::Send(state, number);
}

void NetworkManager::SendJsonError(const std::string& cmd, int retryCount) {
    // The caller gets no items after this and may simply return, so the loading display is taken
    // down here.
    ShowLoadingAnimation(false, false);
    SendNetworkLog(engine::Format("[{0}]_40_JsonError_{1}", cmd, retryCount), "0");
}

void NetworkManager::SendJsonListError(const std::string& cmd, int retryCount) {
    ShowLoadingAnimation(false, false);
    SendNetworkLog(engine::Format("[{0}]_41_JsonListError_{1}", cmd, retryCount), "0");
}

void NetworkManager::ShowLoadingAnimation(bool show, bool useLoadingBlocker) {
    const int scene = GameGlobalData::CURRENT_SCENE;
    const bool sceneHasDisplay = scene == GameGlobalData::LOBBY_SCENE || scene == GameGlobalData::INGAME_SCENE;
    // Showing is refused in a scene without a display, but hiding is not, so isNetWorking is
    // cleared even when a reply arrives after the scene has changed.
    if (show && !sceneHasDisplay) return;
    isNetWorking = show;
    if (scene == GameGlobalData::LOBBY_SCENE) {
        // The lobby is told through an event, whereas the play scene's blocker and text are driven
        // directly below.
        OnLoadingAnimation.Invoke(show, useLoadingBlocker);
        return;
    }
    if (scene == GameGlobalData::INGAME_SCENE) {
        if (IngameStateManager* state = IngameStateManager::Instance())
            GameUtils::ShowNetworkWait(state->LoadingBlocker.get(), state->LoadingTextAni.get(), show,
                                       useLoadingBlocker);
    }
}

void NetworkManager::OnFailed(int) { ShowLoadingAnimation(false, false); }

bool NetworkManager::IsOffLine() { return !platform::NetworkReachability::Current().IsReachable(); }

// Compares the exact text, without parsing: "[null]" counts as no data, the same array written
// with spaces does not.
bool NetworkManager::IsResponseNull(std::string_view reply) { return reply.empty() || reply == "[null]"; }

bool NetworkManager::IsLobbyScene() { return GameGlobalData::CURRENT_SCENE == GameGlobalData::LOBBY_SCENE; }

// ---- the shared reply records ----

void NetworkManager::SetUserInfo(const engine::Json& result) {
    UserInfo_Jons* user = userInfo();
    // An empty object is ignored together with non-objects, so such a reply leaves the stored
    // player as it was.
    if (!user || !result.is_object() || result.empty()) return;

    const auto text = [&](std::string& field, std::string_view key, const engine::Json& value) {
        if (std::optional<std::string> read = ReadText(value))
            field = std::move(*read);
        else
            WarnUnreadable("SetUserInfo", key);
    };
    const auto integer = [&](int& field, std::string_view key, const engine::Json& value) {
        if (std::optional<int> read = ReadInt(value))
            field = *read;
        else
            WarnUnreadable("SetUserInfo", key);
    };

    // A partial update: only keys in the reply touch their fields, unknown keys are passed over,
    // and an unreadable value costs a warning and leaves its field alone. A reply with just "coin"
    // changes the coins and nothing else.
    for (const auto& [key, value] : result.items()) {
        if (key == "hv_uid") text(user->hv_uid, key, value);
        else if (key == "fb_uid") text(user->fb_uid, key, value);
        else if (key == "fname") text(user->fname, key, value);
        else if (key == "name") text(user->name, key, value);
        else if (key == "fb_imgsrc") text(user->fb_imgsrc, key, value);
        else if (key == "vip_grade") text(user->vip_grade, key, value);
        else if (key == "game_level") integer(user->game_level, key, value);
        else if (key == "star_point") integer(user->star_point, key, value);
        else if (key == "gold_star_point") integer(user->gold_star_point, key, value);
        else if (key == "crystal_star_point") integer(user->crystal_star_point, key, value);
        else if (key == "coin") integer(user->coin, key, value);
        else if (key == "pay_count") integer(user->pay_count, key, value);
        else if (key == "reg_since_ago") integer(user->reg_since_ago, key, value);
        else if (key == "pay_price") integer(user->pay_price, key, value);
        else if (key == "league_honor_point") {
            integer(user->league_honor_point, key, value);
            // The league table holds its own copy of the player's honour points, so the row with
            // the player's id is brought into line. The first match ends the search.
            for (UserInfo& row : leagueMemberList) {
                if (row.hv_uid != user->hv_uid) continue;
                row.honor_point = user->league_honor_point;
                break;
            }
        }
    }
}

// True means that the reply had the right form and was applied, not that every value in it was
// readable; SetUserInfo only warns about those.
bool NetworkManager::UserInfoHandler(const engine::Json& result) {
    if (!result.is_object() || result.empty() || !userInfo()) return false;
    SetUserInfo(result);
    return true;
}

MyItem_Json NetworkManager::ParseMyItem(const engine::Json& item) {
    // Starts from a default row, which is also the result for an item that is not an object. A key
    // that is missing or unreadable leaves its default in place.
    MyItem_Json row;
    if (!item.is_object()) return row;
    for (const auto& [key, value] : item.items()) {
        int* field = key == "iid" ? &row.iid : key == "item_cnt" ? &row.item_cnt : nullptr;
        if (!field) continue;
        if (std::optional<int> read = ReadInt(value))
            *field = *read;
        else
            WarnUnreadable("ParseMyItem", key);
    }
    return row;
}

bool NetworkManager::UserItemHandler(const engine::Json& result) {
    if (!result.is_array()) return false;
    UserInfo_Jons* user = userInfo();
    if (!user) {
        engine::Debug::LogWarning("[NetworkManager] user_item reply before any game data exists; ignored");
        return false;
    }
    std::vector<MyItem_Json>& items = user->myItemList;
    // The old list is dropped only after the reply and the record have been checked, so a refused
    // reply changes nothing. From here the reply replaces the whole list, and items it does not
    // name are gone except for those CheckInGameItem puts back.
    items.clear();
    for (const engine::Json& element : result) {
        if (!element.is_object()) {
            engine::Debug::LogWarning("[NetworkManager] user_item row is not an object; skipped");
            continue;
        }
        items.push_back(ParseMyItem(element));
    }
    CheckInGameItem(items);
    return true;
}

// Makes sure that each in-game item and the scissors have a row, so code that looks one up finds a
// count of 0 instead of nothing. With rows for 3 and 15 present, rows for 2, 4 and 5 are appended.
// Appending can move the vector's storage, so pointers to rows taken earlier may no longer hold.
void NetworkManager::CheckInGameItem(std::vector<MyItem_Json>& items) {
    const auto appendMissing = [&items](int iid) {
        const bool held = std::any_of(items.begin(), items.end(), [iid](const MyItem_Json& row) { return row.iid == iid; });
        if (!held) items.push_back(MyItem_Json{iid, 0});
    };
    for (int iid : kInGameItemIds) appendMissing(iid);
    appendMissing(kScissorsItemId);
}

// ---- views ----

namespace {

// A member of the record, or none (and a warning for a write) before any game data.
template <class M, class C>
M* View(M C::*member) {
    // The pointer leads into the live record: writing through it changes the game data directly,
    // and it must not be kept beyond the record's life.
    UserGameDataContainer* record = Record();
    return record ? &(record->*member) : nullptr;
}
template <class M, class C>
void SetView(std::string_view name, M C::*member, M value) {
    // Without a record the value is dropped; nothing stores it for later.
    if (UserGameDataContainer* record = RecordForWrite(name)) record->*member = std::move(value);
}
// The value of an absent-able member, or none when the record or the value is absent.
template <class M>
M* PresentPart(std::optional<M>* part) {
    return part && part->has_value() ? &**part : nullptr;
}
template <class M, class C>
M ViewValue(M C::*member) {
    // Returns a copy, and a default value without a record. For the int views this means that 0
    // can be a real zero or no data yet.
    const UserGameDataContainer* record = Record();
    return record ? record->*member : M{};
}

} // namespace

// This and the list views below return null before any game data, so callers check before use.
UserInfo_Jons* NetworkManager::userInfo() const { return View(&UserGameDataContainer::userInfo); }
void NetworkManager::set_userInfo(UserInfo_Jons value) {
    SetView("userInfo", &UserGameDataContainer::userInfo, std::move(value));
}
std::vector<ItemList_Json>* NetworkManager::itemList() const { return View(&UserGameDataContainer::itemList); }
std::vector<UserInfo_Jons>* NetworkManager::friendsList() const { return View(&UserGameDataContainer::friendsList); }
std::vector<MessageInfo_Json>* NetworkManager::messageList() const { return View(&UserGameDataContainer::messageInfo); }
// A linear search that returns the first friend with this id. The pointer leads into the friends
// vector and stops being valid when that list is replaced or grows.
UserInfo_Jons* NetworkManager::GetUserInfoByFBUid(std::string_view fbuid) const {
    std::vector<UserInfo_Jons>* friends = friendsList();
    if (!friends) return nullptr;
    for (UserInfo_Jons& row : *friends)
        if (row.fb_uid == fbuid) return &row;
    return nullptr;
}
// The quest board's parts may be absent: their views are then none as well.
std::vector<QuestInfo_Json>* NetworkManager::questInfoList() const {
    return PresentPart(View(&UserGameDataContainer::questProcessList));
}
// Passing none clears the part, after which questInfoList answers null as it does before any data.
void NetworkManager::set_questInfoList(std::optional<std::vector<QuestInfo_Json>> value) {
    SetView("questInfoList", &UserGameDataContainer::questProcessList, std::move(value));
}
QuestBasicInfo_Json* NetworkManager::questBasicInfo() const {
    return PresentPart(View(&UserGameDataContainer::questBasicInfo));
}
void NetworkManager::set_questBasicInfo(std::optional<QuestBasicInfo_Json> value) {
    SetView("questBasicInfo", &UserGameDataContainer::questBasicInfo, std::move(value));
}
QuestExtraInfo_Json* NetworkManager::questExtraInfo() const {
    return PresentPart(View(&UserGameDataContainer::questExtraInfo));
}
void NetworkManager::set_questExtraInfo(std::optional<QuestExtraInfo_Json> value) {
    SetView("questExtraInfo", &UserGameDataContainer::questExtraInfo, std::move(value));
}
std::vector<tBoxGameInfo_Json>* NetworkManager::tBoxlevelInfoList() const {
    return View(&UserGameDataContainer::tboxGameRankList);
}
// Takes the place of the whole list, so pointers to rows from an earlier call must be fetched
// again.
void NetworkManager::set_tBoxlevelInfoList(std::vector<tBoxGameInfo_Json> value) {
    SetView("tBoxlevelInfoList", &UserGameDataContainer::tboxGameRankList, std::move(value));
}
std::vector<tBoxSubGameInfo_Json>* NetworkManager::tBoxsubLevelInfo() const {
    return View(&UserGameDataContainer::subTboxGameList);
}
void NetworkManager::set_tBoxsubLevelInfo(std::vector<tBoxSubGameInfo_Json> value) {
    SetView("tBoxsubLevelInfo", &UserGameDataContainer::subTboxGameList, std::move(value));
}
std::vector<TreasureRewardsInfo>* NetworkManager::tBoxRewardList() const {
    return View(&UserGameDataContainer::tboxRewardList);
}
void NetworkManager::set_tBoxRewardList(std::vector<TreasureRewardsInfo> value) {
    SetView("tBoxRewardList", &UserGameDataContainer::tboxRewardList, std::move(value));
}
int NetworkManager::tboxID() const { return ViewValue(&UserGameDataContainer::tboxID); }
void NetworkManager::set_tboxID(int value) { SetView("tboxID", &UserGameDataContainer::tboxID, value); }
int NetworkManager::receiveHWShareReward() const { return ViewValue(&UserGameDataContainer::receiveHWShareReward); }
void NetworkManager::set_receiveHWShareReward(int value) {
    SetView("receiveHWShareReward", &UserGameDataContainer::receiveHWShareReward, value);
}
int NetworkManager::tBoxRemainTime() const { return ViewValue(&UserGameDataContainer::tboxRemainTime); }
void NetworkManager::set_tBoxRemainTime(int value) {
    SetView("tBoxRemainTime", &UserGameDataContainer::tboxRemainTime, value);
}

CoinSaleInfo_Json* NetworkManager::coinSaleInfo() const { return View(&UserGameDataContainer::coinSaleInfo); }
void NetworkManager::set_coinSaleInfo(CoinSaleInfo_Json value) {
    SetView("coinSaleInfo", &UserGameDataContainer::coinSaleInfo, std::move(value));
}
ShopList* NetworkManager::shopListInfo() const { return View(&UserGameDataContainer::shopInfo); }
std::vector<PackageList_Json>* NetworkManager::packageList() const {
    return View(&UserGameDataContainer::packageList);
}
std::vector<CoinList_Json>* NetworkManager::coinList() const { return View(&UserGameDataContainer::coinList); }
std::vector<ADList_Json>* NetworkManager::adList() const { return View(&UserGameDataContainer::ADList); }
std::vector<AdRewardTable_Json>* NetworkManager::adRewardTable() const {
    return View(&UserGameDataContainer::adRewardTable);
}
std::vector<ToolTipInfo_Json>* NetworkManager::toolTipList() const { return View(&UserGameDataContainer::tooltipList); }
std::vector<LifList_json>* NetworkManager::lifeList() const { return View(&UserGameDataContainer::lifeList); }
std::vector<CoinSaleList_Json>* NetworkManager::coinSaleList() const {
    return View(&UserGameDataContainer::coinSaleList);
}
void NetworkManager::set_coinSaleList(std::vector<CoinSaleList_Json> value) {
    SetView("coinSaleList", &UserGameDataContainer::coinSaleList, std::move(value));
}
std::vector<OptionInfo_List>* NetworkManager::optionList() const { return View(&UserGameDataContainer::optionList); }
std::vector<GameOptionInfo_List>* NetworkManager::gameOptionList() const {
    return View(&UserGameDataContainer::gameOptionList);
}
std::vector<HintInfo_Json>* NetworkManager::hintInfoList() const { return View(&UserGameDataContainer::hintorderList); }
std::vector<PopupList_Json>* NetworkManager::popupList() const { return View(&UserGameDataContainer::popupList); }
// The costume information arrives with the costume commands.
int NetworkManager::myChargeRemainTime() const { return costumeInfo ? costumeInfo->chargeRemainTime : 9999; }
// Dropped while no costume information exists; the getter above then keeps answering 9999.
void NetworkManager::set_myChargeRemainTime(int seconds) {
    if (costumeInfo) costumeInfo->chargeRemainTime = seconds;
}
// The pointer leads into the optional itself and is good only while that value stays in place.
CostumeInfo* NetworkManager::TryToGetCostumeData() {
    if (!costumeInfo) {
        engine::Debug::LogWarning("costume info is not ready yet.");
        return nullptr;
    }
    return &*costumeInfo;
}
// The league tables of the game-init record.
LeaguInfo_Json* NetworkManager::leagueInfo() const { return View(&UserGameDataContainer::leagueInfo); }
std::vector<LeagueHonorInfo_Json>* NetworkManager::leagueHonorPointInfo() const {
    return View(&UserGameDataContainer::leagueHonorPointInfo);
}
std::vector<LeagueRewardInfo_Json>* NetworkManager::leagueRewardInfo() const {
    return View(&UserGameDataContainer::leagueRewardInfo);
}
std::vector<LeagueResultInfo_Json>* NetworkManager::leagueResultInfo() const {
    return View(&UserGameDataContainer::leagueResultInfo);
}

std::vector<TutorialInfo_Json>* NetworkManager::tutorialList() const {
    return View(&UserGameDataContainer::tutorialList);
}

// The level lists come from the level data container, not from the user record behind the other
// views, so one may be there while the other is not.
std::vector<GameInfo_Json>* NetworkManager::levelInfoList() const {
    GameLevelDataContainer* levels = GameDataManager::LevelData();
    return levels ? &levels->gameRankList : nullptr;
}
std::vector<SubGameInfo_Json>* NetworkManager::subLevelInfo() const {
    GameLevelDataContainer* levels = GameDataManager::LevelData();
    return levels ? &levels->subGameList : nullptr;
}

// ---- the account and the common parameters ----

engine::HttpOptions NetworkManager::ServerPostOptions(double connectTimeout, double timeout) {
    engine::HttpOptions options;
    options.connectTimeout = connectTimeout;
    options.timeout = timeout;
    // The credential check looks only at the address the request starts with; following a redirect
    // would carry the posted data to one that was not checked.
    options.followRedirects = false;
    options.maxBodyBytes = MaxReplyBytes();
    return options;
}

std::size_t NetworkManager::MaxReplyBytes() {
    const std::string text = Setting(kMaxReplyBytesSetting);
    std::size_t value = 0;
    const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The setting must be a positive whole number and nothing else. An empty text, "0", "-5",
    // "16MB" and a number too large for the type all give the default, so a bad setting cannot
    // switch the limit off.
    if (text.empty() || error != std::errc() || stop != text.data() + text.size() || value == 0)
        return kDefaultMaxReplyBytes;
    return value;
}

// Missing local data, an empty id and the two placeholder ids all count as no account.
bool NetworkManager::HasAccount() {
    const LocalDataManager* local = LocalDataManager::Instance();
    const std::string id = local ? local->GetHVUID() : std::string(GameConstant::EMPTY_HV_UID);
    return !id.empty() && id != GameConstant::EMPTY_HV_UID && id != GameConstant::OFF_HV_UID;
}

// Results wait in the queue without a network and also without an account, since the server could
// not tell whose they are.
bool NetworkManager::ShouldQueueOffline() { return IsOffLine() || !HasAccount(); }

// Names the commands that Command stamps with a request id: starting or ending a level, using an
// item and claiming rewards, where a repeated delivery could count twice. A new command of that
// kind must be added here, or it goes out without an id.
bool NetworkManager::IsOnceCommand(std::string_view cmd) {
    static constexpr std::string_view kOnce[] = {"game_start",
                                                 "game_start_tbox",
                                                 "game_end",
                                                 "game_end_tbox",
                                                 "item_use",
                                                 "quest_claim",
                                                 "quest_extra_claim",
                                                 "league_check_reward",
                                                 "set_claim_hwshare",
                                                 "set_ev_welcomeback_reward",
                                                 "set_claim_dormant",
                                                 "set_notice_reward",
                                                 "set_ev_optimove_bonus",
                                                 "set_mirel_happiness_reward",
                                                 "set_claim_costume",
                                                 "set_ev_amazon_reward"};
    return std::find(std::begin(kOnce), std::end(kOnce), cmd) != std::end(kOnce);
}

std::string NetworkManager::NewRequestId() {
    std::random_device device;
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(32);
    for (int word = 0; word < 4; ++word) {
        // Four random words of 32 bits give eight hex digits each, 32 in all. The shift runs from
        // the highest four bits down and keeps leading zeros, so 0x1f becomes "0000001f" and the
        // length never varies.
        const std::uint32_t bits = device();
        for (int shift = 28; shift >= 0; shift -= 4) text.push_back(kDigits[(bits >> shift) & 0xFu]);
    }
    return text;
}

engine::Json NetworkManager::Command(std::string_view cmd, int id, engine::Json params) {
    if (IsOnceCommand(cmd)) {
        // The id needs an object to live in, so null parameters become one.
        if (!params.is_object()) params = engine::Json::object();
        // An id already present is kept, so a command that is built again from stored parameters
        // stays the same request.
        if (!params.contains(std::string(kRequestIdParam))) params[std::string(kRequestIdParam)] = NewRequestId();
    }
    engine::Json command = engine::Json::object();
    command["cmd"] = std::string(cmd);
    command["id"] = id;
    // An empty object is sent as null, as happens when CommonParams finds no account and the
    // command adds nothing. A once-only command never gets here empty, because its request id has
    // been added.
    command["params"] = params.is_object() && params.empty() ? engine::Json() : std::move(params);
    return command;
}

engine::Json NetworkManager::CommonParams() {
    engine::Json params = engine::Json::object();
    if (HasAccount()) AddDeviceAndVersionAndHVUID(params);
    return params;
}

// ---- the offline replay ----

void NetworkManager::SyncLocalData(std::function<void(bool)> onComplete, std::function<void()> onFail) {
    // Sends the stored offline results as one batch and tells the queue how it went. Each way out
    // calls onComplete or onFail, if given: missing managers, a refusal and a lost request all end
    // in onFail, and only an accepted batch in onComplete.
    OfflineDataManager* offline = OfflineDataManager::Instance();
    const LocalDataManager* local = LocalDataManager::Instance();
    if (!offline || !local) {
        if (onFail) onFail();
        return;
    }
    // The batch is shared with the reply handler, so the queue is told about exactly what was
    // sent, even if more results were stored in the meantime.
    auto batch = std::make_shared<const OfflineDataManager::Batch>(offline->BuildBatch(local->GetHVUID()));
    // The envelope carries the player's id: logged masked.
    engine::Debug::Log("[Net] >>> REQ:SyncLocalData  " + engine::HttpRedaction::JsonText(batch->text));
    ServerProxy::Create()->SendMessage(
        serverURL, batch->text, retry, connectionTimeout, timeout,
        [batch, onComplete, onFail](const engine::HttpRequest& response, const std::string&, int) {
            // Looked up again, because the queue may no longer exist when the reply arrives.
            OfflineDataManager* queue = OfflineDataManager::Instance();
            engine::JsonResult<engine::Json> parsed = engine::ParseJson(response.Text());
            const engine::Json* first = parsed.ok() ? ReplyItem(parsed.value(), 0) : nullptr;
            // The first item decides for the whole batch. A body that is not JSON gives a null
            // item, which counts as a refusal.
            const bool accepted = JSONObjectExtend::IsSucceeded(first);
            if (!accepted) {
                // Kept for the next replay: a refusal is no delivery.
                engine::Debug::LogError("[Sync] the server did not accept the offline results");
                if (queue) queue->OnBatchRefused(*batch);
                if (onFail) onFail();
                return;
            }
            engine::Debug::Log("[Net] <<< RECV:SyncLocalData");
            if (queue) queue->OnBatchDelivered(*batch);
            if (onComplete) onComplete(true);
        },
        [this, onFail](int code) {
            // A lost request reports neither a delivery nor a refusal to the queue, as nobody
            // knows whether the server received the batch.
            engine::Debug::LogError(std::to_string(code));
            ShowLoadingAnimation(false, false);
            if (onFail) onFail();
        },
        "");
}

// ---- session start ----

namespace {

bool IsTitleScene() {
    const int scene = GameGlobalData::CURRENT_SCENE;
    // Any scene that is not the lobby or the play scene is treated as the title.
    return scene != GameGlobalData::LOBBY_SCENE && scene != GameGlobalData::INGAME_SCENE;
}

std::string LocaleName() {
    return LocaleManager::LocaleCodeName(LocaleManager::GetSystemLanguageCode());
}

} // namespace

// Starts the session from stored data when the server gives none. A listener of the event takes
// over the whole job; only without one is the offline data loaded here.
void NetworkManager::StartWithPreviousGameInitData() {
    // The title's own start from the stored state, which then leaves the title once.
    if (!OnStartWithPreviousGameInitData.IsEmpty()) {
        OnStartWithPreviousGameInitData.Invoke();
        return;
    }
    if (GameDataManager* data = GameDataManager::Instance()) data->SetOfflineGameData();
}

void NetworkManager::SendCheckVersionOnly() { engine::Debug::LogError("[NetworkManager] SendCheckVersionOnly"); }

// Logs in on the server, reloads the game data and then asks for the lobby. The first two
// arguments are not used. A failure at either stage, or a network lost after the login, ends in
// OnFailedWithFBLogin, which takes the social login back too.
void NetworkManager::SendCheckAuthWithFB(std::string, bool, bool showLoginPopups) {
    ShowLoadingAnimation(true, false);
    proxy->SendCheckAuth([this, showLoginPopups](bool result) {
        // Read before the state is zeroed, because the event below must name the popup that was
        // showing.
        const int showing = POPUP_DEFINE::POPUP_STATE();
        POPUP_DEFINE::POPUP_STATE(0);
        POPUP_DEFINE::Clear();
        OnPopupCloseDue.Invoke(showing);
        if (!result || IsOffLine()) {
            OnFailedWithFBLogin();
            return;
        }
        // Set before game_init_v2 so the reload of this login (the first of the run too) is
        // marked a login with its success popup due; a failure clears it again.
        isShowConPopup = showLoginPopups;
        SendGameInit("", true, 0, [this, showLoginPopups](bool initialised) {
            if (!initialised) {
                OnFailedWithFBLogin();
                return;
            }
            if (GameDataManager* data = GameDataManager::Instance(); data && data->gameDataContainer)
                static_cast<void>(data->CompareAndUpdateCachedLevelDataFile(data->gameDataContainer->newLevelsInfo));
            isShowConPopup = showLoginPopups;
            OnLobbyLoadDue.Invoke();
        });
    });
}

void NetworkManager::OnFailedWithFBLogin() {
    ShowLoadingAnimation(false, false);
    // Cleared so that a later ordinary reload is not announced as a successful login.
    isShowConPopup = false;
    engine::Debug::Log("[NetworkManager] the login's authentication failed");
    // No social login stays without the server login it was made for.
    if (FacebookManager* social = FacebookManager::Instance(); social && !social->fbAccessToken.empty())
        social->FBLogOut();
}

// Loads the player's whole game state. Offline results go first, since the reply replaces local
// data and should already contain them; then the request is built, sent, and its reply applied or
// replaced by a fallback. The callback reports true only when the data was applied.
void NetworkManager::SendGameInit(std::string token, bool isLobbyLogin, int mapId, std::function<void(bool)> callback) {
    // A live social login overrides the token passed in, so the request carries the current one.
    if (FacebookManager* social = FacebookManager::Instance(); social && social->isFBLogin)
        token = social->fbAccessToken;

    OfflineDataManager* offline = OfflineDataManager::Instance();
    const InternetReachabilityWatcher* watcher = InternetReachabilityWatcher::Instance();
    const LocalDataManager* local = LocalDataManager::Instance();
    // Asks for the watcher's ONLINE and not just the platform flag, so the replay is not tried on
    // a network whose verification is still running.
    if (offline && watcher && local && watcher->State() == InternetReachabilityWatcher::eState::ONLINE &&
        offline->HasOfflineDataFor(local->GetHVUID())) {
        engine::Debug::Log("[Sync] GameInit");
        offline->SyncOfflineData(
            [this, token, isLobbyLogin, mapId, callback](bool) { SendGameInit(token, isLobbyLogin, mapId, callback); },
            [this] {
                if (IsTitleScene()) StartWithPreviousGameInitData();
            });
        return;
    }
    if (GameGlobalData::UploadGDPR) {
        // Cleared before the upload so that a second game init does not send it again; a failed
        // upload is repeated by BackgroundSave, not by this flag.
        GameGlobalData::UploadGDPR = false;
        UploadGDPRStatus(GameGlobalData::uploadGDPR_Status);
    }
    // The success popup is due only when the login asked for popups and this reload is marked as a
    // lobby login.
    isShowSuccessLogin = isShowConPopup ? isLobbyLogin : false;

    engine::Json params = engine::Json::object();
    // 1 and 2 choose the level map variants "a" and "b"; with another value the key is left out.
    if (mapId == 1) params["ab_flag"] = "a";
    else if (mapId == 2) params["ab_flag"] = "b";
    // Stays 0 when the number of cached levels cannot be read.
    int maxLevel = 0;
    if (const GameDataManager* data = GameDataManager::Instance())
        if (engine::FileResult<int> count = data->GetCachedLevelDataCount(); count.ok()) maxLevel = count.value();
    params["MAX_LEVEL"] = maxLevel;
    params["locale"] = LocaleName();
    // The token goes along only with a real account; without one neither an id nor a token is
    // sent.
    if (HasAccount()) {
        AddDeviceAndVersionAndHVUID(params);
        if (!token.empty()) params["access_token"] = token;
    }
    SendCommand(
        engine::DumpJson(Command("game_init_v2", 0, params)),
        [this, callback](const engine::HttpRequest& response, const std::string&, int) {
            // Set on any answer, even one without data, because getting this far is enough to mark
            // the title as shown.
            if (LocalDataManager* device = LocalDataManager::Instance(); device && device->GetFirstTitleShow() == 0)
                device->SetFirstTitleShow(1);
            bool result = false;
            // An answer without data leaves the result false and takes the same fallback as one
            // that could not be applied: stored state on the title, connection popup elsewhere.
            if (IsResponseNull(response.Text())) {
                if (IsTitleScene()) StartWithPreviousGameInitData();
                else PostPopupProcess();
            } else if (GameDataManager* data = GameDataManager::Instance()) {
                result = data->SetAllGameData(response.Text()).ok();
                if (result) {
                    downloadGameInitCompleted = true;
                    // With no level played since the reload, MessageFetcher does not fetch when
                    // the next lobby starts.
                    GameGlobalData::NowPlayLevel = 0;
                    // Popups queued before the reload belong to the old data and are discarded.
                    POPUP_DEFINE::POPUP_STATE(0);
                    POPUP_DEFINE::Clear();
                } else {
                    // A reply that could not be applied is no game data: the stored state, as
                    // after a lost request, so the title never waits for ever.
                    engine::Debug::LogWarning("[NetworkManager] the game-init reply was not applied");
                    if (IsTitleScene())
                        StartWithPreviousGameInitData();
                    else
                        PostPopupProcess();
                }
            }
            if (callback) callback(result);
            ShowLoadingAnimation(false, false);
        },
        [this, callback](int code) {
            OnFailedInitGameData(code);
            // The caller hears of the failure too: a login's reload then logs out again.
            if (callback) callback(false);
        },
        "8888_GAME_INIT");
}

// The way on depends on the scene: the title starts from stored data, the play scene returns to
// the lobby, and the lobby stays and shows the connection popup.
void NetworkManager::OnFailedInitGameData(int code) {
    engine::Debug::Log(engine::Format("error gameInit : {0}", code));
    ShowLoadingAnimation(false, false);
    if (IsTitleScene()) StartWithPreviousGameInitData();
    else if (GameGlobalData::CURRENT_SCENE == GameGlobalData::INGAME_SCENE) OnLobbyLoadDue.Invoke();
    else PostPopupProcess();
}

void NetworkManager::PostPopupProcess() {
    const int scene = GameGlobalData::CURRENT_SCENE;
    if (scene != GameGlobalData::LOBBY_SCENE && scene != GameGlobalData::INGAME_SCENE) return;
    // A popup that waited on the failed request steps aside for the connection popup.
    OnConnectionPopupQueued.Invoke(scene, POPUP_DEFINE::GetNowPopupState());
    // Added after the event, so the state passed to the listeners is the one from before the
    // connection popup was queued.
    POPUP_DEFINE::Add(POPUP_DEFINE::POPUP_CONNECTION);
}

engine::Observable<NetworkManager::NETWORK_ERROR_CODE> NetworkManager::GetCountryCode() {
    return engine::Observable<>::Create<NETWORK_ERROR_CODE>([this](engine::Observer<NETWORK_ERROR_CODE> down)
                                                                -> engine::Subscription {
        // Without the service's address or key there is no lookup and no code.
        if (ServiceSettings::IpApiHost().empty() || ServiceSettings::IpApiKey().empty()) {
            // Completes without a code, so a subscriber that waits for one hears nothing and arms
            // no further attempt.
            down.OnCompleted();
            return {};
        }
        engine::HttpOptions options = ServerPostOptions(connectionTimeout, timeout);
        options.secretUrl = true;   // the key is in the query
        auto request = engine::Engine::Current().http().Get(
            GameConstant::IP_API_URL(), std::move(options), [this, down](engine::HttpRequest& done) {
                if (!done.HasResponse() || done.IsHttpError()) {
                    // The code comes before the error, so subscribers that only watch for codes
                    // still learn of the failure.
                    down.OnNext(NETWORK_ERROR_CODE::ERROR);
                    down.OnError(engine::MakeError("the country lookup failed"));
                    return;
                }
                engine::JsonResult<IpApiData> read = engine::FromJson<IpApiData>(done.Text());
                if (!read.ok()) {
                    down.OnNext(NETWORK_ERROR_CODE::JSON_PARSING_FAILED);
                    down.OnCompleted();
                    return;
                }
                // Stored before the status is checked, so ipAPIData also holds an answer that
                // reports a failed lookup; the country code is saved only further down, after the
                // check.
                ipAPIData = std::move(read).value();
                if (ipAPIData->status != "success") {
                    down.OnNext(NETWORK_ERROR_CODE::RESULT_FAILED);
                    down.OnCompleted();
                    return;
                }
                if (LocalDataManager* local = LocalDataManager::Instance())
                    local->SetCountryCode(ipAPIData->countryCode);
                if (AppEventManager* facade = AppEventManager::Instance())
                    facade->SetUserCountryProperty(ipAPIData->countryCode);
                down.OnNext(NETWORK_ERROR_CODE::SUCCESS);
                down.OnCompleted();
            });
        return engine::Subscription::Create([request] {
            if (request) request->Cancel();
        });
    });
}

// Tries the lookup again after a delay, and each failed attempt arms the next, so it goes on until
// a code is found. Once one is stored, Start no longer asks either.
void NetworkManager::GetCountryCodeBackGround() {
    if (ServiceSettings::IpApiHost().empty() || ServiceSettings::IpApiKey().empty()) return;
    engine::Engine::Current().routines().After(
        engine::SecondsToTicks(GameGlobalData::ad_interstitial_country_sec),
        [this] {
            GetCountryCode().Subscribe(
                [this](NETWORK_ERROR_CODE code) {
                    if (code != NETWORK_ERROR_CODE::SUCCESS) GetCountryCodeBackGround();
                },
                LogCountryCodeError);
        },
        true, lifeToken(), true);
}

// ---- consent, push, language, funnel and housekeeping ----

void NetworkManager::SendSetCoppa(int year, int month, std::function<void(bool)> onFinished) {
    engine::Json params = engine::Json::object();
    const LocalDataManager* local = LocalDataManager::Instance();
    params["hv_uid"] = local ? local->GetHVUID() : std::string(GameConstant::EMPTY_HV_UID);
    params["year"] = year;
    params["month"] = month;
    SendCommand(
        engine::DumpJson(Command("set_coppa", 0, params)),
        [onFinished](const engine::HttpRequest& response, const std::string&, int) {
            // A refusal is no delivery: the birth month is sent again later.
            engine::JsonResult<engine::Json> parsed = engine::ParseJson(response.Text());
            // An unreadable body gives a null item, which IsSucceeded takes as a refusal, so
            // onFinished hears false.
            const engine::Json* first = parsed.ok() ? ReplyItem(parsed.value(), 0) : nullptr;
            if (onFinished) onFinished(JSONObjectExtend::IsSucceeded(first));
        },
        [onFinished](int) {
            if (onFinished) onFinished(false);
        },
        "");
}

// Keeps trying to deliver the consent status. Without an account, after a refusal or after an
// error it passes the status to BackgroundSave, whose coroutine waits 60 s and calls this method
// again. Two refusals followed by a success therefore mean three uploads over about two minutes.
void NetworkManager::UploadGDPRStatus(int status) {
    if (!HasAccount()) {
        BackgroundSave(status);
        return;
    }
    SetGDPR(status).Subscribe(
        [this, status](bool ok) {
            if (!ok) BackgroundSave(status);
        },
        [this, status](const engine::StreamError&) { BackgroundSave(status); });
}

engine::Observable<bool> NetworkManager::SetGDPR(int status) {
    return engine::Observable<>::Create<bool>([status](engine::Observer<bool> down) -> engine::Subscription {
        engine::Json params = engine::Json::object();
        // The id is added only for a real account; the status and the locale are sent in any case.
        if (HasAccount()) AddDeviceAndVersionAndHVUID(params);
        params["status"] = status;
        params["locale"] = GameGlobalData::gdprLocale;
        return Request(Command("set_gdpr", 0, params), -1.f)
            .Subscribe(
                [down](const engine::Json& reply) {
                    const engine::Json* first = ReplyItem(reply, 0);
                    down.OnNext(JSONObjectExtend::IsSucceeded(first));
                    down.OnCompleted();
                },
                [down](const engine::StreamError& error) {
                    engine::Debug::LogError(engine::ErrorMessage(error));
                    // An error is delivered as false followed by completion, so a caller deals
                    // with a single kind of failure.
                    down.OnNext(false);
                    down.OnCompleted();
                });
    });
}

void NetworkManager::BackgroundSave(int status) { StartCoroutine(gdprSaver(status)); }

engine::Routine NetworkManager::gdprSaver(int status) {
    co_await engine::WaitForSeconds(60.0);
    // The chain ends when the device is offline at the end of the wait: no new wait is started,
    // and the status is not sent again from here.
    if (IsOffLine()) co_return;
    UploadGDPRStatus(status);
}

engine::Observable<std::optional<engine::Json>> NetworkManager::ReqIosPushSetting() {
    return engine::Observable<>::Create<std::optional<engine::Json>>(
        [](engine::Observer<std::optional<engine::Json>> down) -> engine::Subscription {
            return Request(Command("get_push_setting", 0, engine::Json()), -1.f)
                .Subscribe(
                    [down](const engine::Json& reply) {
                        const engine::Json* first = ReplyItem(reply, 0);
                        // Emits a copy of the item, since first points into a reply that may not
                        // outlive this callback. A refusal and a failed request both arrive as
                        // none, so subscribers cannot tell them apart.
                        if (JSONObjectExtend::IsSucceeded(first)) down.OnNext(*first);
                        else down.OnNext(std::nullopt);
                        down.OnCompleted();
                    },
                    [down](const engine::StreamError& error) {
                        engine::Debug::LogError(engine::ErrorMessage(error));
                        down.OnNext(std::nullopt);
                        down.OnCompleted();
                    });
        });
}

// Asks for the language versions and ends in one of the two callbacks. The first item with a
// "lang" member is used and later ones are not read; a reply that is unreadable or lacks the
// member counts as a failure.
void NetworkManager::GetServerLangVerserion(std::function<void(std::string)> onSuccessed,
                                            std::function<void()> onFailed) {
    // No game-server address: the game plays offline and the known versions serve.
    if (serverURL.empty()) {
        if (onFailed) onFailed();
        return;
    }
    engine::Json params = engine::Json::object();
    const Version_PL* version = Version_PL::Instance();
    params["device"] = version ? version->Device_Text() : std::string("N/A");
    SendCommand(
        engine::DumpJson(Command("check_language", 0, params)),
        [this, onSuccessed, onFailed](const engine::HttpRequest& response, const std::string& cmd, int retryCount) {
            std::optional<engine::Json> list = ReplyList(*this, response, cmd, retryCount);
            if (list)
                for (std::size_t i = 0; i < list->size(); ++i) {
                    const engine::Json* item = ReplyItem(*list, i);
                    if (!item) continue;
                    if (const auto lang = item->find("lang"); lang != item->end()) {
                        // Passed on as JSON text, so an object arrives ready to be parsed, and a
                        // plain text value would keep its quotation marks.
                        if (onSuccessed) onSuccessed(engine::DumpJson(*lang));
                        return;
                    }
                }
            if (onFailed) onFailed();
        },
        [this, onFailed](int) {
            ShowLoadingAnimation(false, false);
            if (onFailed) onFailed();
        },
        "");
}

// Asks the server to reset the player. Any reply runs the action, for its content is not read; a
// failure hides the loading display and leaves the action uncalled. The retry count is 0 instead
// of the manager's own.
void NetworkManager::SendMakePureUser(std::function<void()> action) {
    ShowLoadingAnimation(true, false);
    ServerProxy::Create()->SendMessage(
        serverURL, engine::DumpJson(Command("user_reset", 0, CommonParams())), 0, connectionTimeout, timeout,
        [action](const engine::HttpRequest&, const std::string&, int) {
            if (action) action();
        },
        [this](int) {
            engine::Debug::LogWarning("error");
            ShowLoadingAnimation(false, false);
        },
        "");
}

void NetworkManager::SendOurServerCount(std::string_view STEP, std::string_view valueToSum) {
    engine::Json params = engine::Json::object();
    params["STEP"] = std::string(STEP);
    params["valueToSum"] = std::string(valueToSum);
    // Added without asking HasAccount, so a step taken before there is an account is counted under
    // the placeholder id.
    AddDeviceAndVersionAndHVUID(params);
    // The empty callbacks mean that nobody learns the outcome: a lost count is not reported or
    // stored.
    ServerProxy::Create()->SendMessage(serverURL, engine::DumpJson(Command("appevent", 0, params)), 0,
                                       connectionTimeout, timeout, {}, {}, "");
}

void NetworkManager::SendGameSuccess(int level) {
    engine::Json params = engine::Json::object();
    const FacebookManager* social = FacebookManager::Instance();
    // Without a social login the token is an empty text, which CredentialPolicy does not count as
    // a credential. No player id is added; the token alone says who cleared the level.
    params["access_token"] = social ? social->fbAccessToken : std::string();
    params["level"] = level;
    params["num"] = 1;
    ServerProxy::Create()->SendMessage(serverURL, engine::DumpJson(Command("social_og", 0, params)), 0,
                                       connectionTimeout, timeout, {}, {}, "");
}

void NetworkManager::SendReviewEvent(int rate) {
    engine::Json params = CommonParams();
    params["rate"] = rate;
    // Goes out as a plain form post with no callback. The player's id sits inside the field's JSON
    // text, where CredentialPolicy finds it by parsing the value.
    RequestSend({{"commands", engine::DumpJson(Command("action_rate", 0, params))}});
}

