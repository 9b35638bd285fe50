#include "server/NetworkManager.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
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

constexpr std::string_view kCommandsField = "commands";
constexpr int kInGameItemIds[] = {2, 3, 4, 5};   // punch gun, sand shovel, dart, net gun
constexpr int kScissorsItemId = 15;

UserGameDataContainer* Record() { return GameDataManager::GameData(); }

UserGameDataContainer* RecordForWrite(std::string_view view) {
    UserGameDataContainer* record = Record();
    if (!record)
        engine::Debug::LogWarning("[NetworkManager] " + std::string(view) +
                                  " set before any game data exists; ignored");
    return record;
}

std::string Setting(std::string_view key) { return engine::Settings::Get(key); }

// A decimal integer from a reply member: a JSON integer, or text holding only one.
std::optional<int> ReadInt(const engine::Json& value) {
    if (value.is_number_integer()) {
        if (value.is_number_unsigned()) {
            const auto n = value.get<std::uint64_t>();
            if (n > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return std::nullopt;
            return static_cast<int>(n);
        }
        const auto n = value.get<std::int64_t>();
        if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) return std::nullopt;
        return static_cast<int>(n);
    }
    if (!value.is_string()) return std::nullopt;
    const auto& text = value.get_ref<const std::string&>();
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (begin != end && *begin == '+') ++begin;
    int parsed = 0;
    const auto [stop, error] = std::from_chars(begin, end, parsed);
    if (error != std::errc() || stop != end || begin == end) return std::nullopt;
    return parsed;
}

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

std::string ReplyLogName(const std::string& cmd) { return cmd.empty() ? std::string("?") : cmd; }

} // namespace

NetworkManager::NetworkManager() : serverURL(Setting(kDevUrlSetting)) {}

void NetworkManager::Awake() {
    engine::DontDestroyOnLoad(gameObject());
    const Version_PL* version = Version_PL::Instance();
    serverURL = Setting(version && version->isDevVersion ? kDevUrlSetting : kLiveUrlSetting);
    // No address is the normal desktop state: the game plays offline and queues its results.
    if (serverURL.empty()) engine::Debug::Log("[NetworkManager] no game-server address is set; playing offline");
}

void NetworkManager::Start() {
    // The version check, the country lookup, the advertising id and the install time of the
    // session start land with the session start.
    if (LocalDataManager* local = LocalDataManager::Instance()) {
        connectionTimeout = local->GetConnectionTimeout();
        timeout = local->GetTimeout();
    }
    // The portrait maps land with the portrait cache.
}

void NetworkManager::MarkApplicationQuitting() {
    Singleton<NetworkManager>::MarkApplicationQuitting();
    if (LocalDataManager* local = LocalDataManager::Instance()) local->SetLastSessionTime();
}

std::string NetworkManager::ServerURL() {
    if (NetworkManager* network = Instance()) return network->serverURL;
    return Setting(kDevUrlSetting);
}

// ---- sending ----

void NetworkManager::SendCommand(std::string message, ServerProxy::SuccessCallback onSuccess,
                                 ServerProxy::FailureCallback onFailed, std::string tag) {
    ServerProxy::Create()->SendMessage(serverURL, std::move(message), retry, connectionTimeout, timeout,
                                       std::move(onSuccess), std::move(onFailed), std::move(tag));
}

void NetworkManager::SendCommandShared(std::string message, ServerProxy::SuccessCallback onSuccess,
                                       ServerProxy::FailureCallback onFailed, std::string tag) {
    proxy->SendMessage(serverURL, std::move(message), retry, connectionTimeout, timeout, std::move(onSuccess),
                       std::move(onFailed), std::move(tag));
}

void NetworkManager::RequestSend(const FormFields& fields, engine::HttpClient::Callback onFinished) {
    std::vector<engine::HttpFormField> form;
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
    engine::HttpOptions options;
    options.connectTimeout = connectionTimeout;
    options.timeout = timeout;
    engine::Engine::Current().http().PostForm(serverURL, std::move(form), std::move(options), std::move(onFinished));
}

