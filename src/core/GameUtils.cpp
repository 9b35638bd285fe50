/*
 * Gathers small helpers that sit between the loaded game data, the locally stored settings and the
 * screens: times, number texts, analytics values, item grants and icons, popup blockers and
 * template instances. Player and catalogue lookups go through the game-data record afresh on each
 * call and cope with its absence, so most answers have a fallback instead of failing. Timed buffs
 * are kept apart from inventory items: an item id is first matched to a buff, whose seconds go out
 * through a hook, and otherwise ends up as a count in the player's item list. State that outlasts
 * a call includes the text buffer, the UI template cache and the mood-line pools.
 */
#include "core/GameUtils.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "core/GameConstant.h"
#include "core/GameDataManager.h"
#include "core/GameHooks.h"
#include "core/LocalDataManager.h"
#include "core/NumberText.h"
#include "core/PackedDateTime.h"
#include "core/UserGameDataContainer.h"
#include "core/popup/PopupSceneRegistry.h"
#include "core/ui/ImageManager.h"
#include "engine/Canvas.h"
#include "engine/Time.h"

namespace {

using std::chrono::duration_cast;
using std::chrono::microseconds;

// Callers do their arithmetic in 64 bits first and narrow here last: 3,000,000,000 comes out as
// 2,147,483,647 instead of a wrapped negative.
int ClampToInt(std::int64_t value) {
    return static_cast<int>(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

// Counts and timers stop at the 32-bit limits instead of wrapping.
int SaturatingAdd(int a, int b) { return ClampToInt(std::int64_t{a} + b); }

UtcDateTime UtcNow() { return UtcDateTime(microseconds(engine::Time::UtcNowMicros())); }

// Points into the live record, so writes through it change the player's data. It is null while no
// game data is held, and every caller has to check.
UserInfo_Jons* UserRecord() {
    UserGameDataContainer* data = GameDataManager::GameData();
    return data ? &data->userInfo : nullptr;
}

// The first row with the id wins. The pointer reaches into the vector, so adding or removing rows
// in myItemList can leave it dangling.
MyItem_Json* InventoryRow(UserInfo_Jons& user, int iid) {
    const auto row = std::ranges::find(user.myItemList, iid, &MyItem_Json::iid);
    return row == user.myItemList.end() ? nullptr : &*row;
}

// Null covers two cases, no game data and an id the catalogue lacks; callers here treat both
// alike.
const ItemList_Json* CatalogueRow(int iid) {
    const UserGameDataContainer* data = GameDataManager::GameData();
    if (!data) return nullptr;
    const auto row = std::ranges::find(data->itemList, iid, &ItemList_Json::iid);
    return row == data->itemList.end() ? nullptr : &*row;
}

// ---- buffs: which timed buff an item id runs ----

using Buff = GameHooks::Buff;

// Several ids share one buff, and the id does not set the length: the granted count does, as
// seconds. An id without a case here is handled as an inventory item by EarnItemByIID.
std::optional<Buff> BuffOf(int iid) {
    switch (iid) {
    case 9: case 22: return Buff::OneMove;
    case 10: case 11: case 12: return Buff::UnlimitedLives;
    case 16: case 18: case 20: return Buff::Turtle;
    case 17: case 19: case 21: return Buff::UFO;
    case 23: case 24: case 25: return Buff::Rocket;
    default: return std::nullopt;
    }
}

// With no hook handed down the seconds are dropped without a log line.
void ExtendBuff(Buff buff, int seconds) {
    if (GameHooks::extendBuff) GameHooks::extendBuff(buff, seconds);
}

// Ids that are never inventory rows: nothing, and the medal buff and its twin, which the
// notice popup grants itself.
bool NeverHeld(int iid) { return iid == 0 || iid == 13 || iid == 14; }

// ---- analytics ----

// A signed 32-bit decimal, as a lenient integer parse reads it: surrounding white space and
// a leading sign allowed, nothing else.
std::optional<int> ParseInt32(std::string_view text) {
    return NumberText::ParseInt(text, {NumberText::IntRules::Blanks::Any, true});
}

// Texts of different lengths never match. The casts matter because toupper is undefined for a
// negative char, which a byte above 127 can be.
bool SameLetters(std::string_view a, std::string_view b) {
    return std::ranges::equal(a, b, [](char x, char y) {
        return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
    });
}

// "HH:00" or "HH:30" of a moment given in seconds on its own clock.
std::string HalfHourText(std::int64_t seconds) {
    // Subtracting the floored day leaves the time of day, and flooring keeps it non-negative even
    // before 1970. A moment of 49,500 s is 13:45, which reads "13:30".
    const std::chrono::sys_seconds moment{std::chrono::seconds(seconds)};
    const std::chrono::hh_mm_ss clock{moment - std::chrono::floor<std::chrono::days>(moment)};
    return engine::Format("{0:D2}:{1:D2}", clock.hours().count(), clock.minutes().count() >= 30 ? 30 : 0);
}

// -100 when no quit moment is stored (or it does not read), -101 when it lies ahead of now.
int WholeUnitsSinceLastSession(microseconds unit) {
    // The unit is a parameter so that hours and days share the same two negative codes; a real
    // span is 0 or more and cannot be mistaken for one.
    const LocalDataManager* local = LocalDataManager::Instance();
    const std::optional<std::int64_t> lastQuit =
        local ? PackedDateTime::ParseUtcMicros(local->GetLastSessionTime()) : std::nullopt;
    if (!lastQuit) return -100;
    const std::int64_t span = engine::Time::UtcNowMicros() - *lastQuit;
    return span < 0 ? -101 : ClampToInt(span / unit.count());
}

// ---- mood lines ----

std::vector<int>& MoodPool(int indexStatus) {
    // Returns the shared pool itself, because the caller refills it and erases drawn numbers from
    // it. Any index outside 0 to 2 lands in the happy pool, so the range must be checked
    // beforehand.
    switch (indexStatus) {
    case 0: return GameGlobalData::listUnhappyDesc;
    case 1: return GameGlobalData::listBoredDesc;
    case 2: return GameGlobalData::listPleasureDesc;
    default: return GameGlobalData::listHappyDesc;
    }
}

} // namespace

// ---- time ----

int GameUtils::POSIX() { return ConvertToTimestamp(UtcNow()); }

// Fractions of a second are cut toward zero, and moments too far from Epoch stop at the int
// limits.
int GameUtils::ConvertToTimestamp(UtcDateTime value) {
    return ClampToInt(duration_cast<std::chrono::seconds>(value - Epoch).count());
}

// Takes the local clock reading as if it were UTC, with no zone offset: 09:00 local gives the same
// number as 09:00 UTC. Such a stamp should only be compared with others made from local time.
int GameUtils::ConvertToTimestamp(LocalDateTime value) {
    return ConvertToTimestamp(UtcDateTime(value.time_since_epoch()));
}

int GameUtils::ConvertToTimestampHours(UtcDateTime value) {
    return ClampToInt(duration_cast<std::chrono::hours>(value - Epoch).count());
}

// The subtraction is done in double, but the float result holds only 24 significant bits. Between
// 2004 and 2038 neighbouring values lie 128 s apart, so it cannot measure short spans.
float GameUtils::ConvertToTimestampDouble(UtcDateTime value) {
    return static_cast<float>(std::chrono::duration<double>(value - Epoch).count());
}

UtcDateTime GameUtils::UnixTimeStampToDateTime(double unixTimeStamp) {
    // 0001-01-01 00:00:00 and 9999-12-31 23:59:59 UTC.
    constexpr double kFirst = -62'135'596'800.0;
    constexpr double kLast = 253'402'300'799.0;
    // The check has to come before the scaling: a huge value times 1e6 would not fit the 64-bit
    // result of llround. NaN needs isfinite, since both comparisons are false for it.
    if (!std::isfinite(unixTimeStamp) || unixTimeStamp < kFirst || unixTimeStamp > kLast) {
        engine::Debug::LogError(engine::Format("[TIME] Unix time stamp out of range: {0}", unixTimeStamp));
        return Epoch;
    }
    // Rounds to the nearest microsecond, so 1.5 becomes 1,500,000 µs after Epoch.
    return Epoch + microseconds(std::llround(unixTimeStamp * 1e6));
}

int GameUtils::GetPlayerHoursSinceLastSession() { return WholeUnitsSinceLastSession(std::chrono::hours(1)); }

// Counts full 24-hour spans, not calendar days: 47 hours give 1, and a quit late yesterday can
// still give 0.
int GameUtils::GetPlayerDaysSinceLastSession() { return WholeUnitsSinceLastSession(std::chrono::days(1)); }

// ---- texts of numbers and durations ----

std::string GameUtils::GetCurrencyNumberString(int number) {
    // The buffer is shared with the duration texts below, but the caller gets a copy, so a later
    // call does not change a text already returned.
    tempStringBuilder.assign(engine::Format(strCurrencyHeader, number));
    return tempStringBuilder;
}

std::string GameUtils::GetCurrencyNumberString(unsigned int number) {
    tempStringBuilder.assign(engine::Format(strCurrencyHeader, number));
    return tempStringBuilder;
}

std::string GameUtils::PriceInDollarText(int cents) {
    // Trailing zeros are dropped as well: 150 cents read "1.5", 199 read "1.99".
    std::string text = engine::FormatValue(cents * 0.01, "#.##");
    // "#.##" leaves nothing of a zero; the purchase events read the text back as a number.
    return text.empty() ? "0" : text;
}

// Free and negative prices get the two-decimal "0.00" here, where PriceInDollarText writes "0" for
// a zero.
std::string GameUtils::PackagePriceInDollarText(int cents) { return cents <= 0 ? "0.00" : PriceInDollarText(cents); }

std::string GameUtils::SetCommaText(int num) {
    // The magnitude of the lowest int does not fit an int.
    const std::string digits = std::to_string(num < 0 ? -std::int64_t{num} : std::int64_t{num});
    std::string grouped;
    // Room for the digits, the commas and a sign: -1234567 needs 7 + 2 + 1 = 10 characters.
    grouped.reserve(digits.size() + digits.size() / 3 + 1);
    // Builds the text backwards, so that groups of three are counted from the units, and turns it
    // round on return. For -1234567 it gathers "765,432,1-", which becomes "-1,234,567". The i > 0
    // test keeps a comma from following the last digit.
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && i % 3 == 0) grouped.push_back(',');
        grouped.push_back(digits[digits.size() - 1 - i]);
    }
    if (num < 0) grouped.push_back('-');
    return {grouped.rbegin(), grouped.rend()};
}

