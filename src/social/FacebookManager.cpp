#include "social/FacebookManager.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>

#include "analytics/events/AppEventParameters.h"
#include "analytics/consent/CoppaGDPRChecker.h"
#include "analytics/pipeline/AppEventManager.h"
#include "analytics/pipeline/DeviceDataCollector.h"
#include "core/GameGlobalData.h"
#include "core/GameUtils.h"
#include "core/LocalDataManager.h"
#include "core/NumberText.h"
#include "core/Version_PL.h"
#include "core/locale/LocaleManager.h"
#include "economy/LifeManager.h"
#include "engine/Camera.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/HttpClient.h"
#include "engine/Settings.h"
#include "engine/StringFormat.h"
#include "engine/Time.h"
#include "events/MetaContentsManager.h"
#include "analytics/events/InitialLaunchFunnelManager.h"
#include "engine/KeyValueStore.h"
#include "session/HardLevelManager.h"
#include "session/IngameStateManager.h"
#include "platform/DeviceBridge.h"
#include "platform/SocialNetwork.h"
#include "server/NetworkManager.h"

namespace {

using AppEventParam::AppEventParameters;
using AppEventParam::ParamType;
using platform::EventParameters;

constexpr const char* kMirrorColor = "#FAC11B";

// "yyyy-MM-dd HH:mm:ss" as a local date-time; none for anything else.
std::optional<LocalDateTime> ParseInstallTime(std::string_view text) {
    if (text.size() != FacebookManager::kInstallTimeFormat.size()) return std::nullopt;
    auto number = [text](std::size_t at, std::size_t length) {
        return NumberText::ParseInt(text.substr(at, length), NumberText::kDigitsOnly);
    };
    if (text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' || text[16] != ':') return std::nullopt;
    const auto year = number(0, 4), month = number(5, 2), day = number(8, 2);
    const auto hour = number(11, 2), minute = number(14, 2), second = number(17, 2);
    if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year{*year}, std::chrono::month{static_cast<unsigned>(*month)},
                                           std::chrono::day{static_cast<unsigned>(*day)}};
    if (!date.ok() || *hour > 23 || *minute > 59 || *second > 59) return std::nullopt;
    return LocalDateTime{std::chrono::local_days{date}} + std::chrono::hours{*hour} +
           std::chrono::minutes{*minute} + std::chrono::seconds{*second};
}

std::string DeviceText() {
    const Version_PL* version = Version_PL::Instance();
    return version ? version->Device_Text() : std::string();
}

int VersionNumber() {
    const Version_PL* version = Version_PL::Instance();
    return version ? version->versionAndroid : 0;
}

const UserInfo_Jons* UserRecord() {
    const NetworkManager* network = NetworkManager::Instance();
    return network ? network->userInfo() : nullptr;
}

// The events below describe the player's record; without game data there is nothing to say.
const UserInfo_Jons* UserRecordFor(std::string_view eventName) {
    const UserInfo_Jons* user = UserRecord();
    if (!user) engine::Debug::LogWarning("[PL] " + std::string(eventName) + " needs the game data; not sent");
    return user;
}

int ClampToInt(std::int64_t value) {
    return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(),
                                                      std::numeric_limits<int>::max()));
}

float Dollars(int cents) { return static_cast<float>(cents) / 100.0f; }

int StageOf(int level) { return ClampToInt((std::int64_t{level} - 1) / 15 + 1); }

std::string YesNo(bool yes) { return yes ? "YES" : "NO"; }

std::string StoredLanguageName() {
    using Code = LocaleManager::LOCALE_CODE;
    const LocaleManager* locale = LocaleManager::Instance();
    return LocaleManager::LocaleCodeName(locale ? locale->LoadLocaleCode() : Code::UNKNOWN);
}

std::string StoredCountryCode() {
    const LocalDataManager* local = LocalDataManager::Instance();
    return local ? local->GetCountryCode() : std::string();
}

int FriendCount() {
    const NetworkManager* network = NetworkManager::Instance();
    const std::vector<UserInfo_Jons>* friends = network ? network->friendsList() : nullptr;
    return friends ? static_cast<int>(friends->size()) : 0;
}

// The stocks the status event reports, each the first owned row of its item.
struct ItemStockKey {
    std::string_view key;
    int iid;
};
constexpr std::array<ItemStockKey, 8> kItemStockKeys = {{
    {"PLAYER_ITEM_REMAINS_PUNCHGUN", 2},
    {"PLAYER_ITEM_REMAINS_SANDSHOVEL", 3},
    {"PLAYER_ITEM_REMAINS_DART", 4},
    {"PLAYER_ITEM_REMAINS_NETGUN", 5},
    {"PLAYER_ITEM_REMAINS_SCISSORS", 15},
    {"PLAYER_ITEM_REMAINS_START_PLUS3MOVE", 8},
    {"PLAYER_ITEM_REMAINS_START_UFO", 6},
    {"PLAYER_ITEM_REMAINS_START_TURTLE", 7},
}};

// An item the player has no row for has none of it.
int OwnedCount(const UserInfo_Jons& user, int iid) {
    const auto& items = user.myItemList;
    const auto row = std::find_if(items.begin(), items.end(), [iid](const MyItem_Json& item) { return item.iid == iid; });
    return row == items.end() ? 0 : row->item_cnt;
}

// The general date-and-time form of the invariant culture: "03/04/2026 23:47:12".
std::string UtcGeneralDateTime() {
    const std::int64_t seconds = engine::Time::UtcNowSeconds();
    const std::chrono::sys_seconds moment{std::chrono::seconds{seconds}};
    const auto day = std::chrono::floor<std::chrono::days>(moment);
    const std::chrono::year_month_day date{day};
    const std::chrono::hh_mm_ss time{moment - day};
    return engine::Format("{0:D2}/{1:D2}/{2:D4} {3:D2}:{4:D2}:{5:D2}", static_cast<unsigned>(date.month()),
                          static_cast<unsigned>(date.day()), static_cast<int>(date.year()), time.hours().count(),
                          time.minutes().count(), time.seconds().count());
}

