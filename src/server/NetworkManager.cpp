#include "server/NetworkManager.h"
#include "title/Login.h"

#include <algorithm>
#include <array>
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
#include "analytics/events/InitialLaunchFunnelManager.h"
#include "analytics/pipeline/AppEventManager.h"
#include "core/GameDataManager.h"
#include "core/ServiceSettings.h"
#include "core/locale/LocaleManager.h"
#include "core/popup/OptionPopup.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupManager.h"
#include "economy/ItemRecommedPopups.h"
#include "economy/ItemShopPopup.h"
#include "economy/LifeManager.h"
#include "economy/LobbyItemShopPopup.h"
#include "economy/LifeShopPopup.h"
#include "engine/Routine.h"
#include "engine/Scene.h"
#include "events/EventSaleManager.h"
#include "events/MetaContentsManager.h"
#include "events/TreasureContinuePopup.h"
#include "lobby/LevelInfoPopup.h"
#include "lobby/Lobby.h"
#include "progression/QuestPopup.h"
#include "server/InternetReachabilityWatcher.h"
#include "server/JSONObjectExtend.h"
#include "server/OfflineDataManager.h"
#include "session/ComtinuePopup.h"
#include "session/IngameStateManager.h"
#include "session/PartyTimeContinuePopup.h"
#include "session/QuestContinuePopup.h"
#include "social/FacebookManager.h"
#include "social/HWShareConditionManager.h"
#include "social/LevelRankingInfo.h"
#include "social/InGameMessagePopup.h"
#include "social/MessagePopup.h"
#include "social/RankingPopup.h"
#include "social/SocialId.h"
#include "core/ui/ImageManager.h"
#include "engine/FileSystem.h"
#include "engine/RuntimeSprites.h"
#include "engine/Time.h"
#include "engine/image/ImageCodec.h"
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
    return NumberText::ParseInt(value.get_ref<const std::string&>(), {NumberText::IntRules::Blanks::None, true});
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

