#pragma once
// What the board needs to know about the level session and the tutorial while it plays,
// as plain data: the session hands it down when the level starts and again whenever one of
// these changes, so a tap or a pass never climbs back up to ask.
#include <array>

#include "board/ITEM_TYPE.h"
#include "engine/Math.h"

struct BoardRules {
    static constexpr int kBoardSize = 9;

    // The level is starting or in play: the end of turn runs its update.
    bool inPlay = true;
    // The finale runs or has run: toasters keep their toast.
    bool inFinale = false;
    // The finale was skipped: pending specials stay where they are.
    bool skipFinale = false;
    // The in-level item waiting for a cell; the board gives it up through itemUsed.
    ITEM_TYPE selectedItem = ITEM_TYPE::NONE;

    // The player's level reached unlocks making each special from a large cluster.
    bool canMakeRocket = false;
    bool canMakeTNT = false;
    bool canMakeUFO = false;

    // A tutorial sequence runs; its current step takes taps on these cells only.
    bool tutorialRuns = false;
    bool itemTutorial = false;
    std::array<std::array<bool, kBoardSize>, kBoardSize> touchable = AllCells();

    // The toaster goal's slot and where its icon sits (slot 0 at (0, 0) without one).
    int toasterGoalIndex = 0;
    engine::Vector2 toasterGoalPosition{};

    bool IsTouchPossible(int x, int y) const {
        return x >= 0 && x < kBoardSize && y >= 0 && y < kBoardSize &&
               touchable[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
    }

private:
    static constexpr std::array<std::array<bool, kBoardSize>, kBoardSize> AllCells() {
        std::array<std::array<bool, kBoardSize>, kBoardSize> cells{};
        for (auto& column : cells) column.fill(true);
        return cells;
    }
};