std::string QuestAccessedBy(int questProcessBy) {
    switch (questProcessBy) {
    case 1: return "Connect to Lobby";
    case 2: return "After Level Success";
    case 3: return "Quest Icon from Lobby";
    default: return "etc";
    }
}

// In the order of the enumeration's values.
constexpr std::array<std::string_view, 13> kCoinConsumeSubcategoryNames = {
    "ETC", "PUNCH_GUN", "SAND_SHOVEL", "CROSS_DART", "NET_GUN", "SCISSORS", "SPECIAL_UFO", "SPECIAL_TURTLE",
    "SPECIAL_MOVE_PLUS_3", "LIFE", "MOVE_PLUS", "PREMIUM_GACHA", "LEVEL_AD_BOOSTER"};

} // namespace

std::string CoinConsumeSubcategoryName(COIN_CONSUME_SUBCATEGORY subCategory) {
    const auto value = static_cast<int>(subCategory);
    if (value >= 0 && value < static_cast<int>(kCoinConsumeSubcategoryNames.size()))
        return std::string(kCoinConsumeSubcategoryNames[static_cast<std::size_t>(value)]);
    return std::to_string(value);
}

AppEventParam::AppEventTempBox& FacebookManager::TempBox() {
    if (!m_TempBox) {
        m_TempBox.emplace();
        listSendToJandiAppEvents.clear();
        jandiURL = engine::Settings::Get(kMirrorWebhookSetting);
    }
    return *m_TempBox;
}

void FacebookManager::ResetStaticsForTest() {
    m_TempBox.reset();
    listSendToJandiAppEvents.clear();
    jandiURL.clear();
}

void FacebookManager::Awake() {
    engine::DontDestroyOnLoad(gameObject());
    TempBox();
}

void FacebookManager::Start() { Init(); }

void FacebookManager::Init() {
    InitSendToJandi();
    if (LocalDataManager* local = LocalDataManager::Instance()) {
        isFirstAppEvent = local->getAppEventFirstLaunchFunnel() == 0;
        if (isFirstAppEvent) local->SetAppEventFirstLaunchFunnel();
    }
    // The first-session timer starts here once it lands (InitFirstSessionTimer).
    // The social SDK is started here with the social session (OnFBInitCompleted).
}

void FacebookManager::InitSendToJandi() { listSendToJandiAppEvents.clear(); }

void FacebookManager::SendAppEvent(std::string_view appEventName, std::optional<float> valueToSum,
                                   const EventParameters& parameters) {
    if (!platform::SocialNetwork::Current().IsInitialized()) return;
    if (AppEventManager* facade = AppEventManager::Instance())
        facade->LogFacebookEvent(appEventName, valueToSum, parameters, true);
    SendAppEventToJandi(appEventName, valueToSum, parameters);
}

void FacebookManager::SendAppEventSerVerCall(const std::string& desString, float valtoSum) {
    platform::EventParameters parameters;
    parameters.Set("SERVER_STATE", desString);
    SendAppEvent("SERVER_CALL", valtoSum, parameters);
}

// ---- the player, the session and the meta features ----

float FacebookManager::AveragePricePerPurchase(int payPrice, int payCount) {
    if (payCount < 1) return 0.0f;
    const float centsPerPurchase = static_cast<float>(payPrice) / static_cast<float>(payCount);
    // Two decimals of the cents, halves to the even neighbour (the default rounding mode).
    const double rounded = std::nearbyint(static_cast<double>(centsPerPurchase) * 100.0) / 100.0;
    return static_cast<float>(rounded) / 100.0f;
}

void FacebookManager::SendAppEventPlayerState() {
    if (NetworkManager::IsOffLine()) return;
    constexpr std::string_view kEvent = "DAILY_PLAYER_STATUS_M_1";
    const UserInfo_Jons* user = UserRecordFor(kEvent);
    if (!user) return;

    EventParameters parameters;
    AddPlayerUID(parameters);
    AddLoginBlock(parameters);
    AddShortPlatformBlock(parameters);
    parameters.Set("PLAYER_APP_VERSION", VersionNumber());
    parameters.Set("PLAYER_COIN_BALANCE_BEFORE_EVENT", user->coin);
    parameters.Set("PLAYER_TOTAL_SPENT_IN_DOLLAR", Dollars(user->pay_price));
    parameters.Set("PLAYER_TOTAL_PURCHASE_COUNT", user->pay_count);
    parameters.Set("PLAYER_AVERAGE_PRICE_PER_PURCHASE", AveragePricePerPurchase(user->pay_price, user->pay_count));
    parameters.Set("PLAYER_DAYS_SINCE_INSTALL", user->reg_since_ago);
    parameters.Set("PLAYER_DAYS_SINCE_LAST_PURCHASE", user->last_pay_since_ago);
    parameters.Set("PLAYER_DAYS_SINCE_LAST_LOGIN", user->last_login_since_ago);
    parameters.Set("PLAYER_LEVEL_HIGHEST_PLAYABLE", user->game_level);
    parameters.Set("PLAYER_LANGUAGE", StoredLanguageName());
    parameters.Set("PLAYER_COUNTRY", StoredCountryCode());
    parameters.Set("PLAYER_NUMBER_OF_GAME_FIRENDS", FriendCount());
    parameters.Set("DID_PLAYER_EVER_PAY", YesNo(user->pay_count != 0));
    parameters.Set("COUNT_STARS_EARNED_IN_TOTAL", user->star_point);
    for (const ItemStockKey& stock : kItemStockKeys) parameters.Set(stock.key, OwnedCount(*user, stock.iid));
    SendAppEvent(kEvent, static_cast<float>(user->coin), parameters);
}

