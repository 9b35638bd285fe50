/*
 * Builds, opens and closes two popups that hold just a frame and a close button, through three
 * templates shared by both classes. isTween is the gate: OpenShell sets it and TweenComp clears it
 * when the show animation ends. Closing runs from Close through BeginClose to FinishShell, which
 * hides the window and clears the flag again.
 */
#include "social/SendMovePopup.h"

#include "core/popup/PopupLayout.h"

// The shells set no popup state: nothing queues them and no dispatcher knows them.
namespace {

template <class T>
void BuildShell(engine::GameObject& root) {
    auto* popup = root.AddComponent<T>();
    const PopupFrame frame = PopupLayout::BuildFrame(root, *popup, {560.f, 420.f});
    frame.tween->CloseButton =
        PopupLayout::AddButton(*frame.MainBG, "CloseButton", "btn_close", {240.f, 170.f}, {80.f, 80.f}, *popup, &T::Close)
            ->gameObject();
}

template <class T>
void OpenShell(T& popup) {
    if (popup.isTween) return;
    PopupParts::ShowBlocker(PopupBlocker::Lobby);
    popup.isTween = true;
    engine::SetActive(popup.Switch, true);
    PopupTween* tween = popup.popupTween.get();
    // With no tween there is no callback to wait for, so the end step runs at once; otherwise
    // isTween would stay true and block the next opening.
    if (!tween) {
        popup.TweenComp();
        return;
    }
    // The callback holds a Ref, so an animation that ends after the popup is gone calls nothing.
    tween->ShowPopup([ref = engine::Ref<T>(&popup)] {
        if (T* live = ref.get()) live->TweenComp();
    });
}

template <class T>
void FinishShell(T& popup) {
    engine::SetActive(popup.Switch, false);
    popup.isTween = false;
    PopupParts::HideBlockerWhenQueueEmpty(PopupBlocker::Lobby);
}

} // namespace

void SendMovePopup::BuildTemplate(engine::GameObject& root) { BuildShell<SendMovePopup>(root); }
void SendMovePopup::ShowPopup() { OpenShell(*this); }
void SendMovePopup::TweenComp() { isTween = false; }
void SendMovePopup::Close() { BeginClose(&SendMovePopup::TweenCompClose); }
void SendMovePopup::TweenCompClose() { FinishShell(*this); }

void AskMovePopup::BuildTemplate(engine::GameObject& root) { BuildShell<AskMovePopup>(root); }
void AskMovePopup::ShowPopup() { OpenShell(*this); }
void AskMovePopup::TweenComp() { isTween = false; }
void AskMovePopup::Close() { BeginClose(&AskMovePopup::TweenCompClose); }
void AskMovePopup::TweenCompClose() { FinishShell(*this); }
