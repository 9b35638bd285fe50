#pragma once
// The title scene's popup for a social login asked for without a network (state 4). It
// only informs, like the lobby's connection popup, but behind its own blocker, which it
// always takes down again when it closes. The title scene places it.
#include <string_view>

#include "core/Singleton.h"
#include "core/popup/PopupBase.h"

namespace engine {
class GameObject;
}

class LogInConnectionLostPopup final : public Singleton<LogInConnectionLostPopup>, public PopupParts {
public:
    static constexpr std::string_view strID_Message = "Popup_Description_Network_Fail";

    engine::Ref<engine::GameObject> Blocker;   // the title's input blocker behind the popup

    // Builds the popup under `root` (hidden), its blocker first.
    static void BuildTemplate(engine::GameObject& root);

    // The social-login button, while the device has no network.
    void ShowPopup();
    // Its OK button, and the back key while the popup state is 4.
    void Close();
    void TweenComp();
    void TweenCompClose();
};
