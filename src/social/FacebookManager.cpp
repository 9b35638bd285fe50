/*
 * Sends the game's analytics events and runs the social network session: login, permissions,
 * friend lists, app requests and row photos. An event method fills a parameter bag and hands it to
 * SendAppEvent, which drops it until the SDK is initialised; the launch funnel and the retention
 * milestones take their own routes. Init comes first, and OnFBInitCompleted then reads the login
 * state and may start the server's authentication. Player figures come from NetworkManager's user
 * record, counters and once-only marks from LocalDataManager. Network replies that need this
 * object check an engine::Ref before they touch it.
 */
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
#include "core/ui/ShortNote.h"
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
#include "analytics/pipeline/AndroidNativeUtils.h"
#include "engine/KeyValueStore.h"
#include "session/HardLevelManager.h"
#include "session/IngameStateManager.h"
#include "platform/DeviceBridge.h"
#include "platform/SocialNetwork.h"
#include "server/JandiWebhook.h"
#include "server/NetworkManager.h"
#include "social/SocialId.h"
#include "title/Login.h"
#include "lobby/Lobby.h"
#include "engine/FileSystem.h"
#include "engine/Renderers.h"
#include "core/GameUtils.h"

namespace {

// Without a local profile the stand-in never comes up: the player learns why the login did nothing.
void NoteWhenNoProfile(const platform::SocialNetwork& sdk) {
    // Both login callbacks call this after an error. With an initialised SDK the error has another
    // cause, so the player gets no note about a profile.
    if (sdk.IsInitialized()) return;
    engine::Debug::Log("[FB] no local social profile: the login cannot start");
    ShortNote::ShowKey("Common_Note_No_Social_Profile");
}

using AppEventParam::AppEventParameters;
using AppEventParam::ParamType;
using platform::EventParameters;

constexpr const char* kMirrorColor = "#FAC11B";

// "yyyy-MM-dd HH:mm:ss" as a local date-time; none for anything else.
std::optional<LocalDateTime> ParseInstallTime(std::string_view text) {
    // The length is checked first, because the fixed positions below would otherwise reach past
    // the end of a short text.
    if (text.size() != FacebookManager::kInstallTimeFormat.size()) return std::nullopt;
    // Digits only, so a field such as "+1" or " 7" is refused.
    auto number = [text](std::size_t at, std::size_t length) {
        return NumberText::ParseInt(text.substr(at, length), NumberText::kDigitsOnly);
    };
    if (text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' || text[16] != ':') return std::nullopt;
    const auto year = number(0, 4), month = number(5, 2), day = number(8, 2);
    const auto hour = number(11, 2), minute = number(14, 2), second = number(17, 2);
    if (!year || !month || !day || !hour || !minute || !second) return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year{*year}, std::chrono::month{static_cast<unsigned>(*month)},
                                           std::chrono::day{static_cast<unsigned>(*day)}};
    // The digits can still name no real moment: "2023-02-29 10:00:00" fails date.ok(), and
    // "24:00:00" fails the hour check. Lower bounds need no test, since a digits-only number is
    // not negative.
    if (!date.ok() || *hour > 23 || *minute > 59 || *second > 59) return std::nullopt;
    return LocalDateTime{std::chrono::local_days{date}} + std::chrono::hours{*hour} +
           std::chrono::minutes{*minute} + std::chrono::seconds{*second};
}

// Without the version object the text is empty, and the platform blocks that compare it then set
// no key.
std::string DeviceText() {
    const Version_PL* version = Version_PL::Instance();
    return version ? version->Device_Text() : std::string();
}

int VersionNumber() {
    const Version_PL* version = Version_PL::Instance();
    return version ? version->versionAndroid : 0;
}

// The record belongs to the network manager and is only borrowed here. It is null without that
// manager or before the game data is there, so callers test it.
const UserInfo_Jons* UserRecord() {
    const NetworkManager* network = NetworkManager::Instance();
    return network ? network->userInfo() : nullptr;
}

// The events below describe the player's record; without game data there is nothing to say.
const UserInfo_Jons* UserRecordFor(std::string_view eventName) {
    // Callers return on null before they build or mark anything; the log line names the event that
    // was left out.
    const UserInfo_Jons* user = UserRecord();
    if (!user) engine::Debug::LogWarning("[PL] " + std::string(eventName) + " needs the game data; not sent");
    return user;
}

// Out-of-range values stop at the int limits instead of wrapping. It helps only when the caller
// computes in 64 bits first, as in std::int64_t{user->coin} + price.
int ClampToInt(std::int64_t value) {
    return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(),
                                                      std::numeric_limits<int>::max()));
}

// The record keeps payments in cents: 499 becomes 4.99.
float Dollars(int cents) { return static_cast<float>(cents) / 100.0f; }

// Fifteen levels make a stage: levels 1 to 15 give 1, level 16 gives 2 and level 45 gives 3. Level
// 0 also gives 1, because -1 / 15 is 0 in integer division.
int StageOf(int level) { return ClampToInt((std::int64_t{level} - 1) / 15 + 1); }

std::string YesNo(bool yes) { return yes ? "YES" : "NO"; }

// No manager and no loaded list both count as no friends, so the key is present either way.
int FriendCount() {
    const NetworkManager* network = NetworkManager::Instance();
    const std::vector<UserInfo_Jons>* friends = network ? network->friendsList() : nullptr;
    return friends ? static_cast<int>(friends->size()) : 0;
}

// The stocks the status event reports, each the first owned row of its item.
struct ItemStockKey {
    // `iid` is matched against the player's item rows by OwnedCount; `key` is the parameter name
    // sent.
    std::string_view key;
    int iid;
};
// The size is written out. With fewer rows than 8 the rest would be filled with an empty key and
// item 0, so the number changes together with the rows.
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
    // The search stops at the first row with this id; further rows of the same item are not added
    // up.
    const auto& items = user.myItemList;
    const auto row = std::find_if(items.begin(), items.end(), [iid](const MyItem_Json& item) { return item.iid == iid; });
    return row == items.end() ? 0 : row->item_cnt;
}

