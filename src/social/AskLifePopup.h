#pragma once
// Popup 15: ask every selected friend for a life. AskLifePopup in the lobby, its twin
// InGameAskLifePopup in a level; both open from the life shop's ask-friends button, which
// queues the shop again under them. The friends asked leave the list (also when the dialog
// was cancelled); the picker closes once nobody is left.
#include <string_view>

#include "social/FriendPicker.h"

class AskLifePopup final : public FriendPickerPopup<AskLifePopup> {
public:
    static constexpr std::string_view kTitleKey = "Popup_Title_Ask_Life";
    static constexpr std::string_view kSendKey = "Popup_Button_Ask_Life";
    static constexpr std::string_view strID_Title = "Popup_Title_Message_Box_Life_Reques_Api_Script";
    static constexpr std::string_view strID_Message = "Popup_Description_Message_Box_Life_Reques_Api_Script";

    static const FriendPickerSettings& Settings();
};

class InGameAskLifePopup final : public FriendPickerPopup<InGameAskLifePopup> {
public:
    static constexpr std::string_view kTitleKey = "Popup_Title_Ask_Life";
    static constexpr std::string_view kSendKey = "Popup_Button_Ask_Life";
    static const FriendPickerSettings& Settings();
};
