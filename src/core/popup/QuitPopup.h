#pragma once
// The quit popup (state 45), the plainest member of the popup family. Confirming quits the
// application, or in the play scene leaves the level for the lobby instead.
#include <functional>
#include <string_view>

#include "core/popup/PopupBase.h"

namespace engine {
class GameObject;
}

class QuitPopup final : public PopupBase<QuitPopup> {
public:
    // Language-table key of the question.
    static constexpr std::string_view strID_Message = "Popup_Description_Quit_Game";

    // The popup's template, registered under "QuitPopup" by the popup manager.
    static void BuildTemplate(engine::GameObject& root);

    void ShowPopup();
    void InitPopup() {}
    void TweenComp();
    // The close button, and the back key through PopupManager::ClosePopup(45).
    void Close();
    void TweenCompClose();
    // The confirm button.
    void OKBUTTON();
    void TweenCompClose1();

    // The play scene's confirm leaves the level through this hook, which the play scene sets to
    // its loading popup's InGameLoadingPopup::ShowPopup(false, false, false).
    static inline std::function<void()> leaveLevel;
};