// The general date-and-time form of the invariant culture: "03/04/2026 23:47:12".
std::string UtcGeneralDateTime() {
    // Taking the day by floor leaves a time of day between 0 and 24 hours, which hh_mm_ss splits.
    // The format is fixed, so the device's language does not change the order or the separators.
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
    // The codes come from GameGlobalData::questProcessBy; a code outside 1 to 3 is still reported,
    // as "etc".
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

// The value of the enumeration is the index into the name table, so a new value needs its name at
// the same position. A value outside the 13 names is sent as its number: 13 gives "13".
std::string CoinConsumeSubcategoryName(COIN_CONSUME_SUBCATEGORY subCategory) {
    const auto value = static_cast<int>(subCategory);
    if (value >= 0 && value < static_cast<int>(kCoinConsumeSubcategoryNames.size()))
        return std::string(kCoinConsumeSubcategoryNames[static_cast<std::size_t>(value)]);
    return std::to_string(value);
}

// Created on first use, whoever comes first. That first use also empties the mirror list and reads
// the webhook address, so a setting changed later is not seen until the box is reset.
AppEventParam::AppEventTempBox& FacebookManager::TempBox() {
    if (!m_TempBox) {
        m_TempBox.emplace();
        listSendToJandiAppEvents.clear();
        jandiURL = engine::Settings::Get(kMirrorWebhookSetting);
    }
    return *m_TempBox;
}

// Emptying the box makes the next TempBox call read the webhook setting again.
void FacebookManager::ResetStaticsForTest() {
    m_TempBox.reset();
    listSendToJandiAppEvents.clear();
    jandiURL.clear();
}

void FacebookManager::Awake() {
    // The manager survives scene changes, so the login state, the timers and running downloads do
    // not end with a scene.
    engine::DontDestroyOnLoad(gameObject());
    // Called for its side effect: the webhook address is read before Start, and thus before Init
    // can send anything.
    TempBox();
}

void FacebookManager::Start() { Init(); }

void FacebookManager::Init() {
    InitSendToJandi();
    if (LocalDataManager* local = LocalDataManager::Instance()) {
        // A stored 0 means the app has not been launched before. It is read before the next line
        // overwrites it; the other way round no launch would count as the first.
        isFirstAppEvent = local->getAppEventFirstLaunchFunnel() == 0;
        if (isFirstAppEvent) local->SetAppEventFirstLaunchFunnel();
    }
    // Needs isFirstAppEvent, so it follows the block that sets it.
    InitFirstSessionTimer();
    platform::SocialNetwork& sdk = platform::SocialNetwork::Current();
    // An SDK that is already up gets no second Init; the completion step runs directly in this
    // call instead of through the callback.
    if (sdk.IsInitialized()) {
        OnFBInitCompleted();
        return;
    }
    engine::Ref<FacebookManager> self(this);
    // The callback may come after this object is gone, hence the reference. OnGameHidden needs no
    // object and is passed as it is.
    sdk.Init(
        [self] {
            if (FacebookManager* live = self.get()) live->OnFBInitCompleted();
        },
        &FacebookManager::OnGameHidden);
}

// Leaves the list empty, so SendAppEventToJandi posts nothing until a name has been put into it.
void FacebookManager::InitSendToJandi() { listSendToJandiAppEvents.clear(); }

void FacebookManager::SendAppEvent(std::string_view appEventName, std::optional<float> valueToSum,
                                   const EventParameters& parameters) {
    // The gate for events: before the SDK is initialised they are dropped, not kept for later. The
    // webhook mirror sits behind the same gate, but does not depend on AppEventManager being
    // there.
    if (!platform::SocialNetwork::Current().IsInitialized()) return;
    if (AppEventManager* facade = AppEventManager::Instance())
        facade->LogFacebookEvent(appEventName, valueToSum, parameters, true);
    SendAppEventToJandi(appEventName, valueToSum, parameters);
}

void FacebookManager::SendAppEventSerVerCall(const std::string& desString, float valtoSum) {
    // The state travels as a parameter and the number as the event's value, under one fixed event
    // name.
    platform::EventParameters parameters;
    parameters.Set("SERVER_STATE", desString);
    SendAppEvent("SERVER_CALL", valtoSum, parameters);
}

// ---- the player, the session and the meta features ----

float FacebookManager::AveragePricePerPurchase(int payPrice, int payCount) {
    // Guards the division for a player without a purchase. Otherwise the result is in dollars:
    // 1000 cents over 3 purchases are 333.333 cents, rounded to 333.33, and so 3.3333.
    if (payCount < 1) return 0.0f;
    const float centsPerPurchase = static_cast<float>(payPrice) / static_cast<float>(payCount);
    // Two decimals of the cents, halves to the even neighbour (the default rounding mode).
    const double rounded = std::nearbyint(static_cast<double>(centsPerPurchase) * 100.0) / 100.0;
    return static_cast<float>(rounded) / 100.0f;
}

void FacebookManager::SendAppEventPlayerState() {
    // Offline there is no status to report, so this ends before the log line a missing record
    // would give.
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
    // The average is worked out from the same two figures sent just above, so the three keys agree
    // with each other.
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
    // One key per table row; an item the player does not own is sent as 0, so the set of keys
    // stays the same for each player.
    for (const ItemStockKey& stock : kItemStockKeys) parameters.Set(stock.key, OwnedCount(*user, stock.iid));
    // The event's value repeats the coin balance that is also sent as a parameter.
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
    // A model the platform cannot name is replaced by the collector's text for unknown fields, so
    // the key is not empty.
    parameters.Set("DEVICE_MODEL", platform::DeviceBridge::Current()
                                       .ReadBuildField(platform::BuildField::Model)
                                       .value_or(std::string(AppEvents::DeviceDataCollector::kUnknownDeviceField)));
    // Height comes first: a portrait screen 1080 wide and 1920 high reads "1920 x 1080".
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

// Levels come as text because one end may be unknown: OnFBInitCompleted passes "NULL" as the start
// level and a number as the end level. The player's record is not needed.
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

// Three kinds of report share this method. A claim is reported each time and counted, a cancel is
// reported each time, and a progress state is reported once per quest, order, progress and goal.
void FacebookManager::SendAppEventQuestInfo(std::string_view qid, int orderId, int goalType, int progressNum,
                                            int goalNum, int reward, int rewardNum, bool isClickReward,
                                            bool isCancel) {
    constexpr std::string_view kEvent = "QUEST_INFO_NEW_M_2";
    const UserInfo_Jons* user = UserRecordFor(kEvent);
    LocalDataManager* local = LocalDataManager::Instance();
    // Nothing is marked or counted unless it can be reported.
    if (!user || !local) return;

    const std::string onceKey = QuestAppEventKey(qid, orderId, progressNum, goalNum);
    // The claim is counted before the two claim counts are read below, so they include this claim.
    // For progress, a key already stored as 1 ends the method here: a quest seen at 4 of 10 twice
    // sends one event.
    if (isClickReward) local->SetClaimedQuestNumber();
    else if (!isCancel && local->GetFBQuestAppEventLog(onceKey) == 1) return;
    local->SetFBQuestAppEventLog(onceKey);

    EventParameters parameters;
    if (isClickReward) {
        parameters.Set("QUEST_STATUS", std::string("Claim Reward"));
        // rewardNum selects the kind, with 1 for a medal and anything else for coins; the amount
        // is in `reward`.
        parameters.Set("QUEST_REWARD_TYPE", std::string(rewardNum == 1 ? "Medal" : "Coin"));
        parameters.Set("QUEST_REWARD_INFO", reward);
        parameters.Set("ACCESSED_BY", QuestAccessedBy(GameGlobalData::questProcessBy));
        parameters.Set("QUEST_CLAIM_COUNT", local->GetClaimQuestOneNumber());
        parameters.Set("QUEST_CLAIM_COUNT_ALL", local->GetClaimQuestNumber());
    } else {
        // The tests run from top to bottom and the first match wins. With a goal of 10, progress 0
        // is "Receive Quest", 4 is "Ongoing" and 10 is "Ready for Claim"; a cancel wins at any
        // progress.
        const std::string status = isCancel              ? "Cancel Quest"
                                   : progressNum == 0      ? "Receive Quest"
                                   : progressNum < goalNum ? "Ongoing"
                                                           : "Ready for Claim";
        // The reward and claim keys are sent as the text "NULL" so that both kinds of report carry
        // the same keys.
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
    // Sent as text with a prefix here: 12 days become "D+12", while other events send the plain
    // number under this key.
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
    // Widened to 64 bits so that the sums below cannot overflow before ClampToInt limits them.
    const std::int64_t coins = user->coin;

    EventParameters parameters;
    AddPlayerUID(parameters);
    // For a league quest the record does not hold the coins yet, otherwise it does. With 100 in
    // the record and 20 earned, the league case reports 100 before and 120 after, the other case
    // 80 before and 100 after.
    parameters.Set("PLAYER_COIN_BALANCE_BEFORE_EVENT", ClampToInt(isLeagueQuest ? coins : coins - pluseCoin));
    parameters.Set("PLAYER_COIN_BALANCE_AFTER_EVENT", ClampToInt(isLeagueQuest ? coins + pluseCoin : coins));
    AddLifeBlock(parameters);
    if (isRealMoney) {
        // Before this purchase: the server has counted it, so the snapshot's price comes off.
        float spent = Dollars(user->pay_price);
        if (const std::optional<CoinPurchaseEventInfo>& snapshot = GameGlobalData::coinPurchaseInfo) {
            // With 1498 cents in the record and a snapshot price of "4.99", 14.98 - 4.99 gives
            // 9.99. A price that does not parse takes nothing off, and a negative result is raised
            // to 0.
            const std::optional<double> price = NumberText::ParseDouble(snapshot->pruchasePriceInDollar);
            spent -= price ? static_cast<float>(*price) : 0.f;
            if (spent < 0.f) spent = 0.f;
        }
        parameters.Set("PLAYER_TOTAL_SPENT_IN_DOLLAR", spent);
        // The count is lowered by one for the same reason as the amount: 3 purchases in the record
        // are reported as 2.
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
    // The coins earned are also the event's value, so summing the values gives the coins earned.
    SendAppEvent(kEvent, static_cast<float>(pluseCoin), parameters);
}

void FacebookManager::SendAppEventConsumeCoin(int pluseCoin, std::string_view categoryStr,
                                              std::string_view categoryStr2, COIN_CONSUME_SUBCATEGORY subCategory) {
    constexpr std::string_view kEvent = "COIN_CONSUMED_M_1";
    const UserInfo_Jons* user = UserRecordFor(kEvent);
    if (!user) return;

    EventParameters parameters;
    // These keys are filled by the shared parameter code, which looks up the player's values
    // itself; only the keys set by hand below depend on the arguments.
    for (ParamType type : {ParamType::PLAYER_UID, ParamType::PLATFORM, ParamType::PLAYER_VIP_TIER,
                           ParamType::PLAYER_TOTAL_SPENT_IN_DOLLAR, ParamType::PLAYER_TOTAL_PURCHASE_COUNT,
                           ParamType::STAGE_NUMBER, ParamType::LEVEL_NUMBER})
        AppEventParameters::SetParam(parameters, type);
    // The record already has the coins taken off: 70 left after spending 30 is reported as 100
    // before and 70 after. `pluseCoin` is thus the amount spent, given as a positive number.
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
    // Only development builds mirror events; in others the method ends before it builds a message.
    if (!version || !version->isDevVersion) return;
    const auto& listed = listSendToJandiAppEvents;
    // The name must be listed exactly; there is no prefix or pattern match.
    if (std::find(listed.begin(), listed.end(), eventName) == listed.end()) return;
    // Fire and forget: nobody reads the reply, a failed post is not retried.
    JandiWebhook::Post(jandiURL, BuildJandiMessage(eventName, valueToSum, dicParam));
}

engine::Json FacebookManager::BuildJandiMessage(std::string_view eventName, std::optional<float> valueToSum,
                                                const EventParameters& dicParam) {
    // Builds one title and description pair. The description is taken by value and moved, since
    // the callers pass temporary texts.
    auto line = [](std::string_view title, std::string description) {
        return engine::Json{{"title", std::string(title)}, {"description", std::move(description)}};
    };
    const NetworkManager* network = NetworkManager::Instance();
    const UserInfo_Jons* user = network ? network->userInfo() : nullptr;

    engine::Json lines = engine::Json::array();
    // The first two lines are the player's id and the event's value, and the parameters follow in
    // the bag's own order. An event without a value shows "null", which keeps it apart from one
    // with the value 0.
    lines.push_back(line("HV_UID", user ? user->hv_uid : std::string()));
    lines.push_back(line("_vts", valueToSum ? platform::EventValueText(*valueToSum) : std::string("null")));
    for (const auto& [key, value] : dicParam) lines.push_back(line(key, platform::EventValueText(value)));
    return engine::Json{{"body", std::string(eventName)}, {"connectColor", kMirrorColor}, {"connectInfo", std::move(lines)}};
}

int FacebookManager::GetDurationAfterAccountCreated() {
    const LocalDataManager* local = LocalDataManager::Instance();
    if (!local) return 0;
    // The stored text has the form that InstallTimeText writes. Nothing stored, an unreadable text
    // and a moment in the future all give 0.
    const std::string stored = local->GetFirstInstallTime();
    if (stored.empty()) return 0;
    const std::optional<LocalDateTime> installed = ParseInstallTime(stored);
    if (!installed) {
        engine::Debug::LogWarning("[PL] Install time is not a date-time: " + stored);
        return 0;
    }
    const LocalDateTime now = AppEventParam::LocalNow();
    if (*installed >= now) return 0;
    // Calendar days are compared before hours: an install earlier today is 0 however many hours
    // have passed.
    if (std::chrono::floor<std::chrono::days>(*installed) == std::chrono::floor<std::chrono::days>(now)) return 0;
    const double days = std::chrono::duration<double, std::ratio<86'400>>(now - *installed).count();
    // From the next calendar day on, started days count. Installed yesterday at 23:00 and read
    // today at 01:00 is 2 hours, so 0 + 1 = 1; after 47 hours it is 1 + 1 = 2.
    return std::max(0, static_cast<int>(std::floor(days)) + 1);
}

std::string FacebookManager::InstallTimeText(LocalDateTime moment) {
    // The counterpart of ParseInstallTime: fractions of a second are cut off and each field is
    // padded with zeros, which gives the fixed length and positions that the parser checks.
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
    // With 10 tracked, starting level 11 while 11 is the top level moves the tracker to 11 and
    // answers 0. Starting 11 again answers the stored count, and replaying level 5 answers -1.
    // Without the local store the answer is -1 too.
    LocalDataManager* local = LocalDataManager::Instance();
    if (!local) return -1;
    const NetworkManager* network = NetworkManager::Instance();
    const UserInfo_Jons* user = network ? network->userInfo() : nullptr;
    // Without a record the top level is 0, which equals no real level, so the tracker stays where
    // it is.
    const int topLevel = user ? user->game_level : 0;
    const int tracked = local->GetLocalNowLevel();
    if (tracked < level) {
        if (topLevel != level) return -1;
        // The level and its count change together; a moved tracker with the old count would carry
        // the fails of the previous level over.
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
    // Rounded up in floating point: 16 / 15.0 is 1.07 and gives 2. The key holds a double here,
    // not an int.
    parameters.Set("STAGE_NUMBER", std::ceil(static_cast<double>(GameGlobalData::NowPlayLevel) / 15.0));

    // Counts how many kinds of booster were chosen, not how many pieces. An ad booster adds one
    // more; -1 is the id that stands for none.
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
    // The 1 puts one life back onto the reported figure: with 4 lives in LifeManager the event
    // says 5.
    AddLifeBlock(parameters, 1);
    const NetworkManager* network = NetworkManager::Instance();
    const UserInfo_Jons* user = network ? network->userInfo() : nullptr;
    // A missing record does not hold this event back; the days are then sent as 0.
    parameters.Set("PLAYER_DAYS_SINCE_INSTALL", user ? user->reg_since_ago : 0);
    // No value at all, unlike the 0.f other events send.
    SendAppEvent("LEVEL_STARTED", std::nullopt, parameters);
}

void FacebookManager::AddLevelBlock(EventParameters& parameters) {
    const int level = GameGlobalData::NowPlayLevel;
    // Ranges of fifty, rounded up: level 50 gives 1, level 51 gives 2.
    parameters.Set("LEVEL_RANGE_50", std::ceil(static_cast<double>(level) / 50.0));
    parameters.Set("LEVEL_NUMBER", level);
    parameters.Set("LEVEL_PLAY_TYPE", std::string("Normal"));
    parameters.Set("LEVEL_GAME_MODE", std::string("Normal"));
}

void FacebookManager::AddDevicePlatformBlock(EventParameters& parameters) {
    // The comparison is exact and case-sensitive. Any other device text leaves the key out instead
    // of sending a made-up platform.
    const std::string device = DeviceText();
    if (device == "iOS") parameters.Set("DEVICE_PLATFORM", std::string("iOS"));
    else if (device == "android") parameters.Set("DEVICE_PLATFORM", std::string("Android"));
    else if (device == "aws") parameters.Set("DEVICE_PLATFORM", std::string("Amazon"));
}

void FacebookManager::AddShortPlatformBlock(EventParameters& parameters) {
    // The name comes from the shared parameter code. AddLongPlatformBlock writes to the same key
    // "PLATFORM" in another spelling, so an event uses one of the two.
    parameters.Set("PLATFORM", AppEventParameters::GetPlatformName());
}

void FacebookManager::AddLongPlatformBlock(EventParameters& parameters) {
    // Same device texts as AddDevicePlatformBlock, but under the key "PLATFORM" and with "Mobile"
    // in front; an unknown device sets no key here either.
    const std::string device = DeviceText();
    if (device == "iOS") parameters.Set("PLATFORM", std::string("Mobile iOS"));
    else if (device == "android") parameters.Set("PLATFORM", std::string("Mobile android"));
    else if (device == "aws") parameters.Set("PLATFORM", std::string("Mobile Amazon"));
}

void FacebookManager::AddLifeBlock(EventParameters& parameters, int livesCountedBack) {
    const LifeManager* life = LifeManager::Instance();
    // Without a life manager the key is left out, so a missing figure is not mistaken for 0 lives.
    if (!life) return;
    // While free life runs, the text "100" is sent in place of a number, whatever the stored count
    // is. `livesCountedBack` matters only in the other branch.
    if (life->isFreeLife != 0) parameters.Set("PLAYER_LIFE_REMAINS", std::string("100"));
    else parameters.Set("PLAYER_LIFE_REMAINS", life->life + livesCountedBack);
}

// One of several short wrappers that keep the choice of key in one place for the events that use
// it.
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
    // Read from the local store, not from the server's record, so an id can be sent before the
    // game data has loaded.
    const LocalDataManager* local = LocalDataManager::Instance();
    parameters.Set("PLAYER_UID", local ? local->GetHVUID() : std::string(GameConstant::EMPTY_HV_UID));
}

int FacebookManager::RoundToTenSeconds(double seconds) {
    // Fractions are cut first, then the last digit decides: 64.9 becomes 64 and gives 60, 65 gives
    // 70, 4 gives 0. For negative input the remainder is negative as well, so it only rounds
    // toward zero: -27 gives -20.
    const auto whole = static_cast<std::int64_t>(seconds);
    return static_cast<int>(whole / 10 * 10 + (whole % 10 >= 5 ? 10 : 0));
}

// ---- level results ----

namespace {

// 0 when there is no record; a level number starts at 1, so comparing against it then fails.
int TopLevel() {
    const NetworkManager* network = NetworkManager::Instance();
    const UserInfo_Jons* user = network ? network->userInfo() : nullptr;
    return user ? user->game_level : 0;
}

int PlaySeconds() {
    // Unset until a level has started; the play time is then 0. Both ends are local clock times,
    // so changing the device's clock during play changes the result.
    if (!GameGlobalData::GameStartTime) return 0;
    const auto elapsed = AppEventParam::LocalNow() - *GameGlobalData::GameStartTime;
    return FacebookManager::RoundToTenSeconds(std::chrono::duration<double>(elapsed).count());
}

// The keys "LEVEL_CLEARED" and "LEVEL_FAILED" share, after the fail tracker's count.
void AddLevelResultKeys(EventParameters& parameters, int leftMove) {
    parameters.Set("PLAYTIME_IN_SECONDS", PlaySeconds());
    parameters.Set("NUMBER_OF_MOVES_LEFT", leftMove);
    // The state manager is looked up in the scene. If there is none, the three usage counts are
    // sent as 0 and the rest of the block is unaffected.
    const auto found = engine::FindObjectsOfType<IngameStateManager>();
    const IngameStateManager* state = found.empty() ? nullptr : found.front();
    parameters.Set("NUMBER_OF_ITEMS_USED", state ? state->GetUseItemTotalCnt() : 0);
    parameters.Set("NUMBER_OF_BOOSTERS_USED", state ? state->GetStartItemCount() : 0);
    parameters.Set("NUMBER_OF_MOVE_PURCHASED", state ? state->GetAddMoveCnt() : 0);
    // No life is counted back here, unlike at the level's start.
    FacebookManager::AddLifeBlock(parameters);
    FacebookManager::AddPlayerUID(parameters);
}

} // namespace

void FacebookManager::SendAppEventLevelClear(int leftMove) {
    EventParameters parameters;
    AddLevelBlock(parameters);
    AddDevicePlatformBlock(parameters);
    const int level = GameGlobalData::NowPlayLevel;
    const LocalDataManager* local = LocalDataManager::Instance();
    // The tracker only says something about the player's top level. A replay of an older level
    // reports -1, and so does a missing store, so that -1 can be told from 0 earlier fails. The
    // tracker is only read here.
    parameters.Set("PREVIOUSLY_FAIL_COUNT", local && TopLevel() == level ? local->GetLocalNowLevelFailCount() : -1);
    AddLevelResultKeys(parameters, leftMove);
    SendAppEvent("LEVEL_CLEARED", static_cast<float>(GameGlobalData::CalcItemHistoryPrice()), parameters);
}

void FacebookManager::SendAppEventLevelFail(int leftMove) {
    EventParameters parameters;
    AddLevelBlock(parameters);
    AddDevicePlatformBlock(parameters);
    const int level = GameGlobalData::NowPlayLevel;
    // -1 remains for a replay or without the local store, and the counter is then not touched.
    int failCount = -1;
    if (LocalDataManager* local = LocalDataManager::Instance(); local && TopLevel() == level) {
        // Read before the counter is updated on the next line, so the event holds the fails before
        // this one.
        failCount = local->GetLocalNowLevelFailCount();
        local->SetLocalNowLevelFailCount();
    }
    parameters.Set("PREVIOUSLY_FAIL_COUNT", failCount);
    AddLevelResultKeys(parameters, leftMove);
    SendAppEvent("LEVEL_FAILED", 0.f, parameters);
}

void FacebookManager::SendAppEventFailSkip(std::string_view clickinfo) {
    EventParameters parameters;
    // A treasure level gets a "T" behind its number: treasure level 12 is "12T", normal level 12
    // is "12". The value is text in both cases.
    parameters.Set("FAIL_LEVEL", GameGlobalData::isTreauseLevel
                                     ? std::to_string(GameGlobalData::NowPlayTreasureLevel) + "T"
                                     : std::to_string(GameGlobalData::NowPlayLevel));
    parameters.Set("CLICK_INFO", std::string(clickinfo));
    SendAppEvent("FAIL_ANIMATION_SKIP_M", 0.f, parameters);
}

void FacebookManager::SendAppEventLevelClearedUsingMove() {
    const bool isTreasure = GameGlobalData::isTreauseLevel;
    const int level = isTreasure ? GameGlobalData::NowPlayTreasureLevel : GameGlobalData::NowPlayLevel;
    EventParameters parameters;
    // Treasure levels all report stage 1. Others use fifteen levels a stage: level 31 gives 30 /
    // 15 + 1 = 3.
    parameters.Set("STAGE_NUMBER", isTreasure ? 1 : (level - 1) / 15 + 1);
    parameters.Set("LEVEL_NUMBER", level);
    bool hard = false;
    // The hard-level list is asked only about normal levels, because treasure levels have a
    // numbering of their own and the same number would name another level.
    if (!isTreasure) {
        const auto found = engine::FindObjectsOfType<HardLevelManager>();
        hard = !found.empty() && found.front()->IsHardLevel(level);
    }
    parameters.Set("IS_HARD_LEVEL", hard ? 1 : 0);
    const LocalDataManager* local = LocalDataManager::Instance();
    // The flag goes along with the level for the same reason: the purchase history is kept apart
    // for treasure levels.
    parameters.Set("BUY_NUMBER", local ? local->GetBuyingMove5History(level, isTreasure) : 0);
    parameters.Set("IS_TREASURE", isTreasure ? 1 : 0);
    AddPlayerUID(parameters);
    AddTimeStampBlock(parameters);
    parameters.Set("IS_PARTY_TIME", GameGlobalData::oneClearInfo.step.Value());
    SendAppEvent("LEVEL_CLEARED_USINGMOVE5_M", 0.f, parameters);
}

void FacebookManager::SendAppEventInitialLaunchFunnel(std::string_view stepIndex, InitialLaunchFunnelParameter,
                                                      int) {
    // Only the very first launch is followed; Init decides that before any step can arrive.
    if (!isFirstAppEvent) return;
    // These two steps are left out here and take no part in the time measurement below.
    if (stepIndex == InitialLaunchFunnelManager::kLevelClearedStep ||
        stepIndex == InitialLaunchFunnelManager::kLevelFailedStep)
        return;
    // A step is reported once per run. A repeated step returns before timeLastStep moves, so it
    // does not shorten the next step's time.
    if (std::find(pastStep.begin(), pastStep.end(), stepIndex) != pastStep.end()) return;
    pastStep.emplace_back(stepIndex);
    const float now = engine::Time::realtimeSinceStartup();
    // The time since the previous reported step: steps at 2.0 s and 5.5 s give 3.5 for the second.
    // The max keeps a negative difference out.
    const float seconds = std::max(0.f, now - timeLastStep);
    timeLastStep = now;
    if (NetworkManager* network = NetworkManager::Instance())
        network->SendOurServerCount(stepIndex, engine::Format("{0}", seconds));
}

// The overload with a numeric item id, where level and occasion come from the caller. The one that
// takes a text reads both from the global play state.
void FacebookManager::SendAppEventItemSpend(int currentLevel, std::string_view when, int itemID) {
    EventParameters parameters;
    AddPlayerUID(parameters);
    parameters.Set("PLAYER_HVUID", AppEventParameters::GetPlayerUID());
    parameters.Set("LEVEL_INFO", currentLevel);
    parameters.Set("WHEN", std::string(when));
    parameters.Set("ITEM_ID", itemID);
    SendAppEvent("CRYSTAL_TROPHY_ITEM_SPEND_M", 0.f, parameters);
}

void FacebookManager::AddExtraLevelBlock(EventParameters& parameters) {
    // The treasure flag is tested first and returns, so it wins over the challenge flag.
    if (GameGlobalData::isTreauseLevel) {
        parameters.Set("LEVEL_NUMBER", GameGlobalData::NowPlayTreasureLevel);
        parameters.Set("LEVEL_PLAY_TYPE", std::string("Treasure"));
        return;
    }
    parameters.Set("LEVEL_NUMBER", GameGlobalData::NowPlayLevel);
    parameters.Set("LEVEL_PLAY_TYPE", std::string(GameGlobalData::isChallenge ? "Crystal" : "Normal"));
}

namespace {

int HardLevelFlag(int level) {
    // The manager is looked up at each call. Without one in the scene the level counts as not
    // hard, and the result is 1 or 0 because the key holds a number.
    const auto found = engine::FindObjectsOfType<HardLevelManager>();
    return !found.empty() && found.front()->IsHardLevel(level) ? 1 : 0;
}

// Lets the history events stay silent for a level on which nothing was used.
template <std::size_t N>
bool AllZero(const std::array<int, N>& counts) {
    return std::all_of(counts.begin(), counts.end(), [](int count) { return count == 0; });
}

// Added up in 64 bits and limited at the end, so large stored counts cannot overflow on the way.
template <std::size_t N>
int SumOf(const std::array<int, N>& counts) {
    std::int64_t sum = 0;
    for (const int count : counts) sum += count;
    return ClampToInt(sum);
}

// The five in-level items in the order of their history.
constexpr std::array<std::string_view, 5> kItemHistoryKeys = {"PUNCHGUN", "SHOVEL", "CROSSDART", "NETGUN", "SCISSORS"};

} // namespace

void FacebookManager::SendAppEventFreeMove(bool isClick, bool isFree) {
    constexpr std::string_view kEvent = "FIRST_FAIL_MOVE_M";
    // The record is needed for the coin balance, so without game data there is no event.
    const UserInfo_Jons* user = UserRecordFor(kEvent);
    if (!user) return;
    EventParameters parameters;
    AddPlayerUID(parameters);
    AddExtraLevelBlock(parameters);
    // One event serves both moments, showing the offer and tapping it, and STATE tells them apart.
    parameters.Set("STATE", std::string(isClick ? "CLICK" : "IMPRESSION"));
    parameters.Set("FREE_GET", YesNo(isFree));
    parameters.Set("PLAYER_COIN_BALANCE_BEFORE", user->coin);
    SendAppEvent(kEvent, 0.f, parameters);
}

// The time goes out as a parameter while the event's value stays 0, so the values cannot be added
// up to a total time.
void FacebookManager::SendAppEventFinaleTime(int time) {
    EventParameters parameters;
    parameters.Set("FINALE_TIME", time);
    parameters.Set("LEVEL_INFO", GameGlobalData::NowPlayLevel);
    parameters.Set("REMAIN_MOVE", GameGlobalData::remainMoveCount);
    SendAppEvent("FINALE_TIME_EARNED", 0.f, parameters);
}

void FacebookManager::SendAppeventBoosterUseHistory(int level) {
    const LocalDataManager* local = LocalDataManager::Instance();
    if (!local) return;
    // Slot 0 holds the +3 moves, slot 1 the UFO and slot 2 the turtle; the keys below rely on that
    // order.
    const std::array<int, 3> counts = local->GetStartItemUseHistory(level);
    // A clear without start boosters sends nothing, so the event's count is the number of clears
    // that used some.
    if (AllZero(counts)) return;
    EventParameters parameters;
    parameters.Set("LEVEL_NUMBER", level);
    parameters.Set("PLUS3", counts[0]);
    parameters.Set("UFO", counts[1]);
    parameters.Set("TURTLE", counts[2]);
    parameters.Set("SUM", SumOf(counts));
    AppEventParameters::SetParam(parameters, ParamType::IS_PARTY_TIME);
    parameters.Set("IS_HARD_LEVEL", HardLevelFlag(level));
    SendAppEvent("ITEM_BOOSTER_USED_FOR_CLEAR", 0.f, parameters);
}

namespace {

// The body of the "consumed" and the "purchased" event, which differ only in the name and the
// history handed in. It is a free function, so the manager is passed along to send with.
void SendItemHistory(FacebookManager& manager, std::string_view eventName, int level,
                     const std::array<int, 5>& counts) {
    if (AllZero(counts)) return;
    EventParameters parameters;
    parameters.Set("LEVEL_NUMBER", level);
    parameters.Set("STAGE_NUMBER", StageOf(level));
    // The count at position n belongs to the name at position n of kItemHistoryKeys. Both arrays
    // have five entries, and a new item needs its place in both.
    for (std::size_t item = 0; item < counts.size(); ++item)
        parameters.Set(std::string(kItemHistoryKeys[item]), counts[item]);
    parameters.Set("SUM", SumOf(counts));
    AppEventParameters::SetParam(parameters, ParamType::IS_PARTY_TIME);
    parameters.Set("IS_HARD_LEVEL", HardLevelFlag(level));
    manager.SendAppEvent(eventName, 0.f, parameters);
}

} // namespace

// The level is passed in by the caller, not read from the play state, and so decides which stored
// history is sent.
void FacebookManager::SendAppeventInGameItemUseHistory(int level) {
    if (const LocalDataManager* local = LocalDataManager::Instance())
        SendItemHistory(*this, "INGAME_ITEM_CONSUMED_M", level, local->GetInGameItemUseHistory(level));
}

// As above, with the history of items bought instead of used.
void FacebookManager::SendAppeventInGameItemPurchaseHistory(int level) {
    if (const LocalDataManager* local = LocalDataManager::Instance())
        SendItemHistory(*this, "INGAME_ITEM_PURCHASED_M", level, local->GetInGameItemPurchaseHistory(level));
}

// The six texts come in pairs of use and buy, for clicked, checked and the remaining case. They
// all have the same type, so two arguments swapped at a call compile without a word.
void FacebookManager::SendAppEventStartItem(std::string_view useC, std::string_view buyC, std::string_view useCh,
                                            std::string_view buyCh, std::string_view useETC, std::string_view buyETC) {
    EventParameters parameters;
    parameters.Set("INDUCEMENT_USE_CLICKED", std::string(useC));
    parameters.Set("INDUCEMENT_BUY_CLICKED", std::string(buyC));
    parameters.Set("INDUCEMENT_USE_CHECKED", std::string(useCh));
    parameters.Set("INDUCEMENT_BUY_CHECKED", std::string(buyCh));
    parameters.Set("INDUCEMENT_USE_ETC_CHECKED", std::string(useETC));
    parameters.Set("INDUCEMENT_BUY_ETC_CHECKED", std::string(buyETC));
    SendAppEvent("START_ITEM_USE_INDUCEMENT_M_2", 0.f, parameters);
}

// The four totals are ints in the order bronze, silver, gold, crystal, while the keys below go the
// other way round; a caller that follows the keys would swap them unnoticed.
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
    // The record's payments: the network manager's own copy is never filled during a run.
    parameters.Set("DID_PLAYER_EVER_PAY", YesNo(user->pay_count != 0));
    parameters.Set("SESSION_COUNT_PLAY", GameGlobalData::sessionPlayCount);
    parameters.Set("PLAYER_DAYS_SINCE_INSTALL", user->reg_since_ago);
    // From here on many values come from the GameUtils helpers, while the coin balance and the
    // days since install come straight from the record.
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

// Needs no player record: quest and order come from the caller, and the level is the one being
// played.
void FacebookManager::SendAppEventQuestClearLevelSuccess(std::string_view qid, int order) {
    EventParameters parameters;
    parameters.Set("QUEST_QID", std::string(qid));
    parameters.Set("QUEST_ORDER", order);
    parameters.Set("QUEST_LEVEL_INFO", GameGlobalData::NowPlayLevel);
    SendAppEvent("QUEST_INFO_LEVEL_SUCCESS_M", 0.f, parameters);
}

void FacebookManager::SendAppEventQuestProcessSlide_B(ComtinuePopup::CLICK_INFO clickInfo) {
    EventParameters parameters;
    parameters.Set("QUEST_PROCESS_LEVEL_INFO", std::to_string(GameGlobalData::NowPlayLevel));
    // The enumeration value is sent by name, and the names are kept beside the enumeration in
    // ComtinuePopup.
    parameters.Set("CLICK_INFO", std::string(ComtinuePopup::ClickInfoName(clickInfo)));
    SendAppEvent("QUEST_PROCESS_SLIDE_A_M", 0.f, parameters);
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
    // A quest reward is reported before the record holds it, other points after. With 500 in the
    // record and 20 earned, "Quest" reports 500 and any other place 480.
    parameters.Set("PLAYER_MEDAL_BALANCE_BEFORE_EVENT", ClampToInt(location == "Quest" ? total : total - earned));
    parameters.Set("EARNED_BY", std::string(location));
    SendAppEvent(kEvent, static_cast<float>(earned), parameters);
}

void FacebookManager::SendAppEventTreasureLevelStart(int level, bool isRestry, bool is3move, bool isUfo,
                                                     bool isTurtle) {
    EventParameters parameters;
    AddPlayerUID(parameters);
    parameters.Set("TREASUREHUNT_LEVEL_NUMBER", level);
    AddShortPlatformBlock(parameters);
    const LifeManager* life = LifeManager::Instance();
    // Collected first and joined afterwards, so that the separator stands only between names: 3
    // moves and a UFO give "3 MOVE / UFO".
    std::vector<std::string> used;
    if (is3move) used.emplace_back("3 MOVE");
    if (isUfo) used.emplace_back("UFO");
    // While the turtle buff runs, the turtle cost the player nothing and is named apart.
    if (isTurtle) used.emplace_back(life && life->isTurtleBuff == 1 ? "FREE TURTLE" : "TURTLE");
    std::string usedText;
    for (const std::string& name : used) usedText += (usedText.empty() ? "" : " / ") + name;
    parameters.Set("START_ITEM_USED_TYPE", usedText.empty() ? std::string("NONE") : usedText);
    // Free life is sent as the number 9999 here, so the key stays an int; AddLifeBlock uses a text
    // for the same state. Without a life manager it is 0.
    parameters.Set("PLAYER_LIFE_REMAINS", life ? (life->isFreeLife == 1 ? 9999 : life->life) : 0);
    const LocalDataManager* local = LocalDataManager::Instance();
    parameters.Set("PREVIOUSLY_PLAYED_COUNT", local ? local->GetTreasureLevelPlayCount(level) : 0);
    parameters.Set("PREVIOUSLY_FAIL_COUNT", local ? local->GetTreasureLevelFailCount(level) : 0);
    const NetworkManager* network = NetworkManager::Instance();
    const UserInfo_Jons* user = network ? network->userInfo() : nullptr;
    // This event is sent without a record too; the player's figures are then 0 and "NO".
    parameters.Set("PLAYER_DAYS_SINCE_INSTALL", user ? user->reg_since_ago : 0);
    parameters.Set("PLAYER_DAYS_SINCE_LAST_LOGIN", user ? user->last_login_since_ago : 0);
    parameters.Set("DID_PLAYER_EVER_PAY", YesNo(user && user->pay_count >= 1));
    parameters.Set("WAS_IT_RETRY", YesNo(isRestry));
    parameters.Set("PLAYER_LEVEL", TopLevel());
    AppEventParameters::SetParam(parameters, ParamType::TIME_STAMP_DAY);
    SendAppEvent("TREASUREHUNT_LEVEL_STARTED_M", 0.f, parameters);
}

void FacebookManager::SendAppEventTreasureLevelClear(int level, int moves) {
    EventParameters parameters;
    AddPlayerUID(parameters);
    parameters.Set("TREASUREHUNT_LEVEL_NUMBER", level);
    const LocalDataManager* local = LocalDataManager::Instance();
    parameters.Set("PREVIOUSLY_PLAYED_COUNT", local ? local->GetTreasureLevelPlayCount(level) : 0);
    parameters.Set("NUMBER_OF_MOVES_LEFT", moves);
    parameters.Set("INGAME_ITEM_USED_TYPE", TreasureItemUseText());
    // A bought pack of five moves counts as having continued.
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
    parameters.Set("INGAME_ITEM_USED_TYPE", TreasureItemUseText());
    parameters.Set("DID_PLAYER_CONTINUE", std::string(GameGlobalData::move5ItemCount > 0 ? "YES" : "NO"));
    // Reasons 1 and 2 mean the level was lost in play. Reason 3 is the player's own exit, where
    // isQuit tells leaving from starting over ("YES-Retry"). Another reason sets no key.
    if (resultReason == 1 || resultReason == 2) parameters.Set("DID_PLAYER_QUIT", std::string("NO"));
    else if (resultReason == 3) parameters.Set("DID_PLAYER_QUIT", std::string(isQuit ? "YES" : "YES-Retry"));
    parameters.Set("PLAYTIME_IN_SECONDS", PlaySeconds());
    parameters.Set("PLAYER_LEVEL", TopLevel());
    AddTimeStampBlock(parameters);
    SendAppEvent("TREASUREHUNT_LEVEL_FAILED_M", 0.f, parameters);
}

std::string FacebookManager::TreasureItemUseText() {
    struct Use {
        const char* label;
        int count;
    };
    // The order of the rows is the order in the text, and kMovePack below is the index of the last
    // row; a row added before it moves that index.
    const Use uses[] = {{"Punch_Gun ", GameGlobalData::quest_punchgun_use},
                        {"Sand_Shovel ", GameGlobalData::quest_sandshovel_use},
                        {"Cross_Dart ", GameGlobalData::quest_crossdart_use},
                        {"Net_Gun ", GameGlobalData::quest_netgun_use},
                        {"Scissors ", GameGlobalData::quest_scissors_use},
                        {"+5Moves ", GameGlobalData::move5ItemCount}};
    constexpr std::size_t kMovePack = 5;
    std::string text;
    for (std::size_t index = 0; index < std::size(uses); ++index) {
        // Items that were not used are left out altogether.
        if (uses[index].count <= 0) continue;
        // The move pack loses its plus sign when it leads the text.
        const bool first = text.empty();
        // Two punch guns and one move pack read "Punch_Gun 2 / +5Moves 1"; the pack alone reads
        // "5Moves 1". `first` is worked out before the separator is added, since the text is no
        // longer empty afterwards.
        if (!first) text += " / ";
        text += first && index == kMovePack ? "5Moves " : uses[index].label;
        text += std::to_string(uses[index].count);
    }
    return text.empty() ? std::string("NONE") : text;
}

std::vector<std::string> FacebookManager::RetentionMilestones(int level, bool isPayer) {
    if (level == 1) return {"hv_level_achieved_1"};
    if (level == 5) return {"hv_level_achieved_5"};
    // Zero has to be excluded by itself, because 0 % 15 is 0 as well. Level 16 passes the first
    // test and ends at the second.
    if (level <= 0 || level % 15 != 0) return {};
    // Every fifteenth level closes a stage: level 30 gives only "hv_stage_complete_2". Level 45
    // gives "hv_stage_complete_3", and for a paying player the payer name after it.
    std::vector<std::string> names{"hv_stage_complete_" + std::to_string(level / 15)};
    if (level == 45 && isPayer) names.emplace_back("hv_stage_complete_3_payer");
    return names;
}

void FacebookManager::AppsFlyerRetentionEvent(std::string_view name) {
    LocalDataManager* local = LocalDataManager::Instance();
    // Without the store the milestone could not be kept to once, so it waits for the next run.
    if (!local || local->GetAttributionEventLog(name) == 1) return;
    // Stored first: a send that fails or crashes never repeats the milestone.
    local->SetAttributionEventLog(name);
    if (AppEventManager* facade = AppEventManager::Instance())
        facade->LogAdTrackerEvent(name, std::nullopt, true, true);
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
    // Filled only by the four known types; the default returns before the key is set.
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
    // Shared by the step event and the start event, so both describe the player with the same
    // keys.
    for (ParamType type : {ParamType::PLAYER_VIP_TIER, ParamType::DID_PLAYER_EVER_PAY, ParamType::SESSION_COUNT_PLAY,
                           ParamType::PLAYER_DAYS_SINCE_INSTALL, ParamType::PLAYER_UID,
                           ParamType::PLAYER_LEVEL_HIGHEST_PLAYABLE, ParamType::PLAYER_STAGE_HIGHEST_PLAYABLE,
                           ParamType::PLATFORM, ParamType::COUNTRY_TYPE})
        AppEventParameters::SetParam(parameters, type);
}

} // namespace

void FacebookManager::SendAppEventADRewardComplete(std::string_view acessStr, std::string_view rewardType, int amount,
                                                   std::string_view location) {
    // The record is used where it exists but not demanded: without it the event goes out with the
    // placeholder id, 0 days, 0 coins and "NO".
    const UserInfo_Jons* user = UserRecord();
    EventParameters parameters;
    parameters.Set("PLAYER_UID", user ? user->hv_uid : std::string(GameConstant::EMPTY_HV_UID));
    const int days = user ? user->reg_since_ago : 0;
    // Day 28 itself already belongs to the "More than 28 days" group.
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
    // Coins carry their amount in both keys: 20 coins give "Coin+20", and the specific key adds "
    // : " and the place. Another reward keeps its plain name in the first key and gets the amount
    // only in the second, such as "Ufo+1".
    if (rewardType == "Coin") {
        const std::string type = engine::Format("{0}+{1}", rewardType, amount);
        parameters.Set("AD_REWARD_TYPE", type);
        parameters.Set("AD_REWARD_TYPE_SPECIFIC", type + engine::Format(" : {0}", location));
    } else {
        parameters.Set("AD_REWARD_TYPE", std::string(rewardType));
        parameters.Set("AD_REWARD_TYPE_SPECIFIC", std::string(rewardType) + "+" + std::to_string(amount));
    }
    // The test group and the number of views per level are joined into one text, for example
    // "A_3".
    parameters.Set("USER_GROUP", std::string(GameUtils::IsAGroup() ? "A_" : "B_") +
                                     std::to_string(GameGlobalData::outofmoveAD_view_per_level));
    const Version_PL* version = Version_PL::Instance();
    parameters.Set("PLATFORM", std::string(version && version->isAmazon ? "Mobile Amazon" : "Mobile Android"));
    SendAppEvent("REWARD_AD_WATCHING_COMPLETED_M_2", 0.f, parameters);
}

void FacebookManager::SendAppEventInterstitialStep(int type, int step) {
    EventParameters parameters;
    // Step 1 is the start, and 2 and 3 are the two ways out of the ad, which is why their labels
    // share the number 2. An unknown step sends the event without STEP.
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
    // Both texts are passed on as the caller gives them; neither is checked against a list.
    EventParameters parameters;
    parameters.Set("UPDATE_TPYE", std::string(type));
    parameters.Set("CLICK_BUTTON", std::string(clicked));
    SendAppEvent("FB_FORCE_UPDATE_STATE_M", 0.0f, parameters);
}

// Works before the game data has loaded; the highest level is then 0.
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
    // Kept as "Null" for an action outside "0" to "3". The codes arrive as text, so "01" matches
    // none of them.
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
    // The position in each table is the code the callers pass: popupInfo 2 is the buy button,
    // popupLocation 0 the start of the game. Inserting a name in the middle would change the
    // meaning of the codes after it.
    static constexpr const char* kInfo[] = {"Show_Starter_Popup", "Exit_Button_Starter_Popup",
                                            "Buy_Button_Starter_Popup", "Purchased"};
    static constexpr const char* kLocation[] = {"Connect_Game",         "Open_Coin_Store_By_Lobby",
                                                "Open_Life_Store_By_Lobby", "Life_Store_Try_Level_Start",
                                                "Booster_Try_Level_Start",  "Bosster_Try_Ingame",
                                                "5Moves_Try_Level_Fail_Slide", "Before_Level_Start"};
    // Takes the table by reference so that its length is known; a code below 0 or past the end
    // gives "Null" instead of reading outside the table.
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

// `clicked` separates the two steps of the funnel: the login popup sends 0 when it opens and 1
// when its button starts a login.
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
    // The start was stored as local time, so the UTC clock is moved by the local offset before the
    // two are subtracted. Without that the result would be wrong by the whole offset.
    const std::int64_t nowMicros =
        engine::Time::UtcNowMicros() + std::int64_t{engine::Time::LocalUtcOffsetSeconds()} * 1'000'000;
    const auto since = std::chrono::microseconds{nowMicros} - GameGlobalData::SessionStartTime->time_since_epoch();
    // Only full minutes count: 119 seconds give 1.
    return static_cast<int>(std::chrono::duration_cast<std::chrono::seconds>(since).count() / 60);
}

} // namespace

// A fixed event name on top of SendStepsEvent, which other step events can use with a name of
// their own.
void FacebookManager::FanPageAppEvent(std::string_view step) { SendStepsEvent("LIKE_BUTTON_CLICK_M", step); }

void FacebookManager::SendStepsEvent(std::string_view eventName, std::string_view step) {
    const NetworkManager* network = NetworkManager::Instance();
    // The record is optional: without it the level is 0 and the player counts as one who has never
    // paid.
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
    // The two public tap events below differ only in their name.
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
    // Without the costume data there is no card text, so no event is sent.
    if (!costumes) return;
    const CostumeInfo& info = *costumes;
    const UserInfo_Jons* user = network->userInfo();
    EventParameters parameters;
    AddPlayerUID(parameters);
    parameters.Set("PLAYER_LEVEL_HIGHEST_PLAYABLE", user ? user->game_level : 0);
    parameters.Set("STEP", std::string(step));
    parameters.Set("DID_PLAYER_EVER_PAY", std::string(user && user->pay_count > 0 ? "YES" : "NO"));
    // The second argument is null because the number of finished costumes is not wanted here.
    parameters.Set("PLAYER_HOW_MANY_CARD", CostumeCardText(info, nullptr));
    parameters.Set("IS_FREE_GACHA_ON", isFree);
    // The caller's `value` becomes the event's value and appears in no parameter.
    SendAppEvent("GACHA_POPUP_M", static_cast<float>(value), parameters);
}

namespace {

// "Type id+num", the capsules joined by " and ".
std::string RewardSpecific(const std::vector<GachRewardList>& rewards) {
    // Rows (3, 1) and (5, 2) give "Type 3+1 and Type 5+2"; an empty list gives an empty text.
    std::string text;
    for (const GachRewardList& row : rewards) {
        if (!text.empty()) text += " and ";
        text += "Type " + std::to_string(row.reward_id) + "+" + std::to_string(row.reward_num);
    }
    return text;
}

} // namespace

void FacebookManager::SendAppEventGachaRewardFree(const std::vector<GachRewardList>& rewardList) {
    // The first reward is read further down with front(), which needs at least one.
    if (rewardList.empty()) return;
    NetworkManager* network = NetworkManager::Instance();
    const CostumeInfo* costumes = network ? network->TryToGetCostumeData() : nullptr;
    if (!costumes) return;
    const UserInfo_Jons* user = network->userInfo();
    const LocalDataManager* local = LocalDataManager::Instance();
    // Read once, so that the parameter and the event's value show the same minute.
    const int minutes = MinutesInSession();
    EventParameters parameters;
    AddPlayerUID(parameters);
    parameters.Set("PLAYER_LEVEL_HIGHEST_PLAYABLE", user ? user->game_level : 0);
    parameters.Set("DID_PLAYER_EVER_PAY", std::string(user && user->pay_count > 0 ? "YES" : "NO"));
    parameters.Set("PLAYER_HOW_MANY_CARD", CostumeCardText(*costumes, nullptr));
    // A free draw reports only its first reward, wrapped in a list of its own to use the same text
    // form as the coin draw.
    parameters.Set("GACHA_REWARD_SPECIFIC", RewardSpecific({rewardList.front()}));
    parameters.Set("FREE_GACHA_USE_TOTAL_COUNT", local ? local->GetFreeGachaCount() : 0);
    parameters.Set("PLAYER_MINUTES_SINCE_SESSION_START", minutes);
    SendAppEvent("GACHA_REWARD_FREE_M", static_cast<float>(minutes), parameters);
}

void FacebookManager::SendAppEventGachaReward(int coinN, std::string_view /*whichStr*/,
                                              const std::vector<GachRewardList>& rewardList) {
    // A coin draw has three capsules. Any other number is not a complete draw and is not reported.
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
    // A stored count of 0 or 1 still reads as the first coin draw; from 2 on it is "NO".
    parameters.Set("IS_FIRST_TIME_COIN_GACHA", std::string(coinDraws > 1 ? "NO" : "YES"));
    SendAppEvent("GACHA_REWARD_COIN_M", static_cast<float>(coinN), parameters);
}

std::string FacebookManager::CostumeCardText(const CostumeInfo& info, int* complete) {
    std::string text;
    int full = 0;
    // Follows the player's own list and looks up each costume in the catalogue for the number of
    // cards it needs.
    for (const MyCostuemInfo& mine : info.myCostumeList) {
        if (mine.iid == 30) continue; // the mascot's default costume has no cards
        const auto entry = std::find_if(info.specCostume.begin(), info.specCostume.end(),
                                       [&mine](const CostuemSpec& row) { return row.iid == mine.iid; });
        if (entry == info.specCostume.end()) {
            // A costume the catalogue does not know counts no cards and is never complete.
            text += std::to_string(mine.iid) + ":0 / ";
            continue;
        }
        // Cards beyond the needed number are cut off: 12 cards of costume 31, which needs 10, read
        // "31:10 / ", and the costume counts as complete. Each entry ends with the separator, also
        // the last one.
        text += std::to_string(mine.iid) + ":" + std::to_string(std::min(mine.item_cnt, entry->require_card)) + " / ";
        if (mine.item_cnt >= entry->require_card) ++full;
    }
    // Optional out value: the number of complete costumes, without the skipped default one.
    if (complete) *complete = full;
    return text;
}

// The views point at string literals, so they stay valid for the whole run. An unknown id gives an
// empty view.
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
    // The server's claim history in one text, each row as id, colon, count and a closing slash.
    for (const ClaimCostumeHistory& row : network->history_claim_str) record += row.iid + ":" + row.claim_count + "/";
    parameters.Set("EFFECT_CLAIM_RECORD", record);
    parameters.Set("DAYS_SINCE_FIRST_GACHA", network->gacha_free_since_ago);
    const std::string name(CostumeName(costumeType));
    parameters.Set("WHICH_COSTUME", name);

    LocalDataManager* local = LocalDataManager::Instance();
    // The costume whose effect was claimed last time. It is read before the current name replaces
    // it at the end.
    const std::string last = local ? local->GetExCostumeEffect() : std::string();
    // Nothing stored counts as no change. With "Alice" stored and "Duck" now, the other branch
    // sends "Yes-Alice" and marks for good that the player has switched once.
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
    // Stored on both paths; the next claim compares against this one.
    if (local) local->SetExCostumeEffect(name);
    SendAppEvent("COSTUME_EFFECT_CLAIM_M", static_cast<float>(complete), parameters);
}