engine::Observable<engine::HttpRequestPtr> NetworkManager::PostWWW(const engine::Json& json, std::string url) {
    if (url.empty()) url = ServerURL();
    std::string text = engine::DumpJson(json);
    return engine::Observable<>::Create<engine::HttpRequestPtr>(
        [url = std::move(url), text = std::move(text)](engine::Observer<engine::HttpRequestPtr> down)
            -> engine::Subscription {
            if (!CredentialPolicy::AllowsSending(url, text)) {
                down.OnError(engine::MakeError("credentials refused over plain HTTP"));
                return {};
            }
            auto sent = std::make_shared<engine::HttpRequestPtr>();
            *sent = engine::Engine::Current().http().PostForm(
                url, {engine::HttpFormField::Text(std::string(kCommandsField), text)}, {},
                [down, sent](engine::HttpRequest& request) {
                    if (!request.HasResponse() || request.IsHttpError()) {
                        down.OnError(std::make_exception_ptr(HttpRequestError::Of(request)));
                        return;
                    }
                    down.OnNext(*sent);
                    down.OnCompleted();
                });
            return engine::Subscription::Create([sent] {
                if (*sent) (*sent)->Cancel();
            });
        });
}

engine::Observable<engine::Json> NetworkManager::WithErrorHandling(
    const engine::Observable<engine::HttpRequestPtr>& www, float timeoutSeconds) {
    const NetworkManager* network = Instance();
    const double connect = network ? network->connectionTimeout : GameConstant::NETWORK_DEFAULT_CONNECTION_TIMEOUT;
    const double total = network ? network->timeout : GameConstant::NETWORK_DEFAULT_TIMEOUT;
    const int retries = network ? network->retry : GameConstant::NETWORK_DEFAULT_RETRY_COUNT;
    const double wait = timeoutSeconds == -1.f ? connect + total : static_cast<double>(timeoutSeconds);
    // `retry` attempts in all, and at least one: callers wait for exactly one reply.
    const int attempts = std::max(1, retries);

    return www.Timeout(wait, engine::TimerClock::Unscaled)
        .Retry(attempts - 1)
        .Select([](const engine::HttpRequestPtr& request) {
            engine::JsonResult<engine::Json> parsed = engine::ParseJson(request ? request->Text() : std::string());
            if (!parsed.ok()) throw std::runtime_error("the reply is not JSON: " + parsed.error());
            return std::move(parsed).value();
        })
        .Catch([](const engine::StreamError& error) {
            const char* kind = engine::ErrorIs<engine::TimeoutError>(error) ? "timeout"
                               : engine::ErrorIs<HttpRequestError>(error) ? "HTTP error"
                                                                          : "error";
            engine::Debug::LogError(std::string("[Net] Post ") + kind + ": " + engine::ErrorMessage(error));
            return GenerateErrorJson(error);
        })
        .Share();
}

engine::Observable<engine::Json> NetworkManager::Post(const engine::Json& json, float timeoutSeconds, std::string url) {
    return WithErrorHandling(PostWWW(json, std::move(url)), timeoutSeconds);
}

engine::Json NetworkManager::GenerateErrorJson(const engine::StreamError&) {
    engine::Json item = engine::Json::object();
    item["success"] = false;
    return engine::Json::array({std::move(item)});
}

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
    params["hv_uid"] = local ? local->GetHVUID() : std::string(GameConstant::EMPTY_HV_UID);
    params["device"] = version ? version->Device_Text() : std::string("N/A");
    params["version"] = version ? version->GetVersion() : 0;
}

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
    if (error != std::errc() || stop != value.data() + value.size()) {
        engine::Debug::LogWarning("[Net] SERVER_CALL value is not a number: " + std::string(value));
        number = 0.f;
    }
    ServerCallReport::Send(state, number);
}

void NetworkManager::SendJsonError(const std::string& cmd, int retryCount) {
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
    if (show) {
        if (!sceneHasDisplay) return;
        isNetWorking = true;
        // The loading blocker (or popup blocker, without useLoadingBlocker) and the loading
        // text land with the lobby and the level session, which own them.
        static_cast<void>(useLoadingBlocker);
        return;
    }
    isNetWorking = false;
    // Hiding the loading blocker and text lands with the lobby and the level session.
}

void NetworkManager::OnFailed(int) { ShowLoadingAnimation(false, false); }

bool NetworkManager::IsOffLine() { return !platform::NetworkReachability::Current().IsReachable(); }

