/*
 * Builds and runs the title's no-network message with a blocker of its own. ShowPopup and Close
 * both set isTween, then pass a completion callback to the tween, or call it directly when there
 * is none. Calls that arrive while isTween is set are dropped.
 */
#include "core/popup/LogInConnectionLostPopup.h"

#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"
#include "core/popup/PopupTween.h"
#include "engine/GameObject.h"
#include "engine/Renderers.h"

void LogInConnectionLostPopup::BuildTemplate(engine::GameObject& root) {
    auto* popup = root.AddComponent<LogInConnectionLostPopup>();
    const PopupFrame frame = PopupLayout::BuildFrame(root, *popup, {600.f, 420.f});
    // Behind the popup and over the title, taking every press meant for what lies
    // below.
    engine::GameObject* blocker = engine::GameObject::CreateUI("Blocker", &root);
    // The frame is already a child of root, so the blocker must move to the front of the sibling
    // order to be drawn first and leave the OK button pressable.
    blocker->transform().SetAsFirstSibling();
    PopupLayout::Stretch(*blocker);
    blocker->AddComponent<engine::Image>()->sprite = "popup_blocker";
    popup->Blocker = blocker;
    blocker->SetActive(false);
    frame.Switch->SetActive(false);
    PopupLayout::AddLocaleText(*frame.MainBG, "Message", std::string(strID_Message), {0.f, 60.f}, {520.f, 180.f}, 32);
    frame.tween->Button1 =
        PopupLayout::AddOKButton(*frame.MainBG, {0.f, -120.f}, {240.f, 90.f}, *popup, &LogInConnectionLostPopup::Close)
            ->gameObject();
}

void LogInConnectionLostPopup::ShowPopup() {
    if (isTween) return;
    if (Blocker) Blocker->SetActive(true);
    // Set before the tween is asked to run: without a popupTween, opened() runs inside this call,
    // and a flag set after it would stay true and block later ShowPopup and Close calls.
    isTween = true;
    POPUP_DEFINE::POPUP_STATE(POPUP_DEFINE::POPUP_CONNECTION);
    if (Switch) Switch->SetActive(true);
    // The callback can run after the popup is destroyed, so it goes through a Ref and does nothing
    // when get() gives null.
    auto self = engine::Ref<LogInConnectionLostPopup>(this);
    const auto opened = [self] {
        if (LogInConnectionLostPopup* live = self.get()) live->TweenComp();
    };
    if (popupTween)
        popupTween->ShowPopup(opened);
    else
        opened();
}

void LogInConnectionLostPopup::Close() {
    if (isTween || !IsOpen()) return;
    isTween = true;
    auto self = engine::Ref<LogInConnectionLostPopup>(this);
    const auto closed = [self] {
        if (LogInConnectionLostPopup* live = self.get()) live->TweenCompClose();
    };
    if (popupTween)
        popupTween->ClosePopup(closed);
    else
        closed();
}

void LogInConnectionLostPopup::TweenComp() { isTween = false; }

void LogInConnectionLostPopup::TweenCompClose() {
    FinishClose();
    if (Blocker) Blocker->SetActive(false);
}