void FacebookManager::SendAppEventPlayerSessionState() {
    constexpr std::string_view kEvent = "DAILY_PLAYER_SESSION_START_M";
    const UserInfo_Jons* user = UserRecordFor(kEvent);
    if (!user) return;

    EventParameters parameters;
    AddPlayerUID(parameters);
    AddShortPlatformBlock(parameters);
    parameters.Set("PLAYER_APP_VERSION", VersionNumber());
    parameters.Set("DEVICE_MODEL", platform::DeviceBridge::Current()
                                       .ReadBuildField(platform::BuildField::Model)
                                       .value_or(std::string(AppEvents::DeviceDataCollector::kUnknownDeviceField)));
    parameters.Set("SCREEN_RESOLUTION", engine::Format("{0} x {1}", engine::Screen::height(), engine::Screen::width()));
    AddLoginBlock(parameters);
    parameters.Set("PLAYER_LANGUAGE", StoredLanguageName());
    parameters.Set("PLAYER_COUNTRY", StoredCountryCode());
    parameters.Set("PLAYER_TOTAL_SPENT_IN_DOLLAR", Dollars(user->pay_price));
    parameters.Set("PLAYER_TOTAL_PURCHASE_COUNT", user->pay_count);
    parameters.Set("PLAYER_DAYS_SINCE_INSTALL", user->reg_since_ago);
    parameters.Set("PLAYER_DAYS_SINCE_LAST_PURCHASE", user->last_pay_since_ago);
    parameters.Set("PLAYER_DAYS_SINCE_LAST_LOGIN", user->last_login_since_ago);
    parameters.Set("PLAYER_LEVEL_HIGHEST_PLAYABLE", user->game_level);
    parameters.Set("PLAYER_STAGE_HIGHEST_PLAYABLE", StageOf(user->game_level));
    parameters.Set("DID_PLAYER_EVER_PAY", YesNo(user->pay_count >= 1));
    AddTimeStampBlock(parameters);
    SendAppEvent(kEvent, 0.0f, parameters);
}

void FacebookManager::SendAppEventFreeLife(int location, std::string_view startLevel, std::string_view endLevel) {
    EventParameters parameters;
    AddPlayerUID(parameters);
    parameters.Set("USER_LOCATION", location);
    parameters.Set("LOCATION_LEVEL", std::string(startLevel));
    parameters.Set("END_LEVEL", std::string(endLevel));
    SendAppEvent("EMPTY_LIFE_EARLY_LEVEL_M", 0.0f, parameters);
}

std::string FacebookManager::QuestAppEventKey(std::string_view qid, int orderId, int progressNum, int goalNum) {
    return engine::Format("{0}{1}{2}{3}", qid, orderId, progressNum, goalNum);
}

void FacebookManager::SendAppEventQuestInfo(std::string_view qid, int orderId, int goalType, int progressNum,
                                            int goalNum, int reward, int rewardNum, bool isClickReward,
                                            bool isCancel) {
    constexpr std::string_view kEvent = "QUEST_INFO_NEW_M_2";
    const UserInfo_Jons* user = UserRecordFor(kEvent);
    LocalDataManager* local = LocalDataManager::Instance();
    // Nothing is marked or counted unless it can be reported.
    if (!user || !local) return;

    const std::string onceKey = QuestAppEventKey(qid, orderId, progressNum, goalNum);
    if (isClickReward) local->SetClaimedQuestNumber();
    else if (!isCancel && local->GetFBQuestAppEventLog(onceKey) == 1) return;
    local->SetFBQuestAppEventLog(onceKey);

    EventParameters parameters;
    if (isClickReward) {
        parameters.Set("QUEST_STATUS", std::string("Claim Reward"));
        parameters.Set("QUEST_REWARD_TYPE", std::string(rewardNum == 1 ? "Medal" : "Coin"));
        parameters.Set("QUEST_REWARD_INFO", reward);
        parameters.Set("ACCESSED_BY", QuestAccessedBy(GameGlobalData::questProcessBy));
        parameters.Set("QUEST_CLAIM_COUNT", local->GetClaimQuestOneNumber());
        parameters.Set("QUEST_CLAIM_COUNT_ALL", local->GetClaimQuestNumber());
    } else {
        const std::string status = isCancel              ? "Cancel Quest"
                                   : progressNum == 0      ? "Receive Quest"
                                   : progressNum < goalNum ? "Ongoing"
                                                           : "Ready for Claim";
        parameters.Set("QUEST_REWARD_TYPE", std::string("NULL"));
        parameters.Set("QUEST_REWARD_INFO", std::string("NULL"));
        parameters.Set("QUEST_STATUS", status);
        parameters.Set("ACCESSED_BY", std::string("etc"));
        parameters.Set("QUEST_CLAIM_COUNT", std::string("NULL"));
        parameters.Set("QUEST_CLAIM_COUNT_ALL", std::string("NULL"));
    }
    parameters.Set("QUEST_GOAL_TYPE", goalType);
    parameters.Set("QUEST_QID", std::string(qid));
    parameters.Set("QUEST_ORDER", orderId);
    parameters.Set("QUEST_LEVEL_INFO", user->game_level);
    parameters.Set("QUEST_TIME", UtcGeneralDateTime());
    AddPlayerUID(parameters);
    parameters.Set("PLAYER_DAYS_SINCE_INSTALL", "D+" + std::to_string(user->reg_since_ago));
    parameters.Set("DID_PLAYER_EVER_PAY", YesNo(user->pay_count >= 1));
    SendAppEvent(kEvent, 0.0f, parameters);
}

// ---- coins ----