void FacebookManager::SendAppEventOFFHVUID() {
    // At most one such report per run of this manager, and the flag is raised before the event is
    // built.
    if (isSendOff) return;
    isSendOff = true;
    const NetworkManager* network = NetworkManager::Instance();
    const UserInfo_Jons* user = network ? network->userInfo() : nullptr;
    // The texts "none" and "off" stand for a missing id just as an empty one does. The id itself
    // is not sent, only whether there is one.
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
    // The age comes from the consent check's object and is 0 without it.
    parameters.Set("PLAYER_AGE", gate ? gate->UserAge : 0);
    // Only the states 0 and 1 have a text; another state sends the event without POPUP_INFO.
    if (popupState == 0) parameters.Set("POPUP_INFO", std::string("Age Popup Opened"));
    if (popupState == 1) parameters.Set("POPUP_INFO", std::string("Age Popup OK Button Clicked"));
    SendAppEvent("AGE_POPUP_M", 0.0f, parameters);
}

// The two numbers are passed on as they are; this method gives them no names.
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
    // Place codes 0 to 3 and -1 have names; another code leaves WHERE out.
    switch (where) {
    case 0: parameters.Set("WHERE", std::string("Lobby")); break;
    case 1: parameters.Set("WHERE", std::string("Ingame - Level")); break;
    case 2: parameters.Set("WHERE", std::string("Ingame - TreasureHunt")); break;
    case 3: parameters.Set("WHERE", std::string("Ingame - Champs League")); break;
    case -1: parameters.Set("WHERE", std::string("Etc")); break;
    default: break;
    }
    // Level and stage are texts from the caller, since time spent outside a level has no number to
    // give.
    parameters.Set("LEVEL_NUMBER", std::string(level));
    parameters.Set("STAGE_NUMBER", std::string(stage));
    parameters.Set("LEVEL_PLAY_TYPE", std::string(playType));
    for (ParamType type : {ParamType::PLAYER_UID, ParamType::PLATFORM, ParamType::PLAYER_VIP_TIER,
                           ParamType::IS_CHAMP_LEAGUE_PLAYER, ParamType::PLAYER_LOGGED_IN_AS,
                           ParamType::PLAYER_DAYS_SINCE_INSTALL, ParamType::PLAYER_DAYS_SINCE_LAST_PURCHASE,
                           ParamType::PLAYER_DAYS_SINCE_LAST_LOGIN})
        AppEventParameters::SetParam(parameters, type);
    // Only 1 counts as yes; the seconds are sent as a parameter and again as the event's value.
    parameters.Set("IS_UNLIMITED_LIFE_ON", std::string(isUnlimitLife == 1 ? "Yes" : "No"));
    SendAppEvent("TIME_SPENT_M", static_cast<float>(sec), parameters);
}

