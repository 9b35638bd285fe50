#pragma once
// Popup 13, lobby only: gift a life to every selected friend who plays the game. The lobby
// offers it among its start-up popups on every second run of a day.
#include <string_view>

#include "social/FriendPicker.h"

class SendLifePopup final : public FriendPickerPopup<SendLifePopup> {
public:
    static constexpr std::string_view kTitleKey = "Popup_Title_Send_Life";
    static constexpr std::string_view kSendKey = "Popup_Button_Send_Life";
    static constexpr std::string_view strID_Title = "Popup_Title_Life_Send_Api_Script";
    static constexpr std::string_view strID_Message = "Popup_Description_Message_Box_Life_Send_Api_Script";

    static const FriendPickerSettings& Settings();
};