// Hours are not folded into days: 90,061 s read "25:01:01".
std::string GameUtils::MakeHourTimeString(int restTime) {
    tempStringBuilder.assign(engine::Format("{0:D2}:{1:D2}:{2:D2}", restTime / GameConstant::ONE_HOUR,
                                            restTime % GameConstant::ONE_HOUR / GameConstant::ONE_MINUTE,
                                            restTime % GameConstant::ONE_MINUTE));
    return tempStringBuilder;
}

// Minutes run past 59, as there is no hour field: 3,725 s read "62:05".
std::string GameUtils::SecToMinSec(int rawSec) {
    tempStringBuilder.assign(
        engine::Format("{0:D2}:{1:D2}", rawSec / GameConstant::ONE_MINUTE, rawSec % GameConstant::ONE_MINUTE));
    return tempStringBuilder;
}

// The day field appears only from one full day on: 90,061 s read "1D 01:01:01", while 3,661 s read
// "01:01:01".
std::string GameUtils::SecToDHMS(int rawSec) {
    const int days = rawSec / GameConstant::ONE_DAY;
    const int hours = rawSec % GameConstant::ONE_DAY / GameConstant::ONE_HOUR;
    const int minutes = rawSec % GameConstant::ONE_HOUR / GameConstant::ONE_MINUTE;
    const int seconds = rawSec % GameConstant::ONE_MINUTE;
    tempStringBuilder.assign(days >= 1 ? engine::Format("{0}D {1:D2}:{2:D2}:{3:D2}", days, hours, minutes, seconds)
                                       : engine::Format("{0:D2}:{1:D2}:{2:D2}", hours, minutes, seconds));
    return tempStringBuilder;
}