void FacebookManager::SendAppEventCoinEarned(int pluseCoin, std::string_view byString, bool isLeagueQuest,
                                             bool isRealMoney) {
    constexpr std::string_view kEvent = "COIN_EARNED_M_1";
    const UserInfo_Jons* user = UserRecordFor(kEvent);
    if (!user) return;
    const std::int64_t coins = user->coin;

    EventParameters parameters;
    AddPlayerUID(parameters);
    parameters.Set("PLAYER_COIN_BALANCE_BEFORE_EVENT", ClampToInt(isLeagueQuest ? coins : coins - pluseCoin));
    parameters.Set("PLAYER_COIN_BALANCE_AFTER_EVENT", ClampToInt(isLeagueQuest ? coins + pluseCoin : coins));
    AddLifeBlock(parameters);
    if (isRealMoney) {
        // Before this purchase: the purchase snapshot's price comes off the total once the
        // store events keep one (GameGlobalData::coinPurchaseInfo); until then the total.
        parameters.Set("PLAYER_TOTAL_SPENT_IN_DOLLAR", Dollars(user->pay_price));
        parameters.Set("PLAYER_TOTAL_PURCHASE_COUNT", ClampToInt(std::int64_t{user->pay_count} - 1));
    } else {
        parameters.Set("PLAYER_TOTAL_SPENT_IN_DOLLAR", Dollars(user->pay_price));
        parameters.Set("PLAYER_TOTAL_PURCHASE_COUNT", user->pay_count);
    }
    parameters.Set("PLAYER_DAYS_SINCE_INSTALL", user->reg_since_ago);
    parameters.Set("PLAYER_DAYS_SINCE_LAST_LOGIN", user->last_login_since_ago);
    parameters.Set("PLAYER_LEVEL_HIGHEST_PLAYABLE", user->game_level);
    parameters.Set("PLAYER_STAGE_HIGHEST_PLAYABLE", StageOf(user->game_level));
    parameters.Set("HOW_MANY_COIN", pluseCoin);
    parameters.Set("EARNED_BY", std::string(byString));
    AddLongPlatformBlock(parameters);
    AddVipBlock(parameters);
    SendAppEvent(kEvent, static_cast<float>(pluseCoin), parameters);
}

void FacebookManager::SendAppEventConsumeCoin(int pluseCoin, std::string_view categoryStr,
                                              std::string_view categoryStr2, COIN_CONSUME_SUBCATEGORY subCategory) {
    constexpr std::string_view kEvent = "COIN_CONSUMED_M_1";
    const UserInfo_Jons* user = UserRecordFor(kEvent);
    if (!user) return;

    EventParameters parameters;
    for (ParamType type : {ParamType::PLAYER_UID, ParamType::PLATFORM, ParamType::PLAYER_VIP_TIER,
                           ParamType::PLAYER_TOTAL_SPENT_IN_DOLLAR, ParamType::PLAYER_TOTAL_PURCHASE_COUNT,
                           ParamType::STAGE_NUMBER, ParamType::LEVEL_NUMBER})
        AppEventParameters::SetParam(parameters, type);
    parameters.Set("PLAYER_COIN_BALANCE_BEFORE_EVENT", ClampToInt(std::int64_t{user->coin} + pluseCoin));
    parameters.Set("PLAYER_COIN_BALANCE_AFTER_EVENT", user->coin);
    AppEventParameters::SetParam(parameters, ParamType::PLAYER_LIFE_REMAINS);
    AppEventParameters::SetParam(parameters, ParamType::IS_THIS_LEVEL_EVER_CLEARED);
    parameters.Set("CATEGORY", std::string(categoryStr));
    parameters.Set("SUB_CATEGORY", CoinConsumeSubcategoryName(subCategory));
    parameters.Set("COIN_CONSUMED_SPECIFIC_TYPE", std::string(categoryStr2));
    parameters.Set("HOW_MANY_COIN", pluseCoin);
    for (ParamType type : {ParamType::WHERE, ParamType::LEVEL_PLAY_TYPE, ParamType::SESSION_TIME_IN_SECONDS,
                           ParamType::SESSION_COUNT_PLAY, ParamType::SESSION_COUNT_CLEAR, ParamType::SESSION_COUNT_FAIL,
                           ParamType::IS_PARTY_TIME})
        AppEventParameters::SetParam(parameters, type);
    SendAppEvent(kEvent, static_cast<float>(pluseCoin), parameters);
}

void FacebookManager::SendAppEventToJandi(std::string_view eventName, std::optional<float> valueToSum,
                                          const EventParameters& dicParam) {
    const Version_PL* version = Version_PL::Instance();
    if (!version || !version->isDevVersion) return;
    const auto& listed = listSendToJandiAppEvents;
    if (std::find(listed.begin(), listed.end(), eventName) == listed.end()) return;
    if (jandiURL.empty() || !engine::Engine::HasCurrent()) return;
    engine::HttpOptions options;
    options.headers = {{"Accept", "application/vnd.tosslab.jandi-v2+json"}, {"Content-Type", "application/json"}};
    options.secretUrl = true; // the webhook's token is in its path
    // Fire and forget: nobody reads the reply, a failed post is not retried.
    engine::Engine::Current().http().PostBody(jandiURL, engine::DumpJson(BuildJandiMessage(eventName, valueToSum, dicParam)),
                                              std::move(options));
}

engine::Json FacebookManager::BuildJandiMessage(std::string_view eventName, std::optional<float> valueToSum,
                                                const EventParameters& dicParam) {
    auto line = [](std::string_view title, std::string description) {
        return engine::Json{{"title", std::string(title)}, {"description", std::move(description)}};
    };
    const NetworkManager* network = NetworkManager::Instance();
    const UserInfo_Jons* user = network ? network->userInfo() : nullptr;

    engine::Json lines = engine::Json::array();
    lines.push_back(line("HV_UID", user ? user->hv_uid : std::string()));
    lines.push_back(line("_vts", valueToSum ? platform::EventValueText(*valueToSum) : std::string("null")));
    for (const auto& [key, value] : dicParam) lines.push_back(line(key, platform::EventValueText(value)));
    return engine::Json{{"body", std::string(eventName)}, {"connectColor", kMirrorColor}, {"connectInfo", std::move(lines)}};
}