void LogCountryCodeError(const engine::StreamError& error) {
    engine::Debug::LogError(engine::Format("[PL_NET] GetCountryCode Error: {0} {1} {2}", engine::ErrorMessage(error),
                                           "NetworkManager", ""));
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
    proxy->SendCheckVersion();
    LocalDataManager* local = LocalDataManager::Instance();
    const bool lookupSet = !ServiceSettings::IpApiHost().empty() && !ServiceSettings::IpApiKey().empty();
    if (local && local->GetCountryCode().empty() && lookupSet) {
        GetCountryCode().Subscribe(
            [this](NETWORK_ERROR_CODE code) {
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
    engine::Engine::Current().http().PostForm(serverURL, std::move(form), ServerPostOptions(connectionTimeout, timeout),
                                              std::move(onFinished));
}

engine::Observable<engine::HttpRequestPtr> NetworkManager::PostWWW(const engine::Json& json, std::string url) {
    if (url.empty()) url = ServerURL();
    std::string text = engine::DumpJson(json);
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
            auto sent = std::make_shared<engine::HttpRequestPtr>();
            *sent = engine::Engine::Current().http().PostForm(
                url, {engine::HttpFormField::Text(std::string(kCommandsField), text)},
                ServerProxy::PostOptions(text, 0, 0), [down, sent, toGameServer](engine::HttpRequest& request) {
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
            return engine::Subscription::Create([sent] {
                if (*sent) (*sent)->Cancel();
            });
        });
}

engine::Observable<engine::Json> NetworkManager::WithErrorHandling(
    const engine::Observable<engine::HttpRequestPtr>& www, float timeoutSeconds) {
    return WithLossMark(www, timeoutSeconds).Select([](const PostReply& reply) { return reply.json; });
}

engine::Observable<NetworkManager::PostReply> NetworkManager::WithLossMark(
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
            return PostReply{std::move(parsed).value(), false};
        })
        .Catch([](const engine::StreamError& error) {
            const char* kind = engine::ErrorIs<engine::TimeoutError>(error) ? "timeout"
                               : engine::ErrorIs<HttpRequestError>(error) ? "HTTP error"
                                                                          : "error";
            engine::Debug::LogError(std::string("[Net] Post ") + kind + ": " +
                                    engine::HttpRedaction::JsonText(engine::ErrorMessage(error)));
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
    if (show && !sceneHasDisplay) return;
    isNetWorking = show;
    if (scene == GameGlobalData::LOBBY_SCENE) {
        if (Lobby* lobby = Lobby::Existing()) lobby->ShowLoadingAnimation(show, useLoadingBlocker);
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

namespace {

// A member of the record, or none (and a warning for a write) before any game data.
template <class M, class C>
M* View(M C::*member) {
    UserGameDataContainer* record = Record();
    return record ? &(record->*member) : nullptr;
}
template <class M, class C>
void SetView(std::string_view name, M C::*member, M value) {
    if (UserGameDataContainer* record = RecordForWrite(name)) record->*member = std::move(value);
}
// The value of an absent-able member, or none when the record or the value is absent.
template <class M>
M* PresentPart(std::optional<M>* part) {
    return part && part->has_value() ? &**part : nullptr;
}
template <class M, class C>
M ViewValue(M C::*member) {
    const UserGameDataContainer* record = Record();
    return record ? record->*member : M{};
}

} // namespace

UserInfo_Jons* NetworkManager::userInfo() const { return View(&UserGameDataContainer::userInfo); }
void NetworkManager::set_userInfo(UserInfo_Jons value) {
    SetView("userInfo", &UserGameDataContainer::userInfo, std::move(value));
}
std::vector<ItemList_Json>* NetworkManager::itemList() const { return View(&UserGameDataContainer::itemList); }
std::vector<UserInfo_Jons>* NetworkManager::friendsList() const { return View(&UserGameDataContainer::friendsList); }
std::vector<MessageInfo_Json>* NetworkManager::messageList() const { return View(&UserGameDataContainer::messageInfo); }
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
void NetworkManager::set_myChargeRemainTime(int seconds) {
    if (costumeInfo) costumeInfo->chargeRemainTime = seconds;
}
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
    options.followRedirects = false;
    options.maxBodyBytes = MaxReplyBytes();
    return options;
}

std::size_t NetworkManager::MaxReplyBytes() {
    const std::string text = Setting(kMaxReplyBytesSetting);
    std::size_t value = 0;
    const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || stop != text.data() + text.size() || value == 0)
        return kDefaultMaxReplyBytes;
    return value;
}

bool NetworkManager::HasAccount() {
    const LocalDataManager* local = LocalDataManager::Instance();
    const std::string id = local ? local->GetHVUID() : std::string(GameConstant::EMPTY_HV_UID);
    return !id.empty() && id != GameConstant::EMPTY_HV_UID && id != GameConstant::OFF_HV_UID;
}

bool NetworkManager::ShouldQueueOffline() { return IsOffLine() || !HasAccount(); }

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
        const std::uint32_t bits = device();
        for (int shift = 28; shift >= 0; shift -= 4) text.push_back(kDigits[(bits >> shift) & 0xFu]);
    }
    return text;
}

engine::Json NetworkManager::Command(std::string_view cmd, int id, engine::Json params) {
    if (IsOnceCommand(cmd)) {
        if (!params.is_object()) params = engine::Json::object();
        if (!params.contains(std::string(kRequestIdParam))) params[std::string(kRequestIdParam)] = NewRequestId();
    }
    engine::Json command = engine::Json::object();
    command["cmd"] = std::string(cmd);
    command["id"] = id;
    command["params"] = params.is_object() && params.empty() ? engine::Json() : std::move(params);
    return command;
}

engine::Json NetworkManager::CommonParams() {
    engine::Json params = engine::Json::object();
    if (HasAccount()) AddDeviceAndVersionAndHVUID(params);
    return params;
}

namespace {

// A reply the server could have written: a list whose first result is an object.
bool IsReadableReply(std::string_view body) {
    engine::JsonResult<engine::Json> parsed = engine::ParseJson(body);
    return parsed.ok() && parsed.value().is_array() && !parsed.value().empty() && parsed.value()[0].is_object();
}

std::string StoredAccount() {
    const LocalDataManager* local = LocalDataManager::Instance();
    return local ? local->GetHVUID() : std::string(GameConstant::EMPTY_HV_UID);
}

void AddSpecialBalls(engine::Json& params, const std::vector<int>& iID) {
    for (std::size_t i = 0; i < iID.size(); ++i) params["special_ball_" + std::to_string(i + 1)] = iID[i];
}

IngameStateManager* PlayState() {
    const auto found = engine::FindObjectsOfType<IngameStateManager>();
    return found.empty() ? nullptr : found.front();
}

HWShareConditionManager* ShareConditions() {
    MetaContentsManager* meta = MetaContentsManager::Instance();
    return meta ? &meta->hwShareManager : nullptr;
}

void RunOnce(std::function<void()>& callback) {
    std::function<void()> pending = std::move(callback);
    callback = nullptr;
    if (pending) pending();
}

// The items of a reply, in order, when the body reads as a list; reported otherwise.
std::optional<engine::Json> ReplyList(NetworkManager& network, const engine::HttpRequest& response,
                                      const std::string& cmd, int retryCount) {
    return network.ReadReplyItems(response.Text(), cmd, retryCount);
}

bool ItemAt(const engine::Json& item, int position) {
    if (!item.is_object() || !item.contains("result")) return false;
    const auto id = item.find("id");
    return id != item.end() && id->is_number_integer() && id->get<int>() == position;
}

} // namespace

// ---- play commands ----

bool NetworkManager::QueuePlayCommand(EnumOfflineDataType type, const engine::Json& params) {
    OfflineDataManager* offline = OfflineDataManager::Instance();
    if (!offline) return !ShouldQueueOffline();
    const bool waits = ShouldQueueOffline() || offline->HasOfflineDataFor(StoredAccount());
    offline->AddOfflineData(type, params);
    if (waits && !ShouldQueueOffline()) offline->ReplayWhenIdle();
    return !waits;
}

void NetworkManager::PostPlayCommand(const engine::Json& params, std::string message, int retries, double connect,
                                     double total, ServerProxy::SuccessCallback onSuccess,
                                     ServerProxy::FailureCallback onFailed, std::string tag) {
    std::string requestId = params.value(std::string(kRequestIdParam), std::string());
    if (OfflineDataManager* offline = OfflineDataManager::Instance()) offline->OnPostStarted();
    ServerProxy::Create()->SendMessage(
        serverURL, std::move(message), retries, connect, total,
        [requestId, onSuccess = std::move(onSuccess)](const engine::HttpRequest& response, const std::string& cmd,
                                                      int retryCount) {
            if (OfflineDataManager* offline = OfflineDataManager::Instance())
                offline->OnPostEnded(requestId, IsReadableReply(response.Text()));
            if (onSuccess) onSuccess(response, cmd, retryCount);
        },
        [requestId, onFailed = std::move(onFailed)](int code) {
            if (OfflineDataManager* offline = OfflineDataManager::Instance()) offline->OnPostEnded(requestId, false);
            if (onFailed) onFailed(code);
        },
        std::move(tag));
}

void NetworkManager::SendGameStart(int gid, const std::vector<int>& iID, std::function<void()> callback) {
    gameStartCallback = std::move(callback);
    const bool hadCallback = static_cast<bool>(gameStartCallback);
    engine::Json params = CommonParams();
    params["gid"] = gid;
    AddSpecialBalls(params, iID);
    params["crystal"] = GameGlobalData::isChallenge ? 1 : 0;
    params[std::string(kRequestIdParam)] = NewRequestId();
    if (!QueuePlayCommand(EnumOfflineDataType::game_start, params)) {
        RunOnce(gameStartCallback);
        return;
    }
    PostPlayCommand(
        params, engine::DumpJson(Command("game_start", 0, params)), 0,
        GameConstant::NETWORK_GAME_START_CONNECTION_TIMEOUT, GameConstant::NETWORK_GAME_START_TIMEOUT,
        [this, hadCallback](const engine::HttpRequest& response, const std::string& cmd, int retryCount) {
            if (!response.Text().empty()) {
                if (std::optional<engine::Json> items = ReplyList(*this, response, cmd, retryCount)) {
                    for (const engine::Json& item : *items) {
                        if (!item.is_object() || !item.contains("gameInfo")) continue;
                        engine::JsonResult<GameStart_Json> read =
                            engine::FromJsonValue<GameStart_Json>(item.at("gameInfo"));
                        if (!read.ok()) continue;
                        gameInfo = std::move(read).value();
                        const int level = GameGlobalData::NowPlayLevel;
                        std::vector<GameInfo_Json>* levels = levelInfoList();
                        // Only the start that someone waits for plays the server's layout.
                        if (gameInfo->success && level > 0 && hadCallback && gameStartCallback && levels &&
                            static_cast<std::size_t>(level) <= levels->size()) {
                            GameInfo_Json& record = (*levels)[static_cast<std::size_t>(level - 1)];
                            const int keptGid = record.gid;
                            record = gameInfo->gameInfo;
                            record.gid = keptGid;
                        }
                    }
                }
            }
            RunOnce(gameStartCallback);
        },
        [this](int code) {
            engine::Debug::LogWarning("error");
            engine::Debug::LogWarning("error code:" + std::to_string(code));
            ShowLoadingAnimation(false, false);
            // Not lost: the start stays queued for the next replay.
            RunOnce(gameStartCallback);
        },
        "8888_GAME_START");
}

void NetworkManager::SendGameStarttBox(int gid, const std::vector<int>& iID, std::function<void()> callback) {
    tBoxgameStartCallback = std::move(callback);
    engine::Json params = CommonParams();
    params["gid"] = gid;
    params["tboxID"] = tboxID();
    AddSpecialBalls(params, iID);
    params[std::string(kRequestIdParam)] = NewRequestId();
    if (!QueuePlayCommand(EnumOfflineDataType::game_start_tbox, params)) {
        RunOnce(tBoxgameStartCallback);
        return;
    }
    PostPlayCommand(
        params, engine::DumpJson(Command("game_start_tbox", 0, params)), 0,
        GameConstant::NETWORK_GAME_START_CONNECTION_TIMEOUT, GameConstant::NETWORK_GAME_START_TIMEOUT,
        [this](const engine::HttpRequest& response, const std::string& cmd, int retryCount) {
            if (!response.Text().empty()) {
                if (std::optional<engine::Json> items = ReplyList(*this, response, cmd, retryCount))
                    for (const engine::Json& item : *items)
                        if (item.is_object() && item.contains("gameInfo"))
                            static_cast<void>(engine::FromJsonValue<GameStartTbox_Json>(item.at("gameInfo")));
            }
            RunOnce(tBoxgameStartCallback);
        },
        [this](int) {
            engine::Debug::LogWarning("error");
            ShowLoadingAnimation(false, false);
            RunOnce(tBoxgameStartCallback);
        },
        "8888_GAME_START");
}

engine::Json NetworkManager::BuildGameEndParams(bool isSuccess, int score, int level, int moves, int addMove,
                                                const int (&items)[5], int resultReason) {
    engine::Json params = CommonParams();
    params["score"] = score;
    params["gid"] = level;
    params["result"] = isSuccess ? "success" : "fail";
    params["moves"] = moves;
    params["addmove"] = addMove;
    for (int i = 0; i < 5; ++i) params["ingameitem" + std::to_string(i + 1)] = items[i];
    params["resultreason"] = resultReason;

    engine::Json quest;   // null without quests
    std::vector<QuestInfo_Json>* quests = questInfoList();
    if (quests && !quests->empty()) {
        IngameStateManager* state = PlayState();
        if (isSuccess && state) state->CheckQuest();
        quest = engine::Json::array();
        for (std::size_t i = 0; i < quests->size(); ++i) {
            QuestInfo_Json& row = (*quests)[i];
            engine::Json entry = engine::Json::object();
            entry["qid"] = row.qid;
            if (i < 3) {
                const int count = state ? state->GetCurrentQuestCount(static_cast<int>(i)) : 0;
                entry["value"] = count;
                if (isSuccess) row.process_value += count;
            }
            quest.push_back(std::move(entry));
        }
    }
    params["quest"] = std::move(quest);
    params["crystal"] = GameGlobalData::isChallenge ? 1 : 0;
    params[std::string(kRequestIdParam)] = NewRequestId();
    return params;
}

void NetworkManager::GameResult(bool isSuccess, int score, int level, int moves, int addMove, int item1, int item2,
                                int item3, int item4, int item5, int resultReason) {
    const UserInfo_Jons* user = userInfo();
    const int gameLevel = user ? user->game_level : 0;
    HWShareConditionManager* share = ShareConditions();
    FacebookManager* social = FacebookManager::Instance();
    LocalDataManager* local = LocalDataManager::Instance();
    ++clearSerial_;
    if (isSuccess) {
        if (share && level == gameLevel) {
            share->IncreaseNormalSuccessCount();
            if (!share->normalFailCounter.IsGreater()) share->normalFailCounter.Reset();
        }
        if (share) share->SetNoMoreMoveClear(moves == 0);
        if (social) {
            social->SendAppEventInitialLaunchFunnel(InitialLaunchFunnelManager::kLevelClearedStep,
                                                    FacebookManager::InitialLaunchFunnelParameter::Level, level);
            social->SendAppEventLevelClearedUsingMove();
        }
        if (local) local->ClearBuyingMove5History(GameGlobalData::NowPlayLevel, false);
        if (social && social->isFirstAppEvent)
            InitialLaunchFunnelManager::SetParameter(std::to_string(GameGlobalData::NowPlayLevel));
    } else {
        if (share && level == gameLevel) {
            share->normalSuccessCounter.Reset();
            share->IncreaseNormalFailCount();
        }
        if (social) {
            social->SendAppEventInitialLaunchFunnel(InitialLaunchFunnelManager::kLevelFailedStep,
                                                    FacebookManager::InitialLaunchFunnelParameter::Level, level);
            social->SendAppEventLevelFail(moves);
            if (social->isFirstAppEvent) {
                const LifeManager* life = LifeManager::Instance();
                if (life && life->life < 1) {
                    InitialLaunchFunnelManager::SetParameter(std::to_string(GameGlobalData::NowPlayLevel));
                    InitialLaunchFunnelManager::SendAppEvent("102. No More Lives");
                }
                InitialLaunchFunnelManager::SetParameter(std::to_string(GameGlobalData::NowPlayLevel));
                InitialLaunchFunnelManager::SendAppEvent(InitialLaunchFunnelManager::kLevelFailedStep);
            }
        }
    }
    if (GameGlobalData::oneClearInfo.IsAvailable()) GameGlobalData::oneClearInfo.UpdateOnGameResult(isSuccess, level);
    if (isSuccess) {
        ++GameGlobalData::sessionCleartCount;
        GameGlobalData::continuous_fail_count = 0;
    } else {
        ++GameGlobalData::sessionFailCount;
        ++GameGlobalData::continuous_fail_count;
    }

    const int items[5] = {item1, item2, item3, item4, item5};
    engine::Json params = BuildGameEndParams(isSuccess, score, level, moves, addMove, items, resultReason);
    if (!QueuePlayCommand(EnumOfflineDataType::game_end, params)) return;
    engine::Json batch =
        engine::Json::array({Command("game_end", 0, params), Command("quest_process", 1, CommonParams())});
    PostPlayCommand(
        params, engine::DumpJson(batch), retry, connectionTimeout, timeout,
        [this](const engine::HttpRequest& response, const std::string& cmd, int retryCount) {
            std::optional<engine::Json> list = ReplyList(*this, response, cmd, retryCount);
            if (!list || !list->is_array()) return;
            for (std::size_t i = 0; i < list->size(); ++i) {
                const engine::Json& item = (*list)[i];
                if (!ItemAt(item, static_cast<int>(i))) continue;
                if (i == 0) {
                    if (const auto update = item.find("check_update"); update != item.end())
                        GameGlobalData::updateExist = update->is_string() ? update->get<std::string>() == "1"
                                                                          : engine::DumpJson(*update) == "1";
                    if (const auto echo = item.find("oneClearResult"); echo != item.end()) {
                        engine::JsonResult<JsonOneClearResult> read = engine::FromJsonValue<JsonOneClearResult>(*echo);
                        if (read.ok())
                            GameGlobalData::oneClearInfo.UpdateOnGameEnd(&read.value());
                        else
                            engine::Debug::LogWarning("[NetworkManager] oneClearResult is not readable: " +
                                                      read.error());
                    }
                } else if (i == 1) {
                    ParseGameResultForQuest(engine::DumpJson(item));
                }
            }
        },
        [this](int) {
            engine::Debug::LogWarning("error");
            ShowLoadingAnimation(false, false);
        },
        "");
}

void NetworkManager::ParseGameResultForQuest(std::string_view text) {
    engine::JsonResult<engine::Json> parsed = engine::ParseJson(text);
    if (!parsed.ok()) return;
    engine::Json source = std::move(parsed).value();
    // The board stands in the reply item itself; one that carries it under "result" is read there.
    const bool boardHere = source.is_object() && (source.contains("questProcessInfo") ||
                                                  source.contains("questBasicInfo") || source.contains("questExtraInfo"));
    if (!boardHere && source.is_object() && source.contains("result") && source["result"].is_object())
        source = source["result"];
    engine::JsonResult<QuestResult_Json> read = engine::FromJsonValue<QuestResult_Json>(source);
    if (!read.ok()) {
        engine::Debug::LogWarning("[NetworkManager] quest reply is not readable: " + read.error());
        return;
    }
    gameResultQuest = std::move(read).value();
    set_questInfoList(gameResultQuest->questProcessInfo);
    set_questBasicInfo(gameResultQuest->questBasicInfo);
    set_questExtraInfo(gameResultQuest->questExtraInfo);
    if (IsLobbyScene())
        if (Lobby* lobby = Lobby::Existing()) lobby->Set3QuestsComplete();
    const std::vector<QuestInfo_Json>* quests = questInfoList();
    if (!quests || quests->empty()) return;
    if (FacebookManager* social = FacebookManager::Instance())
        for (const QuestInfo_Json& q : *quests)
            social->SendAppEventQuestInfo(q.qid, q.q_order, q.q_goal, q.process_value, q.q_goal_num, q.q_reward_1_num,
                                          q.q_reward_1, false, false);
    GameGlobalData::questProcessBy = 2;
}

// ---- quests ----

void NetworkManager::AskNewQuestForServer() {
    SendCommand(
        engine::DumpJson(Command("quest_process", 0, CommonParams())),
        [this](const engine::HttpRequest& response, const std::string& cmd, int retryCount) {
            const std::optional<engine::Json> list = ReplyList(*this, response, cmd, retryCount);
            if (list && list->is_array() && !list->empty() && ItemAt((*list)[0], 0))
                ParseGameResultForQuest(engine::DumpJson((*list)[0]));
            if (IsLobbyScene() && POPUP_DEFINE::POPUP_STATE() == POPUP_DEFINE::POPUP_QUEST)
                if (QuestPopup* board = QuestPopup::Instance()) board->InitPopup();
            ShowLoadingAnimation(false, false);
        },
        [this](int) {
            engine::Debug::LogWarning("error");
            ShowLoadingAnimation(false, false);
        },
        "");
}

void NetworkManager::GameResulttBox(bool isSuccess, int score, int level, int moves, int addMove, int item1,
                                    int item2, int item3, int item4, int item5, int resultReason, bool isQuit) {
    HWShareConditionManager* share = ShareConditions();
    FacebookManager* social = FacebookManager::Instance();
    LocalDataManager* local = LocalDataManager::Instance();
    const int treasureLevel = GameGlobalData::NowPlayTreasureLevel;
    if (isSuccess) {
        if (share) {
            share->IncreaseTreasureSuccessCount();
            if (!share->treasureFailCounter.IsGreater()) share->treasureFailCounter.Reset();
            share->SetNoMoreMoveClear(moves == 0);
        }
        if (social) {
            social->SendAppEventTreasureLevelClear(treasureLevel, moves);
            social->SendAppEventLevelClearedUsingMove();
        }
        if (local) local->ClearBuyingMove5History(treasureLevel, true);
        if (treasureLevel == 5 || treasureLevel == 10) ShowLoadingAnimation(true, true);
        // This clear's box comes with its own reply: an earlier box is never shown or given again.
        if (treasureLevel == 5 || treasureLevel == 10) treasureResult.reset();
        isSuceesTreasureResult = true;
        ++GameGlobalData::sessionCleartCount;
        GameGlobalData::continuous_fail_count = 0;
    } else {
        if (share) {
            share->treasureSuccessCounter.Reset();
            share->IncreaseTreasureFailCount();
        }
        if (local) local->SetTreasureLevelFailCount(treasureLevel);
        if (social) {
            social->SendAppEventTreasureLevelFail(treasureLevel, moves, resultReason, isQuit);
            social->SendAppEventLevelFail(moves);
        }
        isSuceesTreasureResult = false;
        ++GameGlobalData::sessionFailCount;
        ++GameGlobalData::continuous_fail_count;
        if (UserInfo_Jons* user = userInfo()) user->game_level_tbox = 1;
    }

    engine::Json params = CommonParams();
    params["score"] = score;
    params["gid"] = level;
    params["tboxID"] = tboxID();
    params["result"] = isSuccess ? "success" : "fail";
    params["moves"] = moves;
    params["addmove"] = addMove;
    const int items[5] = {item1, item2, item3, item4, item5};
    for (int i = 0; i < 5; ++i) params["ingameitem" + std::to_string(i + 1)] = items[i];
    params["resultreason"] = resultReason;
    params[std::string(kRequestIdParam)] = NewRequestId();

    // Every ball's result is kept until it can be posted, the box level's too: a queued clear
    // replays without its box result, which then comes with the server's later records.
    if (!QueuePlayCommand(EnumOfflineDataType::game_end_tbox, params)) {
        ShowLoadingAnimation(false, false);
        isSuceesTreasureResult = false;
        return;
    }
    PostPlayCommand(
        params, engine::DumpJson(Command("game_end_tbox", 0, params)), retry, connectionTimeout, timeout,
        [this](const engine::HttpRequest& response, const std::string& cmd, int retryCount) {
            // The reply carries the box rewards only; ids are masked all the same.
            engine::Debug::Log("Game End tbox : " + engine::HttpRedaction::JsonText(response.Text()));
            ShowLoadingAnimation(false, false);
            std::optional<engine::Json> list = ReplyList(*this, response, cmd, retryCount);
            if (!list) {
                isSuceesTreasureResult = false;
                return;
            }
            if (const engine::Json* item = ReplyItem(*list, 0); item && ItemAt(*item, 0)) {
                if (const auto update = item->find("check_update"); update != item->end())
                    GameGlobalData::updateExist = update->is_string() && update->get<std::string>() == "1";
                const int box = GameGlobalData::NowPlayTreasureLevel;
                if (box == 5 || box == 10) ParseTreasureResult(engine::DumpJson((*item)["result"]));
            }
            isSuceesTreasureResult = false;
        },
        [this](int) {
            engine::Debug::LogWarning("error");
            isSuceesTreasureResult = false;
            ShowLoadingAnimation(false, false);
        },
        "");
}

void NetworkManager::ParseTreasureResult(std::string_view text) {
    engine::JsonResult<TreasureResult_Json> read = engine::FromJson<TreasureResult_Json>(text);
    if (!read.ok()) {
        engine::Debug::Log("okok");
        return;
    }
    treasureResult = std::move(read).value();
    if (treasureResult->rewardInfo.empty()) {
        engine::Debug::Log("okok11");
        return;
    }
    engine::Debug::Log("okok22" + std::to_string(treasureResult->rewardInfo.size()));
}

void NetworkManager::ParseTreasureCheck(std::string_view text) {
    engine::JsonResult<TreasureCheckInfo> read = engine::FromJson<TreasureCheckInfo>(text);
    if (!read.ok()) return;
    treasureCheckInfo = std::move(read).value();
    set_tBoxlevelInfoList(treasureCheckInfo->tboxGameRankList);
    set_tBoxsubLevelInfo(treasureCheckInfo->subTboxGameList);
    set_tBoxRemainTime(treasureCheckInfo->tboxRemainTime);
    set_tBoxRewardList(treasureCheckInfo->tboxRewardList);
    set_tboxID(treasureCheckInfo->tboxID);
}

void NetworkManager::SetLocalReward(int level) {
    const std::vector<TreasureRewardsInfo>* table = tBoxRewardList();
    if (!table) return;
    const auto row =
        std::find_if(table->begin(), table->end(), [level](const TreasureRewardsInfo& r) { return r.gid == level; });
    if (row == table->end()) return;
    if (!treasureResult) treasureResult.emplace();
    treasureResult->rewardInfo.clear();
    const std::pair<int, int> slots[] = {{row->reward_1, row->reward_1_num}, {row->reward_2, row->reward_2_num},
                                         {row->reward_3, row->reward_3_num}, {row->reward_4, row->reward_4_num},
                                         {row->reward_5, row->reward_5_num}};
    for (const auto& [type, amount] : slots)
        if (type != 0) treasureResult->rewardInfo.push_back(TreasureRewardInfo{type, std::to_string(amount)});
}

void NetworkManager::ItemUse(int iid) {
    struct Row {
        int iid;
        const char* name;
        ITEM_USE_HISTORY_TYPE type;
    };
    static constexpr Row kRows[] = {{2, "Ingame Item - Punch Gun", ITEM_USE_HISTORY_TYPE::PUNCH_GUN},
                                    {3, "Ingame Item - Sand Shovel", ITEM_USE_HISTORY_TYPE::SHOVEL},
                                    {4, "Ingame Item - Dart", ITEM_USE_HISTORY_TYPE::DART},
                                    {5, "Ingame Item - Net Gun", ITEM_USE_HISTORY_TYPE::NET_GUN},
                                    {15, "Ingame Item - Scissors", ITEM_USE_HISTORY_TYPE::SISSORS}};
    FacebookManager* social = FacebookManager::Instance();
    bool known = false;
    for (const Row& row : kRows) {
        if (row.iid != iid) continue;
        known = true;
        if (IngameStateManager* state = PlayState()) state->UseItem(iid);
        if (social) social->SendAppEventItemUSED(row.name, iid);
        GameGlobalData::AddItemUseHistory(row.type);
    }
    engine::Json params = CommonParams();
    params["iid"] = iid;
    params["gid"] = GameGlobalData::NowPlayLevel;
    params["champ"] = GameGlobalData::isChampLeagueLevel ? "1" : "0";
    params["crystal"] = GameGlobalData::isChallenge ? "1" : "0";
    if (UserInfo_Jons* user = userInfo())
        for (MyItem_Json& owned : user->myItemList)
            if (owned.iid == iid) {
                --owned.item_cnt;
                break;
            }
    if (social)
        social->SendAppEventItemSpend(
            GameGlobalData::NowPlayLevel,
            GameGlobalData::isChallenge ? "CRYSTAL_TROPHY_CHALLENGE" : "GOLD_TROPHY_CHALLENGE", known ? iid : 0);
    params[std::string(kRequestIdParam)] = NewRequestId();
    if (!QueuePlayCommand(EnumOfflineDataType::item_use, params)) return;
    PostPlayCommand(
        params, engine::DumpJson(Command("item_use", 0, params)), retry, connectionTimeout, timeout, {},
        [this](int) {
            ShowLoadingAnimation(false, false);
            engine::Debug::LogWarning("error");
        },
        "8888_ITEM_USE");
}

void NetworkManager::SendCheckTreasure() {
    engine::Json batch =
        engine::Json::array({Command("get_tbox_info", 0, CommonParams()), Command("user_info", 1, CommonParams())});
    SendCommand(
        engine::DumpJson(batch),
        [this](const engine::HttpRequest& response, const std::string& cmd, int retryCount) {
            std::optional<engine::Json> list = ReplyList(*this, response, cmd, retryCount);
            if (!list) return;
            if (const engine::Json* item = ReplyItem(*list, 0); item && !ItemAt(*item, 0)) {
                ParseTreasureCheck(engine::DumpJson(*item));
                if (IsLobbyScene())
                    if (Lobby* lobby = Lobby::Existing()) lobby->CheckTbox();
            }
            if (const engine::Json* item = ReplyItem(*list, 1); item && ItemAt(*item, 1))
                SetUserInfo((*item)["result"]);
        },
        [](int) { engine::Debug::LogWarning("error"); }, "check_treasure");
}

void NetworkManager::GetLevelCollectData(int gid) {
    if (!HasAccount()) {
        ShowLoadingAnimation(false, false);
        return;
    }
    engine::Json params = CommonParams();
    params["gid"] = gid;
    SendCommand(
        engine::DumpJson(Command("get_game_collect_data", 0, params)),
        [this, gid](const engine::HttpRequest& response, const std::string& cmd, int retryCount) {
            std::optional<engine::Json> list = ReplyList(*this, response, cmd, retryCount);
            if (!list) return;
            const engine::Json* item = ReplyItem(*list, 0);
            if (!JSONObjectExtend::IsSucceeded(item) || !item->contains("result"))
                return;
            if (POPUP_DEFINE::POPUP_STATE() != POPUP_DEFINE::POPUP_LEVELINFO) return;
            const engine::Json& result = (*item)["result"];
            const std::string text = result.is_string() ? result.get<std::string>() : engine::DumpJson(result);
            if (LevelInfoPopup* popup = LevelInfoPopup::Instance()) popup->InitGoal(gid, text);
        },
        [gid](int) {
            // Without the server's goals the open pre-level popup shows the level record's.
            if (POPUP_DEFINE::POPUP_STATE() != POPUP_DEFINE::POPUP_LEVELINFO) return;
            if (LevelInfoPopup* popup = LevelInfoPopup::Instance()) popup->InitGoal(gid, std::nullopt);
        },
        "");
}

void NetworkManager::GetNewOneClearData() {
    engine::Engine::Current().routines().After(
        engine::SecondsToTicks(30.0),
        [this] {
            SendCommand(engine::DumpJson(Command("get_party_info", 0, CommonParams())),
                        [this](const engine::HttpRequest& response, const std::string& cmd, int retryCount) {
                            std::optional<engine::Json> list = ReplyList(*this, response, cmd, retryCount);
                            const engine::Json* item = list ? ReplyItem(*list, 0) : nullptr;
                            if (!item || !item->contains("oneClearInfo")) return;
                            engine::JsonResult<OneClearInfo_Json> info =
                                engine::FromJsonValue<OneClearInfo_Json>((*item)["oneClearInfo"]);
                            if (info.ok()) GameGlobalData::oneClearInfo.UpdateValues(info.value());
                            if (IsLobbyScene())
                                if (Lobby* lobby = Lobby::Existing()) lobby->InitOneClear();
                        },
                        [](int) {}, "");
        },
        false, lifeToken(), true);
}

// ---- the offline replay ----

void NetworkManager::SyncLocalData(std::function<void(bool)> onComplete, std::function<void()> onFail) {
    OfflineDataManager* offline = OfflineDataManager::Instance();
    const LocalDataManager* local = LocalDataManager::Instance();
    if (!offline || !local) {
        if (onFail) onFail();
        return;
    }
    auto batch = std::make_shared<const OfflineDataManager::Batch>(offline->BuildBatch(local->GetHVUID()));
    // The envelope carries the player's id: logged masked.
    engine::Debug::Log("[Net] >>> REQ:SyncLocalData  " + engine::HttpRedaction::JsonText(batch->text));
    ServerProxy::Create()->SendMessage(
        serverURL, batch->text, retry, connectionTimeout, timeout,
        [batch, onComplete, onFail](const engine::HttpRequest& response, const std::string&, int) {
            OfflineDataManager* queue = OfflineDataManager::Instance();
            engine::JsonResult<engine::Json> parsed = engine::ParseJson(response.Text());
            const engine::Json* first = parsed.ok() ? ReplyItem(parsed.value(), 0) : nullptr;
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
            engine::Debug::LogError(std::to_string(code));
            ShowLoadingAnimation(false, false);
            if (onFail) onFail();
        },
        "");
}

// ---- local progress after a clear ----

namespace {

UserInfo_Jons* OwnFriendRow(std::vector<UserInfo_Jons>& friends, const UserInfo_Jons& me) {
    if (me.fb_uid.empty()) return nullptr;
    for (UserInfo_Jons& row : friends)
        if (row.fb_uid == me.fb_uid) return &row;
    return nullptr;
}

std::optional<long long> ScoreOf(const std::string& text) {
    long long value = 0;
    const auto [stop, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || stop != text.data() + text.size()) return std::nullopt;
    return value;
}

} // namespace

void NetworkManager::RefreshRankData(int level, int score, int starPoint) {
    LevelRankingInfo* ranking = GameDataManager::LevelRnakingManager();
    UserInfo_Jons* user = userInfo();
    if (!ranking || !user) return;
    GameRank_Json* entry = ranking->CheckAndAddRankData(level - 1, score, starPoint);
    if (!entry) return;

    const FacebookManager* social = FacebookManager::Instance();
    const bool loggedIn = social && social->isFBLogin;
    std::vector<UserInfo_Jons>* friends = friendsList();

    const std::vector<GameInfo_Json>* levels = levelInfoList();
    const int levelCount = levels ? static_cast<int>(levels->size()) : 0;
    // The level session and the clear popup both report the same clear: the frontier step
    // acts once for it.
    const bool sameClear = lastRefreshedClear_ == std::make_pair(clearSerial_, level);
    lastRefreshedClear_ = {clearSerial_, level};
    if (!sameClear && level <= levelCount && level >= user->game_level) {
        if (level == levelCount) engine::Debug::LogWarning("Last Stage level clear");
        GameGlobalData::isClearLevel = true;
        if (FacebookManager* events = FacebookManager::Instance())
            for (const std::string& name : FacebookManager::RetentionMilestones(level, user->pay_count > 0))
                events->AppsFlyerRetentionEvent(name);
        if (starPoint == 3) ++user->gold_star_point;
        if (starPoint == 4) ++user->crystal_star_point;
        if (loggedIn && friends) {
            if (level == 1) friends->push_back(*user);
            if (UserInfo_Jons* row = OwnFriendRow(*friends, *user)) {
                row->game_level = level;
                row->star_point += starPoint;
                if (starPoint == 3) ++row->gold_star_point;
                if (starPoint == 4) ++row->crystal_star_point;
            }
        }
    }
    if (ScoreOf(entry->best_score).value_or(0) < score) {
        entry->best_score = std::to_string(score);
        entry->nBestScore = score;
    }
    if (entry->star_point < starPoint) {
        entry->star_point = starPoint;
        if (GameDataManager* manager = GameDataManager::Instance()) manager->ADdStarPointToList(level - 1, starPoint);
        if (starPoint == 3) ++user->gold_star_point;
        if (starPoint == 4) ++user->crystal_star_point;
        if (starPoint >= 3 && loggedIn && friends)
            if (UserInfo_Jons* row = OwnFriendRow(*friends, *user)) {
                if (starPoint == 3) ++row->gold_star_point;
                if (starPoint == 4) ++row->crystal_star_point;
            }
    }
    // The clear is part of the saved state from now on, also if the game ends before its result is sent.
    if (GameDataManager* manager = GameDataManager::Instance()) static_cast<void>(manager->SaveTextFileFromJsonData());
}

void NetworkManager::RefreshRankDataTbox(int level, int, int) {
    const std::vector<tBoxGameInfo_Json>* levels = tBoxlevelInfoList();
    const UserInfo_Jons* user = userInfo();
    if (!levels || !user) return;
    if (level < static_cast<int>(levels->size()) && level >= user->game_level_tbox)
        GameGlobalData::isClearLevelTbox = true;
}

// ---- session start ----

namespace {

bool IsTitleScene() {
    const int scene = GameGlobalData::CURRENT_SCENE;
    return scene != GameGlobalData::LOBBY_SCENE && scene != GameGlobalData::INGAME_SCENE;
}

std::string LocaleName() {
    return LocaleManager::LocaleCodeName(LocaleManager::GetSystemLanguageCode());
}

} // namespace

void NetworkManager::StartWithPreviousGameInitData() {
    // The title's own start from the stored state, which then leaves the title once.
    if (const auto titles = engine::FindObjectsOfType<Login>(); !titles.empty()) {
        titles.front()->StartWithPreviousGameInitData();
        return;
    }
    if (GameDataManager* data = GameDataManager::Instance()) data->SetOfflineGameData();
}

void NetworkManager::SendCheckVersionOnly() { engine::Debug::LogError("[NetworkManager] SendCheckVersionOnly"); }

void NetworkManager::SendCheckAuthWithFB(std::string, bool, bool showLoginPopups) {
    ShowLoadingAnimation(true, false);
    proxy->SendCheckAuth([this, showLoginPopups](bool result) {
        const int showing = POPUP_DEFINE::POPUP_STATE();
        POPUP_DEFINE::POPUP_STATE(0);
        POPUP_DEFINE::Clear();
        if (PopupManager* popups = PopupManager::Instance()) popups->ClosePopup(showing);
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
            engine::SceneManager::LoadScene("Lobby");
        });
    });
}