// Left-over seconds are dropped, not rounded: 3,659 s read "01:00".
std::string GameUtils::SecToHM(int rawSec) {
    tempStringBuilder.assign(engine::Format("{0:D2}:{1:D2}", rawSec / GameConstant::ONE_HOUR,
                                            rawSec % GameConstant::ONE_HOUR / GameConstant::ONE_MINUTE));
    return tempStringBuilder;
}

std::string GameUtils::SecToHour(int rawSec) {
    tempStringBuilder.assign(engine::Format("{0}Hour", rawSec / GameConstant::ONE_HOUR));
    return tempStringBuilder;
}

// One number serves both as a piece count and as a buff's seconds, and its size decides which.
// Below half an hour it is a count ("x5"); 1,800 reads "30min" and 5,400 reads "1hr", the rest cut
// off. Coins set isCoin so that a grant of 5,000 stays "x5000".
std::string GameUtils::RewardCountToString(int rewardCount, bool isCoin) {
    if (isCoin || rewardCount < GameConstant::HALF_HOUR) return "x" + std::to_string(rewardCount);
    if (rewardCount < GameConstant::ONE_HOUR) return std::to_string(rewardCount / GameConstant::ONE_MINUTE) + "min";
    return std::to_string(rewardCount / GameConstant::ONE_HOUR) + "hr";
}