int FacebookManager::GetDurationAfterAccountCreated() {
    const LocalDataManager* local = LocalDataManager::Instance();
    if (!local) return 0;
    const std::string stored = local->GetFirstInstallTime();
    if (stored.empty()) return 0;
    const std::optional<LocalDateTime> installed = ParseInstallTime(stored);
    if (!installed) {
        engine::Debug::LogWarning("[PL] Install time is not a date-time: " + stored);
        return 0;
    }
    const LocalDateTime now = AppEventParam::LocalNow();
    if (*installed >= now) return 0;
    if (std::chrono::floor<std::chrono::days>(*installed) == std::chrono::floor<std::chrono::days>(now)) return 0;
    const double days = std::chrono::duration<double, std::ratio<86'400>>(now - *installed).count();
    return std::max(0, static_cast<int>(std::floor(days)) + 1);
}

std::string FacebookManager::InstallTimeText(LocalDateTime moment) {
    const auto day = std::chrono::floor<std::chrono::days>(moment);
    const std::chrono::year_month_day date{day};
    const std::chrono::hh_mm_ss time{std::chrono::floor<std::chrono::seconds>(moment - day)};
    return engine::Format("{0:D4}-{1:D2}-{2:D2} {3:D2}:{4:D2}:{5:D2}", static_cast<int>(date.year()),
                          static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                          time.hours().count(), time.minutes().count(), time.seconds().count());
}

// ---- level play ----

namespace {

// The frontier fail tracker at a level start: it follows the player onto each new top
// level and answers the fails counted there; -1 away from the tracked level.
int PreviousFailCountAtStart(int level) {
    LocalDataManager* local = LocalDataManager::Instance();
    if (!local) return -1;
    const NetworkManager* network = NetworkManager::Instance();
    const UserInfo_Jons* user = network ? network->userInfo() : nullptr;
    const int topLevel = user ? user->game_level : 0;
    const int tracked = local->GetLocalNowLevel();
    if (tracked < level) {
        if (topLevel != level) return -1;
        local->SetLocalNowLevel(level);
        local->InitLocalNowLevelFailCount();
        return 0;
    }
    return tracked == level ? local->GetLocalNowLevelFailCount() : -1;
}

} // namespace

void FacebookManager::SendAppEventLevelStart() {
    EventParameters parameters;
    AddLevelBlock(parameters);
    parameters.Set("STAGE_NUMBER", std::ceil(static_cast<double>(GameGlobalData::NowPlayLevel) / 15.0));

    int boosters = 0;
    for (const bool chosen : {GameGlobalData::use3Moves, GameGlobalData::useUFO, GameGlobalData::useTurtles,
                              GameGlobalData::useRocket, GameGlobalData::useTNT})
        if (chosen) ++boosters;
    if (const MetaContentsManager* meta = MetaContentsManager::Instance();
        meta && meta->ingameAdBoosterManager.EarnedBoosterID() != -1)
        ++boosters;
    parameters.Set("NUMBER_OF_BOOSTERS_USED", boosters);

    AddDevicePlatformBlock(parameters);
    parameters.Set("PREVIOUSLY_FAIL_COUNT", PreviousFailCountAtStart(GameGlobalData::NowPlayLevel));
    AddLifeBlock(parameters, 1);
    const NetworkManager* network = NetworkManager::Instance();
    const UserInfo_Jons* user = network ? network->userInfo() : nullptr;
    parameters.Set("PLAYER_DAYS_SINCE_INSTALL", user ? user->reg_since_ago : 0);
    SendAppEvent("LEVEL_STARTED", std::nullopt, parameters);
}

void FacebookManager::AddLevelBlock(EventParameters& parameters) {
    const int level = GameGlobalData::NowPlayLevel;
    parameters.Set("LEVEL_RANGE_50", std::ceil(static_cast<double>(level) / 50.0));
    parameters.Set("LEVEL_NUMBER", level);
    parameters.Set("LEVEL_PLAY_TYPE", std::string("Normal"));
    parameters.Set("LEVEL_GAME_MODE", std::string("Normal"));
}

void FacebookManager::AddDevicePlatformBlock(EventParameters& parameters) {
    const std::string device = DeviceText();
    if (device == "iOS") parameters.Set("DEVICE_PLATFORM", std::string("iOS"));
    else if (device == "android") parameters.Set("DEVICE_PLATFORM", std::string("Android"));
    else if (device == "aws") parameters.Set("DEVICE_PLATFORM", std::string("Amazon"));
}

void FacebookManager::AddShortPlatformBlock(EventParameters& parameters) {
    parameters.Set("PLATFORM", AppEventParameters::GetPlatformName());
}

void FacebookManager::AddLongPlatformBlock(EventParameters& parameters) {
    const std::string device = DeviceText();
    if (device == "iOS") parameters.Set("PLATFORM", std::string("Mobile iOS"));
    else if (device == "android") parameters.Set("PLATFORM", std::string("Mobile android"));
    else if (device == "aws") parameters.Set("PLATFORM", std::string("Mobile Amazon"));
}

void FacebookManager::AddLifeBlock(EventParameters& parameters, int livesCountedBack) {
    const LifeManager* life = LifeManager::Instance();
    if (!life) return;
    if (life->isFreeLife != 0) parameters.Set("PLAYER_LIFE_REMAINS", std::string("100"));
    else parameters.Set("PLAYER_LIFE_REMAINS", life->life + livesCountedBack);
}

void FacebookManager::AddVipBlock(EventParameters& parameters) {
    AppEventParameters::SetParam(parameters, ParamType::PLAYER_VIP_TIER);
}

void FacebookManager::AddLoginBlock(EventParameters& parameters) {
    AppEventParameters::SetParam(parameters, ParamType::PLAYER_LOGGED_IN_AS);
}

void FacebookManager::AddTimeStampBlock(EventParameters& parameters) {
    AppEventParameters::SetParam(parameters, ParamType::TIME_STAMP_DAY);
    AppEventParameters::SetParam(parameters, ParamType::TIME_STAMP_TIME_IN_A_DAY);
}

