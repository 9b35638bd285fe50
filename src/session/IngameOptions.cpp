// The level session's ways into the in-level options menu.
#include "core/audio/AudioManager.h"
#include "core/audio/SoundCommon.h"
#include "session/InGameOptionPopup.h"
#include "session/IngameStateManager.h"
#include "session/IngameTutorialManager.h"

// The menu is allowed during PLAY with no item picked and the tutorial index at 0 or below. A
// scene without a tutorial manager passes that last test.
bool IngameStateManager::CanShowOptionPopup() const {
    if (gameState != GAME_STATE::PLAY || selectedItem != ITEM_TYPE::NONE) return false;
    const IngameTutorialManager* tutorial = IngameTutorialManager::Instance();
    return !tutorial || tutorial->current_index <= 0;
}

void IngameStateManager::ClickBtnOption() {
    // A direct scene gets neither sound nor menu.
    if (isDirectScene) return;
    AudioManager::PlayEffect(SoundCommon::BUTTON_CLICK, false);
    if (InGameOptionPopup* menu = InGameOptionPopup::Instance()) menu->ShowPopup();
}