void NetworkManager::OnFailedWithFBLogin() {
    ShowLoadingAnimation(false, false);
    isShowConPopup = false;
    engine::Debug::Log("[NetworkManager] the login's authentication failed");
    // No social login stays without the server login it was made for.
    if (FacebookManager* social = FacebookManager::Instance(); social && !social->fbAccessToken.empty())
        social->FBLogOut();
}

void NetworkManager::SendGameInit(std::string token, bool isLobbyLogin, int mapId, std::function<void(bool)> callback) {
    if (FacebookManager* social = FacebookManager::Instance(); social && social->isFBLogin)
        token = social->fbAccessToken;

    OfflineDataManager* offline = OfflineDataManager::Instance();
    const InternetReachabilityWatcher* watcher = InternetReachabilityWatcher::Instance();
    const LocalDataManager* local = LocalDataManager::Instance();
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
        GameGlobalData::UploadGDPR = false;
        UploadGDPRStatus(GameGlobalData::uploadGDPR_Status);
    }
    isShowSuccessLogin = isShowConPopup ? isLobbyLogin : false;

    engine::Json params = engine::Json::object();
    if (mapId == 1) params["ab_flag"] = "a";
    else if (mapId == 2) params["ab_flag"] = "b";
    int maxLevel = 0;
    if (const GameDataManager* data = GameDataManager::Instance())
        if (engine::FileResult<int> count = data->GetCachedLevelDataCount(); count.ok()) maxLevel = count.value();
    params["MAX_LEVEL"] = maxLevel;
    params["locale"] = LocaleName();
    if (HasAccount()) {
        AddDeviceAndVersionAndHVUID(params);
        if (!token.empty()) params["access_token"] = token;
    }
    SendCommand(
        engine::DumpJson(Command("game_init_v2", 0, params)),
        [this, callback](const engine::HttpRequest& response, const std::string&, int) {
            if (LocalDataManager* device = LocalDataManager::Instance(); device && device->GetFirstTitleShow() == 0)
                device->SetFirstTitleShow(1);
            bool result = false;
            if (IsResponseNull(response.Text())) {
                if (IsTitleScene()) StartWithPreviousGameInitData();
                else PostPopupProcess();
            } else if (GameDataManager* data = GameDataManager::Instance()) {
                result = data->SetAllGameData(response.Text()).ok();
                if (result) {
                    downloadGameInitCompleted = true;
                    GameGlobalData::NowPlayLevel = 0;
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

void NetworkManager::OnFailedInitGameData(int code) {
    engine::Debug::Log(engine::Format("error gameInit : {0}", code));
    ShowLoadingAnimation(false, false);
    if (IsTitleScene()) StartWithPreviousGameInitData();
    else if (GameGlobalData::CURRENT_SCENE == GameGlobalData::INGAME_SCENE) engine::SceneManager::LoadScene("Lobby");
    else PostPopupProcess();
}

void NetworkManager::PostPopupProcess() {
    const int scene = GameGlobalData::CURRENT_SCENE;
    if (scene != GameGlobalData::LOBBY_SCENE && scene != GameGlobalData::INGAME_SCENE) return;
    // A popup that waited on the failed request steps aside for the connection popup.
    const int shown = POPUP_DEFINE::GetNowPopupState();
    if (shown == POPUP_DEFINE::POPUP_LEVELINFO) {
        if (LevelInfoPopup* popup = LevelInfoPopup::Instance()) popup->Close();
    } else if (shown == POPUP_DEFINE::POPUP_LIFESHOP) {
        if (scene == GameGlobalData::LOBBY_SCENE) {
            if (LifeShopPopup* popup = LifeShopPopup::Instance()) popup->Close();
        } else if (InGameLifeShopPopup* popup = InGameLifeShopPopup::Instance()) {
            popup->Close();
        }
    } else if (shown == POPUP_DEFINE::POPUP_RANKING && scene == GameGlobalData::LOBBY_SCENE) {
        if (RankingPopup* popup = RankingPopup::Instance()) popup->OnClose();
    } else if (shown == POPUP_DEFINE::POPUP_MESSAGE) {
        if (scene == GameGlobalData::LOBBY_SCENE) {
            if (MessagePopup* popup = MessagePopup::Instance()) popup->Close();
        } else if (InGameMessagePopup* popup = InGameMessagePopup::Instance()) {
            popup->Close();
        }
    } else if (shown == POPUP_DEFINE::POPUP_LOBBYOPTION && scene == GameGlobalData::LOBBY_SCENE) {
        if (OptionPopup* popup = OptionPopup::Instance()) popup->Close();
    }
    POPUP_DEFINE::Add(POPUP_DEFINE::POPUP_CONNECTION);
}

engine::Observable<NetworkManager::NETWORK_ERROR_CODE> NetworkManager::GetCountryCode() {
    return engine::Observable<>::Create<NETWORK_ERROR_CODE>([this](engine::Observer<NETWORK_ERROR_CODE> down)
                                                                -> engine::Subscription {
        // Without the service's address or key there is no lookup and no code.
        if (ServiceSettings::IpApiHost().empty() || ServiceSettings::IpApiKey().empty()) {
            down.OnCompleted();
            return {};
        }
        engine::HttpOptions options = ServerPostOptions(connectionTimeout, timeout);
        options.secretUrl = true;   // the key is in the query
        auto request = engine::Engine::Current().http().Get(
            GameConstant::IP_API_URL(), std::move(options), [this, down](engine::HttpRequest& done) {
                if (!done.HasResponse() || done.IsHttpError()) {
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
            const engine::Json* first = parsed.ok() ? ReplyItem(parsed.value(), 0) : nullptr;
            if (onFinished) onFinished(JSONObjectExtend::IsSucceeded(first));
        },
        [onFinished](int) {
            if (onFinished) onFinished(false);
        },
        "");
}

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
                    down.OnNext(false);
                    down.OnCompleted();
                });
    });
}

void NetworkManager::BackgroundSave(int status) { StartCoroutine(gdprSaver(status)); }

engine::Routine NetworkManager::gdprSaver(int status) {
    co_await engine::WaitForSeconds(60.0);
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
    AddDeviceAndVersionAndHVUID(params);
    ServerProxy::Create()->SendMessage(serverURL, engine::DumpJson(Command("appevent", 0, params)), 0,
                                       connectionTimeout, timeout, {}, {}, "");
}

void NetworkManager::SendGameSuccess(int level) {
    engine::Json params = engine::Json::object();
    const FacebookManager* social = FacebookManager::Instance();
    params["access_token"] = social ? social->fbAccessToken : std::string();
    params["level"] = level;
    params["num"] = 1;
    ServerProxy::Create()->SendMessage(serverURL, engine::DumpJson(Command("social_og", 0, params)), 0,
                                       connectionTimeout, timeout, {}, {}, "");
}

void NetworkManager::SendReviewEvent(int rate) {
    engine::Json params = CommonParams();
    params["rate"] = rate;
    RequestSend({{"commands", engine::DumpJson(Command("action_rate", 0, params))}});
}

// ---- advertisement rewards and the one-time gifts ----

namespace {

// One of the device's advertisement allowances, or none before any game data.
int* AdCounter(int UserGameDataContainer::*member) {
    UserGameDataContainer* record = Record();
    return record ? &(record->*member) : nullptr;
}

void Lower(int* counter) {
    if (counter) --*counter;
}

} // namespace

void NetworkManager::SendAdReward(std::string_view cmd, int* counter, std::optional<int> rewardId,
                                  std::function<void()> OnSuccessed, std::function<void()> OnFailed) {
    Lower(counter);
    ShowLoadingAnimation(true, true);
    engine::Json params = CommonParams();
    // The reward id goes only with an account, like the rest of the params.
    if (rewardId && HasAccount()) params["reward_id"] = *rewardId;
    SendCommand(
        engine::DumpJson(Command(cmd, 0, std::move(params))),
        [this, OnSuccessed](const engine::HttpRequest&, const std::string&, int) {
            if (OnSuccessed) OnSuccessed();
            ShowLoadingAnimation(false, false);
        },
        [this, OnFailed](int) {
            if (OnFailed) OnFailed();
            ShowLoadingAnimation(false, false);
        },
        "");
}

void NetworkManager::WatchingAdForLife(std::function<void()> OnSuccessed, std::function<void()> OnFailed) {
    SendAdReward("life_view_ad", AdCounter(&UserGameDataContainer::ad_life_available_cnt), std::nullopt,
                 std::move(OnSuccessed), std::move(OnFailed));
}

void NetworkManager::WatchingAdForBooster(int rewardId, std::function<void()> OnSuccessed,
                                          std::function<void()> OnFailed) {
    SendAdReward("game_fail_view_ad", AdCounter(&UserGameDataContainer::ad_booster_available_cnt), rewardId,
                 std::move(OnSuccessed), std::move(OnFailed));
}

void NetworkManager::WatchingAdForBooster_Treasure(int rewardId, std::function<void()> OnSuccessed,
                                                   std::function<void()> OnFailed) {
    SendAdReward("game_fail_tbox_view_ad", AdCounter(&UserGameDataContainer::ad_game_fail_tbox_available_cnt),
                 rewardId, std::move(OnSuccessed), std::move(OnFailed));
}

void NetworkManager::WatchingInterstitial(std::string_view commandName) {
    SendCommand(
        engine::DumpJson(Command(commandName, 0, CommonParams())),
        [](const engine::HttpRequest&, const std::string&, int) {}, [](int) {}, "");
}

void NetworkManager::WatchingAdForCOIN(std::function<void()> OnSuccessed, std::function<void()> OnFailed) {
    Lower(AdCounter(&UserGameDataContainer::ad_coin_available_cnt));
    ShowLoadingAnimation(true, true);
    engine::Json batch = engine::Json::array(
        {Command("coin_view_ad", 0, CommonParams()), Command("user_info", 1, CommonParams())});
    SendCommand(
        engine::DumpJson(batch),
        [this, OnSuccessed, OnFailed](const engine::HttpRequest& response, const std::string& cmd, int retryCount) {
            ShowLoadingAnimation(false, false);
            // Success means the server granted the coins and sent the record that holds them;
            // anything less would have the player's popup count coins nobody granted.
            std::optional<engine::Json> list = ReplyList(*this, response, cmd, retryCount);
            const engine::Json* grant = list ? ReplyItem(*list, 0) : nullptr;
            const auto success = grant ? grant->find("success") : engine::Json::const_iterator();
            const bool granted = grant && !(success != grant->end() && success->is_boolean() && !success->get<bool>());
            const engine::Json* record = list ? ReplyItem(*list, 1) : nullptr;
            const bool hasRecord = record && ItemAt(*record, 1) && (*record)["result"].is_object() &&
                                   !(*record)["result"].empty() && userInfo();
            if (!granted || !hasRecord) {
                engine::Debug::LogWarning("[PL_NET] coin_view_ad: no grant with the user record in the reply");
                if (OnFailed) OnFailed();
                return;
            }
            SetUserInfo((*record)["result"]);
            if (FacebookManager* social = FacebookManager::Instance())
                social->SendAppEventCoinEarned(1, "AD Watching Reward", false, false);
            if (OnSuccessed) OnSuccessed();
        },
        [this, OnFailed](int) {
            ShowLoadingAnimation(false, false);
            if (OnFailed) OnFailed();
        },
        "");
}

void NetworkManager::Statistics_WatchingAD(GameConstant::ADType adType, GameConstant::ADActionType act, int level) {
    engine::Json params = CommonParams();
    params["action_type"] = static_cast<int>(adType);
    params["action_act"] = static_cast<int>(act);
    params["gid"] = level;
    RequestSend({{std::string(kCommandsField), engine::DumpJson(Command("action_ad", 0, std::move(params)))}});
}

void NetworkManager::SetAdLog(GameConstant::ADType adType, bool isAdStart, std::string_view log1,
                              std::string_view log2, std::string_view log3) {
    engine::Json params = engine::Json::object();
    AddDeviceAndVersionAndHVUID(params);   // always, also without an account
    const UserInfo_Jons* user = userInfo();
    params["game_level"] = user ? user->game_level : 0;
    params["ad_type"] = static_cast<int>(adType);
    params["log_1"] = std::string(log1);
    params["log_2"] = std::string(log2);
    params["log_3"] = std::string(log3);
    params["log_type"] = isAdStart ? 0 : 1;
    RequestSend({{std::string(kCommandsField), engine::DumpJson(Command("set_ad_log", 0, std::move(params)))}});
}

void NetworkManager::SendEarnIngameBoosterByAD(int rewardId, int flag, std::function<void(bool)> OnFinished) {
    engine::Json params = engine::Json::object();
    const LocalDataManager* local = LocalDataManager::Instance();
    params["hv_uid"] = local ? local->GetHVUID() : std::string(GameConstant::EMPTY_HV_UID);
    params["flag"] = flag;
    params["reward_id"] = rewardId;
    SendCommand(
        engine::DumpJson(Command("game_booster_view_ad", 0, std::move(params))),
        [OnFinished](const engine::HttpRequest&, const std::string&, int) {
            if (OnFinished) OnFinished(true);
        },
        [OnFinished](int) {
            if (OnFinished) OnFinished(false);
        },
        "");
}

bool NetworkManager::IsEarnFreeLifeForFirstZeroLife() const {
    const UserInfo_Jons* user = userInfo();
    return user && user->life_once_received == 1;
}

bool NetworkManager::IsEarnFreeMoveForFirstFail() const {
    const UserInfo_Jons* user = userInfo();
    return user && user->move_once_received == 1;
}

void NetworkManager::SetEarnFreeLifeForFirstZeroLife() {
    if (UserInfo_Jons* user = userInfo()) user->life_once_received = 1;
    if (LocalDataManager* local = LocalDataManager::Instance()) local->SetFirstZeroLifeEarned();
    engine::Json params = CommonParams();
    params["iid"] = GameGlobalData::iid_FIRST_FREE_LIFE;
    SendCommand(
        engine::DumpJson(Command("set_life_once", 0, std::move(params))),
        [this](const engine::HttpRequest& response, const std::string& cmd, int retryCount) {
            std::optional<engine::Json> list = ReplyList(*this, response, cmd, retryCount);
            const engine::Json* first = list ? ReplyItem(*list, 0) : nullptr;
            if (first && first->contains("success")) engine::Debug::Log("[PL_NET] set_life_once success");
        },
        [](int) {}, "");
}

void NetworkManager::SetEarnFreeMoveForFirstFail(std::function<void()> OnFinished) {
    if (UserInfo_Jons* user = userInfo()) user->move_once_received = 1;
    if (LocalDataManager* local = LocalDataManager::Instance()) local->SetFirstFreeMoveEarned();
    engine::Json params = CommonParams();
    params["iid"] = 1;
    params["bundle_id"] = 1;
    SendCommand(
        engine::DumpJson(Command("set_move_once", 0, std::move(params))),
        [OnFinished](const engine::HttpRequest&, const std::string&, int) {
            if (OnFinished) OnFinished();
        },
        [OnFinished](int) {
            if (OnFinished) OnFinished();
        },
        "");
}


// ==== social commands: the request dialog's results to the server ====

void NetworkManager::AddSocialCommonParams(engine::Json& params) {
    if (GameGlobalData::hv_uid != GameConstant::EMPTY_HV_UID) {
        AddDeviceAndVersionAndHVUID(params);
        return;
    }
    const LocalDataManager* local = LocalDataManager::Instance();
    const std::string stored = local ? local->GetHVUID() : std::string(GameConstant::EMPTY_HV_UID);
    if (stored == GameConstant::EMPTY_HV_UID) return;
    GameGlobalData::SetHVUID(stored);
    AddDeviceAndVersionAndHVUID(params);
}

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

// ==== portraits ====

namespace {

// The portrait file of an id when it is usable: longer than 100 bytes.
std::optional<engine::FileSystem::path> UsablePortraitFile(std::string_view id) {
    const std::optional<engine::FileSystem::path> file = SocialId::PortraitFile(id);
    if (!file || !engine::FileSystem::Exists(*file)) return std::nullopt;
    const engine::FileResult<std::uintmax_t> length = engine::FileSystem::Length(*file);
    if (!length.ok() || length.value() < NetworkManager::kMinPortraitFileBytes) return std::nullopt;
    return file;
}

} // namespace

std::string NetworkManager::DefaultPicture() {
    const ImageManager* images = ImageManager::Instance();
    if (images && !images->textureDefaultPic.empty()) return images->textureDefaultPic;
    return "default_portrait";
}

std::optional<std::string> NetworkManager::DecodePicture(std::span<const std::uint8_t> bytes) {
    std::optional<engine::RgbaImage> image = engine::DecodeImage(bytes);
    if (!image) return std::nullopt;
    return engine::RuntimeSprites::Add("portrait", std::move(*image));
}

engine::HttpOptions NetworkManager::PictureGetOptions(std::weak_ptr<const void> owner) {
    engine::HttpOptions options;
    options.connectTimeout = kPictureTimeout / 2.0;
    options.timeout = kPictureTimeout;
    options.followRedirects = false;
    options.maxBodyBytes = kMaxPictureBytes;
    options.owner = std::move(owner);
    return options;
}

std::string NetworkManager::getUserProfilePicSrc(std::string_view uid) {
    const std::string graph = SocialId::GraphUrl();
    if (graph.empty() || !SocialId::IsSafe(uid)) return {};
    return graph + "/" + SocialId::UrlEncode(uid) + "/picture?width=50&height=50";
}

bool NetworkManager::GetPortraitFromCache(std::string_view fbuid, const ResponseImgDelegate& Setter) const {
    if (const auto found = userPictureDictionary.find(fbuid); found != userPictureDictionary.end()) {
        if (Setter) Setter(found->second);
        return true;
    }
    if (Setter) Setter(DefaultPicture());
    return false;
}

bool NetworkManager::IsPortraitExistInStorage(std::string_view fbuid) const {
    const std::optional<engine::FileSystem::path> file = SocialId::PortraitFile(fbuid);
    return file && engine::FileSystem::Exists(*file);
}

std::uint64_t NetworkManager::SubPortraitReady(PortraitReady OnComplete) {
    const std::uint64_t handle = nextPortraitHandle_++;
    NotifierPortraitReady.emplace_back(handle, std::move(OnComplete));
    return handle;
}

void NetworkManager::UnsubPortraitReady(std::uint64_t handle) {
    std::erase_if(NotifierPortraitReady, [handle](const auto& entry) { return entry.first == handle; });
}

void NetworkManager::NotifyPortraitReady(const std::string& fbuid) {
    // A snapshot: subscribers leave while they are told.
    const auto subscribers = NotifierPortraitReady;
    for (const auto& [handle, callback] : subscribers) {
        const bool stillThere = std::any_of(NotifierPortraitReady.begin(), NotifierPortraitReady.end(),
                                            [h = handle](const auto& entry) { return entry.first == h; });
        if (stillThere && callback) callback(fbuid);
    }
}

std::uint64_t NetworkManager::GetPortraitFromStorage(std::string fbuid, PortraitReady OnComplete) {
    const std::uint64_t handle = SubPortraitReady(std::move(OnComplete));
    if (const std::optional<engine::FileSystem::path> file = UsablePortraitFile(fbuid))
        StartCoroutine(LoadTextureFromStorage(std::move(fbuid), file->string()));
    return handle;
}

engine::Routine NetworkManager::LoadTextureFromStorage(std::string fbuid, std::string path) {
    co_await engine::NextFrame{};   // the loader's read completes in a later frame
    engine::BytesResult bytes = engine::FileSystem::ReadAllBytes(path);
    if (!bytes.ok()) co_return;
    std::optional<std::string> picture = DecodePicture(bytes.value());
    if (!picture) {
        engine::Debug::LogWarning("[PORTRAIT] a stored portrait does not decode");
        co_return;
    }
    userPictureDictionary.try_emplace(fbuid, *picture);
    if (!NotifierPortraitReady.empty()) NotifyPortraitReady(fbuid);
}

std::uint64_t NetworkManager::RequestDownLoadPortrait(std::string fbuid, PortraitReady OnComplete) {
    const std::uint64_t handle = SubPortraitReady(std::move(OnComplete));
    const std::string url = getUserProfilePicSrc(fbuid);
    if (url.empty()) return handle;   // no graph address or an id that is not plain: the default stays
    engine::Ref<NetworkManager> self(this);
    engine::Engine::Current().http().Get(url, PictureGetOptions(lifeToken()),
                                         [self, fbuid](engine::HttpRequest& done) {
                                             NetworkManager* live = self.get();
                                             if (!live || !done.Succeeded()) return;
                                             std::optional<std::string> picture = DecodePicture(done.Bytes());
                                             if (!picture) return;   // not a picture: nothing kept
                                             if (const auto file = SocialId::PortraitFile(fbuid))
                                                 if (const engine::FileStatus written =
                                                         engine::FileSystem::WriteAllBytes(*file, done.Bytes());
                                                     !written.ok())
                                                     engine::Debug::LogWarning("[PORTRAIT] not stored: " +
                                                                               written.error());
                                             live->userPictureDictionary.try_emplace(fbuid, *picture);
                                             if (!live->NotifierPortraitReady.empty()) live->NotifyPortraitReady(fbuid);
                                         });
    return handle;
}

void NetworkManager::GetImage(std::string uid, ResponseImgDelegate mResponseImgDelegate) {
    if (!SocialId::IsSafe(uid)) {
        if (mResponseImgDelegate) mResponseImgDelegate(DefaultPicture());
        return;
    }
    if (const std::optional<engine::FileSystem::path> file = UsablePortraitFile(uid)) {
        // LoadTexture2D: the file's picture, or nothing when it does not read or decode.
        engine::BytesResult bytes = engine::FileSystem::ReadAllBytes(*file);
        if (bytes.ok() && !bytes.value().empty())
            if (std::optional<std::string> picture = DecodePicture(bytes.value()); picture && mResponseImgDelegate)
                mResponseImgDelegate(*picture);
        return;
    }
    if (GameGlobalData::useDefaultProfile == 1) {
        if (mResponseImgDelegate) mResponseImgDelegate(DefaultPicture());
        return;
    }
    SendRequest(std::move(uid), std::move(mResponseImgDelegate));
}

void NetworkManager::SendRequest(std::string uid, ResponseImgDelegate mResponseImgDelegate) {
    const std::string url = getUserProfilePicSrc(uid);
    if (url.empty()) {
        // No graph address: the default picture.
        if (mResponseImgDelegate) mResponseImgDelegate(DefaultPicture());
        return;
    }
    engine::Engine::Current().http().Get(
        url, PictureGetOptions(lifeToken()), [uid, delegate = std::move(mResponseImgDelegate)](engine::HttpRequest& done) {
            if (!done.Succeeded()) return;
            std::optional<std::string> picture = DecodePicture(done.Bytes());
            if (!picture) return;
            if (const auto file = SocialId::PortraitFile(uid))
                if (const engine::FileStatus written = engine::FileSystem::WriteAllBytes(*file, done.Bytes());
                    !written.ok())
                    engine::Debug::LogWarning("[PORTRAIT] not stored: " + written.error());
            if (delegate) delegate(*picture);
        });
}

void NetworkManager::LoadFriendPictures() { StartCoroutine(LoadingPictures()); }

engine::Routine NetworkManager::LoadingPictures() {
    std::vector<std::string> ids;
    if (const std::vector<UserInfo_Jons>* friends = friendsList())
        for (const UserInfo_Jons& friendRecord : *friends) ids.push_back(friendRecord.fb_uid);
    engine::Ref<NetworkManager> self(this);
    for (const std::string& id : ids) {
        tempTexture.clear();
        if (id.empty()) continue;
        GetImage(id, [self](const std::string& picture) {
            if (NetworkManager* live = self.get()) live->SetPhoto(picture);
        });
        // One picture at a time; a picture that never comes holds the rest up for a bounded while.
        const float started = engine::Time::realtimeSinceStartup();
        while (tempTexture.empty() && engine::Time::realtimeSinceStartup() - started < kFriendPictureWait)
            co_await engine::NextFrame{};
        if (tempTexture.empty()) {
            engine::Debug::Log("[PORTRAIT] a friend's picture did not come; the preload goes on");
            continue;
        }
        userPictureDictionary.try_emplace(id, tempTexture);
    }
}

// ---- shop commands ----

namespace {

// How an item's coin purchase is reported once the server answered it.
struct ItemBuyRow {
    int iid;
    const char* buyText;        // the item-buy event's text
    int historySlot;            // in-level purchase history slot; -1 none
    const char* category;       // the coin-consumed event's
    const char* packText;       // its text for bundle 1
    COIN_CONSUME_SUBCATEGORY subCategory;
};
constexpr ItemBuyRow kItemBuyRows[] = {
    {1, "OutOfMove Plus5", -1, "Move+", "Move+ Pack : 5 Moves(1)", COIN_CONSUME_SUBCATEGORY::MOVE_PLUS},
    {2, "Punch gun", 0, "In-Game Item", "Punch-gun Pack 1 : 1 Items(2)", COIN_CONSUME_SUBCATEGORY::PUNCH_GUN},
    {3, "Sand shovel", 1, "In-Game Item", "Sand-Shovel Pack 1 : 1 Items(3)", COIN_CONSUME_SUBCATEGORY::SAND_SHOVEL},
    {4, "Cross dart", 2, "In-Game Item", "Cross-dart Pack 1 : 1 Items(4)", COIN_CONSUME_SUBCATEGORY::CROSS_DART},
    {5, "Net gun", 3, "In-Game Item", "Net-Gun Pack 1 : 1 Items(5)", COIN_CONSUME_SUBCATEGORY::NET_GUN},
    {6, "Start Ufo", -1, "Booster", "Special UFO Pack 1 : 1 Items(6)", COIN_CONSUME_SUBCATEGORY::SPECIAL_UFO},
    {7, "Start Turtle", -1, "Booster", "Special Turtle Pack 1 : 1 Items(7)", COIN_CONSUME_SUBCATEGORY::SPECIAL_TURTLE},
    {8, "Start Plus3", -1, "Booster", "Special 3Move Pack 1 : 1 Items(8)",
     COIN_CONSUME_SUBCATEGORY::SPECIAL_MOVE_PLUS_3},
    {15, "Scissors", 4, "In-Game Item", "Scissors Pack 1 : 1 Items(15)", COIN_CONSUME_SUBCATEGORY::SCISSORS},
};
constexpr int kMovePackItemId = 1;

// The coin-consumed text of a bundle; none for a bundle outside 1..3.
std::optional<std::string> PackText(const ItemBuyRow& row, int bundleId) {
    std::string text = row.packText;
    if (row.iid == kMovePackItemId) return bundleId >= 1 && bundleId <= 3 ? std::optional(text) : std::nullopt;
    constexpr std::string_view kFirst = "Pack 1 : 1 Items";
    const std::size_t at = text.find(kFirst);
    switch (bundleId) {
    case 1: return text;
    case 2: return text.replace(at, kFirst.size(), "Pack 2 : 5 Items");
    case 3: return text.replace(at, kFirst.size(), "Pack 3 : 10 Items");
    default: return std::nullopt;
    }
}

int BundleItemCount(int bundleId) { return bundleId == 2 ? 5 : bundleId == 3 ? 10 : 1; }

// A reply item that says in so many words that the server refused.
bool ReportsFailure(const engine::Json& item) {
    const auto success = item.find("success");
    return success != item.end() && success->is_boolean() && !success->get<bool>();
}

// The purchase item at position 0 counts as the server's grant: present, not refused, and
// not the "result_code" 0 that answers a purchase no longer pending.
bool PurchaseGranted(const engine::Json* item, const std::string& pendingHash, std::string_view cmd) {
    if (!item) {
        engine::Debug::LogWarning("[Net] <<< RECV: " + std::string(cmd) + " reply holds no purchase result");
        return false;
    }
    if (ReportsFailure(*item)) {
        engine::Debug::LogWarning("[Net] <<< RECV: " + std::string(cmd) + " refused by the server");
        return false;
    }
    if (!ItemAt(*item, 0)) {
        engine::Debug::LogWarning("[Net] <<< RECV: " + std::string(cmd) + " reply holds no purchase result");
        return false;
    }
    const auto code = item->find("result_code");
    if (code != item->end() && ReadInt(*code) == 0 && pendingHash.empty()) {
        engine::Debug::LogWarning("[Net] <<< RECV: " + std::string(cmd) + " answers a purchase no longer pending");
        return false;
    }
    return true;
}

} // namespace

std::string NetworkManager::NewRequestHash() {
    std::random_device device;
    std::array<std::uint8_t, 16> bytes{};
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        const std::uint32_t word = device();
        for (std::size_t b = 0; b < 4; ++b) bytes[i + b] = static_cast<std::uint8_t>(word >> (8 * b));
    }
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);   // version 4: random
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);   // the standard variant
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0x0F];
    }
    return text;
}

