/*
 * Builds popup templates as trees of UI objects. BuildFrame and BuildSwitchOnly make the upper
 * levels and store them in the popup's PopupParts fields, which its show and close steps later
 * switch and animate. The control builders then hang pictures, labels, buttons and lists under a
 * given parent, mostly through Place, and return the new component so that the caller can adjust
 * it further.
 */
#include "core/popup/PopupLayout.h"

#include <memory>

#include "core/locale/LocaleSingle.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"

engine::GameObject* PopupLayout::Place(engine::GameObject& parent, std::string name, engine::Vector2 position,
                                       engine::Vector2 size) {
    engine::GameObject* object = engine::GameObject::CreateUI(std::move(name), &parent);
    engine::RectData& rect = object->transform().rectData();
    rect.anchoredPosition = position;
    rect.sizeDelta = size;
    return object;
}

engine::Image* PopupLayout::AddImage(engine::GameObject& parent, std::string name, std::string sprite,
                                     engine::Vector2 position, engine::Vector2 size) {
    auto* image = Place(parent, std::move(name), position, size)->AddComponent<engine::Image>();
    image->sprite = std::move(sprite);
    image->raycastTarget = false;
    return image;
}

DynamicScrollRectVertical* PopupLayout::AddVerticalList(engine::GameObject& parent, std::string name,
                                                        engine::Vector2 position, engine::Vector2 viewSize,
                                                        float contentWidth, std::string background) {
    engine::GameObject* view = Place(parent, std::move(name), position, viewSize);
    // AddImage turns `raycastTarget` off, so it is switched back on here for the drags. The
    // picture hangs under the view and not under the content, so it stays put while the rows
    // scroll.
    if (!background.empty()) AddImage(*view, "Back", std::move(background), {0.f, 0.f}, viewSize)->raycastTarget = true;
    view->AddComponent<engine::RectMask2D>();
    auto* list = view->AddComponent<DynamicScrollRectVertical>();
    list->horizontal = false;
    list->vertical = true;
    list->movementType = engine::ScrollRect::MovementType::Clamped;
    engine::GameObject* content = engine::GameObject::CreateUI("Content", view);
    engine::RectData& rect = content->transform().rectData();
    // Both anchors and the pivot sit at the top centre, so a change of the content's height moves
    // its lower edge and the first row stays at the top. The height starts equal to the view's.
    rect.anchorMin = rect.anchorMax = {0.5f, 1.f};
    rect.pivot = {0.5f, 1.f};
    rect.sizeDelta = {contentWidth, viewSize.y};
    list->content = content;
    return list;
}

void PopupLayout::Stretch(engine::GameObject& object) {
    engine::RectData& rect = object.transform().rectData();
    // With the anchors on opposite corners `sizeDelta` is a difference from the parent's size, so
    // zero means exactly as large as the parent.
    rect.anchorMin = {0.f, 0.f};
    rect.anchorMax = {1.f, 1.f};
    rect.sizeDelta = {0.f, 0.f};
    rect.anchoredPosition = {0.f, 0.f};
}

namespace {

// Popups stand clear of the scenes' top and bottom bars: a body taller than the room between
// them, with the close button over its top corner, is drawn smaller, whole.
constexpr float kBarRoom = 170.f;      // design pixels each bar takes at the top and at the bottom
constexpr float kCloseOverhang = 40.f; // a close button stands this far over the body's edge

// The overhang is counted at both ends because the body is centred. For a body 1000 high on a
// screen 1280 high, the room is 1280 - 340 = 940 and the extent 1080, giving a scale of about
// 0.87; a body 420 high has an extent of 500 and keeps scale 1. A screen too low to leave any room
// also gives 1, which avoids a zero or negative scale.
float FitScale(engine::Vector2 bodySize, float screenHeight) {
    const float room = screenHeight - 2.f * kBarRoom;
    const float extent = bodySize.y + 2.f * kCloseOverhang;
    return extent > room && room > 0.f ? room / extent : 1.f;
}

} // namespace

