#pragma once
// The play streaks behind the share-your-result prompt: consecutive clears and failures
// of numbered, treasure and crown-league levels, switched on and tuned by server options.
// One for the run, held by MetaContentsManager; the counters live in memory only.
//
// This holds the counters and their settings; feeding them and choosing the prompt land
// with the share prompt.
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

    // Each logs its "[HW] ..." line.
    void SetActivated(bool bActivate);
    void ChangeSuccessConditionCount(int value);
    void ChangeFailConditionCount(int value);
};
