/*
 * Builds the quit popup and carries out its two ways of closing. The close button and the confirm
 * button both go through BeginClose and differ in the completion method they pass, so the real
 * action waits until the close has completed. isTween is cleared once the opening animation
 * reports completion.
 */
#include "core/popup/QuitPopup.h"

#include "core/GameGlobalData.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"
#include "engine/Application.h"
#include "engine/Debug.h"

void QuitPopup::BuildTemplate(engine::GameObject& root) {
    auto* popup = root.AddComponent<QuitPopup>();
    const PopupFrame frame = PopupLayout::BuildFrame(root, *popup, {600.f, 420.f});
    PopupLayout::AddLocaleText(*frame.MainBG, "Message", std::string(strID_Message), {0.f, 60.f}, {520.f, 160.f}, 36);
    frame.tween->Button1 =
        PopupLayout::AddOKButton(*frame.MainBG, {0.f, -120.f}, {240.f, 90.f}, *popup, &QuitPopup::OKBUTTON)
            ->gameObject();
    frame.tween->CloseButton = PopupLayout::AddButton(*frame.MainBG, "CloseButton", "btn_close", {270.f, 180.f},
                                                      {80.f, 80.f}, *popup, &QuitPopup::Close)
                                   ->gameObject();
}

void QuitPopup::ShowPopup() { BeginShow(POPUP_DEFINE::POPUP_QUIT, PopupBlocker::Lobby, &QuitPopup::TweenComp); }

void QuitPopup::TweenComp() { isTween = false; }

void QuitPopup::Close() { BeginClose(&QuitPopup::TweenCompClose); }

void QuitPopup::TweenCompClose() {
    FinishClose();
    HideBlockerWhenQueueEmpty(PopupBlocker::Lobby);
}

void QuitPopup::OKBUTTON() { BeginClose(&QuitPopup::TweenCompClose1); }

// FinishClose comes first because quitting or leaving the level is the last thing done here.
// Outside the play scene leaveLevel isn't consulted; inside it, an unset hook logs a warning and
// nothing more.
void QuitPopup::TweenCompClose1() {
    FinishClose();
    if (GameGlobalData::CURRENT_SCENE != GameGlobalData::INGAME_SCENE) {
        engine::Application::Quit();
        return;
    }
    if (leaveLevel) {
        leaveLevel();
    } else {
        engine::Debug::LogWarning("[POPUP] QuitPopup : no loading popup to leave the level with");
    }
}
