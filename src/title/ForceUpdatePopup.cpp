/*
 * Builds a popup from the shared frame, fills it from the update demand held by NetworkManager and
 * reports what the player does with it. ShowPopup stores the close handler, fills the texts
 * through InitPopup and starts the opening tween; Close runs the closing tween, and TweenCompClose
 * then frees the scene and calls the handler. The isTween flag keeps the two animations apart:
 * while it is set, both ShowPopup and Close return at once. The update button only opens the link
 * and leaves the popup as it is.
 */
#include "title/ForceUpdatePopup.h"

#include "core/GameGlobalData.h"
#include "core/locale/LocaleManager.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "server/NetworkManager.h"
#include "social/FacebookManager.h"

namespace {
std::string Localised(const std::string& key) {
    // Without a locale manager the key itself is shown, so a text is never left blank for that
    // reason.
    LocaleManager* locale = LocaleManager::Instance();
    return locale ? locale->GetStr(key) : key;
}
} // namespace

ForceUpdatePopup* ForceUpdatePopup::BuildUnder(engine::GameObject& parent, engine::GameObject* sceneBlocker) {
    engine::GameObject* root = engine::GameObject::CreateUI("ForceUpdatePopup", &parent);
    auto* popup = root->AddComponent<ForceUpdatePopup>();
    const PopupFrame frame = PopupLayout::BuildFrame(*root, *popup, {640.f, 520.f});
    frame.Switch->SetActive(false);
    popup->SceneBlocker = sceneBlocker;
    // The texts start empty because InitPopup fills them at every show.
    popup->titleText = PopupLayout::AddText(*frame.MainBG, "Title", "", {0.f, 170.f}, {380.f, 70.f}, 40);
    popup->desText = PopupLayout::AddText(*frame.MainBG, "Message", "", {0.f, 40.f}, {560.f, 200.f}, 28);
    engine::Button* update = PopupLayout::AddButton(*frame.MainBG, "UpdateButton", "btn_ok", {0.f, -150.f},
                                                    {280.f, 90.f}, *popup, &ForceUpdatePopup::UpdateButton);
    popup->txtButton = PopupLayout::AddText(*update->gameObject(), "Label", "", {0.f, 0.f}, {260.f, 80.f}, 32);
    frame.tween->Button1 = update->gameObject();
    // Inside the body's top-right corner, clear of its rounded frame (the body is 640 x 520).
    popup->CloseObject = PopupLayout::AddButton(*frame.MainBG, "CloseButton", "btn_close", {225.f, 170.f}, {80.f, 80.f},
                                                *popup, &ForceUpdatePopup::Close)
                             ->gameObject();
    PopupLayout::AddText(*popup->CloseObject, "Label", "X", {0.f, 0.f}, {70.f, 70.f}, 40);
    frame.tween->CloseButton = popup->CloseObject;
    return popup;
}

void ForceUpdatePopup::ShowPopup(std::function<void()> onClose) {
    // A call during an animation is dropped whole: its onClose is neither stored nor run.
    if (isTween) return;
    onCloseHandler = std::move(onClose);
    POPUP_DEFINE::POPUP_STATE(POPUP_DEFINE::POPUP_FORCEUPDATE);
    if (SceneBlocker) SceneBlocker->SetActive(true);
    InitPopup();
    isTween = true;
    if (Switch) Switch->SetActive(true);
    // The tween may end after this object is gone, so the callback holds a Ref and does nothing
    // when it yields null.
    engine::Ref<ForceUpdatePopup> self(this);
    const auto opened = [self] {
        if (ForceUpdatePopup* live = self.get()) live->TweenComp();
    };
    // Without a tween the callback runs at once; otherwise isTween would stay set and block Close.
    if (popupTween)
        popupTween->ShowPopup(opened);
    else
        opened();
}

void ForceUpdatePopup::InitPopup() {
    NetworkManager* network = NetworkManager::Instance();
    if (network && network->forceUpdate) {
        const ForceUpdate& update = *network->forceUpdate;
        if (titleText) titleText->text = Localised(update.title);
        if (desText) desText->text = Localised(update.message);
        // Only the value 1 forces the update; 0 or 2, for example, gives "CHOISE" and keeps the
        // close button.
        const bool force = update.force == 1;
        if (CloseObject) CloseObject->SetActive(!force);
        type = force ? "FORCE" : "CHOISE";
        if (FacebookManager* social = FacebookManager::Instance()) social->SendAppEventUpdatePopup(type, "NULL");
    }
    // Set outside the branch, so the button has its label even when there is no demand to show.
    if (txtButton) txtButton->text = Localised(strID_Button);
}

void ForceUpdatePopup::Close() {
    // A second press during the closing tween stops here, so "CLOSE" is reported once per closing.
    if (isTween || !IsOpen()) return;
    GameGlobalData::updateUserCanceled = true;
    if (FacebookManager* social = FacebookManager::Instance()) social->SendAppEventUpdatePopup(type, "CLOSE");
    isTween = true;
    engine::Ref<ForceUpdatePopup> self(this);
    const auto closed = [self] {
        if (ForceUpdatePopup* live = self.get()) live->TweenCompClose();
    };
    if (popupTween)
        popupTween->ClosePopup(closed);
    else
        closed();
}

void ForceUpdatePopup::TweenCompClose() {
    if (SceneBlocker) SceneBlocker->SetActive(false);
    FinishClose();
    // Runs last, so whatever the handler starts no longer has the scene blocker over it.
    if (onCloseHandler) onCloseHandler();
}

void ForceUpdatePopup::UpdateButton() {
    // Sent before the link is checked, so it counts presses and not opened pages.
    if (FacebookManager* social = FacebookManager::Instance()) social->SendAppEventUpdatePopup(type, "OPEN");
    NetworkManager* network = NetworkManager::Instance();
    const std::string link = network && network->forceUpdate ? network->forceUpdate->link : std::string();
    if (!engine::Application::IsOpenableUrl(link)) {
        engine::Debug::LogWarning("[ForceUpdate] no store address to open");
        return;
    }
    engine::Application::OpenURL(link);
}
