#pragma once
// The lobby's popup for a game server that could not be reached (state 4). It only informs:
// the player closes it and carries on with the state the game already has.
#include <string_view>

#include "core/popup/PopupBase.h"

namespace engine {
class GameObject;
}

class ConnetionPopup final : public PopupBase<ConnetionPopup> {
public:
    // Language-table key of the message.
    static constexpr std::string_view strID_Message = "Popup_Description_Network_Fail";

    // The popup's template, registered under "ConnetionPopup" by the popup manager.
    static void BuildTemplate(engine::GameObject& root);

    void ShowPopup();
    // Its OK button, and the back key through PopupManager::ClosePopup(4).
    void Close();
    void InitPopup() {}

    void TweenComp();
    void TweenCompClose();
};