// ==== the social session: start-up, login and logout ====

namespace {

using SdkResult = platform::SocialNetwork::Result;

// A login or dialog result the player ended or the network refused: its JSON object has one
// of these keys. A result that does not read as an object has none of them.
bool IsRefusedResult(std::string_view raw) {
    engine::JsonResult<engine::Json> parsed = engine::ParseJson(raw);
    if (!parsed.ok() || !parsed.value().is_object()) return false;
    // Only the presence of a key counts, not its value: {"cancelled":false} is treated as refused
    // as well.
    const engine::Json& object = parsed.value();
    return object.contains("error_code") || object.contains("error") || object.contains("cancelled");
}

void ShowTitleButtons() {
    // The same callbacks can come while another scene is on screen, where there are no title
    // buttons to bring back.
    if (GameGlobalData::CURRENT_SCENE != GameGlobalData::MAIN_SCENE) return;
    if (Login* title = Login::Instance()) title->SetActiveButton(true);
}

void ShowLoading(bool show) {
    if (NetworkManager* network = NetworkManager::Instance()) network->ShowLoadingAnimation(show, false);
}

std::string RecordUserId() {
    // The id in the server's record, with the placeholder before the game data is there.
    // StoredHVUID reads the local store instead.
    const UserInfo_Jons* user = UserRecord();
    return user ? user->hv_uid : std::string(GameConstant::EMPTY_HV_UID);
}

} // namespace

