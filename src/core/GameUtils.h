#pragma once
// Small helpers the whole game calls: epoch seconds, texts of numbers and durations, the
// values analytics events share, item grants and counts by item id, effect and panel
// creation from templates, a shuffle, a condition wait and log wrappers.
//
// Everything is static. The class is a single-instance component only so that scenes can
// hold one; the instance itself carries nothing.
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/GameGlobalData.h"
#include "core/Singleton.h"
#include "core/ui/AssetManager.h"
#include "engine/Debug.h"
#include "engine/Event.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Routine.h"
#include "engine/StringFormat.h"

// A moment in UTC, to the microsecond.
using UtcDateTime = std::chrono::sys_time<std::chrono::microseconds>;

class GameUtils : public Singleton<GameUtils> {
public:
    // Scratch text that the formatters below (and a few callers) fill and copy out.
    static inline std::string tempStringBuilder;
    static inline const UtcDateTime Epoch{};
    static constexpr std::string_view strCurrencyHeader = "{0:#,0}";
    // Raised when the running costume buff is reset; the costume popup listens while open.
    static inline engine::Action<> lastCostumeIIDResetNotification;

    // ---- time: whole seconds since 1970-01-01 00:00:00 UTC, as 32-bit values ----
    static int POSIX();
    // Truncated toward zero; spans beyond the 32-bit range saturate.
    static int ConvertToTimestamp(UtcDateTime value);
    static int ConvertToTimestamp(LocalDateTime value);   // the kind is not looked at
    static int ConvertToTimestampHours(UtcDateTime value);
    static float ConvertToTimestampDouble(UtcDateTime value);
    // Epoch for a stamp that is not a number or lies outside the years 1 to 9999 (logged).
    static UtcDateTime UnixTimeStampToDateTime(double unixTimeStamp);
    // Whole hours (days) since the last quit; -100 when none is stored, -101 when it lies
    // in the future.
    static int GetPlayerHoursSinceLastSession();
    static int GetPlayerDaysSinceLastSession();

    // ---- texts of numbers and durations ----
    static std::string GetCurrencyNumberString(int number);            // device group separator
    static std::string GetCurrencyNumberString(unsigned int number);
    static std::string SetCommaText(int num);                          // always ","
    // A store price in US cents as dollars for analytics, "#.##": 499 "4.99", 1000 "10", 99 ".99";
    // 0 gives "0".
    static std::string PriceInDollarText(int cents);
    // The same for a package of the event sales and offers, where a free one reads "0.00".
    static std::string PackagePriceInDollarText(int cents);
    static std::string MakeHourTimeString(int restTime);               // 01:02:05, hours not wrapped
    static std::string SecToMinSec(int rawSec);                        // 60:00
    static std::string SecToDHMS(int rawSec);                          // 23:59:59, 1D 00:00:00
    static std::string SecToHM(int rawSec);                            // 25:01
    static std::string SecToHour(int rawSec);                          // 1Hour
    static std::string RewardCountToString(int rewardCount, bool isCoin);   // x5, 30min, 1hr
    static int LevelToStage(int level);

    // ---- analytics values ----
    static std::string GetAppEventPlayerUID();
    static std::string GetAppEventPayCount();
    static int GetAppEventCurrentLife();
    static std::string GetAppEventNowDayOfWeek();
    static std::string GetAppEventNowTime();
    static std::string GetAppEventNowLocalTime();
    static int GetAppEventHighestLevel();
    static std::string GetAppEventHighestStage();
    static bool IsAGroup();
    static bool IsUserMainCountry();

