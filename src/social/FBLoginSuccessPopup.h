#pragma once
// The confirmation of a social login (popup 22), shown by the lobby after it was reloaded
// with the logged-in player's data. It shows nothing of its own: the reloaded lobby does.
#include "core/popup/PopupBase.h"

namespace engine {
class GameObject;
}

class FBLoginSuccessPopup final : public PopupBase<FBLoginSuccessPopup> {
public:
    static constexpr std::string_view strID_Message = "Popup_Description_FB_Login_Success";

    static void BuildTemplate(engine::GameObject& root);

    void InitPopup() {}
    // Marks the league ranking due, so the league view shows the logged-in player's league.
    void ShowPopup();
    void TweenComp();
    void Close();
    void TweenCompClose();
};
