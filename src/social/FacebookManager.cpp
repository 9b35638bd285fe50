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
#include "analytics/events/PerformanceChecker.h"
#include "session/HardLevelManager.h"
#include "session/IngameStateManager.h"
#include "platform/DeviceBridge.h"
#include "platform/SocialNetwork.h"
#include "server/JandiWebhook.h"
#include "server/NetworkManager.h"
#include "social/FacebookManagerShared.h"
#include "title/Login.h"
#include "lobby/Lobby.h"
#include "engine/FileSystem.h"
#include "engine/Renderers.h"

namespace {

using catalogue::UserRecordFor;
using catalogue::UserRecord;
using catalogue::ClampToInt;
using catalogue::Dollars;
using catalogue::StageOf;
using catalogue::YesNo;
using catalogue::OwnedCount;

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

int VersionNumber() {
    const Version_PL* version = Version_PL::Instance();
    return version ? version->versionAndroid : 0;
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
    InitFirstSessionTimer();
    platform::SocialNetwork& sdk = platform::SocialNetwork::Current();
    if (sdk.IsInitialized()) {
        OnFBInitCompleted();
        return;
    }
    engine::Ref<FacebookManager> self(this);
    sdk.Init(
        [self] {
            if (FacebookManager* live = self.get()) live->OnFBInitCompleted();
        },
        &FacebookManager::OnGameHidden);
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
    // Separated, so that no two states share a key (q7/1/10/10 and q7/11/0/10 did).
    return engine::Format("{0}_{1}_{2}_{3}", qid, orderId, progressNum, goalNum);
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
        // Before this purchase: the server has counted it, so the snapshot's price comes off.
        float spent = Dollars(user->pay_price);
        if (const std::optional<CoinPurchaseEventInfo>& snapshot = GameGlobalData::coinPurchaseInfo) {
            const std::optional<double> price = NumberText::ParseDouble(snapshot->pruchasePriceInDollar);
            spent -= price ? static_cast<float>(*price) : 0.f;
            if (spent < 0.f) spent = 0.f;
        }
        parameters.Set("PLAYER_TOTAL_SPENT_IN_DOLLAR", spent);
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
    // Fire and forget: nobody reads the reply, a failed post is not retried.
    JandiWebhook::Post(jandiURL, BuildJandiMessage(eventName, valueToSum, dicParam));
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

// ---- advertisements ----

namespace {

// "Lobby" or "In-game"; other scenes set no key.
void AddWhereText(EventParameters& parameters) {
    if (GameGlobalData::CURRENT_SCENE == GameGlobalData::LOBBY_SCENE) parameters.Set("WHERE", std::string("Lobby"));
    else if (GameGlobalData::CURRENT_SCENE == GameGlobalData::INGAME_SCENE)
        parameters.Set("WHERE", std::string("In-game"));
}

// The kind of the interstitial being shown, under "INTERSTITAL_AD_TYPE"; other types set no key.
void AddInterstitialKind(EventParameters& parameters, int type) {
    using T = GameConstant::ADType;
    std::string kind;
    switch (static_cast<T>(type)) {
    case T::I_PLAY_2: kind = "Play count"; break;
    case T::I_QUIT: kind = "Quit"; break;
    case T::I_CONTINUE_SUCCESS: kind = "Clear Count"; break;
    case T::I_CONTINUE_FAIL: kind = "Fail Count"; break;
    default: return;
    }
    parameters.Set("INTERSTITAL_AD_TYPE", std::move(kind));
}

void AddInterstitialStandardBlock(EventParameters& parameters) {
    for (ParamType type : {ParamType::PLAYER_VIP_TIER, ParamType::DID_PLAYER_EVER_PAY, ParamType::SESSION_COUNT_PLAY,
                           ParamType::PLAYER_DAYS_SINCE_INSTALL, ParamType::PLAYER_UID,
                           ParamType::PLAYER_LEVEL_HIGHEST_PLAYABLE, ParamType::PLAYER_STAGE_HIGHEST_PLAYABLE,
                           ParamType::PLATFORM, ParamType::COUNTRY_TYPE})
        AppEventParameters::SetParam(parameters, type);
}

} // namespace

void FacebookManager::SendAppEventADRewardComplete(std::string_view acessStr, std::string_view rewardType, int amount,
                                                   std::string_view location) {
    const UserInfo_Jons* user = UserRecord();
    EventParameters parameters;
    parameters.Set("PLAYER_UID", user ? user->hv_uid : std::string(GameConstant::EMPTY_HV_UID));
    const int days = user ? user->reg_since_ago : 0;
    parameters.Set("SHOWN_TO_WHOM", std::string(days >= 28 ? "More than 28 days since installed"
                                                           : "Less than 28 days since installed"));
    parameters.Set("DID_PLAYER_EVER_PAY", YesNo(user && user->pay_count > 0));
    parameters.Set("SESSION_COUNT_PLAY", GameGlobalData::sessionPlayCount);
    parameters.Set("PLAYER_DAYS_SINCE_INSTALL", days);
    parameters.Set("TIME_STAMP_DAY", GameUtils::GetAppEventNowDayOfWeek());
    parameters.Set("TIME_STAMP_TIME_IN_A_DAY", GameUtils::GetAppEventNowTime());
    const int level = GameGlobalData::NowPlayLevel;
    parameters.Set("PLAYER_LEVEL_HIGHEST_PLAYABLE", ClampToInt(std::int64_t{level} + 1));
    parameters.Set("PLAYER_STAGE_HIGHEST_PLAYABLE", ClampToInt((std::int64_t{level} - 1) / 15 + 2));
    parameters.Set("PLAYER_COIN_BALANCE_BEFORE_EVENT", user ? user->coin : 0);
    parameters.Set("PLAYER_HOURS_SINCE_LAST_SESSION_END", GameUtils::GetPlayerHoursSinceLastSession());
    parameters.Set("PLAYER_DAYS_SINCE_LAST_SESSION_END", GameUtils::GetPlayerDaysSinceLastSession());
    parameters.Set("ACCESSED_BY", std::string(acessStr));
    AddWhereText(parameters);
    if (rewardType == "Coin") {
        const std::string type = engine::Format("{0}+{1}", rewardType, amount);
        parameters.Set("AD_REWARD_TYPE", type);
        parameters.Set("AD_REWARD_TYPE_SPECIFIC", type + engine::Format(" : {0}", location));
    } else {
        parameters.Set("AD_REWARD_TYPE", std::string(rewardType));
        parameters.Set("AD_REWARD_TYPE_SPECIFIC", std::string(rewardType) + "+" + std::to_string(amount));
    }
    parameters.Set("USER_GROUP", std::string(GameUtils::IsAGroup() ? "A_" : "B_") +
                                     std::to_string(GameGlobalData::outofmoveAD_view_per_level));
    const Version_PL* version = Version_PL::Instance();
    parameters.Set("PLATFORM", std::string(version && version->isAmazon ? "Mobile Amazon" : "Mobile Android"));
    SendAppEvent("REWARD_AD_WATCHING_COMPLETED_M_2", 0.f, parameters);
}

void FacebookManager::SendAppEventInterstitialStep(int type, int step) {
    EventParameters parameters;
    switch (step) {
    case 1: parameters.Set("STEP", std::string("1. AD Start")); break;
    case 2: parameters.Set("STEP", std::string("2 - 1.AD to Link")); break;
    case 3: parameters.Set("STEP", std::string("2 - 2.AD to game")); break;
    default: break;
    }
    AddInterstitialStandardBlock(parameters);
    AddInterstitialKind(parameters, type);
    SendAppEvent("INTERSTITAL_AD_STEP_M", 0.f, parameters);
}

void FacebookManager::SendAppEventInterstitialStarted(int type) {
    EventParameters parameters;
    AddInterstitialStandardBlock(parameters);
    AddInterstitialKind(parameters, type);
    SendAppEvent("INTERSTITAL_AD_STARTED_M", 0.f, parameters);
}

// ---- title, consent and time spent ----

void FacebookManager::SendAppEventUpdatePopup(std::string_view type, std::string_view clicked) {
    EventParameters parameters;
    parameters.Set("UPDATE_TPYE", std::string(type));
    parameters.Set("CLICK_BUTTON", std::string(clicked));
    SendAppEvent("FB_FORCE_UPDATE_STATE_M", 0.0f, parameters);
}

void FacebookManager::SendAppEventOptionPopup(std::string_view idStr) {
    const UserInfo_Jons* user = UserRecord();
    EventParameters parameters;
    AddWhereText(parameters);
    parameters.Set("HINT_OPTION", std::string(idStr));
    AddPlayerUID(parameters);
    parameters.Set("PLAYER_LEVEL_HIGHEST_PLAYABLE", user ? user->game_level : 0);
    SendAppEvent("OPTION_POPUP_M", 0.0f, parameters);
}

void FacebookManager::SendAppEventMiniMap(std::string_view playerStage, std::string_view action,
                                          std::string_view moveTo) {
    const char* click = "Null";
    if (action == "0") click = "Click exit button";
    else if (action == "1") click = "Click empty space";
    else if (action == "2") click = "Click move stage";
    else if (action == "3") click = "Click home button";
    const UserInfo_Jons* user = UserRecord();
    EventParameters parameters;
    parameters.Set("PLAYER_UID", user ? user->hv_uid : std::string(GameConstant::EMPTY_HV_UID));
    parameters.Set("INTO_MINIMAP", std::string(playerStage));
    parameters.Set("CLICK_INFO", std::string(click));
    parameters.Set("MAP_MOVE", std::string(moveTo));
    SendAppEvent("Minimap_Action_Tracking_M", 0.0f, parameters);
}

void FacebookManager::SendAppEventStarterPack(int popupInfo, int popupLocation, float /*price*/) {
    static constexpr const char* kInfo[] = {"Show_Starter_Popup", "Exit_Button_Starter_Popup",
                                            "Buy_Button_Starter_Popup", "Purchased"};
    static constexpr const char* kLocation[] = {"Connect_Game",         "Open_Coin_Store_By_Lobby",
                                                "Open_Life_Store_By_Lobby", "Life_Store_Try_Level_Start",
                                                "Booster_Try_Level_Start",  "Bosster_Try_Ingame",
                                                "5Moves_Try_Level_Fail_Slide", "Before_Level_Start"};
    const auto pick = [](const auto& names, int code) -> std::string {
        const int count = static_cast<int>(std::size(names));
        return code >= 0 && code < count ? names[code] : "Null";
    };
    const UserInfo_Jons* user = UserRecord();
    EventParameters parameters;
    parameters.Set("PLAYER_UID", user ? user->hv_uid : std::string(GameConstant::EMPTY_HV_UID));
    parameters.Set("LEVEL_INFO", user ? user->game_level : 0);
    parameters.Set("POPUP_INFO", pick(kInfo, popupInfo));
    parameters.Set("POPUP_LOCATION", pick(kLocation, popupLocation));
    SendAppEvent("STARTER_PACKAGE_M", 0.0f, parameters);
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

namespace {

// Whole minutes from the session's start to now (local wall clock, as the start was taken).
int MinutesInSession() {
    if (!GameGlobalData::SessionStartTime) return 0;
    const std::int64_t nowMicros =
        engine::Time::UtcNowMicros() + std::int64_t{engine::Time::LocalUtcOffsetSeconds()} * 1'000'000;
    const auto since = std::chrono::microseconds{nowMicros} - GameGlobalData::SessionStartTime->time_since_epoch();
    return static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(since).count() / 60);
}

} // namespace

void FacebookManager::FanPageAppEvent(std::string_view step) { SendStepsEvent("LIKE_BUTTON_CLICK_M", step); }

void FacebookManager::SendStepsEvent(std::string_view eventName, std::string_view step) {
    const NetworkManager* network = NetworkManager::Instance();
    const UserInfo_Jons* user = network ? network->userInfo() : nullptr;
    EventParameters parameters;
    parameters.Set("STEPS", std::string(step));
    AddPlayerUID(parameters);
    parameters.Set("PLAYER_LEVEL_HIGHEST_PLAYABLE", user ? user->game_level : 0);
    parameters.Set("DID_PLAYER_EVER_PAY", std::string(user && user->pay_count > 0 ? "YES" : "NO"));
    parameters.Set("PLAYER_MINUTES_SINCE_SESSION_START", MinutesInSession());
    SendAppEvent(eventName, 0.0f, parameters);
}

namespace {

// The keys the lobby's icon taps share.
void SendIconClick(FacebookManager& social, std::string_view eventName) {
    EventParameters parameters;
    for (ParamType type : {ParamType::PLAYER_UID, ParamType::PLAYER_VIP_TIER, ParamType::PLAYER_LOGGED_IN_AS,
                           ParamType::PLATFORM, ParamType::PLAYER_WHICH_LEAGUE, ParamType::PLAYER_LEVEL_HIGHEST_PLAYABLE,
                           ParamType::PLAYER_STAGE_HIGHEST_PLAYABLE, ParamType::PLAYER_DAYS_SINCE_INSTALL})
        AppEventParameters::SetParam(parameters, type);
    social.SendAppEvent(eventName, 0.0f, parameters);
}

} // namespace

void FacebookManager::SendAppEventLeagueIconClick() { SendIconClick(*this, "LEAGUE_ICON_CLICKED_M"); }

void FacebookManager::SendAppEventQuestIconClick() { SendIconClick(*this, "QUEST_ICON_CLICKED_M"); }

void FacebookManager::SendAppEventBUNNYTUTO(std::string_view state) {
    EventParameters parameters;
    parameters.Set("STATE", std::string(state));
    SendAppEvent("NOT_RECEIVE_BUNNY_TUTO", 0.0f, parameters);
}

void FacebookManager::SendAppEventGachaPopup(std::string_view step, int value, bool isFree) {
    NetworkManager* network = NetworkManager::Instance();
    const CostumeInfo* costumes = network ? network->TryToGetCostumeData() : nullptr;
    if (!costumes) return;
    const CostumeInfo& info = *costumes;
    const UserInfo_Jons* user = network->userInfo();
    EventParameters parameters;
    AddPlayerUID(parameters);
    parameters.Set("PLAYER_LEVEL_HIGHEST_PLAYABLE", user ? user->game_level : 0);
    parameters.Set("STEP", std::string(step));
    parameters.Set("DID_PLAYER_EVER_PAY", std::string(user && user->pay_count > 0 ? "YES" : "NO"));
    parameters.Set("PLAYER_HOW_MANY_CARD", CostumeCardText(info, nullptr));
    parameters.Set("IS_FREE_GACHA_ON", isFree);
    SendAppEvent("GACHA_POPUP_M", static_cast<float>(value), parameters);
}

namespace {

// "Type id+num", the capsules joined by " and ".
std::string RewardSpecific(const std::vector<GachRewardList>& rewards) {
    std::string text;
    for (const GachRewardList& row : rewards) {
        if (!text.empty()) text += " and ";
        text += "Type " + std::to_string(row.reward_id) + "+" + std::to_string(row.reward_num);
    }
    return text;
}

} // namespace

void FacebookManager::SendAppEventGachaRewardFree(const std::vector<GachRewardList>& rewardList) {
    if (rewardList.empty()) return;
    NetworkManager* network = NetworkManager::Instance();
    const CostumeInfo* costumes = network ? network->TryToGetCostumeData() : nullptr;
    if (!costumes) return;
    const UserInfo_Jons* user = network->userInfo();
    const LocalDataManager* local = LocalDataManager::Instance();
    const int minutes = MinutesInSession();
    EventParameters parameters;
    AddPlayerUID(parameters);
    parameters.Set("PLAYER_LEVEL_HIGHEST_PLAYABLE", user ? user->game_level : 0);
    parameters.Set("DID_PLAYER_EVER_PAY", std::string(user && user->pay_count > 0 ? "YES" : "NO"));
    parameters.Set("PLAYER_HOW_MANY_CARD", CostumeCardText(*costumes, nullptr));
    parameters.Set("GACHA_REWARD_SPECIFIC", RewardSpecific({rewardList.front()}));
    parameters.Set("FREE_GACHA_USE_TOTAL_COUNT", local ? local->GetFreeGachaCount() : 0);
    parameters.Set("PLAYER_MINUTES_SINCE_SESSION_START", minutes);
    SendAppEvent("GACHA_REWARD_FREE_M", static_cast<float>(minutes), parameters);
}

void FacebookManager::SendAppEventGachaReward(int coinN, std::string_view /*whichStr*/,
                                              const std::vector<GachRewardList>& rewardList) {
    if (rewardList.size() != 3) return;
    NetworkManager* network = NetworkManager::Instance();
    const CostumeInfo* costumes = network ? network->TryToGetCostumeData() : nullptr;
    if (!costumes) return;
    const UserInfo_Jons* user = network->userInfo();
    const LocalDataManager* local = LocalDataManager::Instance();
    const int coinDraws = local ? local->GetGachaCount() : 0;
    EventParameters parameters;
    AddPlayerUID(parameters);
    parameters.Set("PLAYER_LEVEL_HIGHEST_PLAYABLE", user ? user->game_level : 0);
    parameters.Set("DID_PLAYER_EVER_PAY", std::string(user && user->pay_count > 0 ? "YES" : "NO"));
    parameters.Set("PLAYER_HOW_MANY_CARD", CostumeCardText(*costumes, nullptr));
    parameters.Set("GACHA_REWARD_SPECIFIC", RewardSpecific(rewardList));
    parameters.Set("COIN_GACHA_USE_TOTAL_COUNT", coinDraws);
    parameters.Set("PRICE_IN_COIN", coinN);
    parameters.Set("PLAYER_MINUTES_SINCE_SESSION_START", MinutesInSession());
    parameters.Set("IS_FIRST_TIME_COIN_GACHA", std::string(coinDraws > 1 ? "NO" : "YES"));
    SendAppEvent("GACHA_REWARD_COIN_M", static_cast<float>(coinN), parameters);
}

std::string FacebookManager::CostumeCardText(const CostumeInfo& info, int* complete) {
    std::string text;
    int full = 0;
    for (const MyCostuemInfo& mine : info.myCostumeList) {
        if (mine.iid == 30) continue; // the mascot's default costume has no cards
        const auto entry = std::find_if(info.specCostume.begin(), info.specCostume.end(),
                                       [&mine](const CostuemSpec& row) { return row.iid == mine.iid; });
        if (entry == info.specCostume.end()) {
            // A costume the catalogue does not know counts no cards and is never complete.
            text += std::to_string(mine.iid) + ":0 / ";
            continue;
        }
        text += std::to_string(mine.iid) + ":" + std::to_string(std::min(mine.item_cnt, entry->require_card)) + " / ";
        if (mine.item_cnt >= entry->require_card) ++full;
    }
    if (complete) *complete = full;
    return text;
}

std::string_view FacebookManager::CostumeName(int costumeType) {
    switch (costumeType) {
    case 30: return "Mirel";
    case 31: return "Alice";
    case 32: return "Strape";
    case 33: return "Duck";
    case 34: return "Velto";
    case 35: return "Pilot";
    default: return {};
    }
}

void FacebookManager::SendAppEventCostumeEffect(int costumeType) {
    NetworkManager* network = NetworkManager::Instance();
    const CostumeInfo* costumes = network ? network->TryToGetCostumeData() : nullptr;
    if (!costumes) return;
    const CostumeInfo& info = *costumes;
    const UserInfo_Jons* user = network->userInfo();
    EventParameters parameters;
    AddPlayerUID(parameters);
    parameters.Set("PLAYER_LEVEL_HIGHEST_PLAYABLE", user ? user->game_level : 0);
    parameters.Set("DID_PLAYER_EVER_PAY", std::string(user && user->pay_count > 0 ? "YES" : "NO"));
    int complete = 0;
    parameters.Set("PLAYER_HOW_MANY_CARD", CostumeCardText(info, &complete));
    std::string record;
    for (const ClaimCostumeHistory& row : network->history_claim_str) record += row.iid + ":" + row.claim_count + "/";
    parameters.Set("EFFECT_CLAIM_RECORD", record);
    parameters.Set("DAYS_SINCE_FIRST_GACHA", network->gacha_free_since_ago);
    const std::string name(CostumeName(costumeType));
    parameters.Set("WHICH_COSTUME", name);

    LocalDataManager* local = LocalDataManager::Instance();
    const std::string last = local ? local->GetExCostumeEffect() : std::string();
    if (last.empty() || last == name) {
        parameters.Set("DID_PLAYER_CHANGE_COSTUME", std::string("No"));
        const bool everChanged = local && local->GetHaveExchangeCostume() != 0;
        parameters.Set("DID_PLAYER_EVER_CHANGE_COSTUME",
                       std::string(complete == 1 ? "Not Possible" : everChanged ? "Yes" : "No"));
    } else {
        if (local) local->SetHaveExchangeCostume();
        parameters.Set("DID_PLAYER_CHANGE_COSTUME", "Yes-" + last);
        parameters.Set("DID_PLAYER_EVER_CHANGE_COSTUME", std::string("Yes"));
    }
    if (local) local->SetExCostumeEffect(name);
    SendAppEvent("COSTUME_EFFECT_CLAIM_M", static_cast<float>(complete), parameters);
}

void FacebookManager::SendAppEventOFFHVUID() {
    if (isSendOff) return;
    isSendOff = true;
    const NetworkManager* network = NetworkManager::Instance();
    const UserInfo_Jons* user = network ? network->userInfo() : nullptr;
    const bool known = user && !user->hv_uid.empty() && user->hv_uid != "none" && user->hv_uid != "off";
    EventParameters parameters;
    parameters.Set("HV_UID", std::string(known ? "OK" : "off"));
    SendAppEvent("OFF_HV_UID", 0.0f, parameters);
}

void FacebookManager::SendAppEventCoppa(int popupState) {
    using AppEventParam::AppEventParameters;
    using AppEventParam::ParamType;
    EventParameters parameters;
    AppEventParameters::SetParam(parameters, ParamType::PLAYER_UID);
    AppEventParameters::SetParam(parameters, ParamType::PLAYER_LOGGED_IN_AS);
    AppEventParameters::SetParam(parameters, ParamType::PLAYER_APP_VERSION);
    parameters.Set("PLAYER_LANGUAGE", StoredLanguageName());
    parameters.Set("PLAYER_COUNTRY", StoredCountryCode());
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

// ---- the daily mission ----

void FacebookManager::SendAppEventSTMStart(bool startBy) {
    EventParameters parameters;
    parameters.Set("MISSION_START_CONDITION", std::string(startBy ? "Cleared 2 Levels" : "Failed 1 Level"));
    for (ParamType type : {ParamType::PLAYER_UID, ParamType::PLAYER_LOGGED_IN_AS, ParamType::PLATFORM,
                           ParamType::PLAYER_VIP_TIER, ParamType::PLAYER_LEVEL_HIGHEST_PLAYABLE,
                           ParamType::PLAYER_STAGE_HIGHEST_PLAYABLE, ParamType::PLAYER_LIFE_REMAINS})
        AppEventParameters::SetParam(parameters, type);
    SendAppEvent("BOX_MISSION_STARTED_M", 0.f, parameters);
}

void FacebookManager::SendAppEventSTMBoxOpen(int boxID) {
    EventParameters parameters;
    for (ParamType type :
         {ParamType::PLAYER_LIFE_REMAINS, ParamType::BOOSTER_BUFFS_APPLIED, ParamType::IS_TURTLE_BUFF_APPLIED,
          ParamType::PLAYER_INGAME_ITEM_REMAINS_PUNCHGUN, ParamType::PLAYER_INGAME_ITEM_REMAINS_SANDSHOVEL,
          ParamType::PLAYER_INGAME_ITEM_REMAINS_DART, ParamType::PLAYER_INGAME_ITEM_REMAINS_NETGUN,
          ParamType::PLAYER_INGAME_ITEM_REMAINS_SCISSORS, ParamType::PLAYER_BOOSTER_REMAINS_3MOVE,
          ParamType::PLAYER_BOOSTER_REMAINS_UFO, ParamType::PLAYER_BOOSTER_REMAINS_TURTLE, ParamType::PLAYER_VIP_TIER,
          ParamType::PLAYER_LEVEL_HIGHEST_PLAYABLE, ParamType::PLAYER_STAGE_HIGHEST_PLAYABLE,
          ParamType::PLAYER_WHICH_LEAGUE, ParamType::IS_PARTY_TIME, ParamType::EVENT_UTC_DATE})
        AppEventParameters::SetParam(parameters, type);
    parameters.Set("WHICH_BOX", boxID);
    AppEventParameters::SetParam(parameters, ParamType::PLAYER_UID);
    AppEventParameters::SetParam(parameters, ParamType::PLATFORM);
    SendAppEvent("BOX_COMPLETED_M", 0.f, parameters);
    static constexpr std::string_view kBoxEvents[] = {"FIRST_BOX_COMPLETED_M", "SECOND_BOX_COMPLETED_M",
                                                      "THIRD_BOX_COMPLETED_M"};
    if (boxID >= 1 && boxID <= 3) SendAppEvent(kBoxEvents[boxID - 1], 0.f, parameters);
}

// ---- the quest board's videos and extra box ----

std::string_view FacebookManager::QuestADTypeName(GameConstant::QuestADType adType) {
    switch (adType) {
    case GameConstant::QuestADType::Quest_Add: return "Quest_Add";
    case GameConstant::QuestADType::Quest_Cancel: return "Quest_Cancel";
    case GameConstant::QuestADType::Quest_Reward_X2: return "Quest_Reward_X2";
    }
    return "";
}

std::string FacebookManager::QuestInducementRewardName(int reward) {
    switch (reward) {
    case 2: return "Punch gun";
    case 3: return "Sand shovel";
    case 4: return "Cross dart";
    case 5: return "Net gun";
    case 6: return "Ufo";
    case 7: return "Turtle";
    case 8: return "+3 Moves";
    default: return "Null";
    }
}

void FacebookManager::SendAppEventQuestCMReward(std::string_view stausStr, std::string_view qid, int order) {
    constexpr std::string_view kEvent = "QUEST_INFO_CM_REWARD_M";
    const UserInfo_Jons* user = UserRecordFor(kEvent);
    if (!user) return;
    EventParameters parameters;
    parameters.Set("QUEST_CM_STATUS", std::string(stausStr));
    parameters.Set("QUEST_QID", qid == "-1" ? std::string("Etc") : std::string(qid));
    parameters.Set("QUEST_ORDER", order == -1 ? std::string("Etc") : std::to_string(order));
    parameters.Set("QUEST_LEVEL_INFO", user->game_level);
    SendAppEvent(kEvent, 0.f, parameters);
}

namespace {

void SendQuestAdEvent(FacebookManager& social, std::string_view eventName, GameConstant::QuestADType adType,
                      std::string_view qid, int qtype, int qgoal) {
    EventParameters parameters;
    parameters.Set("AD_TYPE", std::string(FacebookManager::QuestADTypeName(adType)));
    for (ParamType type : {ParamType::PLAYER_UID, ParamType::PLAYER_DAYS_SINCE_INSTALL, ParamType::PLAYER_VIP_TIER,
                           ParamType::PLAYER_LEVEL_HIGHEST_PLAYABLE, ParamType::PLAYER_STAGE_HIGHEST_PLAYABLE})
        AppEventParameters::SetParam(parameters, type);
    parameters.Set("QUEST_QID", std::string(qid));
    parameters.Set("QUEST_Q_TYPE", qtype);
    parameters.Set("QUEST_Q_GOAL", qgoal);
    social.SendAppEvent(eventName, 0.f, parameters);
}

} // namespace

void FacebookManager::SendAppEventQuestAdStarted(GameConstant::QuestADType adType, std::string_view qid, int qtype,
                                                 int qgoal) {
    SendQuestAdEvent(*this, "QUEST_AD_STARTED_M", adType, qid, qtype, qgoal);
}

void FacebookManager::SendAppEventQuestAdFinished(GameConstant::QuestADType adType, std::string_view qid, int qtype,
                                                  int qgoal) {
    SendQuestAdEvent(*this, "QUEST_AD_FINISHED_M", adType, qid, qtype, qgoal);
}

void FacebookManager::SendAppEventQuestInucement(std::string_view /*clickStr*/, int reward) {
    constexpr std::string_view kEvent = "QUEST_INDUCEMENT_M";
    const UserInfo_Jons* user = UserRecordFor(kEvent);
    if (!user) return;
    EventParameters parameters;
    parameters.Set("QUEST_INDCEMENT_LEVEL_INFO", std::to_string(user->game_level));
    AddPlayerUID(parameters);
    parameters.Set("REWARD_INFO", QuestInducementRewardName(reward));
    SendAppEvent(kEvent, 0.f, parameters);
}
