#pragma once
// Popup templates are built in code. PopupLayout builds the frame every popup shares and
// its common controls, so a popup's template is a few lines:
//
//   void QuitPopup::BuildTemplate(engine::GameObject& root) {
//       auto* popup = root.AddComponent<QuitPopup>();
//       const PopupFrame frame = PopupLayout::BuildFrame(root, *popup, {600.f, 420.f});
//       PopupLayout::AddLocaleText(*frame.MainBG, "Message", strID_Message, {0.f, 60.f}, {520.f, 160.f});
//       frame.tween->Button1 = PopupLayout::AddButton(*frame.MainBG, "OKButton", "btn_ok", {0.f, -120.f},
//                                                     {240.f, 90.f}, *popup, &QuitPopup::OKBUTTON)->gameObject();
//   }
//
// Buttons reach the popup only while it lives.
#include <functional>
#include <string>

#include "core/popup/PopupBase.h"
#include "core/ui/DynamicScrollRect.h"
#include "engine/Math.h"
#include "engine/Renderers.h"
#include "engine/UIControls.h"

// The shared frame: root (full screen) > Switch (full screen) > Main (centred) > MainBG (the body).
struct PopupFrame {
    engine::GameObject* Switch = nullptr;
    engine::GameObject* Main = nullptr;
    engine::GameObject* MainBG = nullptr;
    PopupTween* tween = nullptr; // on the root, its MainBG wired
};

class PopupLayout {
public:
    // Builds the frame into a template root and wires the popup's Switch, Main and popupTween.
    // A UI object under `parent` at `position` (anchored) with `size`.
    static engine::GameObject* Place(engine::GameObject& parent, std::string name, engine::Vector2 position,
                                     engine::Vector2 size);
    static PopupFrame BuildFrame(engine::GameObject& root, PopupParts& popup, engine::Vector2 bodySize,
                                 std::string bodySprite = "popup_bg");
    // Only the full-screen root and Switch (also the popup's Main), for a popup whose body is a
    // view it makes or is given; no animation of its own.
    static engine::GameObject* BuildSwitchOnly(engine::GameObject& root, PopupParts& popup);

    // Positions are anchored positions from the parent's centre.
    // A picture that lets taps through to what lies below.
    static engine::Image* AddImage(engine::GameObject& parent, std::string name, std::string sprite,
                                   engine::Vector2 position, engine::Vector2 size);
    static engine::Text* AddText(engine::GameObject& parent, std::string name, std::string text,
                                 engine::Vector2 position, engine::Vector2 size, int fontSize = 32);
    // A label showing the text of a language-table key, in the language's font, following
    // language changes (LocaleSingle).
    static engine::Text* AddLocaleText(engine::GameObject& parent, std::string name, std::string localeKey,
                                       engine::Vector2 position, engine::Vector2 size, int fontSize = 32);
    static engine::Button* AddButton(engine::GameObject& parent, std::string name, std::string sprite,
                                     engine::Vector2 position, engine::Vector2 size, std::function<void()> onClick);

    template <class T>
    static engine::Button* AddButton(engine::GameObject& parent, std::string name, std::string sprite,
                                     engine::Vector2 position, engine::Vector2 size, T& popup, void (T::*onClick)()) {
        return AddButton(parent, std::move(name), std::move(sprite), position, size,
                         [ref = engine::Ref<T>(&popup), onClick] {
                             if (T* live = ref.get()) (live->*onClick)();
                         });
    }

    // The popup's "OK" button: the OK picture with its label, named "OKButton" for scripts and tests.
    template <class T>
    static engine::Button* AddOKButton(engine::GameObject& parent, engine::Vector2 position, engine::Vector2 size,
                                       T& popup, void (T::*onClick)()) {
        engine::Button* button = AddButton(parent, "OKButton", "btn_ok", position, size, popup, onClick);
        AddLocaleText(*button->gameObject(), "Label", "Popup_Button_OK", {0.f, 0.f}, {size.x - 20.f, size.y - 10.f});
        return button;
    }

    // Anchors the rect to the parent's edges: the object covers its parent.
    static void Stretch(engine::GameObject& object);

    // A vertical recycling list: a masked view `name` under `parent` and, under the view, its
    // "Content" anchored at the top centre, `contentWidth` wide. With a `background` sprite a
    // "Back" picture fills the view and takes the drags between the rows.
    static DynamicScrollRectVertical* AddVerticalList(engine::GameObject& parent, std::string name,
                                                      engine::Vector2 position, engine::Vector2 viewSize,
                                                      float contentWidth, std::string background = {});

    // Moves a made view or effect under `parent` at local position 0 and scale 1.
    static void PlaceUnder(engine::GameObject& object, engine::GameObject& parent);

    // Binds `onClick` to the button's next accepted press only: `accept` says whether a press
    // counts (presses during an animation do not use the binding up). Returns the listener id,
    // for taking an unused binding out again.
    static int BindNextClick(engine::Button& button, std::function<bool()> accept, std::function<void()> onClick);
};
