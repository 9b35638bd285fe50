/*
 * Builds a one-button message popup and runs it through its base class: ShowPopup and Close each
 * hand the base a completion method, TweenComp or TweenCompClose.
 */
#include "core/popup/ConnetionPopup.h"

#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"

void ConnetionPopup::BuildTemplate(engine::GameObject& root) {
    auto* popup = root.AddComponent<ConnetionPopup>();
    const PopupFrame frame = PopupLayout::BuildFrame(root, *popup, {600.f, 420.f});
    PopupLayout::AddLocaleText(*frame.MainBG, "Message", std::string(strID_Message), {0.f, 60.f}, {520.f, 180.f}, 32);
    frame.tween->Button1 =
        PopupLayout::AddOKButton(*frame.MainBG, {0.f, -120.f}, {240.f, 90.f}, *popup, &ConnetionPopup::Close)
            ->gameObject();
}

void ConnetionPopup::ShowPopup() {
    BeginShow(POPUP_DEFINE::POPUP_CONNECTION, PopupBlocker::Lobby, &ConnetionPopup::TweenComp);
}

void ConnetionPopup::Close() { BeginClose(&ConnetionPopup::TweenCompClose); }

void ConnetionPopup::TweenComp() { isTween = false; }

void ConnetionPopup::TweenCompClose() {
    FinishClose();
    // The lobby's blocker serves other popups too, so it is hidden on condition that the queue is
    // empty.
    HideBlockerWhenQueueEmpty(PopupBlocker::Lobby);
}
