#pragma once
// The popup pattern every popup class follows.
//
//   class QuitPopup final : public PopupBase<QuitPopup> {
//   public:
//       void ShowPopup() { BeginShow(POPUP_DEFINE::POPUP_QUIT, PopupBlocker::Lobby, &QuitPopup::TweenComp); }
//       void TweenComp() { isTween = false; }
//       void Close() { BeginClose(&QuitPopup::TweenCompClose); }
//       void TweenCompClose() { FinishClose(); HideBlockerWhenQueueEmpty(PopupBlocker::Lobby); }
//   };
//
// `Switch` holds everything visible and is off while the popup is closed (it is switched off
// when the popup wakes); `isTween` is set while the open or close animation runs, and every
// show, close and button step is ignored meanwhile, so repeated taps and back keys are harmless.
// The template of a popup is built with PopupLayout.
#include <functional>

#include "core/Singleton.h"
#include "core/popup/PopupTween.h"

// Which blocker a popup puts up behind itself.
enum class PopupBlocker {
    Lobby, // the lobby's, and only while the lobby is the running scene
    Scene, // the running scene's (GameUtils::ShowPopupBlocker)
    None,  // the popup leaves the blockers alone
};

// The pattern's fields and steps, the same for every popup class.
class PopupParts {
public:
    engine::Ref<engine::GameObject> Switch; // everything visible
    engine::Ref<engine::GameObject> Main;   // the content root
    bool isTween = false;                   // an open or close animation runs
    engine::Ref<PopupTween> popupTween;     // the popup object's shared animation

    // Shown and not yet closed (a popup without a Switch cannot tell, and counts as open).
    bool IsOpen() const { return !Switch || Switch->activeSelf(); }

    static void ShowBlocker(PopupBlocker blocker);
    // The blocker stays up while popups wait in the queue: the next one shows over it.
    static void HideBlockerWhenQueueEmpty(PopupBlocker blocker);

protected:
    // Ignored (false) while an animation runs. Otherwise puts up the blocker, sets `isTween`
    // and the popup state, switches `Switch` on and starts the open animation, which calls
    // `onOpened` once its last step starts.
    bool StartShow(int popupID, PopupBlocker blocker, std::function<void()> onOpened);
    // Ignored (false) while an animation runs or when the popup is not open. Otherwise sets
    // `isTween` and starts the close animation, which calls `onClosed`.
    bool StartClose(std::function<void()> onClosed);
    // The shared end of a close: `Switch` off, `isTween` cleared, no popup on screen.
    void FinishClose();
};

template <class T>
class PopupBase : public PopupSingleton<T>, public PopupParts {
protected:
    using Step = void (T::*)();

    bool BeginShow(int popupID, PopupBlocker blocker, Step onOpened) {
        return StartShow(popupID, blocker, Bind(onOpened));
    }
    bool BeginClose(Step onClosed) { return StartClose(Bind(onClosed)); }

private:
    // Animation callbacks reach the popup only while it lives.
    std::function<void()> Bind(Step step) {
        return [popup = engine::Ref<T>(static_cast<T*>(this)), step] {
            if (T* live = popup.get()) (live->*step)();
        };
    }
};