void NetworkManager::ItemBuy(int iid, int bundleId, const std::string& buyType) {
    ShowLoadingAnimation(true, true);
    buyId = iid;
    buyBundleId = bundleId;
    if (iid == kMovePackItemId) {
        if (FacebookManager* social = FacebookManager::Instance()) social->SendAppEventItemSpend("OutOfMove plus 5");
        ++GameGlobalData::move5ItemCount;
        GameGlobalData::AddItemUseHistory(ITEM_USE_HISTORY_TYPE::MOVE_PACK);
    }
    const UserInfo_Jons* user = userInfo();
    diffItemCoin = user ? user->coin : 0;

    itemBuyHash = NewRequestHash();
    engine::Json params = CommonParams();
    params["iid"] = iid;
    params["bundle_id"] = bundleId;
    params["champ"] = GameGlobalData::isChampLeagueLevel ? "1" : "0";
    params["buy_type"] = buyType;
    if (iid >= 2 && iid <= 5) params["crystal"] = GameGlobalData::isChallenge ? "1" : "0";
    params["hash"] = itemBuyHash;
    params["gid"] = GameGlobalData::NowPlayLevel != 0 ? GameGlobalData::NowPlayLevel : (user ? user->game_level : 0);
    const engine::Json batch = engine::Json::array(
        {Command("item_buy", 0, std::move(params)), Command("user_info", 1, CommonParams()),
         Command("user_item", 2, CommonParams())});

    OfflineDataManager* offline = OfflineDataManager::Instance();
    if (offline && offline->IsOfflineDataExist()) {
        tempItemBuy = engine::DumpJson(batch);
        engine::Debug::Log("[Sync] BuyItem");
        // The purchase goes out after the replay whichever way it ends: a failed replay (or
        // none, without an account) must not swallow the purchase and leave the wait up.
        // A failed replay has taken the wait display down; the purchase puts it back up.
        offline->SyncOfflineData([this](bool) { PostItemBuy(tempItemBuy); },
                                 [this] {
                                     ShowLoadingAnimation(true, true);
                                     PostItemBuy(tempItemBuy);
                                 });
        return;
    }
    PostItemBuy(engine::DumpJson(batch));
}

