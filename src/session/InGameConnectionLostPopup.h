#pragma once
// The play scene's popup for an action that needs the network when the device has none
// (state 4). It only informs; a handler given at opening runs once it has closed, so the
// start-booster offer can skip its booster. The popup pump opens it without one.
#include <functional>
#include <string_view>

#include "core/popup/PopupBase.h"

namespace engine {
class GameObject;
}

class InGameConnectionLostPopup final : public PopupBase<InGameConnectionLostPopup> {
public:
    static constexpr std::string_view strID_Message = "Popup_Description_Network_Fail";

    std::function<void()> OnCloseHandler;

    // The popup's template, registered under "InGameConnectionLostPopup" by the popup manager.
    static void BuildTemplate(engine::GameObject& root);

    // Opens and keeps `onClose` (an opening without one clears the previous one); ignored
    // while an animation runs.
    void ShowPopup(std::function<void()> onClose = {});
    // Its OK button, and the back key while the state is 4.
    void Close();

    void TweenComp();
    void TweenCompClose();
};
