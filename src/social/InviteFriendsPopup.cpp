/*
 * Lays out the invite popup for a logged-out player and runs its two ways forward, sharing and
 * login. Opening goes through BeginShow and ends in TweenComp; the close button, an offline login
 * and some share results all meet in Close, which ends in TweenCompClose.
 */
#include "social/InviteFriendsPopup.h"

#include <string>

#include "core/GameGlobalData.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"
#include "core/popup/PopupManager.h"
#include "engine/Debug.h"
#include "engine/StringFormat.h"
#include "social/FacebookManager.h"
#include "social/UIShareButton.h"

void InviteFriendsPopup::BuildTemplate(engine::GameObject& root) {
    auto* popup = root.AddComponent<InviteFriendsPopup>();
    const PopupFrame frame = PopupLayout::BuildFrame(root, *popup, {600.f, 620.f});
    engine::GameObject& body = *frame.MainBG;
    PopupLayout::AddLocaleText(body, "Title", "Popup_Title_Invite_Friends", {0.f, 250.f}, {440.f, 70.f}, 42);
    PopupLayout::AddLocaleText(body, "Message", strID_Message, {0.f, 110.f}, {520.f, 180.f}, 30);
    UIShareButton* share = UIShareButton::Build(body, {0.f, -60.f}, {360.f, 100.f});
    // The share result may come back after the popup object is gone, so the callback holds a Ref
    // and tests it.
    share->SetAfterSharingAction([ref = engine::Ref<InviteFriendsPopup>(popup)](SharingResult result) {
        if (InviteFriendsPopup* live = ref.get()) live->OnAfterSharingAction(result);
    });
    popup->shareButtonScript = share;
    engine::Button* login = PopupLayout::AddButton(body, "LoginButton", "btn_login", {0.f, -190.f}, {360.f, 100.f},
                                                   *popup, &InviteFriendsPopup::LoginButton);
    PopupLayout::AddLocaleText(*login->gameObject(), "Label", "Popup_Button_FBLogin", {0.f, 0.f}, {340.f, 90.f}, 32);
    popup->loginButton = login;
    frame.tween->Button1 = login->gameObject();
    frame.tween->CloseButton = PopupLayout::AddButton(body, "CloseButton", "btn_close", {260.f, 260.f}, {80.f, 80.f},
                                                      *popup, &InviteFriendsPopup::Close)
                                   ->gameObject();
}

void InviteFriendsPopup::ShowPopup() {
    // A call during a tween stops before the app event, so no opening is logged that does not
    // happen.
    if (isTween) return;
    if (FacebookManager* social = FacebookManager::Instance())
        social->HardwareShareAppEvent("0-2. Invite Friends Popup Opened");
    BeginShow(POPUP_DEFINE::POPUP_INVITEFRIENDS, PopupBlocker::Scene, &InviteFriendsPopup::TweenComp);
}

void InviteFriendsPopup::TweenComp() { isTween = false; }

void InviteFriendsPopup::LoginButton() {
    // Tested first, so that offline neither the login event nor the login call is made.
    if (!PopupManager::IsInternetReachable()) {
        Close();
        POPUP_DEFINE::Add(POPUP_DEFINE::POPUP_CONNECTION);
        return;
    }
    if (FacebookManager* social = FacebookManager::Instance()) {
        // Sent before the login starts, so it counts the attempt whatever the outcome.
        social->SendAppEventFBLOGIN(GameGlobalData::FBLoginAppEventString, 1);
        social->CallFBLogin();
    }
}

void InviteFriendsPopup::OnAfterSharingAction(SharingResult result) {
    engine::Debug::Log(engine::Format("호출 결과 : {0}", static_cast<int>(result)));
    // Other results leave the popup open, so the player can share again or log in.
    if (result == SharingResult::SuccessWithReward || result == SharingResult::NotwrkNotReachable) Close();
}

void InviteFriendsPopup::Close() { BeginClose(&InviteFriendsPopup::TweenCompClose); }

void InviteFriendsPopup::TweenCompClose() {
    FinishClose();
    // Must name the same blocker that ShowPopup passed to BeginShow.
    HideBlockerWhenQueueEmpty(PopupBlocker::Scene);
}