// Taking 1 off first makes level 15 close stage 1 and level 16 open stage 2. Level 0 gives stage
// 0.
int GameUtils::LevelToStage(int level) {
    constexpr int kLevelsPerStage = 15;
    // Integer division truncates toward zero, which is the ceiling for negative levels.
    return level > 0 ? (level - 1) / kLevelsPerStage + 1 : level / kLevelsPerStage;
}

// ---- analytics values ----

std::string GameUtils::GetAppEventPlayerUID() {
    // The social id needs both the login and a loaded record. A logged-in player whose record is
    // not there yet is reported under the guest id, or as "N/A" when none is stored.
    if (const UserInfo_Jons* user = UserRecord(); GameHooks::SocialLoggedIn() && user) return "FB-" + user->fb_uid;
    const LocalDataManager* local = LocalDataManager::Instance();
    const std::string id = local ? local->GetHVUID() : std::string();
    return id.empty() ? "N/A" : "GUEST-" + id;
}

std::string GameUtils::GetAppEventPayCount() {
    return GameHooks::paidBefore && GameHooks::paidBefore() ? "YES" : "NO";
}

int GameUtils::GetAppEventCurrentLife() {
    return GameHooks::lifeCountForAnalytics ? GameHooks::lifeCountForAnalytics() : 0;
}

