/*
 * Builds the notification question popup, shows it with the content for one occasion, and turns
 * the player's answer into a report and a close. ShowPopup stores the caller's action and binds
 * the three buttons for one press each. An answer goes through OnClickYes or OnClickLater to
 * SendPermission and Close, and TweenCompClose then runs the stored action. isTween guards the
 * whole path: while it is set, showing and answering are ignored.
 */
#include "analytics/notifications/AskPushPopup.h"

#include <utility>

#include "analytics/notifications/IosPushManager.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"
#include "engine/GameObject.h"
#include "social/FacebookManager.h"

namespace {

// One occasion's content: a picture, a title and the reason to say yes.
engine::GameObject* AddContent(engine::GameObject& body, const char* name, const char* picture,
                               const char* descKey) {
    engine::GameObject* content = PopupLayout::Place(body, name, {0.f, 40.f}, {500.f, 380.f});
    PopupLayout::AddImage(*content, "Image", picture, {0.f, 90.f}, {180.f, 180.f});
    PopupLayout::AddLocaleText(*content, "Desc", descKey, {0.f, -80.f}, {480.f, 150.f}, 28);
    return content;
}

} // namespace

// ---- the template ----

void AskPushPopup::BuildTemplate(engine::GameObject& root) {
    auto* popup = root.AddComponent<AskPushPopup>();
    const PopupFrame frame = PopupLayout::BuildFrame(root, *popup, {620.f, 680.f});
    engine::GameObject& body = *frame.MainBG;
    auto* view = body.AddComponent<UIAskPush>();
    popup->ui = view;

    PopupLayout::AddLocaleText(body, "Title", "Popup_Title_Ask_Push", {0.f, 250.f}, {480.f, 70.f}, 40);
    // The three contents are placed at the same position and size, so they overlap; ShowContent
    // receives the number of the occasion to show.
    view->goLevelClear =
        AddContent(body, "LevelClear", "img_push_level_clear", "Popup_Description_Ask_Push_Level_Clear");
    view->goLastLevelClear = AddContent(body, "LastLevelClear", "img_push_last_level_clear",
                                        "Popup_Description_Ask_Push_Last_Level_Clear");
    view->goNoMoreLife =
        AddContent(body, "NoMoreLife", "img_push_no_more_life", "Popup_Description_Ask_Push_No_More_Life");

    // The buttons are bound at each showing, for their next press.
    engine::Button* later = PopupLayout::AddButton(body, "LaterButton", "btn_push_later", {-125.f, -225.f},
                                                   {210.f, 84.f}, std::function<void()>{});
    PopupLayout::AddLocaleText(*later->gameObject(), "Label", "Popup_Button_Ask_Push_Later", {0.f, 0.f},
                               {190.f, 74.f});
    engine::Button* yes = PopupLayout::AddButton(body, "YesButton", "btn_push_yes", {125.f, -225.f}, {210.f, 84.f},
                                                 std::function<void()>{});
    PopupLayout::AddLocaleText(*yes->gameObject(), "Label", "Popup_Button_Ask_Push_Yes", {0.f, 0.f}, {190.f, 74.f});
    engine::Button* close = PopupLayout::AddButton(body, "CloseButton", "btn_close", {280.f, 310.f}, {80.f, 80.f},
                                                   std::function<void()>{});
    view->btnLater = later;
    view->btnYes = yes;
    view->btnClose = close;
    // The frame's tween needs the button objects as well, separately from the view's references
    // used for binding.
    frame.tween->Button1 = later->gameObject();
    frame.tween->Button2 = yes->gameObject();
    frame.tween->CloseButton = close->gameObject();
}

// ---- showing ----

void AskPushPopup::ShowPopup(Type type, std::function<void()> onClose) {
    // Checked here as well as in the other overload, so that a refused call does not change
    // popupType while the current showing is still moving.
    if (isTween) return;
    popupType = type;
    ShowPopup(std::move(onClose));
}