void FacebookManager::AddPlayerUID(EventParameters& parameters) {
    const LocalDataManager* local = LocalDataManager::Instance();
    parameters.Set("PLAYER_UID", local ? local->GetHVUID() : std::string(GameConstant::EMPTY_HV_UID));
}

int FacebookManager::RoundToTenSeconds(double seconds) {
    const auto whole = static_cast<std::int64_t>(seconds);
    return static_cast<int>(whole / 10 * 10 + (whole % 10 >= 5 ? 10 : 0));
}

// ---- level results ----

namespace {

int TopLevel() {
    const NetworkManager* network = NetworkManager::Instance();
    const UserInfo_Jons* user = network ? network->userInfo() : nullptr;
    return user ? user->game_level : 0;
}

int PlaySeconds() {
    if (!GameGlobalData::GameStartTime) return 0;
    const auto elapsed = AppEventParam::LocalNow() - *GameGlobalData::GameStartTime;
    return FacebookManager::RoundToTenSeconds(std::chrono::duration<double>(elapsed).count());
}

} // namespace

void FacebookManager::SendAppEventLevelFail(int leftMove) {
    EventParameters parameters;
    AddLevelBlock(parameters);
    AddDevicePlatformBlock(parameters);
    const int level = GameGlobalData::NowPlayLevel;
    int failCount = -1;
    if (LocalDataManager* local = LocalDataManager::Instance(); local && TopLevel() == level) {
        failCount = local->GetLocalNowLevelFailCount();
        local->SetLocalNowLevelFailCount();
    }
    parameters.Set("PREVIOUSLY_FAIL_COUNT", failCount);
    parameters.Set("PLAYTIME_IN_SECONDS", PlaySeconds());
    parameters.Set("NUMBER_OF_MOVES_LEFT", leftMove);
    const auto found = engine::FindObjectsOfType<IngameStateManager>();
    const IngameStateManager* state = found.empty() ? nullptr : found.front();
    parameters.Set("NUMBER_OF_ITEMS_USED", state ? state->GetUseItemTotalCnt() : 0);
    parameters.Set("NUMBER_OF_BOOSTERS_USED", state ? state->GetStartItemCount() : 0);
    parameters.Set("NUMBER_OF_MOVE_PURCHASED", state ? state->GetAddMoveCnt() : 0);
    AddLifeBlock(parameters);
    AddPlayerUID(parameters);
    SendAppEvent("LEVEL_FAILED", 0.f, parameters);
}

void FacebookManager::SendAppEventLevelClearedUsingMove() {
    const bool isTreasure = GameGlobalData::isTreauseLevel;
    const int level = isTreasure ? GameGlobalData::NowPlayTreasureLevel : GameGlobalData::NowPlayLevel;
    EventParameters parameters;
    parameters.Set("STAGE_NUMBER", isTreasure ? 1 : (level - 1) / 15 + 1);
    parameters.Set("LEVEL_NUMBER", level);
    bool hard = false;
    if (!isTreasure) {
        const auto found = engine::FindObjectsOfType<HardLevelManager>();
        hard = !found.empty() && found.front()->IsHardLevel(level);
    }
    parameters.Set("IS_HARD_LEVEL", hard ? 1 : 0);
    const LocalDataManager* local = LocalDataManager::Instance();
    parameters.Set("BUY_NUMBER", local ? local->GetBuyingMove5History(level, isTreasure) : 0);
    parameters.Set("IS_TREASURE", isTreasure ? 1 : 0);
    AddPlayerUID(parameters);
    AddTimeStampBlock(parameters);
    parameters.Set("IS_PARTY_TIME", GameGlobalData::oneClearInfo.step.Value());
    SendAppEvent("LEVEL_CLEARED_USINGMOVE5_M", 0.f, parameters);
}

void FacebookManager::SendAppEventInitialLaunchFunnel(std::string_view stepIndex, InitialLaunchFunnelParameter,
                                                      int) {
    if (!isFirstAppEvent) return;
    if (stepIndex == InitialLaunchFunnelManager::kLevelClearedStep ||
        stepIndex == InitialLaunchFunnelManager::kLevelFailedStep)
        return;
    if (std::find(pastStep.begin(), pastStep.end(), stepIndex) != pastStep.end()) return;
    pastStep.emplace_back(stepIndex);
    const float now = engine::Time::realtimeSinceStartup();
    const float seconds = std::max(0.f, now - timeLastStep);
    timeLastStep = now;
    if (NetworkManager* network = NetworkManager::Instance())
        network->SendOurServerCount(stepIndex, engine::Format("{0}", seconds));
}

void FacebookManager::SendAppEventItemUSED(std::string_view itemString, int item_id) {
    EventParameters parameters;
    parameters.Set("ITEM_TYPE", std::string(itemString));
    AddPlayerUID(parameters);
    int price = 0;
    if (const NetworkManager* network = NetworkManager::Instance())
        if (const std::vector<ItemList_Json>* items = network->itemList())
            for (const ItemList_Json& row : *items)
                if (row.iid == item_id) {
                    price = row.bundle_1_price;
                    break;
                }
    parameters.Set("ITEM_PRICE_IN_COIN", price);
    AddLongPlatformBlock(parameters);
    AddVipBlock(parameters);
    AddLoginBlock(parameters);
    SendAppEvent("ITEM_INGAME_USED_M", static_cast<float>(price), parameters);
}

void FacebookManager::SendAppEventItemSpend(int currentLevel, std::string_view when, int itemID) {
    EventParameters parameters;
    AddPlayerUID(parameters);
    const LocalDataManager* local = LocalDataManager::Instance();
    parameters.Set("PLAYER_HVUID", local ? local->GetHVUID() : std::string(GameConstant::EMPTY_HV_UID));
    parameters.Set("LEVEL_INFO", currentLevel);
    parameters.Set("WHEN", std::string(when));
    parameters.Set("ITEM_ID", itemID);
    SendAppEvent("CRYSTAL_TROPHY_ITEM_SPEND_M", 0.f, parameters);
}

