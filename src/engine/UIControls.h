#pragma once
// UI controls: buttons, toggles, sliders, scroll views and a few layout and effect markers.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/EventSystem.h"
#include "engine/Math.h"
#include "engine/Renderers.h"

namespace engine {

// A listener list. Invoke runs the listeners present when it starts, in the order they
// were added; a listener may add or remove listeners (itself included) while running,
// which takes effect from the next Invoke.
template <class... Args>
class UIEvent {
public:
    using Listener = std::function<void(Args...)>;

    int AddListener(Listener fn) {
        const int id = nextId_++;
        entries_.push_back({id, std::make_shared<Listener>(std::move(fn))});
        return id;
    }
    void RemoveListener(int id) {
        std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
    }
    void RemoveAllListeners() { entries_.clear(); }
    int listenerCount() const { return static_cast<int>(entries_.size()); }

    void Invoke(Args... args) {
        const std::vector<Entry> running = entries_;
        for (const Entry& e : running)
            if (*e.fn) (*e.fn)(args...);
    }

private:
    struct Entry {
        int id;
        std::shared_ptr<Listener> fn;
    };
    std::vector<Entry> entries_;
    int nextId_ = 1;
};

// Base of the controls a press can operate.
class Selectable : public Component {
public:
    bool interactable = true;
    Ref<Graphic> targetGraphic;

    // Own flag, active and enabled, and no CanvasGroup above says otherwise.
    bool IsInteractable() const;
};

class Button : public Selectable, public IPointerClickHandler {
public:
    UIEvent<> onClick;
    void OnPointerClick(PointerEventData& e) override;
};

class Toggle;

// Keeps at most one of its toggles on (exactly one unless switching off is allowed).
class ToggleGroup : public Component {
public:
    bool allowSwitchOff = false;

    std::vector<Toggle*> Toggles() const; // live toggles whose group is this one
    bool AnyTogglesOn() const;
    void SetAllTogglesOff();
};

class Toggle : public Selectable, public IPointerClickHandler {
public:
    UIEvent<bool> onValueChanged;
    Ref<ToggleGroup> group;
    Ref<Graphic> graphic; // the check mark: opaque when on, clear when off

    bool isOn() const { return isOn_; }
    void setIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);
    void OnPointerClick(PointerEventData& e) override;

private:
    void Apply(bool on, bool notify);
    bool isOn_ = false;
};

class Slider : public Selectable {
public:
    float minValue = 0.f;
    float maxValue = 1.f;
    bool wholeNumbers = false;
    UIEvent<float> onValueChanged;

    float value() const;
    void setValue(float v);
    void SetValueWithoutNotify(float v);
    float normalizedValue() const;
    void setNormalizedValue(float n);

private:
    float Clamp(float v) const;
    float value_ = 0.f;
};

// A scroll view: the content rect moves under drags inside the viewport, keeps moving
// with decaying velocity after release (inertia), and reports its normalised position
// (0 = left/bottom, 1 = right/top). Scrolling moves the content's anchoredPosition.
// Elastic movement is treated as clamped: the content never leaves the view's edges.
class ScrollRect : public Component,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
public:
    enum class MovementType { Unrestricted, Elastic, Clamped };

    Ref<GameObject> content;
    Ref<GameObject> viewport; // none: this object's own rect
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f; // velocity kept after one second
    float scrollSensitivity = 1.f;   // wheel: content units per notch, times kWheelStep
    static constexpr float kWheelStep = 90.f;
    Vector2 velocity;                // content units per second

    UIEvent<Vector2> onValueChanged;
    UIEvent<const PointerEventData&> onBeginDrag;
    UIEvent<const PointerEventData&> onDrag;
    UIEvent<const PointerEventData&> onEndDrag;

    Vector2 normalizedPosition() const;
    void setNormalizedPosition(Vector2 n);
    float horizontalNormalizedPosition() const { return normalizedPosition().x; }
    void setHorizontalNormalizedPosition(float x);
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    void setVerticalNormalizedPosition(float y);
    void StopMovement() { velocity = {}; }
    bool isDragging() const { return dragging_; }

    void OnBeginDrag(PointerEventData& e) override;
    void OnDrag(PointerEventData& e) override;
    void OnEndDrag(PointerEventData& e) override;
    // Turning the wheel away shows what lies above; a view that only scrolls sideways takes
    // the vertical wheel too. The content stops at its ends.
    void OnScroll(PointerEventData& e) override;

protected:
    void LateUpdate() override;

private:
    struct Bounds {
        Rect view;        // screen
        Rect content;     // screen, grown to the view where smaller
        Vector2 unit;     // screen pixels per content unit
    };
    bool GetBounds(Bounds& out) const;
    Vector2 ClampOffset(const Bounds& b, Vector2 screenDelta) const;
    Vector2& ContentPosition() const;

    bool dragging_ = false;
    Vector2 pointerStart_;
    Vector2 contentStart_;
    Vector2 prevPosition_;
    bool hasPrev_ = false;
};

// A drop-down list: the caption shows the chosen option; a press opens the list of every
// option below the control (in a canvas of its own above the rest, with a screen-wide
// blocker behind it that closes the list), and a press on an option chooses it and closes.
// Long lists scroll inside a masked view of at most `maxVisibleItems` rows.
class Dropdown : public Selectable, public IPointerClickHandler {
public:
    Ref<Text> captionText;
    std::vector<std::string> options;
    UIEvent<int> onValueChanged;
    float itemHeight = 40.f;
    int maxVisibleItems = 6;
    int listSortingOrder = 30000;
    Color listColor = Color::white();
    Color chosenColor{0.78f, 0.86f, 1.f, 1.f};
    Color itemTextColor = Color::black();

    // The chosen index, always inside the options (0 while there are none).
    int value() const { return value_; }
    void setValue(int index);  // clamped; notifies when it changes
    void SetValueWithoutNotify(int index);
    // Empties the list and goes back to index 0, without notifying.
    void ClearOptions();
    void AddOptions(const std::vector<std::string>& entries);
    // The caption shows the chosen option (empty with none).
    void RefreshShownValue();
    const std::string& CaptionOf(int index) const;

    void Show();
    void Hide();
    bool IsExpanded() const { return static_cast<bool>(list_); }
    // The open list's row of option `index`, for presses in tests; none while closed.
    GameObject* ItemObject(int index) const;

    void OnPointerClick(PointerEventData& e) override;

protected:
    void OnDisable() override;
    void OnDestroy() override;

private:
    int Clamp(int index) const;
    void Choose(int index);

    int value_ = 0;
    Ref<GameObject> list_;
    Ref<GameObject> blocker_;
    std::vector<Ref<GameObject>> items_;
};

// Raycasts only reach what lies inside these objects' rects.
class Mask : public Component {
public:
    bool showMaskGraphic = true;
};
class RectMask2D : public Component {};

// Size hints for layout groups (-1 = not set).
class LayoutElement : public Component {
public:
    bool ignoreLayout = false;
    float minWidth = -1.f;
    float minHeight = -1.f;
    float preferredWidth = -1.f;
    float preferredHeight = -1.f;
    float flexibleWidth = -1.f;
    float flexibleHeight = -1.f;
};

// Text and image outline effect.
class Outline : public Component {
public:
    Color effectColor{0.f, 0.f, 0.f, 0.5f};
    Vector2 effectDistance{1.f, -1.f};
    bool useGraphicAlpha = true;
};

} // namespace engine
