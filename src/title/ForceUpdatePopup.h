#pragma once
// The version-update popup (state 46): shown when the server demands a newer build. With
// "force" 1 it has no close: only the store button, and the popup stays open.
#include <functional>
#include <string>
#include <string_view>

#include "core/Singleton.h"
#include "core/popup/PopupBase.h"

namespace engine {
class GameObject;
class Text;
} // namespace engine

class ForceUpdatePopup final : public Singleton<ForceUpdatePopup>, public PopupParts {
public:
    engine::Text* titleText = nullptr;
    engine::Text* desText = nullptr;
    engine::Text* txtButton = nullptr;
    engine::GameObject* CloseObject = nullptr;
    engine::GameObject* SceneBlocker = nullptr; // the title's or the lobby's blocker
    std::string strID_Button = "Popup_Button_Update";
    std::function<void()> onCloseHandler;
    std::string type; // "FORCE" or "CHOISE"

    // Builds the popup under `root` (hidden).
    static ForceUpdatePopup* BuildUnder(engine::GameObject& root, engine::GameObject* sceneBlocker);

    void ShowPopup(std::function<void()> onClose);
    void InitPopup();
    void TweenComp() { isTween = false; }
    void Close();
    void TweenCompClose();
    void UpdateButton();
};
