#pragma once
// Popup 5: invite friends the social network lets the player invite. InvitePopup in the
// lobby, its twin InGameInvitePopup in a level; both open from the friend score strip's
// button and close after the dialog, whatever its result.
#include <string_view>

#include "social/FriendPicker.h"

class InvitePopup final : public FriendPickerPopup<InvitePopup> {
public:
    static constexpr std::string_view kTitleKey = "Popup_Title_Invite_Friends";
    static constexpr std::string_view kSendKey = "Popup_Button_Invite";
    static constexpr std::string_view strID_Title = "Popup_Title_Message_Box_Invite_Friends_Api_Script";
    static constexpr std::string_view strID_Message = "Popup_Description_Message_Box_Invite_Friends_Api_Script";

    static const FriendPickerSettings& Settings();
};

class InGameInvitePopup final : public FriendPickerPopup<InGameInvitePopup> {
public:
    static constexpr std::string_view kTitleKey = "Popup_Title_Invite_Friends";
    static constexpr std::string_view kSendKey = "Popup_Button_Invite";
    static const FriendPickerSettings& Settings();
};
