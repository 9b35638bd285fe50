#pragma once
// The lobby's invitation to log in to the social network (popup 25). The lobby queues it at
// chosen moments and names the moment in GameGlobalData::FBLoginAppEventString ("After_First",
// "Long_Player_First"), which its events report.
#include <string_view>

#include "core/popup/PopupBase.h"

namespace engine {
class Button;
class GameObject;
} // namespace engine

class FBLoginPopup final : public PopupBase<FBLoginPopup> {
public:
    static constexpr std::string_view strID_Message = "Popup_Description_FB_Login";

    engine::Ref<engine::Button> FBButton;

    // The popup's template, registered under "FBLoginPopup" by the popup manager.
    static void BuildTemplate(engine::GameObject& root);

    // The login button works only for a player over 13.
    void InitPopup();
    void ShowPopup();
    void TweenComp();
    // The login button: with a network, a button login; without, the connection popup.
    void LoginButton();
    void Close();
    void TweenCompClose();
};
