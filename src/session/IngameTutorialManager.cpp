#include "session/IngameTutorialManager.h"

#include "board/IngameMapManager.h"

// The tutorial rows and their steps land with the in-level tutorial.
int IngameTutorialManager::CheckTutorial(int /*gid*/) { return 0; }

bool IngameTutorialManager::IsTutorialState() const { return current_index > 0; }

bool IngameTutorialManager::IsTouchPossible(int /*x*/, int /*y*/) const { return true; }

bool IngameTutorialManager::IsItemTutorial() const { return false; }

bool IngameTutorialManager::IsItemFreeLevel(ITEM_TYPE /*type*/) const { return false; }

bool IngameTutorialManager::IsAnyTouchState() const {
    return current_order_tutorial && !touchLock && current_order_tutorial->is_action == 0;
}

void IngameTutorialManager::ShowNextTutorial(std::function<void()> onCompleted) {
    ++current_index;
    if (static_cast<int>(current_tutorials.size()) >= current_index) {
        for (const TutorialInfo_Json& step : current_tutorials)
            if (step.order == current_index) current_order_tutorial = step;
        // the step's show (delay, dimmers, text, finger, funnel event) lands with the in-level tutorial
        HandDownRules();
        return;
    }
    current_index = 0;
    current_order_tutorial.reset();
    HandDownRules();
    if (onCompleted) onCompleted();
}

void IngameTutorialManager::HandDownRules() const {
    IngameMapManager* map = IngameMapManager::Instance();
    if (!map) return;
    BoardRules& rules = map->rules;
    rules.tutorialRuns = IsTutorialState();
    rules.itemTutorial = IsItemTutorial();
    for (int x = 0; x < BoardRules::kBoardSize; ++x)
        for (int y = 0; y < BoardRules::kBoardSize; ++y)
            rules.touchable[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)] = IsTouchPossible(x, y);
}