PopupFrame PopupLayout::BuildFrame(engine::GameObject& root, PopupParts& popup, engine::Vector2 bodySize,
                                   std::string bodySprite) {
    Stretch(root);
    PopupFrame frame;
    frame.Switch = engine::GameObject::CreateUI("Switch", &root);
    Stretch(*frame.Switch);
    frame.Main = Place(*frame.Switch, "Main", {0.f, 0.f}, bodySize);
    const float fit = FitScale(bodySize, engine::Canvas::referenceResolution().y);
    // The scale sits on Main, so everything below it shrinks together and callers keep placing
    // controls in the unscaled units of `bodySize`. It is worked out once, while the frame is
    // built.
    frame.Main->transform().localScale = {fit, fit, 1.f};
    frame.MainBG = Place(*frame.Main, "MainBG", {0.f, 0.f}, bodySize);
    frame.MainBG->AddComponent<engine::Image>()->sprite = std::move(bodySprite);

    frame.tween = root.AddComponent<PopupTween>();
    frame.tween->MainBG = frame.MainBG;
    popup.Switch = frame.Switch;
    popup.Main = frame.Main;
    popup.popupTween = frame.tween;
    return frame;
}

// Leaves `popupTween` unset, so unless the popup sets one itself, its open and close callbacks run
// immediately inside StartShow and StartClose.
engine::GameObject* PopupLayout::BuildSwitchOnly(engine::GameObject& root, PopupParts& popup) {
    Stretch(root);
    engine::GameObject* switchObject = engine::GameObject::CreateUI("Switch", &root);
    Stretch(*switchObject);
    popup.Switch = switchObject;
    popup.Main = switchObject;
    return switchObject;
}

engine::Text* PopupLayout::AddText(engine::GameObject& parent, std::string name, std::string text,
                                   engine::Vector2 position, engine::Vector2 size, int fontSize) {
    auto* label = Place(parent, std::move(name), position, size)->AddComponent<engine::Text>();
    label->text = std::move(text);
    label->fontSize = fontSize;
    label->raycastTarget = false; // labels never take a press from the button they sit on
    return label;
}

engine::Text* PopupLayout::AddLocaleText(engine::GameObject& parent, std::string name, std::string localeKey,
                                         engine::Vector2 position, engine::Vector2 size, int fontSize) {
    // The label starts empty; its text comes from the LocaleSingle bound on the next line.
    engine::Text* label = AddText(parent, std::move(name), {}, position, size, fontSize);
    label->gameObject()->AddComponent<LocaleSingle>()->Bind(label, std::move(localeKey));
    return label;
}

engine::Button* PopupLayout::AddButton(engine::GameObject& parent, std::string name, std::string sprite,
                                       engine::Vector2 position, engine::Vector2 size,
                                       std::function<void()> onClick) {
    engine::GameObject* object = Place(parent, std::move(name), position, size);
    // Made directly and not with AddImage, which would turn `raycastTarget` off and let presses
    // fall through the button.
    auto* image = object->AddComponent<engine::Image>();
    image->sprite = std::move(sprite);
    auto* button = object->AddComponent<engine::Button>();
    button->targetGraphic = image;
    // An empty `onClick` adds no listener, which leaves the button free for a later BindNextClick.
    if (onClick) button->onClick.AddListener(std::move(onClick));
    return button;
}

int PopupLayout::BindNextClick(engine::Button& button, std::function<bool()> accept, std::function<void()> onClick) {
    // The listener needs its own id to remove itself, but the id is known only once AddListener
    // has returned. Both sides therefore share this integer, which is filled in right after the
    // listener is added.
    auto id = std::make_shared<int>(0);
    engine::Ref<engine::Button> self(&button);
    *id = button.onClick.AddListener([self, id, accept = std::move(accept), onClick = std::move(onClick)] {
        // A refused press returns before the removal, so the binding waits for the next one.
        // Without an `accept` the first press counts. `onClick` is called unchecked and must not
        // be empty.
        if (accept && !accept()) return;
        if (engine::Button* live = self.get()) live->onClick.RemoveListener(*id);
        onClick();
    });
    return *id;
}

void PopupLayout::PlaceUnder(engine::GameObject& object, engine::GameObject& parent) {
    // The `false` keeps the object's local values instead of its place in the world, so it takes
    // on the new parent's scale. Rotation is not reset here.
    object.transform().SetParent(&parent.transform(), false);
    object.transform().localPosition = {};
    object.transform().localScale = {1.f, 1.f, 1.f};
    if (object.transform().isRect()) object.transform().rectData().anchoredPosition = {0.f, 0.f};
}