std::string GameUtils::GetAppEventNowDayOfWeek() {
    // The order is fixed by c_encoding, which counts from Sunday as 0. The day is the UTC one, so
    // it can differ from the player's own date.
    static constexpr std::array<const char*, 7> kDays{"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
    const std::chrono::sys_days today = std::chrono::floor<std::chrono::days>(UtcNow());
    return kDays[std::chrono::weekday(today).c_encoding()];
}

std::string GameUtils::GetAppEventNowTime() { return HalfHourText(engine::Time::UtcNowSeconds()); }

std::string GameUtils::GetAppEventNowLocalTime() { return HalfHourText(engine::Time::LocalNowSeconds()); }

int GameUtils::GetAppEventHighestLevel() {
    const UserInfo_Jons* user = UserRecord();
    // One above the stored game_level, so a player without a record reports level 1. The
    // saturating add keeps a stored maximum from overflowing.
    return SaturatingAdd(user ? user->game_level : 0, 1);
}

std::string GameUtils::GetAppEventHighestStage() {
    constexpr int kLevelsPerStage = 15;
    const int level = GetAppEventHighestLevel();
    // The last level of a stage leaves remainder 0 and is shown as 15: level 30 reads "02-15" and
    // level 31 "03-1". kLevelsPerStage must stay equal to the one in LevelToStage, or the two
    // halves disagree.
    const int inStage = level % kLevelsPerStage;
    return engine::Format("{0:D2}-{1}", LevelToStage(level), inStage == 0 ? kLevelsPerStage : inStage);
}

bool GameUtils::IsAGroup() {
    const UserInfo_Jons* user = UserRecord();
    if (!user) return true;
    const std::optional<int> id = ParseInt32(user->hv_uid);
    // Splits players by the last digit of the id, 0 to 4 being in the group. A missing record, an
    // id that does not parse and a negative id all count as in it too.
    return !id || *id % 10 < 5;
}

bool GameUtils::IsUserMainCountry() {
    const LocalDataManager* local = LocalDataManager::Instance();
    if (!local) return false;
    const std::string code = local->GetCountryCode();
    if (code.empty()) return false;
    // Letter case is ignored, so "us" and "US" are the same code. A country that is not known has
    // already been answered with false.
    return std::ranges::any_of(GameConstant::listMainCountries,
                               [&](std::string_view main) { return SameLetters(code, main); });
}

// ---- items ----

void GameUtils::EarnItemByIID(int iid, int count) {
    if (iid == 0) return;
    // Buffs come before the record lookup, so they are granted even when no player record is
    // loaded. Here `count` means seconds: id 11 with 3,600 adds an hour of unlimited lives.
    if (const std::optional<Buff> buff = BuffOf(iid)) {
        ExtendBuff(*buff, count);
        return;
    }
    UserInfo_Jons* user = UserRecord();
    if (!user) return;
    if (MyItem_Json* row = InventoryRow(*user, iid)) {
        row->item_cnt = SaturatingAdd(row->item_cnt, count);
        return;
    }
    // The first grant of an item the player never held makes its row, but only for items
    // the catalogue knows, so a bad id cannot plant a row the server never sent.
    if (NeverHeld(iid) || !CatalogueRow(iid)) {
        engine::Debug::LogWarning(engine::Format("[ITEM] No item {0} to grant; {1} dropped", iid, count));
        return;
    }
    // This may move the whole list, so a row pointer taken earlier from InventoryRow must not be
    // used afterwards.
    user->myItemList.push_back(MyItem_Json{iid, count});
}

// 0 stands for no record, no row and an empty row alike.
int GameUtils::GetItemCountByIID(int iid) {
    UserInfo_Jons* user = UserRecord();
    const MyItem_Json* row = user ? InventoryRow(*user, iid) : nullptr;
    return row ? row->item_cnt : 0;
}

bool GameUtils::IsItemLocked(int iid) {
    const UserInfo_Jons* user = UserRecord();
    const ItemList_Json* item = CatalogueRow(iid);
    // The item opens at exactly its unlock_level: with 10 it is locked at game_level 9 and open at
    // 10. Without a record or a catalogue row it reads as not locked.
    return user && item && user->game_level < item->unlock_level;
}

int GameUtils::UnlockLevelOf(int iid) {
    const ItemList_Json* item = CatalogueRow(iid);
    return item ? item->unlock_level : 0;
}

// The hook extends the buff, so `sec` is added to time still running and does not replace it.
void GameUtils::SetInfinityLife(int sec) { ExtendBuff(Buff::UnlimitedLives, sec); }

void GameUtils::SetTurtleBuff(int sec) { ExtendBuff(Buff::Turtle, sec); }

std::string GameUtils::GetItemIcon(int iid) {
    // Index 0 is also the fallback: an id without an icon is logged and then goes on to the first
    // sprite.
    int index = 0;
    if (iid >= 1 && iid <= 9) {
        index = iid - 1;
    } else {
        switch (iid) {
        case 10: case 11: case 12: index = 9; break;
        case 15: index = 10; break;
        case 16: case 18: case 20: index = 11; break;
        case 17: case 19: case 21: index = 12; break;
        case 22: index = 8; break;
        default:
            engine::Debug::LogError(
                engine::Format("[ERROR] Critical Error item icon for iid[{0}] is not exist!!", iid));
            break;
        }
    }
    ImageManager* images = ImageManager::Instance();
    if (!images) return {};
    const ImageManager::SpriteTable& icons = images->ItemIconImage;
    // The table is filled elsewhere and may be shorter than the indices above expect, so the bound
    // is checked before the access.
    if (static_cast<std::size_t>(index) >= icons.size()) {
        engine::Debug::LogError(engine::Format(
            "[ImageManager] ItemIconImage holds {0} sprites; entry {1} was asked for", icons.size(), index));
        return {};
    }
    return icons[static_cast<std::size_t>(index)];
}

// These are reward ids with their own mapping, not an offset: 2 gives 6 while 8 gives 3. The
// caller must test for -1 before using the result as an index.
int GameUtils::LeagueRewardIDToEarnItemImageIndex(int rewardID) {
    switch (rewardID) {
    case 2: return 6;
    case 3: return 7;
    case 4: return 8;
    case 5: return 9;
    case 6: return 4;
    case 7: return 5;
    case 8: return 3;
    case 9: return 1;
    case 15: return 10;
    default:
        engine::Debug::LogError("[League] Can't find image for rewrad id : " + std::to_string(rewardID));
        return -1;
    }
}

bool GameUtils::IgnoreStartPack() {
    return GameHooks::eventSaleOn && GameHooks::eventSaleOn();
}

bool GameUtils::IsUserReachedMaxLevel() {
    const UserInfo_Jons* user = UserRecord();
    // Strictly above: a game_level equal to GameMaxLevel does not count as reached yet.
    return user && user->game_level > GameGlobalData::GameMaxLevel;
}

// ---- scenes and objects ----

engine::GameObject* GameUtils::SceneBlocker() {
    const int scene = GameGlobalData::CURRENT_SCENE;
    // Scenes other than the lobby and the game itself use the main scene's blocker.
    const int owner = scene == GameGlobalData::LOBBY_SCENE || scene == GameGlobalData::INGAME_SCENE
                          ? scene
                          : GameGlobalData::MAIN_SCENE;
    engine::GameObject* blocker = PopupSceneRegistry::PopupBlocker(owner);
    if (!blocker) engine::Debug::LogWarning("[POPUP] no popup blocker in scene " + std::to_string(owner));
    return blocker;
}

void GameUtils::ShowPopupBlocker(bool bShow) {
    if (engine::GameObject* blocker = SceneBlocker()) blocker->SetActive(bShow);
}

void GameUtils::ShowNetworkWait(engine::GameObject* loadingBlocker, engine::GameObject* loadingText, bool show,
                                bool useLoadingBlocker) {
    // The text follows `show` whichever blocker is used, so it is set ahead of the early returns.
    if (loadingText) loadingText->SetActive(show);
    if (!show) {
        if (loadingBlocker) loadingBlocker->SetActive(false);
        return;
    }
    if (!useLoadingBlocker) {
        ShowPopupBlocker(true);
        return;
    }
    if (loadingBlocker) loadingBlocker->SetActive(true);
}

// Draws on the current scene's blocker; 0 means either that there is none or that it has no
// canvas, and the log tells which.
int GameUtils::GetBlockerOrderInLayer() {
    engine::GameObject* blocker = SceneBlocker();
    if (!blocker) return 0;
    const engine::Canvas* canvas = blocker->GetComponent<engine::Canvas>();
    if (!canvas) {
        engine::Debug::LogWarning("[POPUP] the popup blocker " + blocker->name() + " has no canvas");
        return 0;
    }
    return canvas->sortingOrder;
}

bool GameUtils::IsLobbyScene() { return GameGlobalData::CURRENT_SCENE == GameGlobalData::LOBBY_SCENE; }

void GameUtils::ChangeCanvasLayer(engine::Transform* target, std::string_view layerName) {
    if (!target) return;
    // Starts at the children, so the target's own canvas keeps its layer.
    for (int i = 0; i < target->childCount(); ++i) {
        engine::Transform* child = target->GetChild(i);
        engine::Canvas* canvas = child->gameObject().GetComponent<engine::Canvas>();
        // Only canvases that sort on their own are moved. The recursion goes on below the others
        // too, so an overriding canvas nested deeper is still reached.
        if (canvas && canvas->overrideSorting) canvas->sortingLayerName = std::string(layerName);
        ChangeCanvasLayer(child, layerName);
    }
}

// Asks the asset manager on each call and keeps no template here, unlike InstantiateUI.
engine::GameObject* GameUtils::CreateFX(std::string_view name) {
    const ObjectTemplate effect = AssetManager::LoadFX(name);
    if (!effect) {
        engine::Debug::LogError("[PL FX] Create FX failed!! - " + std::string(name));
        return nullptr;
    }
    return effect.Instantiate();
}

engine::GameObject* GameUtils::InstantiateUI(std::string_view name) {
    auto cached = uiTemplates_.find(name);
    if (cached == uiTemplates_.end()) {
        // A missing template is not remembered, so a later call looks again.
        if (ObjectTemplate loaded = AssetManager::LoadUI(name))
            cached = uiTemplates_.emplace(std::string(name), std::move(loaded)).first;
    }
    // Tested again because the load above may have failed; on success `cached` points at the new
    // entry.
    if (cached == uiTemplates_.end()) {
        engine::Debug::LogError("[PL UI] Create UI failed!! - " + std::string(name));
        return nullptr;
    }
    return cached->second.Instantiate();
}

std::string GameUtils::GetMirelFeelingDescKey(int indexStatus) {
    // Has to come first: the index is used unchecked on the arrays below, and MoodPool would
    // accept any number.
    if (indexStatus < 0 || indexStatus >= static_cast<int>(GameConstant::MIREL_MENTS.size())) {
        engine::Debug::LogError("[Mirel] No mood " + std::to_string(indexStatus));
        return {};
    }
    std::vector<int>& pool = MoodPool(indexStatus);
    // Numbers are drawn without repeats until the pool runs dry, then it is filled again from 1.
    // With 3 lines a player sees all three before one returns, though the last of a round may also
    // open the next.
    if (pool.empty()) {
        const int count = GameGlobalData::mirelFeelingDescCount[static_cast<std::size_t>(indexStatus)];
        for (int number = 1; number <= count; ++number) pool.push_back(number);
    }
    // The language table holds no line for this mood: no key to give.
    if (pool.empty()) {
        engine::Debug::LogWarning("[Mirel] No lines for mood " + std::to_string(indexStatus));
        return {};
    }
    // Relies on Range leaving out its upper bound; a draw equal to the size would point past the
    // end.
    const auto drawn = pool.begin() + engine::Random::Range(0, static_cast<int>(pool.size()));
    // Copied before the erase, which invalidates the iterator.
    const int number = *drawn;
    pool.erase(drawn);
    return std::string(GameConstant::MIREL_MENTS[static_cast<std::size_t>(indexStatus)]) + std::to_string(number);
}

// ---- generic ----

engine::Routine GameUtils::WaitFor(std::function<bool()> condition, float delay) {
    // The condition must hold without a break for longer than `delay`: one false frame starts the
    // count over. With a delay of 0.5 and frames of 0.2 s, three true frames in a row end the
    // wait. Unscaled time lets it run on while game time is stopped. An empty condition counts as
    // false. `condition` is taken by value so that it outlives the suspensions.
    float held = 0.f;
    while (held <= delay) {
        if (condition && condition())
            held += engine::Time::unscaledDeltaTime();
        else
            held = 0.f;
        co_await engine::NextFrame{};
    }
}

// Rules out only the empty text and the two placeholder ids; it does not check that the rest is a
// number.
bool GameUtils::IsValidHVUID(std::string_view id) {
    return !id.empty() && id != GameConstant::EMPTY_HV_UID && id != GameConstant::OFF_HV_UID;
}

// The mood pools belong to GameGlobalData and are not touched here, so lines already drawn stay
// drawn.
void GameUtils::ResetForTest() {
    uiTemplates_.clear();
    lastCostumeIIDResetNotification.Clear();
    tempStringBuilder.clear();
}
