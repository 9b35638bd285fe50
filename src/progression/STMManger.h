#pragma once
// The mascot's daily mission: from a starting level on, two clears or one failure (server
// options) make the game server start a mission of three gift levels; each gift level the
// player reaches opens a gift box in popup 93 and the mascot's mood rises one step, ANGRY to
// HAPPIEST. The server keeps the mission; this mirrors it and decides when to ask, when to
// start and when to give.
//
// It lives for the run (its object survives scene changes), so the counts of cleared and
// failed levels carry from the play scene to the lobby. The machine rests in UNKNOWN until
// its driver calls Init(): the lobby at each scene start with game data present and when the
// network comes back; the level result counts clears and failures; the lobby ends the start
// effect (SHOW_FX) on the next frame; popup 93 reports its claims back when it closes.
//
// Enter actions run on every transition; in-state actions only on Init(). A transition made
// inside an enter action nests: the state changed to last is current afterwards.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Singleton.h"
#include "core/StateMachine.h"
#include "economy/LifeManager.h"
#include "engine/Event.h"

struct RawGetMirelHappiness;

class STMManger : public Singleton<STMManger> {
public:
    static inline int StartLevel = 26;         // lowest player level for a mission
    static inline int Show_SuccessCount = 2;   // cleared levels that start a mission
    static inline int Show_FailCount = 1;      // failed levels that start a mission
    static inline int MaxLevelGap = 45;        // no mission this close to the highest level

    enum class MirelStatus : int { ANGRY = 0, BORING = 1, JOYFUL = 2, HAPPIEST = 3 };

    enum class eState : int {
        UNKNOWN = -1,
        NOT_INIT = 0,
        DISABLED = 1,
        NOT_A_TARGET = 2,
        READY = 3,
        REQUEST_MISSON_START = 4,
        SHOW_FX = 5,
        IN_PROGRESS = 6,
        GIVE_REWARD = 7,
        ALL_REWARD_EARNED = 8,
        OFF_LINE = 9,
        TIMEOVER = 10,
    };
    static std::string_view ToString(eState state);

    struct RewardPair {
        RewardPair(int itemId, int amount) : id(itemId), count(amount) {}
        int id = 0;
        int count = 0;   // amount; seconds for timed items
    };
    struct STMRewardInfo {
        int step = 0;
        std::vector<RewardPair> rewards;
    };
    struct STMData {
        std::vector<int> listGID;           // the gift level ids, in gift order; empty without a mission
        std::vector<int> ListRewardedGID;   // gift level ids already given
        int remainTime = 0;                 // seconds left in the mission window
        std::vector<STMRewardInfo> listRewardInfo;
    };

    STMData data;
    int successCount = 0;
    int failCount = 0;
    MirelStatus feeling = MirelStatus::ANGRY;   // the number of gifts given
    engine::Event<int> OnReaminTimeChange;      // the remaining seconds at every countdown step
    engine::Event<> NotifierTimeOver;           // the mission window has ended
    LifeManager::TimerHandle remainTimer;
    StateMachine::FSM fsm;
    eState currentStateName = eState::UNKNOWN;
    eState beforeOfflineState = eState::UNKNOWN;   // UNKNOWN: none

    // The run's mission when one has been made; never makes one (the lobby's per-frame look).
    static STMManger* Existing() { return _instance.get(); }

    // ---- driving ----
    void Init();
    void ChangeState(eState newState);
    void IncreaseSuccessCount() { ++successCount; }
    void IncreaseFailCount() { ++failCount; }
    void ResetSuccessCount() { successCount = 0; }
    void ResetFailCount() { failCount = 0; }
    void OnFXFinished();
    void OnGiveRewardResult(bool ok);
    void MakeMirelHappier();
    void ShowOnceADayPopup();
    void ResetAll();
    void RemoveAllBoxes() {}
    void Print() {}
    // The level result's call: a cleared normal level counts a clear, a failed one (reason 1)
    // a failure; a restart or a quit counts neither, nor does a treasure or league level.
    static void CountLevelResult(bool isSuccess, int resultReason);

    // ---- queries ----
    MirelStatus MirelFeeling() const { return feeling; }
    int RemainTime() const { return data.remainTime; }
    int UserLevel() const;
    bool IsPassLevelTest() const { return UserLevel() >= StartLevel; }
    bool IsUserReachLastStage() const;
    bool isFulfiledMissionStartCondition() const {
        return successCount >= Show_SuccessCount || failCount >= Show_FailCount;
    }
    bool IsNeedToReward() const { return FirstPendingGift().has_value(); }
    bool IsRewardedAll() const { return data.ListRewardedGID.size() == 3; }
    bool IsAvailable() const { return data.remainTime > 0; }
    bool IsMissionInProgress() const { return !data.listGID.empty(); }
    bool IsNeedToCheckCondition() const { return currentStateName == eState::READY; }
    bool IsDisabled() const { return currentStateName == eState::DISABLED; }
    bool IsInProgress() const { return currentStateName == eState::IN_PROGRESS; }
    bool IsHoldForStartPopupOrdering() const;
    bool IsHoldForEndPopupOrdering() const;
    int GetFirstGiftGID() const { return GetGiftGIDByIndex(0); }
    int GetSecondGiftGID() const { return GetGiftGIDByIndex(1); }
    int GetThirdGiftGID() const { return GetGiftGIDByIndex(2); }
    int GetGiftGIDByIndex(int i) const;
    int RemainLevelToFirstGift() const { return RemainLevelToGift(0, 2); }
    int RemainLevelToSecondGift() const { return RemainLevelToGift(1, 7); }
    int RemainLevelToThirdGift() const { return RemainLevelToGift(2, 14); }
    void GetGiftBoxGids(int (&gids)[3]) const;
    // The gift at position i; none outside the list.
    const STMRewardInfo* GetRewardInfo(int i) const;

    // ---- server replies and the countdown ----
    void OnResultMirelHappiness(const std::optional<RawGetMirelHappiness>& raw);
    void OnResultMissionStart(const std::optional<std::string>& gids);
    void OnTick(int sec);
    void OnTimeOver();
    void CheckReward();
    void GiveReward();

    // Set when giving waited for a popup on screen or a clear result being shown: the lobby
    // gives as soon as the screen is free, without waiting for its next start.
    bool giveDeferred = false;

    // A comma list of level ids; empty and unreadable elements are skipped.
    static std::vector<int> ParseGids(std::string_view text);

    // The settings back to their defaults, for tests.
    static void ResetForTest();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void RegisterStates();
    void StartCountdown();
    void StopCountdown();
    std::optional<int> FirstPendingGift() const;
    int RemainLevelToGift(int index, int fallback) const;
    static bool IsNetworkReachable();
};
