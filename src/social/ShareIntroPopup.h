#pragma once
// Popup 77: introduces sharing once, with a share button and a social-login button. The
// lobby's share check queues it at most once per device.
#include <string_view>

#include "core/popup/PopupBase.h"
#include "engine/Renderers.h"
#include "social/UIShareButton.h"

namespace engine {
class GameObject;
}

class ShareIntroPopup final : public PopupBase<ShareIntroPopup> {
public:
    static constexpr std::string_view kDescKey = "Popup_Description_Share_Function_Introduce";

    engine::Ref<UIShareButton> shareButtonScript;
    engine::Ref<engine::Text> txtDesc;

    static void BuildTemplate(engine::GameObject& root);

    void ShowPopup();
    void TweenComp() { isTween = false; }
    void Close();
    void TweenCompClose();
    // Online: the social login; offline: closes and queues the connection popup.
    void LoginButton();
    // At creation: the share button's result closes the intro; the description.
    void InitPopup();
};
