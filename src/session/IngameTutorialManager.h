#pragma once
// The in-level tutorial's answers to the board. No tutorial steps run yet, so every query
// answers "no tutorial": taps are free, no item is granted, no level has steps.
#include "core/Singleton.h"
#include "session/ITEM_TYPE.h"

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
};