    // ---- items by id ----
    // A buff id adds `count` seconds to its timer (the lives manager's next refresh saves
    // and ends it; a grant of 0 s grants nothing and is logged); any other id adds to the
    // inventory row, which is made first for an item of the catalogue the player does not
    // hold yet.
    static void EarnItemByIID(int iid, int count);
    static int GetItemCountByIID(int iid);
    static int GetPunchGunCount() { return GetItemCountByIID(2); }
    static int GetSandShovelCount() { return GetItemCountByIID(3); }
    static int GetDartCount() { return GetItemCountByIID(4); }
    static int GetNetGunCount() { return GetItemCountByIID(5); }
    static int GetUFOCount() { return GetItemCountByIID(6); }
    static int GetTurtleCount() { return GetItemCountByIID(7); }
    static int GetMove3Count() { return GetItemCountByIID(8); }
    static int GetScissorsCount() { return GetItemCountByIID(15); }
    static bool IsItemLocked(int iid);
    static int UnlockLevelOf(int iid);   // the catalogue's unlock_level; 0 for an unknown item
    static bool IsPunchGunLocked() { return IsItemLocked(2); }
    static bool IsShovelLocked() { return IsItemLocked(3); }
    static bool IsDartLocked() { return IsItemLocked(4); }
    static bool IsNetGunLocked() { return IsItemLocked(5); }
    static bool IsUFOLocked() { return IsItemLocked(37); }
    static bool IsTurtleLocked() { return IsItemLocked(39); }
    static bool IsScissorsLocked() { return IsItemLocked(15); }
    static void SetInfinityLife(int sec);
    static void SetTurtleBuff(int sec);   // started when off, then extended
    static std::string GetItemIcon(int iid);   // a sprite name
    static int LeagueRewardIDToEarnItemImageIndex(int rewardID);
    static bool IgnoreStartPack();
    static bool IsUserReachedMaxLevel();

    // ---- scenes and objects ----
    // Shows or hides the popup blocker of the running scene: the lobby's in the lobby, the
    // play scene's in the play scene, the title scene's anywhere else.
    static void ShowPopupBlocker(bool bShow);
    // The network-wait display of a scene that has one: showing lights the text and the loading
    // blocker (or, without it, the scene's popup blocker); hiding puts out the text and the
    // loading blocker and leaves the popup blocker as it is.
    static void ShowNetworkWait(engine::GameObject* loadingBlocker, engine::GameObject* loadingText, bool show,
                                bool useLoadingBlocker);
    // Sorting order of the canvas on that same blocker; 0 (logged) without one.
    static int GetBlockerOrderInLayer();
    static bool IsLobbyScene();
    // Every overriding canvas below `target` (not `target` itself) moves to `layerName`.
    static void ChangeCanvasLayer(engine::Transform* target, std::string_view layerName);
    // A fresh, unpooled copy of the effect; the caller destroys it.
    static engine::GameObject* CreateFX(std::string_view name);
    template <class T>
    static T* CreateUI(std::string_view name);
    static std::string GetMirelFeelingDescKey(int indexStatus);

    // ---- generic ----
    template <class T>
    static void Shuffle(std::vector<T>& list);
    template <class T>
    static void Shuffle(std::vector<T>* list) {
        if (list) Shuffle(*list);
    }
    // Ends once `condition` has held, frame after frame, for more than `delay` seconds of
    // real time; a false frame starts the count again.
    static engine::Routine WaitFor(std::function<bool()> condition, float delay);
    static bool IsValidHVUID(std::string_view id);

    static void Log(std::string_view message) { engine::Debug::Log(message); }
    static void LogError(std::string_view message) { engine::Debug::LogError(message); }
    template <class... Args>
        requires(sizeof...(Args) > 0)
    static void Log(std::string_view format, const Args&... args) {
        engine::Debug::Log(engine::Format(format, args...));
    }
    template <class... Args>
    static void Logerror(std::string_view format, const Args&... args) {
        engine::Debug::LogError(engine::Format(format, args...));
    }

    // The template cache and the costume notification back to a fresh run, for tests.
    static void ResetForTest();

private:
    // The popup blocker of the running scene, or none (logged).
    static engine::GameObject* SceneBlocker();
    // A new copy of the panel template `name`, loaded once and kept; none (logged) when
    // no template has that name.
    static engine::GameObject* InstantiateUI(std::string_view name);

    static inline std::map<std::string, ObjectTemplate, std::less<>> uiTemplates_;
};

template <class T>
T* GameUtils::CreateUI(std::string_view name) {
    engine::GameObject* copy = InstantiateUI(name);
    if (!copy) return nullptr;
    if (T* component = copy->GetComponent<T>()) return component;
    // Nobody could reach a copy without the component asked for; don't leave it behind.
    engine::Debug::LogError("[PL UI] Create UI failed!! - " + std::string(name) + " has no " +
                            engine::TypeName<T>());
    engine::Destroy(copy);
    return nullptr;
}

template <class T>
void GameUtils::Shuffle(std::vector<T>& list) {
    engine::SystemRandom rng;
    for (std::size_t n = list.size(); n > 1;) {
        const auto k = static_cast<std::size_t>(rng.Next(static_cast<int>(n)));
        --n;
        std::swap(list[k], list[n]);
    }
}
