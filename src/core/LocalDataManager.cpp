/*
 * Keeps small values of the player in the engine's key-value store, and also loads the tuning
 * variables and reads and writes the costume file. Most methods build a key from a prefix and a
 * number, then go through the thin accessors Int, Put, Text and PutText. Values that count for one
 * day use the local day of the year in the key and check the year on reading, so keys are reused
 * every year without old values showing through. Item histories are stored per level as counts
 * joined by underscores. Treasure keys contain the event id from the game data, so they depend on
 * which event is loaded at the time of the call.
 */
#include "core/LocalDataManager.h"

#include "core/GameUtils.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/GameDataManager.h"
#include "core/NumberText.h"
#include "core/PackedDateTime.h"
#include "core/UserGameDataContainer.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/KeyValueStore.h"
#include "engine/Resources.h"
#include "engine/Time.h"

namespace {

// A per-day value is stored as year * kYearStamp + value.
constexpr std::int64_t kYearStamp = 100'000;
// The largest value that leaves the year part of a stamp alone: 99,999.
constexpr int kMaxDayValue = static_cast<int>(kYearStamp) - 1;

struct LocalDate {
    int year = 0;
    int dayOfYear = 0;   // 1 for 1 January
};

// Expects seconds already shifted to local time, so no zone is applied here. 2,678,400 is 31 whole
// days after 1 January 1970 and gives year 1970, day 32. The floor also puts moments before 1970
// on the right day.
LocalDate DateOf(std::int64_t localSeconds) {
    using namespace std::chrono;
    const sys_days day = floor<days>(sys_seconds{seconds{localSeconds}});
    const year_month_day date{day};
    const sys_days newYear{date.year() / January / 1};
    return {static_cast<int>(date.year()), static_cast<int>((day - newYear).count()) + 1};
}

LocalDate LocalToday() { return DateOf(engine::Time::LocalNowSeconds()); }

// Adds in 64 bits because overflow of a signed int is undefined; a counter at the limit stays
// there instead of wrapping.
int SaturatingAdd(int a, int b) {
    const std::int64_t sum = std::int64_t{a} + b;
    if (sum > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (sum < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(sum);
}

// The counts of a history text, or all zeros unless it holds exactly N decimal parts.
template <std::size_t N>
std::array<int, N> ParseHistory(std::string_view text) {
    std::array<int, N> counts{};
    if (text.empty()) return counts;
    const std::vector<std::string_view> pieces = NumberText::Split(text, '_');
    if (pieces.size() != N) return counts;
    // Filled apart from `counts`, so a bad part late in the text can't leave a half-read result:
    // "3_0_x" gives three zeros, not 3, 0, 0.
    std::array<int, N> parsed{};
    for (std::size_t part = 0; part < N; ++part) {
        const std::optional<int> value = NumberText::ParseInt(pieces[part], NumberText::kDigitsOnly);
        if (!value) return counts;
        parsed[part] = *value;
    }
    return parsed;
}

// The counterpart of ParseHistory: 3, 0, 1 becomes "3_0_1". The separator and the number of parts
// must match there, or saved histories read as zeros.
template <std::size_t N>
std::string JoinHistory(const std::array<int, N>& counts) {
    std::string text;
    for (std::size_t i = 0; i < N; ++i) {
        if (i > 0) text += '_';
        text += std::to_string(counts[i]);
    }
    return text;
}

} // namespace

void LocalDataManager::Awake() {
    // Stateless, but kept across scenes so the quit handlers of other managers still find it.
    engine::DontDestroyOnLoad(gameObject());
    // Needs no check, as an unreadable resource comes back as a default-built GameVariables.
    var = LoadGameVariables();
}

GameVariables LocalDataManager::LoadGameVariables(std::string_view resourceName) {
    engine::TextResult text = engine::Resources::LoadText(resourceName);
    // A failed load is turned into a failed parse result, so a missing text and malformed JSON
    // share the one error path below.
    engine::JsonResult<GameVariables> read = text ? engine::FromJson<GameVariables>(text.value())
                                                  : engine::JsonResult<GameVariables>::Fail(text.error());
    if (read) return std::move(read).value();
    engine::Debug::LogError("[LocalDataManager] tuning '" + std::string(resourceName) + "' unreadable (" +
                            read.error() + "); using the built-in values");
    return {};
}

// ---- store access ----

int LocalDataManager::Int(std::string_view key, int defaultValue) { return engine::Prefs::GetInt(key, defaultValue); }
void LocalDataManager::Put(std::string_view key, int value) { engine::Prefs::SetInt(key, value); }
std::string LocalDataManager::Text(std::string_view key, std::string_view defaultValue) {
    return engine::Prefs::GetString(key, defaultValue);
}
void LocalDataManager::PutText(std::string_view key, std::string_view text) { engine::Prefs::SetString(key, text); }
void LocalDataManager::Delete(std::string_view key) { engine::Prefs::DeleteKey(key); }

// A missing key counts from defaultValue, so with a default of 0 the first call stores 1.
void LocalDataManager::Advance(std::string_view key, int defaultValue) {
    Put(key, SaturatingAdd(Int(key, defaultValue), 1));
}

// ---- keys ----

std::string LocalDataManager::LevelKey(std::string_view prefix, int number) {
    // The number isn't always a level: the daily values pass the day of the year and the treasure
    // animation passes the event id.
    return std::string(prefix) + std::to_string(number);
}

// The underscore keeps tier pairs apart: 1 to 12 ends in "1_12" and 11 to 2 in "11_2", which would
// both read "112" without it.
std::string LocalDataManager::TierKey(std::string_view prefix, int currentTier, int newTier) {
    return std::string(prefix) + std::to_string(currentTier) + "_" + std::to_string(newTier);
}

int LocalDataManager::TreasureEventId() {
    const UserGameDataContainer* data = GameDataManager::GameData();
    return data ? data->tboxID : 0;
}

// For event 7 and level 3, "treasure_start_" becomes "treasure_start_7_3". Until game data is
// there the event part is 0.
std::string LocalDataManager::TreasureKey(std::string_view prefix, int level) {
    return std::string(prefix) + std::to_string(TreasureEventId()) + "_" + std::to_string(level);
}

// On 1 February index 2 gives "STM_PUSH_2_32". The same key returns a year later, which is why
// GetOneDaySTMPush compares years.
std::string LocalDataManager::STMPushKey(int index) {
    return "STM_PUSH_" + std::to_string(index) + "_" + std::to_string(LocalToday().dayOfYear);
}

// ---- once a day ----

int LocalDataManager::Today(std::string_view prefix) {
    // Read once, so the key and the year check below belong to the same day even around midnight.
    const LocalDate today = LocalToday();
    const std::int64_t stored = Int(LevelKey(prefix, today.dayOfYear));
    if (stored / kYearStamp != today.year) return 0;   // another year's, or written without a year
    return static_cast<int>(stored % kYearStamp);
}

void LocalDataManager::PutToday(std::string_view prefix, int value) {
    const LocalDate today = LocalToday();
    // A value outside the range would spill into the year: in 2024, -1 would be stored as
    // 202399999 and read as a value of 2023. In range, 3 is stored as 202400003.
    const int clamped = value < 0 ? 0 : value > kMaxDayValue ? kMaxDayValue : value;
    const std::int64_t stamped = today.year * kYearStamp + clamped;
    // Past the year 21474 the stamp no longer fits; the value then reads as unset.
    const bool fits = stamped <= std::numeric_limits<int>::max();
    Put(LevelKey(prefix, today.dayOfYear), fits ? static_cast<int>(stamped) : clamped);
}

int LocalDataManager::GetOneDaySTMPush(int index) const {
    const int stamp = Int(STMPushKey(index));
    if (stamp == 0) return 0;
    // The stamp is a moment, so it tells its own year.
    const std::int64_t localSeconds = std::int64_t{stamp} + engine::Time::LocalUtcOffsetSeconds();
    // Both years are local, like the day in the key. At an offset of one hour, a stamp of 23:30
    // UTC on 31 December already belongs to the new year.
    return DateOf(localSeconds).year == LocalToday().year ? stamp : 0;
}

void LocalDataManager::SetOneDaySTMPush(int index) {
    Put(STMPushKey(index), static_cast<int>(engine::Time::UtcNowSeconds()));
}

// Reaches today's key only; stamps set on other days stay in the store.
void LocalDataManager::RemoveOneDaySTMPush(int index) {
    const std::string key = STMPushKey(index);
    if (engine::Prefs::HasKey(key)) Delete(key);
}

void LocalDataManager::SetClaimedQuestNumber() {
    const int total = Int("QUEST_NUM");
    // Today answers 0 on a new day, so the first claim stores 1. PutToday holds this count at
    // 99,999, while the running total below can go on to the int limit.
    PutToday("QUEST_NUMONE", SaturatingAdd(Today("QUEST_NUMONE"), 1));
    Put("QUEST_NUM", SaturatingAdd(total, 1));
}

// ---- values from elsewhere ----

void LocalDataManager::SetLastSessionTime() { PutText("LastSessionTime", PackedDateTime::UtcNowText()); }

void LocalDataManager::SetRegSinceAgo() {
    const UserGameDataContainer* data = GameDataManager::GameData();
    const UserInfo_Jons* user = data ? &data->userInfo : nullptr;
    if (!user) {
        engine::Debug::LogWarning("[LocalDataManager] SetRegSinceAgo without a user record; RegSinceAgo kept");
        return;
    }
    Put("RegSinceAgo", user->reg_since_ago);
}

bool LocalDataManager::IsAbleToClaimShareReward() const {
    const UserGameDataContainer* data = GameDataManager::GameData();
    // Without game data the reward counts as claimable; only a loaded, non-zero
    // receiveHWShareReward says otherwise.
    return !data || data->receiveHWShareReward == 0;
}

// The event id in the key gives each event its own flag, so another event's flag has no effect
// here.
int LocalDataManager::GetTresureOpenAni() const { return Int(LevelKey("treasureOpenAni_", TreasureEventId())); }
void LocalDataManager::SetTresureOpenAni() { Mark(LevelKey("treasureOpenAni_", TreasureEventId())); }

// Clears levels 1 to 10 of the event whose id is loaded now, so it has to run while tboxID still
// names the event to be cleared. The treasureOpenAni_ flag is left alone.
void LocalDataManager::ResetTreasureData() {
    for (int level = 1; level <= 10; ++level) {
        Delete(TreasureKey("treasure_start_", level));
        Delete(TreasureKey("treasure_fail_", level));
    }
}

// ---- analytics ----

void LocalDataManager::SetAdSourceData(std::string_view mediaSource, std::string_view isOrganic,
                                       std::string_view adCampaign) {
    PutText("AppEventAdMediaSource", mediaSource);
    PutText("AppEventIsOrganic", isOrganic);
    PutText("AppEventAdCampaign", adCampaign);
}

// Pairs each stored value with the name analytics uses for it, which differs from the store key.
std::vector<std::pair<std::string, std::string>> LocalDataManager::GetAdSourceData() const {
    return {
        {"ad_media_source", Text("AppEventAdMediaSource")},
        {"ad_is_organic", Text("AppEventIsOrganic")},
        {"ad_campaign", Text("AppEventAdCampaign")},
    };
}

float LocalDataManager::GetTotalPaymentAmount() const { return engine::Prefs::GetFloat("AppEventTotalPaymentAmount"); }
void LocalDataManager::SetTotalPaymentAmount(float value) {
    engine::Prefs::SetFloat("AppEventTotalPaymentAmount", value);
}

// ---- costumes ----

void LocalDataManager::SetCostumeWearItem(int id) {
    // Stored before the notification goes out, so a listener that reads the key back already finds
    // 0. Other ids raise nothing.
    Put("CostumeWearItem", id);
    if (id == 0) GameUtils::lastCostumeIIDResetNotification.Invoke();
}

engine::FileSystem::path LocalDataManager::CostumeInfoPath() {
    return engine::FileSystem::persistentDataPath() / kCostumeInfoFile;
}

// A failed write is logged here and also returned, so the caller can still react to it.
engine::FileStatus LocalDataManager::SaveCostumeInfo(std::string_view jsonString) {
    engine::FileStatus written = engine::FileSystem::WriteAllText(CostumeInfoPath(), jsonString);
    if (!written) engine::Debug::LogError("[LocalDataManager] costume info not saved: " + written.error());
    return written;
}

std::string LocalDataManager::LoadCostumeInfo() const {
    const engine::FileSystem::path path = CostumeInfoPath();
    engine::Debug::Log("[LocalDataManager] LoadCostumeInfo " + path.string());
    engine::TextResult text = engine::FileSystem::ReadAllText(path);
    // A file that can't be read and an empty one both give an empty string; isExistCostumeInfo
    // tells whether there is a file at all.
    return text ? std::move(text).value() : std::string();
}

bool LocalDataManager::isExistCostumeInfo() const { return engine::FileSystem::Exists(CostumeInfoPath()); }

// ---- per-level histories ----

std::array<int, 3> LocalDataManager::GetStartItemUseHistory(int level) const {
    return ParseHistory<3>(Text(LevelKey(KEY_START_ITEM_HISTORY, level)));
}

void LocalDataManager::UpdateStartItemUseHistory(int level, int move3Used, int ufoUsed, int turtleUsed) {
    // The slot order, move3, ufo, turtle, is part of the saved format. "1_0_2" with one move3 and
    // one turtle used becomes "2_0_3"; swapping slots would give old counts to other items.
    std::array<int, 3> counts = GetStartItemUseHistory(level);
    counts[0] = SaturatingAdd(counts[0], move3Used);
    counts[1] = SaturatingAdd(counts[1], ufoUsed);
    counts[2] = SaturatingAdd(counts[2], turtleUsed);
    PutText(LevelKey(KEY_START_ITEM_HISTORY, level), JoinHistory(counts));
}

std::array<int, 5> LocalDataManager::GetInGameItemUseHistory(int level) const {
    return ParseHistory<5>(Text(LevelKey(KEY_INGAME_ITEM_HISTORY, level)));
}

void LocalDataManager::UpdateInGameItemUseHistory(int level, int index) {
    std::array<int, 5> counts = GetInGameItemUseHistory(level);
    // An index outside 0 to 4 changes no count, yet the text is still written, so a level without
    // history then holds "0_0_0_0_0".
    if (index >= 0 && index < static_cast<int>(counts.size()))
        counts[static_cast<std::size_t>(index)] = SaturatingAdd(counts[static_cast<std::size_t>(index)], 1);
    PutText(LevelKey(KEY_INGAME_ITEM_HISTORY, level), JoinHistory(counts));
}

std::array<int, 5> LocalDataManager::GetInGameItemPurchaseHistory(int level) const {
    return ParseHistory<5>(Text(LevelKey(KEY_INGAME_ITEM_PURCHASE_HISTORY, level)));
}

void LocalDataManager::UpdateInGameItemPurchaseHistory(int level, int index, int count) {
    // Adds `count` where the use history adds one: "0_2_0_0_0" with index 1 and count 3 becomes
    // "0_5_0_0_0".
    std::array<int, 5> counts = GetInGameItemPurchaseHistory(level);
    if (index >= 0 && index < static_cast<int>(counts.size()))
        counts[static_cast<std::size_t>(index)] = SaturatingAdd(counts[static_cast<std::size_t>(index)], count);
    PutText(LevelKey(KEY_INGAME_ITEM_PURCHASE_HISTORY, level), JoinHistory(counts));
}

// Only builds the key. The "_T" ending gives a treasure level its own record beside the normal
// level of the same number.
std::string LocalDataManager::GetKeyBuyingMove5Histroy(int level, bool isTreasure) const {
    std::string key = LevelKey(KEY_BUYING_MOVE5_HISTORY, level);
    if (isTreasure) key += "_T";
    return key;
}
