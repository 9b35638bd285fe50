#pragma once
// The play streaks behind the share-your-result prompt: consecutive clears and failures
// of numbered, treasure and crown-league levels, and whether the last clear used the last
// move, switched on and tuned by server options. One for the run, held by
// MetaContentsManager; the counters live in memory only.
//
// The level-end reports feed the counters before they are sent; the clear popups ask
// ChooseShareKind when they close. Only a player whose level reached is above
// "share_function_popup_level" builds streaks: increases and the last-move flag are gated,
// resets are not.
#include <optional>
#include <string>
#include <utility>

class ConditionCounter {
public:
    ConditionCounter(int condition_, std::string name_) : condition(condition_), name(std::move(name_)) {}

    int counter = 0;
    int condition = 0;   // the target
    bool activated = true;
    std::string name;

    void Reset() { counter = 0; }
    void IncreaseCount() { ++counter; }
    void SetCondition(int newCondition) { condition = newCondition; }
    void SetActivate(bool bActivate) { activated = bActivate; }
    int Count() const { return counter; }
    bool IsMultipleOf() const { return counter != 0 && condition != 0 && counter % condition == 0; }
    bool IsGreater() const { return counter >= condition; }
};

class HWShareConditionManager {
public:
    static constexpr int CONTINUOUS_SUCCESS_COUNT = 3;
    static constexpr int CONTINUOUS_FAIL_COUNT = 3;

    // The kinds of the share-your-result popup.
    enum class ShareKind : int { SuccessiveSuccess = 0, SuccessAfterFailure = 1, LastMoveSuccess = 2 };
    struct ShareOffer {
        ShareKind kind = ShareKind::SuccessiveSuccess;
        int count = 0;
    };
    // Which streaks a clear popup reads.
    enum class LevelKind { Normal, Treasure, Champ };

    bool isActivated = true;
    ConditionCounter normalSuccessCounter{CONTINUOUS_SUCCESS_COUNT, "Normal Success"};
    ConditionCounter treasureSuccessCounter{CONTINUOUS_SUCCESS_COUNT, "Treasure Success"};
    ConditionCounter champSuccessCounter{CONTINUOUS_SUCCESS_COUNT, "Champ Success"};
    ConditionCounter normalFailCounter{CONTINUOUS_FAIL_COUNT, "Normal Fail"};
    ConditionCounter treasureFailCounter{CONTINUOUS_FAIL_COUNT, "Treasure Fail"};
    ConditionCounter champFailCounter{CONTINUOUS_FAIL_COUNT, "Champ Fail"};
    bool isNoMoreMoveClear = false;
    int successTargetCount = CONTINUOUS_SUCCESS_COUNT;
    int failTargetCOunt = CONTINUOUS_FAIL_COUNT;

    bool IsActivated() const { return isActivated; }
    ConditionCounter& NormalSuccess() { return normalSuccessCounter; }
    ConditionCounter& TreasureSuccess() { return treasureSuccessCounter; }
    ConditionCounter& ChampSuccess() { return champSuccessCounter; }
    ConditionCounter& NormalFail() { return normalFailCounter; }
    ConditionCounter& TreasureFail() { return treasureFailCounter; }
    ConditionCounter& ChampFail() { return champFailCounter; }

    // + 1 on that counter, only above the level gate.
    void IncreaseNormalSuccessCount();
    void IncreaseTreasureSuccessCount();
    void IncreaseChampSuccessCount();
    void IncreaseNormalFailCount();
    void IncreaseTreasureFailCount();
    void IncreaseChampFailCount();

    // The last clear ended with no moves left; false at or below the level gate.
    bool IsNoMoreMoveClear() const;
    void SetNoMoreMoveClear(bool bValue) { isNoMoreMoveClear = bValue; }

    // Each logs its "[HW] ..." line.
    void SetActivated(bool bActivate);
    void ChangeSuccessConditionCount(int value);
    void ChangeFailConditionCount(int value);

    // The offer when a clear popup closes, or none. A failure streak that is offered is reset.
    std::optional<ShareOffer> ChooseShareKind(LevelKind level);

    // The player's level reached is above "share_function_popup_level".
    static bool IsAboveShareLevel();

private:
    static void IncreaseGated(ConditionCounter& counter);
};
