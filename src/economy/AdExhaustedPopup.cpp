/*
 * Builds and runs a one-message popup whose OK and close buttons do the same thing. ShowPopup
 * stores the close action, fills the text and starts the opening. Close starts the closing, and
 * TweenCompClose ends it and then runs the stored action.
 */
#include "economy/AdExhaustedPopup.h"

#include <utility>

#include "core/locale/LocaleManager.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"

void AdExhaustedPopup::BuildTemplate(engine::GameObject& root) {
    auto* popup = root.AddComponent<AdExhaustedPopup>();
    const PopupFrame frame = PopupLayout::BuildFrame(root, *popup, {600.f, 420.f});
    popup->desc = PopupLayout::AddText(*frame.MainBG, "Desc", "", {0.f, 60.f}, {520.f, 180.f}, 32);
    frame.tween->Button1 =
        PopupLayout::AddOKButton(*frame.MainBG, {0.f, -120.f}, {240.f, 90.f}, *popup, &AdExhaustedPopup::Close)
            ->gameObject();
    frame.tween->CloseButton = PopupLayout::AddButton(*frame.MainBG, "CloseButton", "btn_close", {270.f, 180.f},
                                                      {80.f, 80.f}, *popup, &AdExhaustedPopup::Close)
                                   ->gameObject();
}

void AdExhaustedPopup::ShowPopup(std::function<void()> onClose) {
    // A call while isTween is set is dropped whole, its onClose with it.
    if (isTween) return;
    OnCloseHandler = std::move(onClose);
    InitPopup();
    BeginShow(POPUP_DEFINE::POPUP_AD_EXHAUSTED, PopupBlocker::Lobby, &AdExhaustedPopup::TweenComp);
}

void AdExhaustedPopup::InitPopup() {
    if (const LocaleManager* locale = LocaleManager::Instance()) locale->SetString(desc.get(), strID_desc);
}

void AdExhaustedPopup::TweenComp() { isTween = false; }

void AdExhaustedPopup::Close() { BeginClose(&AdExhaustedPopup::TweenCompClose); }

void AdExhaustedPopup::TweenCompClose() {
    FinishClose();
    HideBlockerWhenQueueEmpty(PopupBlocker::Lobby);
    // Emptied before the call, so an action that shows this popup again does not lose the new
    // handler.
    if (auto onClose = std::exchange(OnCloseHandler, nullptr)) onClose();
}
