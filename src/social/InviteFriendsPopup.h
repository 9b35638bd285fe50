#pragma once
// Popup 76, both scenes: for a player who is not logged in, a share button (the device's
// share sheet) and a login button. It opens from the friend score strip's button.
#include "core/popup/PopupBase.h"
#include "engine/GameObject.h"
#include "engine/UIControls.h"

class InviteFriendsPopup final : public PopupBase<InviteFriendsPopup> {
public:
    static constexpr const char* strID_Message = "Popup_Description_Invite_Friends";

    engine::Ref<engine::Button> shareButton;   // the share button (UIShareButton)
    engine::Ref<engine::Button> loginButton;

    static void BuildTemplate(engine::GameObject& root);

    void ShowPopup();
    void TweenComp();
    // With a connection: the login-inducement event and a social login; the popup stays.
    // Without: closes and queues the connection popup.
    void LoginButton();
    // The share button's outcome (a SharingResult value): closes for a rewarded share (4)
    // and for a missing connection (5).
    void OnAfterSharingAction(int result);
    void Close();
    void TweenCompClose();
};