void FacebookManager::InitFirstSessionTimer() {
    // Only the first launch is timed. The routine has no end of its own and runs as long as the
    // manager does.
    if (isFirstAppEvent) StartCoroutine(DoFirstSessionTimer());
}

engine::Routine FacebookManager::DoFirstSessionTimer() {
    // Scaled game time: the waits stand still while the game is paused (time scale 0).
    int seconds = 0;
    for (;;) {
        co_await engine::WaitForSeconds(kFirstSessionReportSeconds);
        // The total grows by the constant and not by measured time, so the reports come at exact
        // multiples of it. The cast drops a fraction, should the constant ever get one.
        seconds += static_cast<int>(kFirstSessionReportSeconds);
        InitialLaunchFunnelManager::SendSessionTimeAppEvent(seconds);
    }
}

// The SDK calls this when its window covers the game (false) and when the game is back (true).
// Scale 0 stops everything that runs on scaled game time.
void FacebookManager::OnGameHidden(bool isGameShown) { engine::Time::SetTimeScale(isGameShown ? 1.f : 0.f); }

void FacebookManager::OnFBInitCompleted() {
    platform::SocialNetwork& sdk = platform::SocialNetwork::Current();
    // Init's callback also comes after a failed start, so success is asked for here and not
    // assumed.
    if (sdk.IsInitialized()) {
        PerformanceChecker::SendAppEvent("01. Facebook SDK Reset");
        // A login kept from an earlier run is picked up here. Permissions and token are asked for
        // only then, as a guest has neither.
        isFBLogin = sdk.IsLoggedIn();
        if (isFBLogin) {
            CheckPermissions_Init();
            fbAccessToken = sdk.CurrentAccessToken();
        }
        // After the initialisation and outside the login branch, so guests count as active users
        // too.
        sdk.ActivateApp();
        AndroidNativeUtils::CheckFBPushOpen();
        InitialLaunchFunnelManager::SendAppEvent("00. App Launched");
        if (const LocalDataManager* local = LocalDataManager::Instance(); local && local->GetFreeLifeUp() != 0)
            SendAppEventFreeLife(2, "NULL", std::to_string(local->GetGameLevel()));
        isLaunchFunnel = true;
    } else {
        // Without a local profile the stand-in stays uninitialised: a guest, not a fault.
        engine::Debug::Log("Failed to Initialize the Facebook SDK");
        isFBLogin = false;
    }
    // A returning device authenticates now, logged in or a guest; a new one waits for a title button.
    if (const LocalDataManager* local = LocalDataManager::Instance(); local && local->GetFirstTitleShow() != 0)
        if (NetworkManager* network = NetworkManager::Instance()) network->proxy->SetGameInitDataAfterSendAuth();
}

void FacebookManager::CheckPermissions_Init() {
    // Only refreshes the permission flags. An error reply or a manager that is gone changes
    // nothing, and no further login step waits for it, unlike CheckPermissions_CallFBLogin.
    engine::Ref<FacebookManager> self(this);
    platform::SocialNetwork::Current().GraphRequest("/me/permissions", [self](const SdkResult& reply) {
        FacebookManager* live = self.get();
        if (live && reply.error.empty()) live->ApplyPermissionReply(reply.rawResult, true);
    });
}

void FacebookManager::CallFBLoginByTitle(std::function<void()> LoginCallback) {
    // Stored in a member because the result arrives later; a second call replaces the first one's
    // callback. It runs only when the login succeeds.
    LoginCallBack = std::move(LoginCallback);
    engine::Ref<FacebookManager> self(this);
    platform::SocialNetwork::Current().LogInWithReadPermissions(
        {std::string(kPermissionUserFriends), std::string(kPermissionEmail)}, [self](const SdkResult& result) {
            if (FacebookManager* live = self.get()) live->LoginCallbackWithTitle(result);
        });
}

void FacebookManager::LoginCallbackWithTitle(const SdkResult& result) {
    platform::SocialNetwork& sdk = platform::SocialNetwork::Current();
    // An error, a refusal and a result without a login all bring the title's buttons back, since
    // the player would otherwise have nothing left to tap.
    if (!result.error.empty()) {
        ShowTitleButtons();
        isFBLogin = false;
        NoteWhenNoProfile(sdk);
    } else if (IsRefusedResult(result.rawResult)) {
        ShowTitleButtons();
    } else {
        isFBLogin = sdk.IsLoggedIn();
        if (isFBLogin) {
            // Runs before fbAccessToken is updated on the next line, so a callback that needs the
            // token has to ask the SDK for it.
            if (LoginCallBack) LoginCallBack();
            fbAccessToken = sdk.CurrentAccessToken();
            CheckPermissions_Init();
        } else {
            // Neither refused nor logged in: the attempt ends as a cancel would, so the
            // player gets the buttons back.
            engine::Debug::LogWarning("[FB] The login ended without a login; the title's buttons are shown again");
            ShowTitleButtons();
        }
    }
    isLoginAction = false;
}

void FacebookManager::CallFBLogin(std::function<void()> OnLoginFinished) {
    // While a login is under way a second call does nothing, and its callback is neither stored
    // nor run. LoginCallback lifts the mark.
    if (isLoginAction) return;
    OnLoginFinishCallback = std::move(OnLoginFinished);
    isLoginAction = true;
    ShowLoading(true);
    if (NetworkManager::IsLobbyScene())
        if (Lobby* lobby = Lobby::Existing(); lobby && lobby->LoadingBlocker) lobby->LoadingBlocker->SetActive(true);
    std::vector<std::string> permissions = {std::string(kPermissionUserFriends)};
    // The e-mail permission is asked for only when the game's setting turns it on, while the
    // title's login asks for it each time.
    if (GameGlobalData::isOnEmailPermission) permissions.emplace_back(kPermissionEmail);
    engine::Ref<FacebookManager> self(this);
    platform::SocialNetwork::Current().LogInWithReadPermissions(std::move(permissions), [self](const SdkResult& result) {
        if (FacebookManager* live = self.get()) live->LoginCallback(result);
    });
}

void FacebookManager::LoginCallback(const SdkResult& result) {
    platform::SocialNetwork& sdk = platform::SocialNetwork::Current();
    bool checkPermissions = false;
    // Each way of ending without a login takes the loading animation down and clears
    // isNeedShowGameLevel, which the login popup sets in advance. After a success the animation
    // stays, because the permission query and the server's answer are still to come.
    if (!result.error.empty()) {
        ShowLoading(false);
        isFBLogin = false;
        NoteWhenNoProfile(sdk);
        GameGlobalData::isNeedShowGameLevel = false;
    } else if (IsRefusedResult(result.rawResult)) {
        ShowLoading(false);
        GameGlobalData::isNeedShowGameLevel = false;
    } else {
        isFBLogin = sdk.IsLoggedIn();
        checkPermissions = isFBLogin;
        if (!isFBLogin) {
            // Neither refused nor logged in: ended as a cancel, so no spinner stays up.
            engine::Debug::LogWarning("[FB] The login ended without a login");
            ShowLoading(false);
            GameGlobalData::isNeedShowGameLevel = false;
        }
    }
    // The finish callback runs before any permission reply, once.
    std::function<void()> finished = std::move(OnLoginFinishCallback);
    // A moved-from std::function is in no defined state, so the member is emptied by hand;
    // LoginWithPublishAction also ends in this method and must not run an old callback.
    OnLoginFinishCallback = nullptr;
    if (finished) finished();
    // Lifted only after the finish callback, so a login started from inside that callback is
    // ignored.
    isLoginAction = false;
    // Last, so that whatever the reply sets off finds this login closed.
    if (checkPermissions) CheckPermissions_CallFBLogin();
}

void FacebookManager::CheckPermissions_CallFBLogin() {
    engine::Ref<FacebookManager> self(this);
    platform::SocialNetwork::Current().GraphRequest("/me/permissions", [self](const SdkResult& reply) {
        FacebookManager* live = self.get();
        if (!live) return;
        if (reply.error.empty()) live->ApplyPermissionReply(reply.rawResult, true);
        // Called for an error reply as well: not knowing the permissions does not stop a login
        // that has succeeded.
        live->Login_All_OK();
    });
}

FBPermission FacebookManager::ParsingPermissions(std::string_view json) {
    // A text that does not parse is logged and gives an empty list, which callers treat as no
    // permission seen.
    engine::JsonResult<FBPermission> read = engine::FromJson<FBPermission>(json);
    if (!read.ok()) {
        engine::Debug::LogWarning("[FB] The permission list does not read: " + read.error());
        return {};
    }
    return std::move(read).value();
}

// Only ever turns flags on. A declined permission leaves its flag as it was, and FBLogOut is the
// place that clears both. With `both` false the publish permission is skipped, even if the reply
// names it.
void FacebookManager::ApplyPermissionReply(std::string_view raw, bool both) {
    // Read as JSON, so spacing and key order do not matter; the first entry of a name counts.
    const FBPermission permissions = ParsingPermissions(raw);
    bool friendsSeen = false;
    bool publishSeen = false;
    for (const FBPermissionStatusPair& pair : permissions.data) {
        if (pair.permission == kPermissionUserFriends && !friendsSeen) {
            // Marked as seen whatever the status is, so a second entry of the same name cannot
            // overrule the first: declined followed by granted stays without the permission.
            friendsSeen = true;
            if (pair.status == "granted") Permission_User_Friends = true;
        } else if (both && pair.permission == kPermissionPublishActions && !publishSeen) {
            publishSeen = true;
            if (pair.status == "granted") Permission_Publish_Actions = true;
        }
    }
}

