/*
 * Builds and runs the popup that invites the player to log in. Showing it reports an event with 0,
 * and a tap on the login button with a network reports the same event with 1 and starts the login.
 * Opening and closing go through the shared BeginShow and BeginClose steps, whose end callbacks
 * are TweenComp and TweenCompClose.
 */
#include "social/FBLoginPopup.h"

#include <string>

#include "analytics/consent/GoogleFamilyPolicyManager.h"
#include "core/GameConstant.h"
#include "core/GameGlobalData.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"
#include "core/popup/PopupManager.h"
#include "engine/Debug.h"
#include "lobby/Lobby.h"
#include "engine/StringFormat.h"
#include "social/FacebookManager.h"

void FBLoginPopup::BuildTemplate(engine::GameObject& root) {
    auto* popup = root.AddComponent<FBLoginPopup>();
    const PopupFrame frame = PopupLayout::BuildFrame(root, *popup, {600.f, 520.f});
    PopupLayout::AddLocaleText(*frame.MainBG, "Message", std::string(strID_Message), {0.f, 90.f}, {520.f, 200.f}, 34);
    engine::Button* login = PopupLayout::AddButton(*frame.MainBG, "FBButton", "btn_login", {0.f, -140.f},
                                                   {360.f, 100.f}, *popup, &FBLoginPopup::LoginButton);
    PopupLayout::AddLocaleText(*login->gameObject(), "txtLogin", "Title_Button_Login", {0.f, 0.f}, {340.f, 90.f}, 34);
    popup->FBButton = engine::Ref<engine::Button>(login);
    frame.tween->Button1 = login->gameObject();
    frame.tween->CloseButton = PopupLayout::AddButton(*frame.MainBG, "CloseButton", "btn_close", {270.f, 230.f},
                                                      {80.f, 80.f}, *popup, &FBLoginPopup::Close)
                                   ->gameObject();
}

void FBLoginPopup::InitPopup() {
    // Evaluated at each showing, since the popup may be shown again after the age has changed.
    if (engine::Button* button = FBButton.get()) button->interactable = GoogleFamilyPolicyManager::IsOver13Age();
}

void FBLoginPopup::ShowPopup() {
    // A call during a running open or close animation is ignored; TweenComp lifts the mark after
    // opening.
    if (isTween) return;
    ShowBlocker(PopupBlocker::Lobby);
    InitPopup();
    // The shared open: popup state 25, Switch on and the open animation.
    BeginShow(POPUP_DEFINE::POPUP_FACEBOOKLOGIN, PopupBlocker::Lobby, &FBLoginPopup::TweenComp);
    if (FacebookManager* social = FacebookManager::Instance())
        social->SendAppEventFBLOGIN(GameGlobalData::FBLoginAppEventString, 0);
    // The view count is used up only when the popup was really shown in the lobby.
    if (GameGlobalData::CURRENT_SCENE == GameGlobalData::LOBBY_SCENE)
        if (Lobby* lobby = Lobby::Existing()) lobby->DecreseViewCount(GameConstant::POPUP_FB_LOGIN_INDUCEMENT);
}

void FBLoginPopup::TweenComp() { isTween = false; }

void FBLoginPopup::LoginButton() {
    if (PopupManager::IsInternetReachable()) {
        // Set before the login starts, because a refused or failed login clears it again in
        // FacebookManager::LoginCallback; set afterwards, it could survive a failure.
        GameGlobalData::isNeedShowGameLevel = true;
        if (FacebookManager* social = FacebookManager::Instance()) {
            social->SendAppEventFBLOGIN(GameGlobalData::FBLoginAppEventString, 1);
            social->CallFBLogin();
        }
        Close();
        return;
    }
    // Closed first, then the connection popup is queued behind it.
    Close();
    POPUP_DEFINE::Add(POPUP_DEFINE::POPUP_CONNECTION);
}

void FBLoginPopup::Close() { BeginClose(&FBLoginPopup::TweenCompClose); }

void FBLoginPopup::TweenCompClose() {
    FinishClose();
    // The blocker stays up while another popup waits in the queue.
    HideBlockerWhenQueueEmpty(PopupBlocker::Lobby);
}
