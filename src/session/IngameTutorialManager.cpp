#include "session/IngameTutorialManager.h"

// The tutorial rows and their steps land with the in-level tutorial.
int IngameTutorialManager::CheckTutorial(int /*gid*/) { return 0; }

bool IngameTutorialManager::IsTutorialState() const { return false; }

bool IngameTutorialManager::IsTouchPossible(int /*x*/, int /*y*/) const { return true; }

bool IngameTutorialManager::IsItemTutorial() const { return false; }

bool IngameTutorialManager::IsItemFreeLevel(ITEM_TYPE /*type*/) const { return false; }