void FacebookManager::Login_All_OK() {
    GameGlobalData::isClickLogout = false;
    // Taken fresh from the SDK before it is sent to the server at the end of this method.
    fbAccessToken = platform::SocialNetwork::Current().CurrentAccessToken();
    // A level cleared before the login is turned into the wish to show the game level after it,
    // and then both clear marks are dropped so that it happens once.
    if (GameGlobalData::isClearLevel) GameGlobalData::isNeedShowGameLevel = true;
    GameGlobalData::isClearLevel = false;
    GameGlobalData::isLastStageLevelClear = false;
    if (NetworkManager* network = NetworkManager::Instance()) network->SendCheckAuthWithFB(fbAccessToken, false, true);
}

engine::Observable<bool> FacebookManager::FBLogInWithFriendsPermissions(std::string scene) {
    // Sent when the method is called, while the login itself starts with each subscription to the
    // returned observable.
    SendAppEvent_AddFriendsInited(scene);
    engine::Ref<FacebookManager> self(this);
    return engine::Observable<>::Create<bool>([self, scene](engine::Observer<bool> down) -> engine::Subscription {
        // A running request is not stopped when the subscription ends; its answer is dropped.
        auto alive = std::make_shared<bool>(true);
        platform::SocialNetwork::Current().LogInWithReadPermissions(
            {std::string(kPermissionUserFriends)}, [self, scene, down, alive](const SdkResult& login) {
                if (!*alive) return;
                // Only an error ends it here. A login the player cancelled goes on to the
                // permission query, and the answer there decides.
                if (!login.error.empty()) {
                    if (FacebookManager* live = self.get()) live->SendAppEvent_AddFriendsRejected(scene);
                    down.OnNext(false);
                    return;
                }
                platform::SocialNetwork::Current().GraphRequest(
                    "/me/permissions", [self, scene, down, alive](const SdkResult& reply) {
                        FacebookManager* live = self.get();
                        if (!*alive || !live || !reply.error.empty()) return;
                        // The first entry for the friends permission settles the answer, and the
                        // return after it keeps the subscriber from getting a second value.
                        for (const FBPermissionStatusPair& pair : ParsingPermissions(reply.rawResult).data) {
                            if (pair.permission != kPermissionUserFriends) continue;
                            if (pair.status == "granted") {
                                // The flag is set before the value goes down, so a subscriber that
                                // reads it sees the new state.
                                live->Permission_User_Friends = true;
                                live->SendAppEvent_AddFriendsAccepted(scene);
                                down.OnNext(true);
                            } else {
                                live->SendAppEvent_AddFriendsRejected(scene);
                                down.OnNext(false);
                            }
                            return;
                        }
                    });
            });
        return engine::Subscription::Create([alive] { *alive = false; });
    });
}

void FacebookManager::CallFBLogout() {
    // The blocker and the loading animation go up before the logout, so no tap comes between; this
    // method itself does not take them down again.
    if (NetworkManager::IsLobbyScene())
        if (Lobby* lobby = Lobby::Existing(); lobby && lobby->LoadingBlocker) lobby->LoadingBlocker->SetActive(true);
    ShowLoading(true);
    FBLogOut();
    GameGlobalData::isClickLogout = true;
}

void FacebookManager::FBLogOut() {
    // The SDK forgets the login and the local copies follow. With the token cleared, GetPictureURL
    // no longer puts the old one into new addresses.
    platform::SocialNetwork::Current().LogOut();
    isFBLogin = false;
    Permission_Publish_Actions = false;
    Permission_User_Friends = false;
    fbAccessToken.clear();
}

void FacebookManager::GetPermission_UserFriends() {
    engine::Ref<FacebookManager> self(this);
    platform::SocialNetwork::Current().LogInWithReadPermissions(
        {std::string(kPermissionUserFriends)}, [self](const SdkResult& login) {
            if (!login.error.empty()) return;
            platform::SocialNetwork::Current().GraphRequest("/me/permissions", [self](const SdkResult& reply) {
                FacebookManager* live = self.get();
                // False limits the update to the friends permission, the only one asked for here.
                // This path sends no events and does not log in to the server.
                if (live && reply.error.empty()) live->ApplyPermissionReply(reply.rawResult, false);
            });
        });
}

void FacebookManager::LoginWithPublishAction() {
    engine::Ref<FacebookManager> self(this);
    platform::SocialNetwork::Current().LogInWithReadPermissions(
        {std::string(kPermissionPublishActions)}, [self](const SdkResult& result) {
            // Shares the callback of the normal login, so a granted request also runs the
            // permission query and the server login that follow it.
            if (FacebookManager* live = self.get()) live->LoginCallback(result);
        });
}

// ==== friends, app requests and list-row photos ====

namespace {

// A friend-list reply that the network answered: no error and none of the refusal keys.
std::optional<FB_Friends> ReadFriends(const SdkResult& reply) {
    // An error and a refusal give no list and no log line; a reply that cannot be read gives no
    // list either but is logged.
    if (!reply.error.empty() || IsRefusedResult(reply.rawResult)) return std::nullopt;
    engine::JsonResult<FB_Friends> read = engine::FromJson<FB_Friends>(reply.rawResult);
    if (!read.ok()) {
        engine::Debug::LogWarning("[FB] The friend list does not read: " + read.error());
        return std::nullopt;
    }
    return std::move(read).value();
}

} // namespace

void FacebookManager::CallAPI_game_friends(FriendsCallback callAPI_game_friends_CallBack) {
    ShowLoading(true);
    // Copied into the member before the original is moved into the request below; the other order
    // would store an empty callback.
    CallAPI_game_friends_CallBack = callAPI_game_friends_CallBack;
    // The request answers its own caller, also when another request has been made since.
    platform::SocialNetwork::Current().GraphRequest(
        std::string(kGameFriendsPath), [callback = std::move(callAPI_game_friends_CallBack)](const SdkResult& reply) {
            if (std::optional<FB_Friends> friends = ReadFriends(reply); friends && callback) callback(*friends);
            // Runs for a failed reply too, where the caller's callback is not called, so the
            // loading animation does not stay up.
            ShowLoading(false);
        });
}

void FacebookManager::CallAPI_invitable_friends(FriendsCallback callAPI_invitable_friends_CallBack) {
    ShowLoading(true);
    // The copy comes before the move here as well. The rest works as in CallAPI_game_friends,
    // except that a failed reply is also logged.
    CallAPI_invitable_friends_CallBack = callAPI_invitable_friends_CallBack;
    platform::SocialNetwork::Current().GraphRequest(
        std::string(kInvitableFriendsPath),
        [callback = std::move(callAPI_invitable_friends_CallBack)](const SdkResult& reply) {
            if (std::optional<FB_Friends> friends = ReadFriends(reply)) {
                if (callback) callback(*friends);
            } else {
                engine::Debug::Log("Error()");
            }
            ShowLoading(false);
        });
}

void FacebookManager::CallAPI_AppRequest(std::optional<std::vector<std::string>> friends, std::string title,
                                         std::string msg, std::optional<std::string> sendType,
                                         std::function<void(bool)> callAPI_AppRequest_CallBack) {
    // Both members are copies made before the originals are moved into the request.
    CallAPI_AppRequest_CallBack = callAPI_AppRequest_CallBack;
    CallAPI_AppRequest_SendType = sendType;
    std::optional<std::string> data;
    // The data field goes along only when recipients are named; without a list both stay unset.
    if (friends) data = std::string();
    engine::Ref<FacebookManager> self(this);
    // The kind and the callback travel with the request, so overlapping requests each answer their own.
    platform::SocialNetwork::Current().AppRequest(
        std::move(msg), std::move(friends), std::move(data), std::move(title),
        [self, sendType, callback = std::move(callAPI_AppRequest_CallBack)](const SdkResult& result) {
            if (FacebookManager* live = self.get()) live->CallBack_CallAPI_AppRequest(result, sendType, callback);
        });
}

void FacebookManager::CallBack_CallAPI_AppRequest(const SdkResult& result, const std::optional<std::string>& sendType,
                                                  const std::function<void(bool)>& callback) {
    engine::Debug::Log("call back " + result.rawResult);
    // Stays false for an error, an empty result and a refusal, and the caller gets its answer in
    // each of these cases.
    bool outcome = false;
    if (result.error.empty() && !result.rawResult.empty() && !IsRefusedResult(result.rawResult)) {
        outcome = true;
        NetworkManager* network = NetworkManager::Instance();
        // The last number tells the server the kind: 2 for asking for a life, 1 for sending one.
        // Invitations use a call of their own. A request without a kind counts as successful but
        // is not reported to the server.
        if (network && sendType == GameConstant::FB_SENDTYPE_REQUEST_LIFE)
            network->FaceBookAppRequestServer(result.rawResult, 1, 2);
        else if (network && sendType == GameConstant::FB_SENDTYPE_INVITE)
            network->FaceBookInviteAppRequestServer(result.rawResult);
        else if (network && sendType == GameConstant::FB_SENDTYPE_SEND_LIFE)
            network->FaceBookAppRequestServer(result.rawResult, 1, 1);
    }
    if (callback) callback(outcome);
}

// The argument is unnamed and unused, and no recipients are passed. The result is reported with
// the number 2, as for a life request in CallBack_CallAPI_AppRequest.
void FacebookManager::RequestHeartAppRequest(std::string) {
    engine::Ref<FacebookManager> self(this);
    platform::SocialNetwork::Current().AppRequest("Request Heart", std::nullopt, std::string(), "Request Heart Title",
                                                  [self](const SdkResult& result) {
                                                      if (FacebookManager* live = self.get())
                                                          live->HeartAppRequestResult(result, 2);
                                                  });
}

// The sending twin of RequestHeartAppRequest: other texts, and the number 1 for the server.
void FacebookManager::SendHeartAppRequest(std::string) {
    engine::Ref<FacebookManager> self(this);
    platform::SocialNetwork::Current().AppRequest("Send Heart", std::nullopt, std::string(), "Send Heart Title",
                                                  [self](const SdkResult& result) {
                                                      if (FacebookManager* live = self.get())
                                                          live->HeartAppRequestResult(result, 1);
                                                  });
}

void FacebookManager::HeartAppRequestResult(const SdkResult& result, int messageForm) {
    const std::string& raw = result.rawResult;
    // Searched as plain text, unlike IsRefusedResult: the word "error" or "cancelled" anywhere in
    // the reply, even inside a value, ends it here.
    if (!result.error.empty() || raw.find("cancelled") != std::string::npos ||
        raw.find("error_code") != std::string::npos || raw.find("error") != std::string::npos)
        return;
    std::string recvURL;
    if (engine::JsonResult<engine::Json> parsed = engine::ParseJson(raw); parsed.ok() && parsed.value().is_object())
        if (const auto to = parsed.value().find("to"); to != parsed.value().end())
            recvURL = to->is_string() ? to->get<std::string>() : engine::DumpJson(*to);
    if (NetworkManager* network = NetworkManager::Instance()) network->FaceBookAppRequestServer(recvURL, 1, messageForm);
}

std::string FacebookManager::GetPictureURL(std::string_view facebookID, std::optional<int> width,
                                           std::optional<int> height, std::optional<std::string> type, bool) const {
    const std::string graph = SocialId::GraphUrl();
    // An id that fails the check never becomes part of an address; the caller gets an empty text.
    if (graph.empty() || !SocialId::IsSafe(facebookID)) return {};
    // The bare "g" opens the query, so each optional part after it can start with "&", whichever
    // of them are present.
    std::string url = graph + "/" + SocialId::UrlEncode(facebookID) + "/picture?g";
    if (width) url += "&width=" + std::to_string(*width);
    if (height) url += "&height=" + std::to_string(*height);
    if (type) url += "&type=" + SocialId::UrlEncode(*type);
    // The address carries the login's token, so it is only good for the current login and is made
    // anew for each use.
    url += "&access_token=" + SocialId::UrlEncode(fbAccessToken);
    return url;
}

void FacebookManager::ReserveDownloadProfileImage(std::string fbID, std::string url, engine::Image* targetImage) {
    // Without an id or a widget nothing is started, and a download already running for that widget
    // is left alone.
    if (fbID.empty() || !targetImage) return;
    // A list row is reused for another friend, so the old download for this widget goes first;
    // otherwise the earlier friend's photo could arrive later and stay.
    CancelReserveDownloadProfileImage(targetImage);
    engine::Ref<engine::Image> widget(targetImage);
    // Entered before the routine starts, since the routine gives up when its widget is not in this
    // map.
    dicLoadProfileImages[targetImage] = widget;
    profileImageRoutines_[targetImage] = StartCoroutine(DownloadProfileImage(widget, std::move(fbID), std::move(url)));
}

void FacebookManager::CancelReserveDownloadProfileImage(engine::Image* targetImage) {
    if (const auto routine = profileImageRoutines_.find(targetImage); routine != profileImageRoutines_.end()) {
        // The image pointer serves only as a key and is not followed, so this also works for a
        // widget that has been destroyed.
        StopCoroutine(routine->second);
        profileImageRoutines_.erase(routine);
        // A stopped download that was loading frees the downloader.
        if (profileImageRunning_[targetImage]) isLoadingProfileImage = false;
    }
    profileImageRunning_.erase(targetImage);
    dicLoadProfileImages.erase(targetImage);
}

engine::Routine FacebookManager::DownloadProfileImage(engine::Ref<engine::Image> targetImage, std::string fbID,
                                                      std::string url) {
    // Taken before the first wait: once the widget is destroyed the reference gives null, but the
    // maps still need the old key for the cleanup.
    const engine::Image* key = targetImage.get();
    // Waiters that end their quiet period in the same frame: the first one takes the downloader.
    do {
        co_await GameUtils::WaitFor([this] { return CanIDownloadImage(); }, 0.1f);
    } while (!CanIDownloadImage());
    // The entry is gone when the download was called off during the wait. Nothing has been taken
    // yet, so there is nothing to free.
    if (!dicLoadProfileImages.count(key)) co_return;
    // From here on each way out has to call finish; a missed call would leave the downloader
    // taken, and no later row would load its photo.
    isLoadingProfileImage = true;
    profileImageRunning_[key] = true;
    const auto finish = [this, key] {
        dicLoadProfileImages.erase(key);
        profileImageRunning_.erase(key);
        // A finished routine removes its own handle, so a later cancel for this widget does not
        // try to stop it.
        profileImageRoutines_.erase(key);
        isLoadingProfileImage = false;
    };
    const auto show = [this, key, &targetImage](const std::string& sprite) {
        // Two tests, because the widget may have been destroyed or its download called off while
        // the request ran.
        if (engine::Image* widget = targetImage.get(); widget && dicLoadProfileImages.count(key)) widget->sprite = sprite;
    };
    // Ids that are not plain get no file and no request: the widget keeps its default picture.
    const std::optional<engine::FileSystem::path> file = SocialId::PortraitFile(fbID, ".jpg");
    if (!file) {
        finish();
        co_return;
    }
    // A stored photo is used without asking the network. If the file cannot be read or decoded,
    // the row keeps its default picture and no request follows.
    if (engine::FileSystem::Exists(*file)) {
        if (engine::BytesResult bytes = engine::FileSystem::ReadAllBytes(*file); bytes.ok())
            if (std::optional<std::string> sprite = NetworkManager::DecodePicture(bytes.value())) show(*sprite);
        finish();
        co_return;
    }
    // Only addresses of the graph service are fetched. This also stops the empty text
    // GetPictureURL returns for an id it does not accept.
    if (!SocialId::IsGraphAddress(url)) {
        engine::Debug::LogWarning("[FB] A row photo outside the graph address is not fetched");
        finish();
        co_return;
    }
    engine::HttpRequestPtr request = engine::Engine::Current().http().Get(
        url, NetworkManager::PictureGetOptions(lifeToken()), {});
    co_await engine::WaitForRequest(request);
    if (request && request->Succeeded()) {
        // Stored only after it has been decoded, so a reply that is not a picture does not end up
        // as the friend's photo on disk.
        if (std::optional<std::string> sprite = NetworkManager::DecodePicture(request->Bytes())) {
            // Shown before it is written: if the disk is full, the photo is only missing from the
            // store and is still seen.
            show(*sprite);
            if (const engine::FileStatus written = engine::FileSystem::WriteAllBytes(*file, request->Bytes());
                !written.ok())
                engine::Debug::LogWarning("[FB] The row photo was not stored: " + written.error());
        }
    }
    finish();
}

