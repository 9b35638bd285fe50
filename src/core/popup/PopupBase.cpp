/*
 * Carries a popup through opening and closing, with `isTween` as the flag that keeps the two from
 * overlapping. StartShow and StartClose set it and hand a callback to the animation, or call it at
 * once when there is none. The callback has to clear the flag again, for a close through
 * FinishClose. A show raises the blocker, but FinishClose leaves it up: lowering it is a separate
 * call.
 */
#include "core/popup/PopupBase.h"

#include "core/GameGlobalData.h"
#include "core/GameUtils.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupSceneRegistry.h"

namespace {

void SetBlocker(PopupBlocker blocker, bool show) {
    if (blocker == PopupBlocker::None) return;
    if (blocker == PopupBlocker::Scene) {
        GameUtils::ShowPopupBlocker(show);
        return;
    }
    if (GameGlobalData::CURRENT_SCENE != GameGlobalData::LOBBY_SCENE) return;
    if (engine::GameObject* lobbyBlocker = PopupSceneRegistry::PopupBlocker(GameGlobalData::LOBBY_SCENE))
        lobbyBlocker->SetActive(show);
}

} // namespace

void PopupParts::ShowBlocker(PopupBlocker blocker) { SetBlocker(blocker, true); }

void PopupParts::HideBlockerWhenQueueEmpty(PopupBlocker blocker) {
    if (POPUP_DEFINE::IsEmpty()) SetBlocker(blocker, false);
}

bool PopupParts::StartShow(int popupID, PopupBlocker blocker, std::function<void()> onOpened) {
    if (isTween) return false;
    ShowBlocker(blocker);
    // Set before the callback can run: without a `popupTween`, `onOpened` runs inside this call
    // and may clear the flag, and setting it afterwards would leave the popup locked.
    isTween = true;
    POPUP_DEFINE::POPUP_STATE(popupID);
    if (Switch) Switch->SetActive(true);
    if (popupTween) {
        popupTween->ShowPopup(std::move(onOpened));
    } else if (onOpened) {
        onOpened();
    }
    return true;
}

bool PopupParts::StartClose(std::function<void()> onClosed) {
    if (isTween || !IsOpen()) return false;
    isTween = true;
    if (popupTween) {
        popupTween->ClosePopup(std::move(onClosed));
    } else if (onClosed) {
        onClosed();
    }
    return true;
}

void PopupParts::FinishClose() {
    if (Switch) Switch->SetActive(false);
    isTween = false;
    POPUP_DEFINE::POPUP_STATE(0);
}
