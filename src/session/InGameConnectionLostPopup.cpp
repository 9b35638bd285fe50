#include "session/InGameConnectionLostPopup.h"

#include <utility>

#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"

void InGameConnectionLostPopup::BuildTemplate(engine::GameObject& root) {
    auto* popup = root.AddComponent<InGameConnectionLostPopup>();
    const PopupFrame frame = PopupLayout::BuildFrame(root, *popup, {600.f, 420.f});
    PopupLayout::AddLocaleText(*frame.MainBG, "Message", std::string(strID_Message), {0.f, 60.f}, {520.f, 180.f}, 32);
    frame.tween->Button1 =
        PopupLayout::AddOKButton(*frame.MainBG, {0.f, -120.f}, {240.f, 90.f}, *popup, &InGameConnectionLostPopup::Close)
            ->gameObject();
}

void InGameConnectionLostPopup::ShowPopup(std::function<void()> onClose) {
    if (isTween) return;
    OnCloseHandler = std::move(onClose);
    BeginShow(POPUP_DEFINE::POPUP_CONNECTION, PopupBlocker::Scene, &InGameConnectionLostPopup::TweenComp);
}

void InGameConnectionLostPopup::Close() { BeginClose(&InGameConnectionLostPopup::TweenCompClose); }

void InGameConnectionLostPopup::TweenComp() { isTween = false; }

void InGameConnectionLostPopup::TweenCompClose() {
    FinishClose();
    // The blocker stays while a popup waits: an offer re-queued behind this one shows next.
    HideBlockerWhenQueueEmpty(PopupBlocker::Scene);
    // Taken first: the handler may open this popup again with a new one.
    if (std::function<void()> handler = std::exchange(OnCloseHandler, {})) handler();
}