// ==== the friend-permission events ====

void FacebookManager::SendAppEvent_AddFriendsInited(std::string_view scene) {
    // The three friend-permission events have the same two keys and differ in their name. The id
    // is the one from the server's record, not the local store's.
    EventParameters parameters;
    parameters.Set("user_id", RecordUserId());
    parameters.Set("scene", std::string(scene));
    SendAppEvent("FB_Add_Friends_Initiated_M", 0.0f, parameters);
}

void FacebookManager::SendAppEvent_AddFriendsAccepted(std::string_view scene) {
    EventParameters parameters;
    parameters.Set("user_id", RecordUserId());
    parameters.Set("scene", std::string(scene));
    SendAppEvent("FB_Add_Friends_Accepted_M", 0.0f, parameters);
}

void FacebookManager::SendAppEvent_AddFriendsRejected(std::string_view scene) {
    EventParameters parameters;
    parameters.Set("user_id", RecordUserId());
    parameters.Set("scene", std::string(scene));
    SendAppEvent("FB_Add_Friends_Rejected_M", 0.0f, parameters);
}

// ---- coin purchases of items and moves, store purchases, lives and the clear popup ----

CoinPurchaseEventInfo::CoinPurchaseEventInfo(int coin, std::string priceInDollar, int position, std::string step,
                                             bool isSale)
    : purchaseCoin(coin), pruchasePriceInDollar(std::move(priceInDollar)), itemPositionInList(position),
      isOnSale(isSale), purchaseStep(std::move(step)) {
    // A snapshot of the player at the moment the purchase begins; later events read the old
    // balance from it after the record has moved on. Despite its name, totalSpentDollar takes
    // pay_price as it is, in cents.
    if (const UserInfo_Jons* user = UserRecord()) {
        currentCoin = user->coin;
        totalSpentDollar = user->pay_price;
        totalPurchaseCount = user->pay_count;
    }
    if (const LifeManager* lives = LifeManager::Instance()) lifeRemain = lives->life;
}

namespace {

std::string StoredHVUID() {
    // Goes by the local store, so it works before the game data is there.
    const LocalDataManager* local = LocalDataManager::Instance();
    return local ? local->GetHVUID() : std::string(GameConstant::EMPTY_HV_UID);
}

std::string TrophyChallengeText() {
    return GameGlobalData::isChallenge ? "Crystal trophy challenge" : "Gold trophy challenge";
}

// The catalogue's first-bundle coin price of an item; 0 without a row.
int FirstBundlePrice(int iid) {
    // A missing manager, a catalogue that is not loaded and an item without a row all give 0.
    const NetworkManager* network = NetworkManager::Instance();
    const std::vector<ItemList_Json>* items = network ? network->itemList() : nullptr;
    if (!items) return 0;
    const auto row = std::find_if(items->begin(), items->end(), [iid](const ItemList_Json& r) { return r.iid == iid; });
    return row != items->end() ? row->bundle_1_price : 0;
}

// "YES" while any of the turtle, UFO or +3-moves buffs runs.
std::string TimedBuffText() {
    // Only the value 1 counts as a running buff; without a life manager the answer is "NO".
    const LifeManager* life = LifeManager::Instance();
    return YesNo(life && (life->isTurtleBuff == 1 || life->isUFOBuff == 1 || life->isRocketBuff == 1));
}

int InGameItemUsesThisPlay() {
    using G = GameGlobalData;
    // Adds the counters of the five in-level items; the start boosters are counted in
    // BoosterUsesThisPlay.
    return G::quest_punchgun_use + G::quest_netgun_use + G::quest_scissors_use + G::quest_crossdart_use +
           G::quest_sandshovel_use;
}

// Start boosters used in this play that no timed buff paid for.
int BoosterUsesThisPlay() {
    using G = GameGlobalData;
    const LifeManager* life = LifeManager::Instance();
    const bool rocket = life && life->isRocketBuff == 1;
    const bool turtle = life && life->isTurtleBuff == 1;
    const bool ufo = life && life->isUFOBuff == 1;
    // isRocketBuff covers the +3 moves here. With one of each used while the turtle buff runs, the
    // result is 1 + 0 + 1 = 2.
    return (rocket ? 0 : G::quest_3move_use) + (turtle ? 0 : G::quest_turtle_use) + (ufo ? 0 : G::quest_ufo_use);
}

std::string ProductTypeText(bool laborSpelledOld) {
    using P = GameGlobalData::eProductType;
    // The flag picks between two spellings of one product: FIRST_TIME_PURCHASE sends the old one,
    // the funnel and PURCHASES the other. A type without a case of its own is a "Bundle Pack".
    switch (GameGlobalData::productType) {
    case P::STARTER_PACK_1: return "Starter Pack";
    case P::COIN_PACK: return "Regular Coin Pack";
    case P::LABOR_PACK: return laborSpelledOld ? "Larbor Pack" : "Labor Pack";
    case P::EXCLUSIVE_PACK: return "Exclusive Pack";
    default: return "Bundle Pack";
    }
}

// "NEEDED_CURRENCY_FOR_WHAT" by why the coin shop opened, then the standard WHERE.
void AddNeedBlock(EventParameters& parameters, bool isStartPack) {
    const char* need = nullptr;
    // Code 0 has no need behind it, so the answer depends on whether the starter pack popup came
    // up by itself. A code outside 0 to 6 sends no need, but WHERE is set in any case.
    switch (GameGlobalData::CoinShopLocation) {
    case 0: need = isStartPack ? "Automatic Popup" : "N/A"; break;
    case 1: need = "Booster"; break;
    case 2: need = "Ingame Item"; break;
    case 3: need = "Move+"; break;
    case 4: need = "Life"; break;
    case 5: need = "Automatic Popup"; break;
    case 6: need = "Premium Gacha"; break;
    default: break;
    }
    if (need) parameters.Set("NEEDED_CURRENCY_FOR_WHAT", std::string(need));
    AppEventParameters::SetParam(parameters, ParamType::WHERE);
}

std::string MoreProductsText(bool isStartPack) {
    // The question makes no sense for the starter pack, nor when the shop already shows all
    // packages; both are "N/A". Otherwise it is whether the button was tapped.
    if (isStartPack) return "N/A";
    if (GameGlobalData::didCLickMoreButton) return "YES";
    return GameGlobalData::isShowAllPackageItem ? "N/A" : "NO";
}

} // namespace

// This and the short methods after it open the file's local helpers to other classes, so both
// sides report the same texts and figures.
std::string FacebookManager::ProductTypeName(bool laborSpelledOld) { return ProductTypeText(laborSpelledOld); }

int FacebookManager::CatalogueFirstBundlePrice(int iid) { return FirstBundlePrice(iid); }

int FacebookManager::OwnedItemCount(int iid) {
    // Without a record the player is taken to own none, as with an item that has no row.
    const UserInfo_Jons* user = UserRecord();
    return user ? OwnedCount(*user, iid) : 0;
}

std::string FacebookManager::TimedBuffFlag() { return TimedBuffText(); }

int FacebookManager::InGameItemUsesThisPlayCount() { return InGameItemUsesThisPlay(); }

void FacebookManager::SendAppEventItemSpend(std::string_view itemString) {
    EventParameters parameters;
    // Sent under two keys, so the id is read once and both are the same.
    const std::string uid = StoredHVUID();
    parameters.Set("PLAYER_HVUID", uid);
    parameters.Set("PLAYER_UID", uid);
    parameters.Set("LEVEL_INFO", GameGlobalData::NowPlayLevel);
    // The treasure level is sent as an extra key; LEVEL_INFO stays the normal level in both cases.
    if (GameGlobalData::isTreauseLevel) {
        parameters.Set("WHEN", std::string("Treasure hunt"));
        parameters.Set("TREASURE_LEVEL_INFO", GameGlobalData::NowPlayTreasureLevel);
    } else {
        parameters.Set("WHEN", TrophyChallengeText());
    }
    // Compared letter by letter with the names of the ad boosters. A new ad booster must be added
    // here or it is reported as not rewarded by an ad.
    const bool byAd = itemString == "Start Boomerang" || itemString == "Start Rocket" || itemString == "Start Tnt";
    parameters.Set("IS_REWARDED_BY_AD", YesNo(byAd));
    parameters.Set("ITEM_ID", std::string(itemString));
    SendAppEvent("ITEM_SPEND_M_1", 0.f, parameters);
}

void FacebookManager::SendAppEventItemBuy(std::string_view itemString) {
    EventParameters parameters;
    AddPlayerUID(parameters);
    parameters.Set("LEVEL_INFO", GameGlobalData::NowPlayLevel);
    parameters.Set("WHEN", TrophyChallengeText());
    parameters.Set("ITEM_ID", std::string(itemString));
    SendAppEvent("CRYSTAL_TROPHY_ITEM_BUY_M", 0.f, parameters);
}

void FacebookManager::SendAppEventMovePurchase() {
    constexpr std::string_view kEvent = "MOVE_PACK_PURCHASED_M";
    const UserInfo_Jons* user = UserRecordFor(kEvent);
    if (!user) return;
    // Item 1 of the catalogue is the five-move pack; its price is also the event's value. Without
    // a catalogue row it is 0.
    const int price = FirstBundlePrice(1);
    EventParameters parameters;
    AddPlayerUID(parameters);
    parameters.Set("ITEM_PRICE_IN_COIN", price);
    // The counter already includes the purchase being reported.
    parameters.Set("PURCHASE_COUNT_INCLUDING_THIS", GameGlobalData::move5ItemCount);
    for (ParamType type : {ParamType::WHERE, ParamType::LEVEL_PLAY_TYPE, ParamType::LEVEL_NUMBER, ParamType::STAGE_NUMBER})
        AppEventParameters::SetParam(parameters, type);
    AddLongPlatformBlock(parameters);
    AddVipBlock(parameters);
    AddLoginBlock(parameters);
    AppEventParameters::SetParam(parameters, ParamType::IS_PARTY_TIME);
    AddLifeBlock(parameters);
    // The reply has already taken the coins.
    parameters.Set("PLAYER_COIN_BALANCE_BEFORE_EVENT", ClampToInt(std::int64_t{user->coin} + price));
    parameters.Set("COUNT_ALREADY_SPENT_INAGAME_ITEM", InGameItemUsesThisPlay());
    parameters.Set("COUNT_ALREADY_SPENT_BOOSTER", BoosterUsesThisPlay());
    parameters.Set("PLAYER_DAYS_SINCE_LAST_PURCHASE", user->last_pay_since_ago);
    parameters.Set("IS_TIMED_BUFF_APPLIED", TimedBuffText());
    const int level = GameGlobalData::NowPlayLevel;
    // A level that is not the player's top level has been cleared before. Level 0 means no level
    // and gives "NO".
    parameters.Set("IS_THIS_LEVEL_EVER_CLEARED", YesNo(level != 0 && level != user->game_level));
    SendAppEvent(kEvent, static_cast<float>(price), parameters);
}

void FacebookManager::SendAppEventIAPFail(std::string_view reason) {
    constexpr std::string_view kEvent = "IAP_FAILED_M";
    const UserInfo_Jons* user = UserRecordFor(kEvent);
    if (!user) return;
    EventParameters parameters;
    parameters.Set("user_id", user->hv_uid);
    // The product is the one last set in the global state, so this has to be sent before another
    // purchase starts.
    parameters.Set("productID", GameGlobalData::productID);
    parameters.Set("reason", std::string(reason));
    SendAppEvent(kEvent, 0.f, parameters);
}

void FacebookManager::SendAppEventPlayerFirstPurchase(int coin, std::string_view /*dolorStr*/, int /*location*/,
                                                      bool isSale, bool isStartPack) {
    constexpr std::string_view kEvent = "FIRST_TIME_PURCHASE";
    // The snapshot is made when a purchase starts; without one there is no price to report and the
    // event is left out.
    const std::optional<CoinPurchaseEventInfo>& snapshot = GameGlobalData::coinPurchaseInfo;
    if (!snapshot) return;
    const UserInfo_Jons* user = UserRecordFor(kEvent);
    if (!user) return;
    EventParameters parameters;
    AddTimeStampBlock(parameters);
    // The record already holds the coins: 600 in it after buying 500 is reported as 100 before.
    parameters.Set("PLAYER_COIN_BALANCE_BEFORE_EVENT", ClampToInt(std::int64_t{user->coin} - coin));
    AddLifeBlock(parameters);
    parameters.Set("PLAYER_DAYS_SINCE_INSTALL", user->reg_since_ago);
    parameters.Set("PLAYER_TOTAL_SPENT_IN_DOLLAR", Dollars(user->pay_price));
    parameters.Set("PLAYER_TOTAL_PURCHASE_COUNT", user->pay_count);
    parameters.Set("PLAYER_LEVEL_HIGHEST_PLAYABLE", user->game_level);
    parameters.Set("PLAYER_RANGE_50_HIGHEST_PLAYABLE", std::ceil(static_cast<double>(user->game_level) / 50.0));
    parameters.Set("HOW_MANY_COIN", coin);
    parameters.Set("PRICE_IN_DOLLAR", snapshot->pruchasePriceInDollar);
    AddNeedBlock(parameters, isStartPack);
    parameters.Set("POSITION_IN_THE_LIST", GameGlobalData::positionList);
    parameters.Set("PRODUCT_TYPE", ProductTypeText(true));
    parameters.Set("PRODUCT_TYPE_SPECIFIC", GameGlobalData::productSpecific);
    GameGlobalData::productTypeSpecific.clear();
    parameters.Set("PRODUCT_ID_INTERNAL", GameGlobalData::productID);
    parameters.Set("IS_ON_SALE_PRODUCT", YesNo(isSale));
    AddDevicePlatformBlock(parameters);
    parameters.Set("DID_CLICK_MORE_PRODUCT", MoreProductsText(isStartPack));
    AppEventParameters::SetParam(parameters, ParamType::SESSION_TIME_IN_SECONDS);
    AddPlayerUID(parameters);
    // The value is the number of days since the install, so averaging it tells how long players
    // take to their first purchase.
    SendAppEvent(kEvent, static_cast<float>(user->reg_since_ago), parameters);
}