void NetworkManager::PostItemBuy(std::string message) {
    SendCommand(
        std::move(message),
        [this](const engine::HttpRequest& response, const std::string& cmd, int retryCount) {
            OnItemBuyReply(response.Text(), cmd, retryCount);
        },
        [this](int code) { OnItemBuyFailed(code); }, "8888_ITEM_BUY");
}

void NetworkManager::OnItemBuyReply(std::string_view body, const std::string& cmd, int retryCount) {
    // The body holds the user record: logged masked.
    engine::Debug::Log("[Net] <<< RECV: item_buy " + engine::HttpRedaction::JsonText(body));
    const std::optional<engine::Json> list = ReadReplyItems(body, cmd, retryCount);
    bool success = list && PurchaseGranted(ReplyItem(*list, 0), itemBuyHash, "item_buy");
    if (success) {
        if (const engine::Json* item = ReplyItem(*list, 1); item && ItemAt(*item, 1)) SetUserInfo((*item)["result"]);
        if (const engine::Json* item = ReplyItem(*list, 2); item && ItemAt(*item, 2))
            UserItemHandler((*item)["result"]);
    }
    ReportItemBuy();
    ShowLoadingAnimation(false, false);

    if (GameGlobalData::CURRENT_SCENE == GameGlobalData::INGAME_SCENE) {
        switch (POPUP_DEFINE::POPUP_STATE()) {
        case POPUP_DEFINE::POPUP_CONTINUE:
            // Five moves only for a purchase the server granted; otherwise the offer is made again.
            if (ComtinuePopup* offer = ComtinuePopup::Instance()) {
                if (success)
                    offer->Close1();
                else
                    offer->OnItemBuyFailed();
            }
            break;
        case POPUP_DEFINE::POPUP_INGAMEITEMSHOP:
            if (ItemShopPopup* shop = ItemShopPopup::Instance()) {
                if (success)
                    shop->OnItemBuySuccessed();
                else
                    shop->Close();
            }
            break;
        case POPUP_DEFINE::POPUP_QUESTCONINUE:
            // The loss warnings, like the offer: five moves only when granted, else their buttons back.
            if (QuestContinuePopup* warning = QuestContinuePopup::Instance()) {
                if (success)
                    warning->Close1();
                else
                    warning->OnItemBuyFailed();
            }
            break;
        case POPUP_DEFINE::POPUP_PARTYTIME_CONTINUE:
            if (PartyTimeContinuePopup* warning = PartyTimeContinuePopup::Instance()) {
                if (success)
                    warning->Close1();
                else
                    warning->OnItemBuyFailed();
            }
            break;
        case POPUP_DEFINE::POPUP_TREASURECONTINUE:
            // A failed purchase leaves the popup held: the reply's failure popup covers it.
            if (success)
                if (TreasureContinuePopup* popup = TreasureContinuePopup::Instance()) popup->Close3();
            break;
        case POPUP_DEFINE::POPUP_ITEMRECOMMEND:
            if (InGameItemRecommedPopup* advice = InGameItemRecommedPopup::Instance()) {
                if (success)
                    advice->OnItemBuySuccessed();
                else
                    advice->Close();
            }
            break;
        default: break;
        }
    } else if (GameGlobalData::CURRENT_SCENE == GameGlobalData::LOBBY_SCENE) {
        const int shown = POPUP_DEFINE::GetNowPopupState();
        if (shown == POPUP_DEFINE::POPUP_LOBBYITEMSHOP) {
            if (LobbyItemShopPopup* shop = LobbyItemShopPopup::Instance()) {
                if (success)
                    shop->OnItemBuySuccessed();
                else
                    shop->Close();
            }
        } else if (shown == POPUP_DEFINE::POPUP_ITEMRECOMMEND) {
            if (LobbyItemRecommedPopup* advice = LobbyItemRecommedPopup::Instance()) {
                if (success)
                    advice->OnItemBuySuccessed();
                else
                    advice->Close();
            }
        }
    }
    itemBuyHash.clear();
}

