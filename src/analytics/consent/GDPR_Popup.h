#pragma once
// The consent popup of the gate: a player in a consent country accepts the privacy policy.
// Its one way out is acceptance: tick the box (or tap the accept button), then OK. It has no
// close and no back action, so whoever waits for it waits until the player accepts.
#include <functional>
#include <string>

#include "core/Singleton.h"
#include "core/popup/PopupBase.h"

namespace engine {
class Button;
class Canvas;
class GameObject;
class Text;
class Toggle;
} // namespace engine

// The popup's controls.
class UIGDPRPopup : public engine::Component {
public:
    engine::Toggle* toggleAccept = nullptr;
    engine::Button* btnAccpet = nullptr; // tapping it flips the box
    engine::Button* btnOK_On = nullptr;
    engine::GameObject* goButtonOK_On = nullptr;  // shown while the box is ticked
    engine::GameObject* goButtonOK_Off = nullptr; // the greyed OK, shown while it is not
    engine::Text* txtHeaer = nullptr;
    engine::Text* txtFooter = nullptr;
    engine::Button* btnPolicy = nullptr;
    engine::Canvas* canvas = nullptr;

    engine::Toggle* ToggleAccept() const { return toggleAccept; }
    engine::Button* BtnAccept() const { return btnAccpet; }
    engine::Button* BtnOK_On() const { return btnOK_On; }
    engine::Button* BtnPolicy() const { return btnPolicy; }

    void SetActiveBtnOK(bool isOn);
    // Each text only when the given one is not empty.
    void SetDesc(const std::string& descHeader, const std::string& descFooter);
    void SetOrderInLayer(int order);
};

class GDPR_Popup final : public PopupSingleton<GDPR_Popup>, public PopupParts {
public:
    // The canvas's sorting order over the lobby, and over the title and the play scene.
    static constexpr int kLobbyOrder = 12;
    static constexpr int kOtherOrder = 4;

    UIGDPRPopup* ui = nullptr;
    std::function<void()> OnAcceptHandler;

    static void BuildTemplate(engine::GameObject& root);

    // `OnAccept` runs once, after OK.
    void ShowPopup(std::function<void()> OnAccept);
    void InitPopup();
    void OnToggleValueChange(bool isOn);
    // The attention pulse on the control to press next.
    static void StartTween(engine::GameObject& target);
    static void StopTween(engine::GameObject& target);
    void DestroyPopup();

    bool Accepted() const { return accepted_; }

private:
    void OnPressAccept();
    void OnPressOK();
    void OnPressPolicy();

    bool accepted_ = false;
};