bool NetworkManager::IsResponseNull(std::string_view reply) { return reply.empty() || reply == "[null]"; }

bool NetworkManager::IsLobbyScene() { return GameGlobalData::CURRENT_SCENE == GameGlobalData::LOBBY_SCENE; }

// ---- the shared reply records ----

void NetworkManager::SetUserInfo(const engine::Json& result) {
    UserInfo_Jons* user = userInfo();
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
            for (UserInfo& row : leagueMemberList) {
                if (row.hv_uid != user->hv_uid) continue;
                row.honor_point = user->league_honor_point;
                break;
            }
        }
    }
}

bool NetworkManager::UserInfoHandler(const engine::Json& result) {
    if (!result.is_object() || result.empty() || !userInfo()) return false;
    SetUserInfo(result);
    return true;
}

MyItem_Json NetworkManager::ParseMyItem(const engine::Json& item) {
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

void NetworkManager::CheckInGameItem(std::vector<MyItem_Json>& items) {
    const auto appendMissing = [&items](int iid) {
        const bool held = std::any_of(items.begin(), items.end(), [iid](const MyItem_Json& row) { return row.iid == iid; });
        if (!held) items.push_back(MyItem_Json{iid, 0});
    };
    for (int iid : kInGameItemIds) appendMissing(iid);
    appendMissing(kScissorsItemId);
}

// ---- views ----
// The rest of the views (shop, option, quest, league and level lists, the flag
// map) land with the full game-init record; GetUserInfoByFBUid lands with its friends list.

UserInfo_Jons* NetworkManager::userInfo() const {
    UserGameDataContainer* record = Record();
    return record ? &record->userInfo : nullptr;
}

void NetworkManager::set_userInfo(UserInfo_Jons value) {
    if (UserGameDataContainer* record = RecordForWrite("userInfo")) record->userInfo = std::move(value);
}

std::vector<ItemList_Json>* NetworkManager::itemList() const {
    UserGameDataContainer* record = Record();
    return record ? &record->itemList : nullptr;
}

std::vector<UserInfo_Jons>* NetworkManager::friendsList() const {
    UserGameDataContainer* record = Record();
    return record ? &record->friendsList : nullptr;
}

int NetworkManager::tboxID() const {
    const UserGameDataContainer* record = Record();
    return record ? record->tboxID : 0;
}

void NetworkManager::set_tboxID(int id) {
    if (UserGameDataContainer* record = RecordForWrite("tboxID")) record->tboxID = id;
}

int NetworkManager::receiveHWShareReward() const {
    const UserGameDataContainer* record = Record();
    return record ? record->receiveHWShareReward : 0;
}

void NetworkManager::set_receiveHWShareReward(int received) {
    if (UserGameDataContainer* record = RecordForWrite("receiveHWShareReward"))
        record->receiveHWShareReward = received;
}

CoinSaleInfo_Json* NetworkManager::coinSaleInfo() const {
    UserGameDataContainer* record = Record();
    return record ? &record->coinSaleInfo : nullptr;
}

void NetworkManager::set_coinSaleInfo(CoinSaleInfo_Json info) {
    if (UserGameDataContainer* record = RecordForWrite("coinSaleInfo")) record->coinSaleInfo = std::move(info);
}

int NetworkManager::tBoxRemainTime() const {
    const UserGameDataContainer* record = Record();
    return record ? record->tboxRemainTime : 0;
}

void NetworkManager::set_tBoxRemainTime(int seconds) {
    if (UserGameDataContainer* record = RecordForWrite("tBoxRemainTime")) record->tboxRemainTime = seconds;
}

std::vector<ADList_Json>* NetworkManager::adList() const {
    UserGameDataContainer* record = Record();
    return record ? &record->ADList : nullptr;
}

std::vector<AdRewardTable_Json>* NetworkManager::adRewardTable() const {
    UserGameDataContainer* record = Record();
    return record ? &record->adRewardTable : nullptr;
}

// The costume information arrives with the costume commands.
int NetworkManager::myChargeRemainTime() const { return 9999; }

void NetworkManager::set_myChargeRemainTime(int /*seconds*/) {}

// ---- quests ----

void NetworkManager::AskNewQuestForServer() {
    engine::Debug::Log("[NetworkManager] quest_process is sent with the quest records");
}