void NetworkManager::ReportItemBuy() {
    const auto found = std::find_if(std::begin(kItemBuyRows), std::end(kItemBuyRows),
                                    [this](const ItemBuyRow& row) { return row.iid == buyId; });
    if (found == std::end(kItemBuyRows)) return;
    const ItemBuyRow& row = *found;
    FacebookManager* social = FacebookManager::Instance();
    const UserInfo_Jons* user = userInfo();
    const int spent = diffItemCoin - (user ? user->coin : diffItemCoin);
    const std::optional<std::string> packText = PackText(row, buyBundleId);
    const auto consumed = [&] {
        if (social && packText) social->SendAppEventConsumeCoin(spent, row.category, *packText, row.subCategory);
    };
    if (row.iid == kMovePackItemId) {
        consumed();
        if (social) {
            social->SendAppEventItemBuy(row.buyText);
            social->SendAppEventMovePurchase();
        }
        if (LocalDataManager* local = LocalDataManager::Instance())
            local->UpdateBuyingMove5History(GameGlobalData::isTreauseLevel ? GameGlobalData::NowPlayTreasureLevel
                                                                            : GameGlobalData::NowPlayLevel,
                                            GameGlobalData::isTreauseLevel);
        return;
    }
    if (social) social->SendAppEventItemBuy(row.buyText);
    if (row.historySlot >= 0) SaveIngameItemPurchase(row.historySlot, buyBundleId);
    consumed();
}