void FacebookManager::SendAppEventCrystalComplete(int currentLevel, int totalBronze, int totalSilver, int totalGold,
                                                  int totalCrystal, std::string_view rewardType,
                                                  std::string_view rewardSpecific, std::string_view accessedBy) {
    constexpr std::string_view kEvent = "CRYSTAL_TROPHY_COMPLETED_M";
    const UserInfo_Jons* user = UserRecordFor(kEvent);
    if (!user) return;

    EventParameters parameters;
    AddPlayerUID(parameters);
    parameters.Set("PLAYER_HVUID", AppEventParameters::GetPlayerUID());
    parameters.Set("CRYSTAL_TROPHY_LEVEL_INFO", currentLevel);
    parameters.Set("CRYSTAL_TROPHY_LEVEL_SUM", totalCrystal);
    parameters.Set("GOLD_TROPHY_LEVEL_SUM", totalGold);
    parameters.Set("SILVER_TROPHY_LEVEL_SUM", totalSilver);
    parameters.Set("BRONZE_TROPHY_LEVEL_SUM", totalBronze);
    parameters.Set("CRYSTAL_TROPHY_REWARD_TYPE", std::string(rewardType));
    parameters.Set("CRYSTAL_TROPHY_TYPE_SPECIFIC", std::string(rewardSpecific));
    parameters.Set("ACCESSED_BY", std::string(accessedBy));
    parameters.Set("DID_PLAYER_EVER_PAY", GameUtils::GetAppEventPayCount());
    parameters.Set("SESSION_COUNT_PLAY", GameGlobalData::sessionPlayCount);
    parameters.Set("PLAYER_DAYS_SINCE_INSTALL", user->reg_since_ago);
    parameters.Set("PLAYER_LIFE_BALANCE_BEFORE_EVENT", GameUtils::GetAppEventCurrentLife());
    parameters.Set("TIME_STAMP_DAY", GameUtils::GetAppEventNowDayOfWeek());
    parameters.Set("TIME_STAMP_TIME_IN_A_DAY", GameUtils::GetAppEventNowTime());
    parameters.Set("PLAYER_LEVEL_HIGHEST_PLAYABLE", GameUtils::GetAppEventHighestLevel());
    parameters.Set("PLAYER_STAGE_HIGHEST_PLAYABLE", GameUtils::GetAppEventHighestStage());
    parameters.Set("PLAYER_COIN_BALANCE_BEFORE_EVENT", user->coin);
    parameters.Set("PLAYER_HOURS_SINCE_LAST_SESSION_END", GameUtils::GetPlayerHoursSinceLastSession());
    parameters.Set("PLAYER_DAYS_SINCE_LAST_SESSION_END", GameUtils::GetPlayerDaysSinceLastSession());
    SendAppEvent(kEvent, 0.f, parameters);
}

void FacebookManager::SendMedalPointEarned(int earned, std::string_view location) {
    constexpr std::string_view kEvent = "MEDAL_POINT_EARNED_M";
    const UserInfo_Jons* user = UserRecordFor(kEvent);
    if (!user) return;

    EventParameters parameters;
    for (ParamType type : {ParamType::PLAYER_UID, ParamType::DID_PLAYER_EVER_PAY, ParamType::PLAYER_LOGGED_IN_AS,
                           ParamType::PLAYER_COIN_BALANCE_BEFORE_EVENT})
        AppEventParameters::SetParam(parameters, type);
    parameters.Set("PLAYER_LEVEL_HIGHEST_PLAYABLE", GameUtils::GetAppEventHighestLevel());
    AppEventParameters::SetParam(parameters, ParamType::TIME_STAMP_DAY);
    AppEventParameters::SetParam(parameters, ParamType::TIME_STAMP_TIME_IN_A_DAY);
    parameters.Set("MEDAL_POINT_AMOUNT", earned);
    AppEventParameters::SetParam(parameters, ParamType::PLAYER_WHICH_LEAGUE);
    AppEventParameters::SetParam(parameters, ParamType::IS_TBOX_BUFF_ON);
    const std::int64_t total = user->league_honor_point;
    parameters.Set("PLAYER_MEDAL_BALANCE_BEFORE_EVENT", ClampToInt(location == "Quest" ? total : total - earned));
    parameters.Set("EARNED_BY", std::string(location));
    SendAppEvent(kEvent, static_cast<float>(earned), parameters);
}

void FacebookManager::SendAppEventTreasureLevelClear(int level, int moves) {
    EventParameters parameters;
    AddPlayerUID(parameters);
    parameters.Set("TREASUREHUNT_LEVEL_NUMBER", level);
    const LocalDataManager* local = LocalDataManager::Instance();
    parameters.Set("PREVIOUSLY_PLAYED_COUNT", local ? local->GetTreasureLevelPlayCount(level) : 0);
    parameters.Set("NUMBER_OF_MOVES_LEFT", moves);
    parameters.Set("DID_PLAYER_CONTINUE", std::string(GameGlobalData::move5ItemCount > 0 ? "YES" : "NO"));
    parameters.Set("PLAYER_LEVEL", TopLevel());
    AddTimeStampBlock(parameters);
    SendAppEvent("TREASUREHUNT_LEVEL_CLEARED_M", 0.f, parameters);
}