void AskPushPopup::ShowPopup(std::function<void()> onClose) {
    // A refused call drops its onClose without running it, and the action stored for the current
    // showing stays in place.
    if (isTween) return;
    OnCloseCallBack = std::move(onClose);
    UIAskPush* view = ui.get();
    if (view) view->ShowContent(static_cast<int>(popupType));
    // Clears what an earlier showing may have left before the binding numbers are overwritten;
    // otherwise those listeners could no longer be removed.
    UnbindButtons();
    if (view) {
        engine::Ref<AskPushPopup> self(this);
        // Asked when a button is pressed, not when it is bound: the answer must reflect isTween at
        // that moment, and the popup may be gone by then, so the reference is tested first.
        const auto accept = [self] {
            const AskPushPopup* live = self.get();
            return live && !live->isTween;
        };
        const auto bind = [&](engine::Button* button, void (AskPushPopup::*onClick)()) {
            // 0 stands for "no binding", and UnbindButtons relies on that to skip the removal.
            if (!button) return 0;
            // The handler is kept as a member pointer, so one helper serves all three buttons, and
            // the popup is looked up again before the call.
            return PopupLayout::BindNextClick(*button, accept, [self, onClick] {
                if (AskPushPopup* live = self.get()) (live->*onClick)();
            });
        };
        yesBinding_ = bind(view->btnYes.get(), &AskPushPopup::OnClickYes);
        laterBinding_ = bind(view->btnLater.get(), &AskPushPopup::OnClickLater);
        closeBinding_ = bind(view->btnClose.get(), &AskPushPopup::OnClickClose);
    }
    BeginShow(POPUP_DEFINE::POPUP_IOS_PUSH_ASK, PopupBlocker::Scene, &AskPushPopup::TweenComp);
}

void AskPushPopup::UnbindButtons() {
    // A press uses up its own binding only; the other two would otherwise answer twice at the
    // next showing.
    UIAskPush* view = ui.get();
    // Takes the number by reference and sets it to 0 even when the button is missing, so running
    // this twice removes nothing twice.
    const auto unbind = [](engine::Button* button, int& binding) {
        if (button && binding != 0) button->onClick.RemoveListener(binding);
        binding = 0;
    };
    unbind(view ? view->btnYes.get() : nullptr, yesBinding_);
    unbind(view ? view->btnLater.get() : nullptr, laterBinding_);
    unbind(view ? view->btnClose.get() : nullptr, closeBinding_);
}

// ---- the answers ----

void AskPushPopup::OnClickYes() {
    if (isTween) return;
    // The set-up runs before the answer is reported, so its own event is requested ahead of the
    // permission event. Without a manager the popup still closes.
    if (IosPushManager* manager = IosPushManager::Instance()) manager->ShowSystemAskingPopup();
    SendPermission(true);
    Close();
}

void AskPushPopup::OnClickLater() {
    if (isTween) return;
    SendPermission(false);
    Close();
}

// Closing counts as a refusal: it reports allowed as 0, exactly as Later does.
void AskPushPopup::OnClickClose() { OnClickLater(); }

void AskPushPopup::OnClose() {
    // The back key can arrive while the popup is not open; without this test it would report an
    // answer nobody gave and start a close.
    if (isTween || !IsOpen()) return;
    OnClickLater();
}

void AskPushPopup::SendPermission(bool allowed) {
    IosPushManager* manager = IosPushManager::Instance();
    if (!manager) return;
    // The rest of appevt is sent as the manager holds it, so whoever asks has to fill it before
    // the answer comes.
    manager->appevt.allowed = allowed ? 1 : 0;
    if (FacebookManager* social = FacebookManager::Instance()) social->SendAppEventIosPush(manager->appevt);
}

// ---- closing ----

void AskPushPopup::Close() {
    // The answer is already given, so the buttons that were not pressed lose their bindings before
    // the closing movement starts.
    UnbindButtons();
    BeginClose(&AskPushPopup::TweenCompClose);
}

void AskPushPopup::TweenCompClose() {
    // The close is completed and the blocker dealt with before the caller's action runs, so an
    // action that opens another popup starts from a closed one.
    FinishClose();
    HideBlockerWhenQueueEmpty(PopupBlocker::Scene);
    // Taken out first: the action may show this popup again with an action of its own.
    std::function<void()> callback = std::exchange(OnCloseCallBack, {});
    // An empty function would throw when called, and the caller may have passed none.
    if (callback) callback();
}