void NetworkManager::OnItemBuyFailed(int code) {
    engine::Debug::Log("[NetworkManager] the item purchase request failed (" + std::to_string(code) + ")");
    engine::Debug::LogWarning("error");
    ShowLoadingAnimation(false, false);
    itemBuyHash.clear();
    if (GameGlobalData::CURRENT_SCENE == GameGlobalData::INGAME_SCENE) {
        const int shown = POPUP_DEFINE::POPUP_STATE();
        if (shown == POPUP_DEFINE::POPUP_INGAMEITEMSHOP) {
            if (ItemShopPopup* shop = ItemShopPopup::Instance()) shop->OnItemBuyFailed();
        } else if (shown == POPUP_DEFINE::POPUP_CONTINUE) {
            // The offer must not stay waiting for a purchase that is over: it is made again.
            if (ComtinuePopup* offer = ComtinuePopup::Instance()) offer->OnItemBuyFailed();
        } else if (shown == POPUP_DEFINE::POPUP_QUESTCONINUE) {
            if (QuestContinuePopup* warning = QuestContinuePopup::Instance()) warning->OnItemBuyFailed();
        } else if (shown == POPUP_DEFINE::POPUP_PARTYTIME_CONTINUE) {
            if (PartyTimeContinuePopup* warning = PartyTimeContinuePopup::Instance()) warning->OnItemBuyFailed();
        }
    } else if (GameGlobalData::CURRENT_SCENE == GameGlobalData::LOBBY_SCENE) {
        if (POPUP_DEFINE::GetNowPopupState() == POPUP_DEFINE::POPUP_LOBBYITEMSHOP)
            if (LobbyItemShopPopup* shop = LobbyItemShopPopup::Instance()) shop->OnItemBuyFailed();
    }
}

void NetworkManager::SaveIngameItemPurchase(int slot, int bundleId) {
    if (LocalDataManager* local = LocalDataManager::Instance())
        local->UpdateInGameItemPurchaseHistory(GameGlobalData::NowPlayLevel, slot, BundleItemCount(bundleId));
}

void NetworkManager::SendLifeBuy() {
    const UserInfo_Jons* user = userInfo();
    diffItemCoin = user ? user->coin : 0;
    ShowLoadingAnimation(true, true);
    heartBuyHash = NewRequestHash();
    engine::Json params = CommonParams();
    params["iid"] = 1;
    params["hash"] = heartBuyHash;
    const engine::Json batch =
        engine::Json::array({Command("life_buy", 0, std::move(params)), Command("user_info", 1, CommonParams())});
    SendCommand(
        engine::DumpJson(batch),
        [this](const engine::HttpRequest& response, const std::string& cmd, int retryCount) {
            OnLifeBuyReply(response.Text(), cmd, retryCount);
        },
        [this](int code) {
            engine::Debug::LogWarning("error");
            NotifyLifeShop(false);
            heartBuyHash.clear();
            ShowLoadingAnimation(false, false);
            static_cast<void>(code);
        },
        "8888_Life_BUY");
}

void NetworkManager::OnLifeBuyReply(std::string_view body, const std::string& cmd, int retryCount) {
    const std::optional<engine::Json> list = ReadReplyItems(body, cmd, retryCount);
    // Lives only for a purchase the server granted; the shop hears either way, so it is
    // never left waiting.
    const bool granted = list && PurchaseGranted(ReplyItem(*list, 0), heartBuyHash, "life_buy");
    if (granted)
        if (const engine::Json* item = ReplyItem(*list, 1); item && ItemAt(*item, 1)) SetUserInfo((*item)["result"]);
    if (list && !list->empty())
        if (FacebookManager* social = FacebookManager::Instance()) {
            const UserInfo_Jons* user = userInfo();
            social->SendAppEventConsumeCoin(diffItemCoin - (user ? user->coin : diffItemCoin), "Life",
                                            "Life Pack : 5 Lives Items(10)", COIN_CONSUME_SUBCATEGORY::LIFE);
        }
    if (granted)
        if (LifeManager* lives = LifeManager::Instance()) lives->AddLifeMax();
    NotifyLifeShop(granted);
    heartBuyHash.clear();
    ShowLoadingAnimation(false, false);
}

void NetworkManager::NotifyLifeShop(bool success) {
    engine::Debug::Log(success ? "[PL_NET] life_buy success" : "[PL_NET] life_buy failed");
    // The twin of the running scene sent the refill; it hears the outcome.
    const auto tell = [success](auto* shop) {
        if (!shop) return;
        if (success)
            shop->OnPurchaseSuccessed();
        else
            shop->OnPurchaseFailed();
    };
    if (IsLobbyScene())
        tell(LifeShopPopup::Instance());
    else if (GameGlobalData::CURRENT_SCENE == GameGlobalData::INGAME_SCENE)
        tell(InGameLifeShopPopup::Instance());
}

void NetworkManager::CheckSaleData() {
    if (IsLobbyScene()) ShowLoadingAnimation(true, true);
    SendCommand(
        engine::DumpJson(Command("get_coin_sale", 0, CommonParams())),
        [this](const engine::HttpRequest& response, const std::string& cmd, int retryCount) {
            const std::optional<engine::Json> list = ReadReplyItems(response.Text(), cmd, retryCount);
            if (const engine::Json* item = list ? ReplyItem(*list, 0) : nullptr; item && ItemAt(*item, 0)) {
                engine::JsonResult<CoinSaleResult_Json> sale = engine::FromJsonValue<CoinSaleResult_Json>((*item)["result"]);
                if (!sale.ok()) {
                    engine::Debug::LogWarning("[NetworkManager] get_coin_sale result is not a coin sale; kept the saved one");
                } else {
                    coinSaleResult = std::move(sale).value();
                    if (UserGameDataContainer* record = RecordForWrite("coinSaleInfo")) {
                        record->coinSaleInfo = coinSaleResult.coinSaleInfo;
                        record->coinSaleList = coinSaleResult.coinSaleList;
                    }
                }
            }
            ShowLoadingAnimation(false, false);
            if (IsLobbyScene() && coinSaleInfo())
                if (Lobby* lobby = Lobby::Existing()) lobby->CheckCoinSaleForLobby();
        },
        [this](int) {
            engine::Debug::LogWarning("error");
            ShowLoadingAnimation(false, false);
        },
        "8888_GET_SALE_COIN");
}

const PackageList_Json* NetworkManager::GetStarterPackageInfo() const {
    const UserGameDataContainer* record = Record();
    if (!record) return nullptr;
    for (const PackageList_Json& row : record->packageList)
        if (row.pid == 1) return &row;
    return nullptr;
}

namespace {

// The tests both starter-package checks share: a package list, a network, the starter
// package's row, a player far enough along who never paid, and old enough on the device.
const PackageList_Json* StarterPackOffered(const NetworkManager& network, bool beforeLevelTest) {
    const UserGameDataContainer* record = Record();
    if (!record || record->packageList.empty() || NetworkManager::IsOffLine()) return nullptr;
    const PackageList_Json* row = network.GetStarterPackageInfo();
    if (!row) {
        engine::Debug::LogError("Can't find starter package info");
        return nullptr;
    }
    if (beforeLevelTest) {
        const EventSaleManager* sale = EventSaleManager::Instance();
        const bool eventSaleOn = sale && sale->IsEventOn();
        const bool optimoveBeforeCoinShop =
            GameGlobalData::showBeforeCoinshop.IsExist(POPUP_DEFINE::POPUP_OPTIMOVE_TARGETING);
        if (eventSaleOn || optimoveBeforeCoinShop) return nullptr;
    }
    const UserInfo_Jons& user = record->userInfo;
    if (user.game_level < row->unlock_level || user.pay_count > 0) return nullptr;
    const LocalDataManager* local = LocalDataManager::Instance();
    if (!local || local->GetRegSinceAgo() < row->reg_since_ago) return nullptr;
    return row;
}

bool StarterPackListedOrShown() {
    return POPUP_DEFINE::IsContain(POPUP_DEFINE::POPUP_STARTERPACK) ||
           POPUP_DEFINE::POPUP_STATE() == POPUP_DEFINE::POPUP_STARTERPACK;
}

} // namespace