void FacebookManager::SendAppEventTreasureLevelFail(int level, int moves, int resultReason, bool isQuit) {
    EventParameters parameters;
    AddPlayerUID(parameters);
    parameters.Set("TREASUREHUNT_LEVEL_NUMBER", level);
    parameters.Set("LEVEL_OBJECTIVE_LEFT", 0);
    parameters.Set("NUMBER_OF_MOVES_LEFT", moves);
    parameters.Set("DID_PLAYER_CONTINUE", std::string(GameGlobalData::move5ItemCount > 0 ? "YES" : "NO"));
    if (resultReason == 1 || resultReason == 2) parameters.Set("DID_PLAYER_QUIT", std::string("NO"));
    else if (resultReason == 3) parameters.Set("DID_PLAYER_QUIT", std::string(isQuit ? "YES" : "YES-Retry"));
    parameters.Set("PLAYTIME_IN_SECONDS", PlaySeconds());
    parameters.Set("PLAYER_LEVEL", TopLevel());
    AddTimeStampBlock(parameters);
    SendAppEvent("TREASUREHUNT_LEVEL_FAILED_M", 0.f, parameters);
}

std::vector<std::string> FacebookManager::RetentionMilestones(int level, bool isPayer) {
    if (level == 1) return {"hv_level_achieved_1"};
    if (level == 5) return {"hv_level_achieved_5"};
    if (level <= 0 || level % 15 != 0) return {};
    std::vector<std::string> names{"hv_stage_complete_" + std::to_string(level / 15)};
    if (level == 45 && isPayer) names.emplace_back("hv_stage_complete_3_payer");
    return names;
}

void FacebookManager::AppsFlyerRetentionEvent(std::string_view name) {
    if (engine::Prefs::GetInt(name) == 1) return;
    engine::Prefs::SetInt(name, 1);
    if (AppEventManager* facade = AppEventManager::Instance())
        facade->LogAdTrackerEvent(name, std::nullopt, true, true);
}

// ---- title, consent and time spent ----

void FacebookManager::SendAppEventUpdatePopup(std::string_view type, std::string_view clicked) {
    EventParameters parameters;
    parameters.Set("UPDATE_TPYE", std::string(type));
    parameters.Set("CLICK_BUTTON", std::string(clicked));
    SendAppEvent("FB_FORCE_UPDATE_STATE_M", 0.0f, parameters);
}

void FacebookManager::SendAppEventFBLOGIN(std::string_view locationString, int clicked) {
    EventParameters parameters;
    parameters.Set("LOCATION_NAME", std::string(locationString));
    parameters.Set("LEVEL_INFO", GameGlobalData::NowPlayLevel);
    const LifeManager* lives = LifeManager::Instance();
    parameters.Set("LIFE_INFO", lives ? lives->life : 0);
    parameters.Set("LOGIN_BUTTON_CLICKED", clicked);
    SendAppEvent("FB_LOGIN_INDUCEMENT_FUNNEL_M", 0.0f, parameters);
}

void FacebookManager::SendAppEventCoppa(int popupState) {
    using AppEventParam::AppEventParameters;
    using AppEventParam::ParamType;
    EventParameters parameters;
    AppEventParameters::SetParam(parameters, ParamType::PLAYER_UID);
    AppEventParameters::SetParam(parameters, ParamType::PLAYER_LOGGED_IN_AS);
    AppEventParameters::SetParam(parameters, ParamType::PLAYER_APP_VERSION);
    const LocalDataManager* local = LocalDataManager::Instance();
    parameters.Set("PLAYER_LANGUAGE", engine::Prefs::GetString("language"));
    parameters.Set("PLAYER_COUNTRY", local ? local->GetCountryCode() : std::string());
    const CoppaGDPRChecker* gate = CoppaGDPRChecker::Instance();
    parameters.Set("PLAYER_AGE", gate ? gate->UserAge : 0);
    if (popupState == 0) parameters.Set("POPUP_INFO", std::string("Age Popup Opened"));
    if (popupState == 1) parameters.Set("POPUP_INFO", std::string("Age Popup OK Button Clicked"));
    SendAppEvent("AGE_POPUP_M", 0.0f, parameters);
}

void FacebookManager::SendAppEventGDPR(std::string_view country, int isNew, int actionType) {
    EventParameters parameters;
    parameters.Set("COUNTRY_INFO", std::string(country));
    parameters.Set("IS_NEWMEMBER", isNew);
    parameters.Set("GDPR_POPUP", actionType);
    SendAppEvent("GDPR_USER_CHECKED", 0.0f, parameters);
}

void FacebookManager::SendAppEventTimeSpent(int where, int sec, std::string_view level, std::string_view stage,
                                            std::string_view playType, int isUnlimitLife) {
    using AppEventParam::AppEventParameters;
    using AppEventParam::ParamType;
    EventParameters parameters;
    parameters.Set("TIME_SPENT_IN_SECOND", sec);
    switch (where) {
    case 0: parameters.Set("WHERE", std::string("Lobby")); break;
    case 1: parameters.Set("WHERE", std::string("Ingame - Level")); break;
    case 2: parameters.Set("WHERE", std::string("Ingame - TreasureHunt")); break;
    case 3: parameters.Set("WHERE", std::string("Ingame - Champs League")); break;
    case -1: parameters.Set("WHERE", std::string("Etc")); break;
    default: break;
    }
    parameters.Set("LEVEL_NUMBER", std::string(level));
    parameters.Set("STAGE_NUMBER", std::string(stage));
    parameters.Set("LEVEL_PLAY_TYPE", std::string(playType));
    for (ParamType type : {ParamType::PLAYER_UID, ParamType::PLATFORM, ParamType::PLAYER_VIP_TIER,
                           ParamType::IS_CHAMP_LEAGUE_PLAYER, ParamType::PLAYER_LOGGED_IN_AS,
                           ParamType::PLAYER_DAYS_SINCE_INSTALL, ParamType::PLAYER_DAYS_SINCE_LAST_PURCHASE,
                           ParamType::PLAYER_DAYS_SINCE_LAST_LOGIN})
        AppEventParameters::SetParam(parameters, type);
    parameters.Set("IS_UNLIMITED_LIFE_ON", std::string(isUnlimitLife == 1 ? "Yes" : "No"));
    SendAppEvent("TIME_SPENT_M", static_cast<float>(sec), parameters);
}
