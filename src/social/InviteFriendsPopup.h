#pragma once
// Popup 76, both scenes: for a player who is not logged in, a share button (the device's
// share sheet) and a login button. It opens from the friend score strip's button.
#include "core/popup/PopupBase.h"
#include "engine/GameObject.h"
#include "engine/UIControls.h"
#include "social/NativeShareManager.h"

class UIShareButton;

class InviteFriendsPopup final : public PopupBase<InviteFriendsPopup> {
public:
    static constexpr const char* strID_Message = "Popup_Description_Invite_Friends";

    engine::Ref<UIShareButton> shareButtonScript;
    engine::Ref<engine::Button> loginButton;

    static void BuildTemplate(engine::GameObject& root);

    void ShowPopup();
    void TweenComp();
    // With a connection: the login-inducement event and a social login; the popup stays.
    // Without: closes and queues the connection popup.
    void LoginButton();
    // The share button's outcome: closes for a rewarded share (the button has queued this
    // popup again) and for a missing connection (it has queued the connection popup).
    void OnAfterSharingAction(SharingResult result);
    void Close();
    void TweenCompClose();
};
