#pragma once
// The in-level tutorial's answers to the board. No tutorial steps run yet, so every query
// answers "no tutorial": taps are free, no item is granted, no level has steps.
#include <functional>
#include <optional>
#include <vector>

#include "board/ITEM_TYPE.h"
#include "core/Singleton.h"
#include "core/records/TutorialRecords.h"

class IngameTutorialManager : public Singleton<IngameTutorialManager> {
public:
    // Steps of the frontier level `gid`.
    int CheckTutorial(int gid);
    bool IsTutorialState() const;
    // The current step allows a tap on (x, y).
    bool IsTouchPossible(int x, int y) const;
    bool IsItemTutorial() const;
    // The running tutorial granted `type` for free.
    bool IsItemFreeLevel(ITEM_TYPE type) const;

    // ---- what the touch handler asks; the lead reconciles this block with the full tutorial ----
    std::vector<TutorialInfo_Json> current_tutorials;          // the steps of this level
    std::optional<TutorialInfo_Json> current_order_tutorial;   // the current step; none outside a sequence
    int current_index = 0;                                     // 0 while no sequence runs
    bool touchLock = false;                                    // the step still waits for its delay
    // A current step that takes a tap anywhere: shown, and not waiting for a tap on a cell.
    bool IsAnyTouchState() const;
    // The next step, or the end of the sequence (then onCompleted).
    void ShowNextTutorial(std::function<void()> onCompleted = {});
    // Whether a sequence runs, whether it is an item step and the cells it lets a tap reach,
    // into the board's rules; after every step and whenever the session hands its own down.
    void HandDownRules() const;
};