void NetworkManager::CheckOneDayStarterPack() {
    if (!StarterPackOffered(*this, false)) return;
    LocalDataManager* local = LocalDataManager::Instance();
    if (!local || local->GetOneDaySPData() != 0 || StarterPackListedOrShown()) return;
    // Before the lobby has ordered its start-up popups the offer joins that order, which
    // needs the lobby; without one the day's offer is kept for later rather than spent.
    Lobby* lobby = GameGlobalData::isCheckedGameStartUpPopup ? nullptr : Lobby::Existing();
    if (!GameGlobalData::isCheckedGameStartUpPopup && !lobby) return;
    local->SetOneDaySPData();
    popupLocation = 0;
    if (lobby)
        lobby->AddFirstShowPopupList(POPUP_DEFINE::POPUP_STARTERPACK);
    else
        POPUP_DEFINE::Add(POPUP_DEFINE::POPUP_STARTERPACK);
}

void NetworkManager::CheckStarterPack(int location) {
    if (!StarterPackOffered(*this, true) || StarterPackListedOrShown()) return;
    popupLocation = location;
    POPUP_DEFINE::Add(POPUP_DEFINE::POPUP_STARTERPACK);
}

void NetworkManager::SendBuyFreePacakge(int pid, std::function<void()> onSuccess, std::function<void()> onFail) {
    engine::Json params = CommonParams();
    params["purchase_type"] = "package";
    params["pid"] = pid;
    const Version_PL* version = Version_PL::Instance();
    params["device"] = version ? version->Device_Text() : std::string("N/A");
    const engine::Json batch = engine::Json::array({Command("buy_labor_package", 0, std::move(params)),
                                                    Command("user_info", 1, CommonParams()),
                                                    Command("user_item", 2, CommonParams())});
    const auto fail = [onFail](std::string_view reason) {
        if (FacebookManager* social = FacebookManager::Instance()) social->SendAppEventIAPFail(reason);
        if (onFail) onFail();
    };
    SendCommand(
        engine::DumpJson(batch),
        [this, onSuccess, fail](const engine::HttpRequest& response, const std::string& cmd, int retryCount) {
            const std::optional<engine::Json> list = ReadReplyItems(response.Text(), cmd, retryCount);
            if (!list || list->size() != 3) {
                fail("JsonParsing error");
                return;
            }
            std::array<const engine::Json*, 3> items{};
            std::array<bool, 3> ok{};
            for (std::size_t i = 0; i < items.size(); ++i) {
                items[i] = ReplyItem(*list, i);
                const auto success = items[i] ? items[i]->find("success") : engine::Json::const_iterator();
                if (!items[i] || success == items[i]->end() || !success->is_boolean()) {
                    fail("GameServer error");
                    return;
                }
                ok[i] = success->get<bool>();
            }
            if (ok[1]) SetUserInfo(items[1]->value("result", engine::Json()));
            if (ok[2]) {
                UserItemHandler(items[2]->value("result", engine::Json()));
                if (ok[0] && ok[1]) {
                    const UserInfo_Jons* user = userInfo();
                    if (user && user->pay_count == 1)
                        if (FacebookManager* social = FacebookManager::Instance())
                            social->SendAppEventPlayerFirstPurchase(user->coin - prevCoin, "0", locationID, false,
                                                                    false);
                    if (onSuccess) onSuccess();
                    return;
                }
            }
            std::string reason = "GameServer fail";
            if (!ok[0]) reason += " -BuyPackage";
            if (!ok[1]) reason += " -UserInfo";
            if (!ok[2]) reason += " -UserItem";
            fail(reason);
        },
        [fail](int code) { fail("HTTP Error " + std::to_string(code)); }, "8888_START_PACK");
}

void NetworkManager::SendStorePurchase(const std::string& productId, int itemId, const std::string& transactionId,
                                       const std::string& receipt,
                                       std::function<void(const StorePurchaseReply&)> onDone) {
    engine::Json params = CommonParams();
    params["product_id"] = productId;
    params["item_id"] = itemId;
    params["transaction_id"] = transactionId;
    params["receipt"] = receipt;
    const engine::Json batch = engine::Json::array({Command("store_purchase", 0, std::move(params)),
                                                    Command("user_info", 1, CommonParams()),
                                                    Command("user_item", 2, CommonParams())});
    const auto done = [onDone](bool success, int credited, std::string reason) {
        if (onDone) onDone({success, credited, std::move(reason)});
    };
    SendCommand(
        engine::DumpJson(batch),
        [this, done](const engine::HttpRequest& response, const std::string& cmd, int retryCount) {
            const std::optional<engine::Json> list = ReadReplyItems(response.Text(), cmd, retryCount);
            if (!list || list->size() != 3) {
                done(false, 0, "JsonParsing error");
                return;
            }
            std::array<const engine::Json*, 3> items{};
            std::array<bool, 3> ok{};
            for (std::size_t i = 0; i < items.size(); ++i) {
                items[i] = ReplyItem(*list, i);
                const auto success = items[i] ? items[i]->find("success") : engine::Json::const_iterator();
                if (!items[i] || success == items[i]->end() || !success->is_boolean()) {
                    done(false, 0, "GameServer error");
                    return;
                }
                ok[i] = success->get<bool>();
            }
            if (ok[1]) SetUserInfo(items[1]->value("result", engine::Json()));
            if (ok[2]) UserItemHandler(items[2]->value("result", engine::Json()));
            if (ok[0] && ok[1] && ok[2]) {
                int credited = 0;
                const engine::Json result = items[0]->value("result", engine::Json());
                if (result.is_object())
                    if (const auto it = result.find("credited"); it != result.end() && it->is_number_integer())
                        credited = static_cast<int>(std::clamp<std::int64_t>(it->get<std::int64_t>(), 0, 1'000'000'000));
                done(true, credited, {});
                return;
            }
            std::string reason = "GameServer fail";
            if (!ok[0]) reason += " -StorePurchase";
            if (!ok[1]) reason += " -UserInfo";
            if (!ok[2]) reason += " -UserItem";
            done(false, 0, reason);
        },
        [done](int code) { done(false, 0, "HTTP Error " + std::to_string(code)); }, "STORE_PURCHASE");
}

// ==== the mascot's daily mission and the server-kept tutorial flags ====

namespace {

// The three mission commands share one failure line.
constexpr std::string_view kMirelFailed = "get_mirel_happiness FAILED";

// Item 0 of a reply body when the body is a list whose item 0 is an object.
std::optional<engine::Json> FirstListItem(std::string_view body) {
    engine::JsonResult<engine::Json> parsed = engine::ParseJson(body);
    if (!parsed.ok() || !parsed.value().is_array() || parsed.value().empty() || !parsed.value()[0].is_object())
        return std::nullopt;
    return parsed.value()[0];
}

// A member read as text: a string as it is, a number in decimal.
std::optional<std::string> MemberText(const engine::Json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number_integer()) return std::to_string(value.get<std::int64_t>());
    return std::nullopt;
}

} // namespace

void NetworkManager::ReqMirelHappiness(std::function<void(std::optional<RawGetMirelHappiness>)> OnResult) {
    auto once = std::make_shared<std::function<void(std::optional<RawGetMirelHappiness>)>>(std::move(OnResult));
    SendCommandShared(
        engine::DumpJson(Command("get_mirel_happiness", 0, CommonParams())),
        [once](const engine::HttpRequest& response, const std::string&, int) {
            std::optional<RawGetMirelHappiness> info;
            if (const std::optional<engine::Json> item = FirstListItem(response.Text());
                item && item->contains("happinessInfo")) {
                engine::JsonResult<RawGetMirelHappiness> read =
                    engine::FromJsonValue<RawGetMirelHappiness>((*item)["happinessInfo"]);
                if (read.ok())
                    info = std::move(read).value();
                else
                    engine::Debug::LogWarning("[STM] get_mirel_happiness reply unreadable: " + read.error());
            }
            if (*once) (*once)(std::move(info));
        },
        [once](int) {
            engine::Debug::LogError(std::string(kMirelFailed));
            if (*once) (*once)(std::nullopt);
        },
        "");
}

void NetworkManager::ReqMirelHappinessStart(std::function<void(std::optional<std::string>)> OnResult) {
    auto once = std::make_shared<std::function<void(std::optional<std::string>)>>(std::move(OnResult));
    SendCommandShared(
        engine::DumpJson(Command("set_mirel_happiness_start", 0, CommonParams())),
        [once](const engine::HttpRequest& response, const std::string&, int) {
            std::optional<std::string> gids;
            if (const std::optional<engine::Json> item = FirstListItem(response.Text());
                item && item->contains("happinessGids"))
                gids = MemberText((*item)["happinessGids"]);
            if (*once) (*once)(std::move(gids));
        },
        [once](int) {
            engine::Debug::LogError(std::string(kMirelFailed));
            if (*once) (*once)(std::nullopt);
        },
        "");
}

void NetworkManager::ReqSetMirelHappiness(std::function<void(bool)> OnResult) {
    auto once = std::make_shared<std::function<void(bool)>>(std::move(OnResult));
    SendCommandShared(
        engine::DumpJson(Command("set_mirel_happiness_reward", 0, CommonParams())),
        [once](const engine::HttpRequest& response, const std::string&, int) {
            bool ok = false;
            if (const std::optional<engine::Json> item = FirstListItem(response.Text());
                item && item->contains("code"))
                if (const std::optional<std::string> code = MemberText((*item)["code"]))
                    ok = NumberText::ParseInt(*code, NumberText::kDigitsOnly) == 200;
            if (*once) (*once)(ok);
        },
        [once](int) {
            engine::Debug::LogError(std::string(kMirelFailed));
            if (*once) (*once)(false);
        },
        "");
}

std::map<GameConstant::FlagType, int>* NetworkManager::dicFlag() const {
    UserGameDataContainer* data = GameDataManager::GameData();
    return data ? &data->dicFlag : nullptr;
}

bool NetworkManager::GetTutorialFlag(GameConstant::FlagType type, int& flag) const {
    flag = 0;
    const std::map<GameConstant::FlagType, int>* flags = dicFlag();
    if (!flags) return false;
    const auto found = flags->find(type);
    if (found == flags->end()) return false;
    flag = found->second;
    return true;
}

bool NetworkManager::IsShowMirelDailyMissionTutorial() const {
    int flag = 0;
    GetTutorialFlag(GameConstant::FlagType::MIREL_DAYLY_MISSION_TUTORIAL, flag);
    return flag == 1;
}

void NetworkManager::SetTutorialFlag(GameConstant::FlagType type, int flag) {
    std::map<GameConstant::FlagType, int>* flags = dicFlag();
    if (!flags) {
        engine::Debug::LogWarning("[Net] a tutorial flag is set before any game data; it is not kept");
        return;
    }
    (*flags)[type] = flag;
}

void NetworkManager::SendSetTutorialFlag(GameConstant::FlagType type, int flag,
                                         engine::HttpClient::Callback onRequestFinished) {
    engine::Json params = engine::Json::object();
    const LocalDataManager* local = LocalDataManager::Instance();
    params["hv_uid"] = local ? local->GetHVUID() : std::string(GameConstant::EMPTY_HV_UID);
    params["type"] = static_cast<int>(type);
    params["flag"] = flag;
    SetTutorialFlag(type, flag);
    RequestSend({{std::string(kCommandsField), engine::DumpJson(Command("set_tutorial", 0, std::move(params)))}},
                std::move(onRequestFinished));
}

void NetworkManager::SetShowMirelDailyMissionTutorial() {
    if (LocalDataManager* local = LocalDataManager::Instance()) local->SetDailyTutorial();
    SendSetTutorialFlag(GameConstant::FlagType::MIREL_DAYLY_MISSION_TUTORIAL, 1, {});
}