namespace {

// The snapshot's price as a float; 0 (logged) for a text that is not a price.
float SnapshotDollars(const CoinPurchaseEventInfo& snapshot) {
    // The price is kept as the text the shop gave; a text that cannot be read is logged and gives
    // 0, and the event using it is still sent.
    const std::optional<double> value = NumberText::ParseDouble(snapshot.pruchasePriceInDollar);
    if (!value) {
        engine::Debug::LogWarning("[PL] the purchase price \"" + snapshot.pruchasePriceInDollar + "\" is not a number");
        return 0.f;
    }
    return static_cast<float>(*value);
}

// "PLAYER_TOTAL_SPENT_IN_DOLLAR" and "PLAYER_TOTAL_PURCHASE_COUNT" before this purchase: the
// server has already counted it.
void AddSpentBeforeBlock(EventParameters& parameters, const UserInfo_Jons& user,
                         const CoinPurchaseEventInfo& snapshot) {
    // With 1998 cents in the record and a price of "4.99", 19.98 - 4.99 gives 14.99. A result
    // below 0, as from a price in another currency, is sent as 0.
    const float before = Dollars(user.pay_price) - SnapshotDollars(snapshot);
    parameters.Set("PLAYER_TOTAL_SPENT_IN_DOLLAR", before > 0.f ? before : 0.f);
    parameters.Set("PLAYER_TOTAL_PURCHASE_COUNT", ClampToInt(std::int64_t{user.pay_count} - 1));
}

void AddPlayerProgressBlock(EventParameters& parameters, const UserInfo_Jons& user) {
    // Sent by the funnel and the purchase event alike; the range counts in fifties, rounded up, as
    // in AddLevelBlock.
    parameters.Set("PLAYER_DAYS_SINCE_LAST_PURCHASE", user.last_pay_since_ago);
    parameters.Set("PLAYER_LEVEL_HIGHEST_PLAYABLE", user.game_level);
    parameters.Set("PLAYER_RANGE_50_HIGHEST_PLAYABLE", std::ceil(static_cast<double>(user.game_level) / 50.0));
}

} // namespace

void FacebookManager::SendAppEventPurchaseFunnel(int type, bool isStartPack) {
    constexpr std::string_view kEvent = "PURCHASE_FUNNEL_CONVERSION_RATE";
    const std::optional<CoinPurchaseEventInfo>& snapshot = GameGlobalData::coinPurchaseInfo;
    if (!snapshot) return;
    const UserInfo_Jons* user = UserRecordFor(kEvent);
    if (!user) return;
    EventParameters parameters;
    // Three steps: popup opened, button tapped, purchased. Another number leaves the step out but
    // still sends the event.
    switch (type) {
    case 3: parameters.Set("PURCHASE_STEP_REACHED", std::string("Purchased")); break;
    case 2: parameters.Set("PURCHASE_STEP_REACHED", std::string("Clicked Purchase Button")); break;
    case 1: parameters.Set("PURCHASE_STEP_REACHED", std::string("Popup Opened")); break;
    default: break;
    }
    parameters.Set("TYPE_OF_POPUP", std::string(isStartPack ? "Starter Pack Popup" : "Regular Coin Store"));
    parameters.Set("PLAYER_UID", user->hv_uid);
    AddTimeStampBlock(parameters);
    // Taken from the snapshot and not from the record, whose balance already includes the coins
    // once the purchase is through.
    parameters.Set("PLAYER_COIN_BALANCE_BEFORE_EVENT", snapshot->currentCoin);
    AddLifeBlock(parameters);
    AddSpentBeforeBlock(parameters, *user, *snapshot);
    AddPlayerProgressBlock(parameters, *user);
    parameters.Set("PRICE_IN_DOLLAR", snapshot->pruchasePriceInDollar);
    AddNeedBlock(parameters, isStartPack);
    parameters.Set("DID_CLICK_MORE_PRODUCT", MoreProductsText(isStartPack));
    parameters.Set("POSITION_IN_THE_LIST", GameGlobalData::positionList);
    parameters.Set("PRODUCT_TYPE", ProductTypeText(false));
    parameters.Set("PRODUCT_TYPE_SPECIFIC", GameGlobalData::productTypeSpecific);
    parameters.Set("IS_ON_SALE_PRODUCT", std::string("NO"));
    AddDevicePlatformBlock(parameters);
    // Only a completed purchase has the value 1, so the sum of the values counts the purchases and
    // their average is the conversion rate.
    SendAppEvent(kEvent, type == 3 ? 1.f : 0.f, parameters);
}

void FacebookManager::SendAppEventPlayerCoinPurchase(bool isStartPack) {
    constexpr std::string_view kEvent = "PURCHASES";
    const std::optional<CoinPurchaseEventInfo>& snapshot = GameGlobalData::coinPurchaseInfo;
    if (!snapshot) return;
    const UserInfo_Jons* user = UserRecordFor(kEvent);
    if (!user) return;
    EventParameters parameters;
    parameters.Set("PLAYER_UID", user->hv_uid);
    AddTimeStampBlock(parameters);
    parameters.Set("PLAYER_COIN_BALANCE_BEFORE_EVENT", snapshot->currentCoin);
    AddLifeBlock(parameters);
    AddSpentBeforeBlock(parameters, *user, *snapshot);
    AddPlayerProgressBlock(parameters, *user);
    parameters.Set("HOW_MANY_COIN", snapshot->purchaseCoin);
    parameters.Set("PRICE_IN_DOLLAR", snapshot->pruchasePriceInDollar);
    AddNeedBlock(parameters, isStartPack);
    parameters.Set("DID_CLICK_MORE_PRODUCT", MoreProductsText(isStartPack));
    parameters.Set("POSITION_IN_THE_LIST", GameGlobalData::positionList);
    parameters.Set("PRODUCT_ID_INTERNAL", GameGlobalData::productID);
    parameters.Set("PRODUCT_TYPE", ProductTypeText(false));
    parameters.Set("PRODUCT_TYPE_SPECIFIC", GameGlobalData::productTypeSpecific);
    // Cleared once it has been sent, so the next purchase does not inherit it. The funnel event
    // reads the same field and must therefore be sent first if it is to carry the text.
    GameGlobalData::productTypeSpecific.clear();
    parameters.Set("IS_FIRST_TIME_PURCHASE", YesNo(user->pay_count < 1));
    AppEventParameters::SetParam(parameters, ParamType::SESSION_TIME_IN_SECONDS);
    parameters.Set("IS_ON_SALE_PRODUCT", std::string("NO"));
    AddDevicePlatformBlock(parameters);
    // The price is the event's value, so the sum of the values is the money paid.
    SendAppEvent(kEvent, SnapshotDollars(*snapshot), parameters);
}

void FacebookManager::SendAppEventLifeShopTracking(int step) {
    // Steps 1 to 4 follow a purchase or a video in the life shop, 11 to 14 say where and why it
    // opened, and 50 is its closing. The label's own number differs for the openings: 11 reads
    // "0-1".
    const char* text = nullptr;
    switch (step) {
    case 1: text = "1: CLICK_BUY_LIVES_COIN_30"; break;
    case 2: text = "2: SUCCESS_BUY_LIVES_COIN_30"; break;
    case 3: text = "3: CLICK_VIEW_CM_LIFE"; break;
    case 4: text = "4: SUCCESS_VIEW_CM_LIFE"; break;
    case 11: text = "0-1: SHOW_LIFE_STORE_INGAME_ZERO_LIFE"; break;
    case 12: text = "0-2: SHOW_LIFE_STORE_INGAME_SELECT"; break;
    case 13: text = "0-3: SHOW_LIFE_STORE_LOBBY_ZERO_LIFE"; break;
    case 14: text = "0-4: SHOW_LIFE_STORE_LOBBY_SELECT"; break;
    case 50: text = "50: CLICK_LIFE_STORE_CLOSE"; break;
    default: break;
    }
    EventParameters parameters;
    // A step without a label is still sent, with the player's keys only.
    if (text) parameters.Set("STEP", std::string(text));
    AddFunnelBlock(parameters);
    SendAppEvent("LIFE_STORE_TRACKING", 0.f, parameters);
}

void FacebookManager::AddFunnelBlock(EventParameters& parameters) {
    // Puts the event beside the player's recent play: payments, the session and the latest fails.
    for (ParamType type : {ParamType::PLAYER_DAYS_SINCE_LAST_PURCHASE, ParamType::DID_PLAYER_EVER_PAY,
                           ParamType::IS_FIRST_SESSION, ParamType::SESSION_TIME_IN_SECONDS,
                           ParamType::SESSION_COUNT_FAIL, ParamType::PLACE_LAST_PLAYED, ParamType::LEVEL_LAST_PLAYED,
                           ParamType::COUNT_FAIL_STREAK})
        AppEventParameters::SetParam(parameters, type);
}

void FacebookManager::SendAppEventPurchaseStep(IAP_PURCHASE_STEP step, int /*number*/, std::string_view /*text*/) {
    // Steps without a case keep the null and send no STEP. The product is read from the global
    // state; the number and the text arguments are not used.
    const char* label = nullptr;
    switch (step) {
    case IAP_PURCHASE_STEP::UI_CLICK: label = "0: BUY_BUTTON CLICK"; break;
    case IAP_PURCHASE_STEP::IAP_REQUEST: label = "1 - 0: IAP_REQUEST"; break;
    case IAP_PURCHASE_STEP::IAP_SUCCES: label = "1 - 1: IAP_SUCCESS"; break;
    case IAP_PURCHASE_STEP::IAP_FAIL: label = "1 - 2: IAP_FAILED"; break;
    default: break;
    }
    EventParameters parameters;
    for (ParamType type : {ParamType::PLAYER_UID, ParamType::PLAYER_VIP_TIER, ParamType::PLATFORM})
        AppEventParameters::SetParam(parameters, type);
    if (label) parameters.Set("STEP", std::string(label));
    parameters.Set("PRODUCT_ID_INTERNAL", GameGlobalData::productID);
    SendAppEvent("PURCHASE_STEP_M", 0.f, parameters);
}

void FacebookManager::SendAppEventFirstZeroLife() {
    constexpr std::string_view kEvent = "ZERO_LIFE_IN_LIFETIME_M";
    const NetworkManager* network = NetworkManager::Instance();
    // A player who has had the gift for the first time at zero lives is past that moment, so
    // nothing is sent. The test comes before the record is asked for, which avoids a needless
    // warning.
    if (network && network->IsEarnFreeLifeForFirstZeroLife()) return;
    const UserInfo_Jons* user = UserRecordFor(kEvent);
    if (!user) return;
    EventParameters parameters;
    AddPlayerUID(parameters);
    parameters.Set("LEVEL_INFO", user->game_level);
    SendAppEvent(kEvent, 0.f, parameters);
}

void FacebookManager::SendAppEventShareButton(std::string_view inpressionStr) {
    constexpr std::string_view kEvent = "GUEST_SHARE_LOGIN_M";
    const UserInfo_Jons* user = UserRecordFor(kEvent);
    // Without the record there is no level to name, so the event is left out.
    if (!user) return;
    EventParameters parameters;
    parameters.Set("LEVEL_INFO", user->game_level);
    parameters.Set("POPUP_INFO", std::string(inpressionStr));
    SendAppEvent(kEvent, 0.f, parameters);
}

// ---- the daily mission ----

void FacebookManager::SendAppEventSTMStart(bool startBy) {
    EventParameters parameters;
    // `startBy` is true when two cleared levels started the mission and false when one failed
    // level did.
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
    // The same parameters are used again for the second event below, so nothing may be added in
    // between that belongs to only one of them.
    SendAppEvent("BOX_COMPLETED_M", 0.f, parameters);
    static constexpr std::string_view kBoxEvents[] = {"FIRST_BOX_COMPLETED_M", "SECOND_BOX_COMPLETED_M",
                                                      "THIRD_BOX_COMPLETED_M"};
    // Boxes 1 to 3 also have an event of their own, at index boxID - 1. The range test guards the
    // table; another box id sends only the common event.
    if (boxID >= 1 && boxID <= 3) SendAppEvent(kBoxEvents[boxID - 1], 0.f, parameters);
}

// ---- the quest board's videos and extra box ----

std::string_view FacebookManager::QuestADTypeName(GameConstant::QuestADType adType) {
    // Without a default the compiler can warn when the enumeration gets a new value. The return
    // after the switch covers a number that is no value of it.
    switch (adType) {
    case GameConstant::QuestADType::Quest_Add: return "Quest_Add";
    case GameConstant::QuestADType::Quest_Cancel: return "Quest_Cancel";
    case GameConstant::QuestADType::Quest_Reward_X2: return "Quest_Reward_X2";
    }
    return "";
}

std::string FacebookManager::QuestInducementRewardName(int reward) {
    // The codes 2 to 8 are the item ids that kItemStockKeys uses; an item beyond them reads
    // "Null".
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
    // -1 stands for no particular quest and is sent as "Etc". The order is turned into text for
    // the same reason, so that the key has one type in both cases.
    parameters.Set("QUEST_QID", qid == "-1" ? std::string("Etc") : std::string(qid));
    parameters.Set("QUEST_ORDER", order == -1 ? std::string("Etc") : std::to_string(order));
    parameters.Set("QUEST_LEVEL_INFO", user->game_level);
    SendAppEvent(kEvent, 0.f, parameters);
}

namespace {

void SendQuestAdEvent(FacebookManager& social, std::string_view eventName, GameConstant::QuestADType adType,
                      std::string_view qid, int qtype, int qgoal) {
    // Start and finish of a quest video send the same keys, so the two events can be set against
    // each other.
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
    // The level goes out as text in this event, while most others send a number for it.
    parameters.Set("QUEST_INDCEMENT_LEVEL_INFO", std::to_string(user->game_level));
    AddPlayerUID(parameters);
    parameters.Set("REWARD_INFO", QuestInducementRewardName(reward));
    SendAppEvent(kEvent, 0.f, parameters);
}
