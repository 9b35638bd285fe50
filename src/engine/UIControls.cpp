/*
 * Gives the controls their behaviour: what a click, drag, wheel turn or assignment does to their
 * state and which events follow. Clicks on Button, Toggle and Dropdown first pass IsInteractable;
 * their setters do not ask it. ScrollRect moves its content in the pointer handlers and leaves
 * coasting and change reports to LateUpdate. Dropdown builds its open list from other controls
 * defined here and takes it down in Hide.
 */
#include "engine/UIControls.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/Time.h"

namespace engine {

// ---- Selectable, Button ----

bool Selectable::IsInteractable() const {
    if (!interactable || !isActiveAndEnabled()) return false;
    // The walk starts at the control's own object and goes up. A disabled group is passed over
    // completely, its ignoreParentGroups included; an enabled one has its own say before that flag
    // ends the walk.
    for (const GameObject* o = gameObject(); o; o = o->parent()) {
        const CanvasGroup* g = o->GetComponent<CanvasGroup>();
        if (!g || !g->enabled()) continue;
        if (!g->interactable) return false;
        if (g->ignoreParentGroups) break;
    }
    return true;
}

void Button::OnPointerClick(PointerEventData&) {
    if (IsInteractable()) onClick.Invoke();
}

// ---- Toggle, ToggleGroup ----

std::vector<Toggle*> ToggleGroup::Toggles() const {
    std::vector<Toggle*> out;
    // Membership lives in each toggle's own `group`, not in a list here, so a toggle joins or
    // leaves by changing that reference and each call searches anew.
    for (Toggle* t : Engine::Current().FindObjectsOfType<Toggle>(true))
        if (t->group.get() == this) out.push_back(t);
    return out;
}

bool ToggleGroup::AnyTogglesOn() const {
    for (Toggle* t : Toggles())
        if (t->isOn() && t->isActiveAndEnabled()) return true;
    return false;
}

void ToggleGroup::SetAllTogglesOff() {
    const bool allow = allowSwitchOff;
    allowSwitchOff = true;
    for (Toggle* t : Toggles()) t->setIsOn(false);
    allowSwitchOff = allow;
}

void Toggle::setIsOn(bool on) { Apply(on, true); }
void Toggle::SetIsOnWithoutNotify(bool on) { Apply(on, false); }

void Toggle::Apply(bool on, bool notify) {
    // The check mark follows even an unchanged state: a toggle made off with an opaque mark
    // would otherwise read as on until its first change.
    if (Graphic* g = graphic.get()) g->color.a = on ? 1.f : 0.f;
    if (on == isOn_) return;
    // Stored before the others are switched off, so their listeners already see this toggle on.
    // Switching off skips the group block, so it does not spread further. This toggle's own event
    // comes last.
    isOn_ = on;
    if (on && group) {
        for (Toggle* other : group->Toggles())
            if (other != this && other->isOn()) other->Apply(false, notify);
    }
    if (notify) onValueChanged.Invoke(on);
}

void Toggle::OnPointerClick(PointerEventData&) {
    if (!IsInteractable()) return;
    if (isOn_ && group && !group->allowSwitchOff) return; // the group keeps one on
    setIsOn(!isOn_);
}

// ---- Slider ----

float Slider::Clamp(float v) const {
    v = Mathf::Clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
    return wholeNumbers ? std::round(v) : v;
}

// Clamps on reading as well, because the bounds are public and may change after a value was
// stored: 0.8 reads as 0.5 once maxValue drops to 0.5.
float Slider::value() const { return Clamp(value_); }

void Slider::setValue(float v) {
    const float before = value();
    value_ = Clamp(v);
    if (value_ != before) onValueChanged.Invoke(value_);
}

void Slider::SetValueWithoutNotify(float v) { value_ = Clamp(v); }

float Slider::normalizedValue() const {
    // Equal bounds would divide by zero, so they read as 0. A backwards range still works:
    // minValue 10, maxValue 0 and value 4 give -6 / -10 = 0.6.
    return maxValue == minValue ? 0.f : Mathf::Clamp01((value() - minValue) / (maxValue - minValue));
}

void Slider::setNormalizedValue(float n) { setValue(Mathf::LerpUnclamped(minValue, maxValue, Mathf::Clamp01(n))); }

// ---- ScrollRect ----

Vector2& ScrollRect::ContentPosition() const { return content->transform().rectData().anchoredPosition; }

// Measures view and content in screen pixels, so the two can be compared. False means something
// cannot be measured or the parent's scale is zero, by which callers would divide; `out` is filled
// only on success.
bool ScrollRect::GetBounds(Bounds& out) const {
    GameObject* c = content.get();
    if (!c || !c->parent() || !c->transform().rect) return false;
    const GameObject* v = viewport ? viewport.get() : gameObject();
    RectLayout::Cache cache;
    const auto vp = cache.Get(*v);
    const auto cp = cache.Get(*c);
    const auto pp = cache.Get(*c->parent());
    if (!vp || !cp || !pp || pp->scale.x == 0.f || pp->scale.y == 0.f) return false;
    out.view = vp->screen();
    out.content = cp->screen();
    // anchoredPosition is counted in the parent's units, so the parent's scale converts it, not
    // the content's own.
    out.unit = pp->scale;
    // Content smaller than the view counts as view-sized, placed by its pivot.
    const Vector2 pivot = c->transform().rect->pivot;
    auto grow = [](float& pos, float& size, float viewSize, float p) {
        // Content 100 high in a view 300 high with pivot 1 has an excess of 200: it starts 200
        // lower and becomes 300 high, so its upper edge stays put.
        const float excess = viewSize - size;
        if (excess <= 0.f) return;
        pos -= excess * p;
        size = viewSize;
    };
    grow(out.content.x, out.content.width, out.view.width, pivot.x);
    grow(out.content.y, out.content.height, out.view.height, pivot.y);
    return true;
}

// How far the content, moved by `screenDelta`, must move back to stay over the view.
Vector2 ScrollRect::ClampOffset(const Bounds& b, Vector2 screenDelta) const {
    Vector2 offset;
    if (movementType == MovementType::Unrestricted) return offset;
    // A negative minOffset means a gap at the view's low edge, a positive maxOffset one at the
    // high edge. View 0..100 and content -50..150 moved by 70 put the low edge at 20, so the
    // answer is -20. GetBounds has grown small content to the view, so closing one gap does not
    // open the other.
    auto axis = [](float cMin, float cSize, float vMin, float vSize, float d) {
        const float minOffset = vMin - (cMin + d);
        const float maxOffset = (vMin + vSize) - (cMin + cSize + d);
        if (minOffset < -0.001f) return minOffset;
        if (maxOffset > 0.001f) return maxOffset;
        return 0.f;
    };
    if (horizontal) offset.x = axis(b.content.x, b.content.width, b.view.x, b.view.width, screenDelta.x);
    if (vertical) offset.y = axis(b.content.y, b.content.height, b.view.y, b.view.height, screenDelta.y);
    return offset;
}

Vector2 ScrollRect::normalizedPosition() const {
    Bounds b;
    if (!GetBounds(b)) return {};
    // The share of the hidden length lying before the view: view 0..100 and content -50..150 give
    // 50 / 100 = 0.5. Unrestricted movement can take the result outside 0..1.
    auto axis = [](float cMin, float cSize, float vMin, float vSize) {
        if (cSize <= vSize) return vMin > cMin ? 1.f : 0.f;
        return (vMin - cMin) / (cSize - vSize);
    };
    return {axis(b.content.x, b.content.width, b.view.x, b.view.width),
            axis(b.content.y, b.content.height, b.view.y, b.view.height)};
}

// Solves the formula of normalizedPosition for the content's place. It neither limits `n` nor
// looks at the horizontal and vertical flags, and raises no event itself: LateUpdate notices the
// move and reports it.
void ScrollRect::setNormalizedPosition(Vector2 n) {
    Bounds b;
    if (!GetBounds(b)) return;
    Vector2& pos = ContentPosition();
    const float dx = (b.view.x - n.x * (b.content.width - b.view.width)) - b.content.x;
    const float dy = (b.view.y - n.y * (b.content.height - b.view.height)) - b.content.y;
    pos.x += dx / b.unit.x;
    pos.y += dy / b.unit.y;
}

void ScrollRect::setHorizontalNormalizedPosition(float x) { setNormalizedPosition({x, normalizedPosition().y}); }
void ScrollRect::setVerticalNormalizedPosition(float y) { setNormalizedPosition({normalizedPosition().x, y}); }

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    if (!isActiveAndEnabled() || !content) return;
    dragging_ = true;
    velocity = {};
    // OnDrag measures from these two starting points instead of adding up steps, so after going 50
    // pixels past the end the pointer must come back 50 before the content moves again.
    pointerStart_ = e.position;
    contentStart_ = ContentPosition();
    onBeginDrag.Invoke(e);
}

void ScrollRect::OnDrag(PointerEventData& e) {
    if (!dragging_ || !isActiveAndEnabled() || !content) return;
    Bounds b;
    if (GetBounds(b)) {
        Vector2& pos = ContentPosition();
        Vector2 target = contentStart_ + Vector2{(e.position.x - pointerStart_.x) / b.unit.x,
                                                 (e.position.y - pointerStart_.y) / b.unit.y};
        if (!horizontal) target.x = pos.x;
        if (!vertical) target.y = pos.y;
        // The bounds describe the content where it is now, so the clamp needs the move from `pos`
        // to `target` in pixels; its answer is divided back into content units.
        const Vector2 screenDelta{(target.x - pos.x) * b.unit.x, (target.y - pos.y) * b.unit.y};
        const Vector2 back = ClampOffset(b, screenDelta);
        pos = target + Vector2{back.x / b.unit.x, back.y / b.unit.y};
    }
    onDrag.Invoke(e);
}

void ScrollRect::OnEndDrag(PointerEventData& e) {
    if (!dragging_) return;
    dragging_ = false;
    onEndDrag.Invoke(e);
}

void ScrollRect::OnScroll(PointerEventData& e) {
    if (dragging_ || !isActiveAndEnabled() || !content) return;
    Bounds b;
    if (!GetBounds(b)) return;
    Vector2 step{-e.scrollDelta.x, -e.scrollDelta.y};
    // A sideways-only view borrows the vertical wheel only when the wheel has no sideways part of
    // its own.
    if (horizontal && !vertical && step.x == 0.f) step.x = e.scrollDelta.y;
    if (!horizontal) step.x = 0.f;
    if (!vertical) step.y = 0.f;
    step = step * (scrollSensitivity * kWheelStep);
    velocity = {};
    Vector2& pos = ContentPosition();
    const Vector2 back = ClampOffset(b, {step.x * b.unit.x, step.y * b.unit.y});
    pos += step + Vector2{back.x / b.unit.x, back.y / b.unit.y};
}

void ScrollRect::LateUpdate() {
    if (!content) return;
    Bounds b;
    if (!GetBounds(b)) return;
    Vector2& pos = ContentPosition();
    const float dt = Time::unscaledDeltaTime();

    if (!dragging_ && dt > 0.f && (velocity.x != 0.f || velocity.y != 0.f)) {
        if (inertia) {
            // Raising the rate to the power of dt makes the decay independent of frame rate: at
            // 0.135, a speed of 1000 falls to about 367 after half a second, in one frame or in
            // many.
            const float keep = std::pow(decelerationRate, dt);
            velocity = velocity * keep;
            if (std::fabs(velocity.x) < 1.f) velocity.x = 0.f;
            if (std::fabs(velocity.y) < 1.f) velocity.y = 0.f;
            Vector2 step = velocity * dt;
            if (!horizontal) step.x = 0.f;
            if (!vertical) step.y = 0.f;
            const Vector2 back = ClampOffset(b, {step.x * b.unit.x, step.y * b.unit.y});
            // A correction means an edge was hit; that axis stops while the other may go on.
            if (back.x != 0.f) velocity.x = 0.f;
            if (back.y != 0.f) velocity.y = 0.f;
            pos += step + Vector2{back.x / b.unit.x, back.y / b.unit.y};
        } else {
            velocity = {};
        }
    }
    // Smooths the drag speed over several frames: at dt 0.02 a fifth of the gap to the measured
    // speed is closed, from 0.1 on all of it. It must run before prevPosition_ is overwritten
    // below.
    if (dragging_ && inertia && hasPrev_ && dt > 0.f) {
        const Vector2 now = (pos - prevPosition_) / dt;
        velocity = velocity + (now - velocity) * Mathf::Clamp01(dt * 10.f);
    }
    // Catches moves from setters and outside writes too. The first pass only records the position.
    // prevPosition_ is stored before the event, so a listener's own move is reported in the next
    // pass.
    if (!hasPrev_ || pos != prevPosition_) {
        const bool report = hasPrev_;
        hasPrev_ = true;
        prevPosition_ = pos;
        if (report) onValueChanged.Invoke(normalizedPosition());
    }
}

} // namespace engine

// ---- Dropdown ----

namespace engine {

namespace {

GameObject* StretchedChild(const std::string& name, GameObject* parent) {
    GameObject* o = GameObject::CreateUI(name, parent);
    RectData& r = o->transform().rectData();
    r.anchorMin = {0.f, 0.f};
    r.anchorMax = {1.f, 1.f};
    r.sizeDelta = {0.f, 0.f};
    return o;
}

// A row hugging the top of its parent, `top` units down.
GameObject* TopRow(const std::string& name, GameObject* parent, float top, float height) {
    GameObject* o = GameObject::CreateUI(name, parent);
    RectData& r = o->transform().rectData();
    r.anchorMin = {0.f, 1.f};
    r.anchorMax = {1.f, 1.f};
    r.pivot = {0.5f, 1.f};
    r.sizeDelta = {0.f, height};
    // Up is positive, so a row 80 units down sits at -80.
    r.anchoredPosition = {0.f, -top};
    return o;
}

} // namespace

int Dropdown::Clamp(int index) const {
    // With three options, 7 becomes 2 and -1 becomes 0.
    if (options.empty() || index < 0) return 0;
    return std::min(index, static_cast<int>(options.size()) - 1);
}

void Dropdown::setValue(int index) {
    const int next = Clamp(index);
    if (next == value_) return;
    value_ = next;
    RefreshShownValue();
    onValueChanged.Invoke(value_);
}

void Dropdown::SetValueWithoutNotify(int index) {
    value_ = Clamp(index);
    RefreshShownValue();
}

void Dropdown::ClearOptions() {
    options.clear();
    value_ = 0;
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<std::string>& entries) {
    options.insert(options.end(), entries.begin(), entries.end());
    value_ = Clamp(value_);
    RefreshShownValue();
}

const std::string& Dropdown::CaptionOf(int index) const {
    // Static, because the result is a reference and must outlive the call.
    static const std::string none;
    if (index < 0 || index >= static_cast<int>(options.size())) return none;
    return options[static_cast<std::size_t>(index)];
}

void Dropdown::RefreshShownValue() {
    if (Text* caption = captionText.get()) caption->text = CaptionOf(value_);
}

GameObject* Dropdown::ItemObject(int index) const {
    if (index < 0 || index >= static_cast<int>(items_.size())) return nullptr;
    return items_[static_cast<std::size_t>(index)].get();
}

void Dropdown::OnPointerClick(PointerEventData&) {
    if (!IsInteractable()) return;
    if (IsExpanded())
        Hide();
    else
        Show();
}

void Dropdown::Show() {
    if (IsExpanded() || options.empty() || !isActiveAndEnabled()) return;
    const int count = static_cast<int>(options.size());
    // At least one row, even if maxVisibleItems is 0 or less.
    const int shown = std::max(1, std::min(count, maxVisibleItems));
    const Text* caption = captionText.get();

    // Behind the list, over everything else: a press anywhere outside closes it.
    if (const Canvas* canvas = gameObject()->GetComponentInParent<Canvas>()) {
        if (Canvas* root = const_cast<Canvas*>(canvas)->rootCanvas()) {
            GameObject* blocker = StretchedChild("Blocker", root->gameObject());
            auto* blockerCanvas = blocker->AddComponent<Canvas>();
            blockerCanvas->overrideSorting = true;
            // One below the list, so the rows stay in front of the blocker and can be pressed.
            blockerCanvas->sortingOrder = listSortingOrder - 1;
            blocker->AddComponent<Image>()->color = {0.f, 0.f, 0.f, 0.f};
            blocker->AddComponent<Button>()->onClick.AddListener([this] { Hide(); });
            blocker_ = blocker;
        }
    }

    GameObject* list = GameObject::CreateUI("Dropdown List", gameObject());
    RectData& area = list->transform().rectData();
    area.anchorMin = {0.f, 0.f};
    area.anchorMax = {1.f, 0.f};
    // Anchored to the control's bottom edge with the pivot on top, the list hangs down from it.
    area.pivot = {0.5f, 1.f};
    area.sizeDelta = {0.f, itemHeight * static_cast<float>(shown)};
    area.anchoredPosition = {0.f, 0.f};
    auto* listCanvas = list->AddComponent<Canvas>();
    listCanvas->overrideSorting = true;
    listCanvas->sortingOrder = listSortingOrder;
    list->AddComponent<Image>()->color = listColor;
    list->AddComponent<RectMask2D>();

    GameObject* content = TopRow("Content", list, 0.f, itemHeight * static_cast<float>(count));
    auto* scroll = list->AddComponent<ScrollRect>();
    scroll->content = content;
    scroll->horizontal = false;
    scroll->movementType = ScrollRect::MovementType::Clamped;

    items_.clear();
    for (int i = 0; i < count; ++i) {
        GameObject* item = TopRow("Item " + std::to_string(i), content, itemHeight * static_cast<float>(i), itemHeight);
        auto* background = item->AddComponent<Image>();
        background->color = i == value_ ? chosenColor : Color{listColor.r, listColor.g, listColor.b, 0.f};
        auto* press = item->AddComponent<Button>();
        press->targetGraphic = background;
        press->onClick.AddListener([this, i] { Choose(i); });
        GameObject* label = StretchedChild("Label", item);
        auto* text = label->AddComponent<Text>();
        text->text = options[static_cast<std::size_t>(i)];
        text->color = itemTextColor;
        text->raycastTarget = false;
        if (caption) {
            text->fontIndex = caption->fontIndex;
            text->fontSize = caption->fontSize;
        }
        items_.emplace_back(item);
    }
    // Opens on the chosen row: it sits as near the middle as the list's ends allow.
    const float hidden = itemHeight * static_cast<float>(count - shown);
    // How far the content moves up. With 20 rows of 40 and six shown, row 10 wants 40 * (10 - 2.5)
    // = 300 and gets it; row 1 wants -60 and gets 0; row 19 wants 660 and gets 560, the hidden
    // height.
    const float wanted = itemHeight * (static_cast<float>(value_) - static_cast<float>(shown - 1) / 2.f);
    content->transform().rectData().anchoredPosition.y = std::clamp(wanted, 0.f, std::max(0.f, hidden));
    list_ = list;
}

void Dropdown::Hide() {
    if (GameObject* list = list_.get()) Destroy(list);
    if (GameObject* blocker = blocker_.get()) Destroy(blocker);
    // Dropped at once, so IsExpanded turns false and a second Hide finds nothing to destroy.
    list_ = nullptr;
    blocker_ = nullptr;
    items_.clear();
}

void Dropdown::Choose(int index) {
    // Closes first, so listeners of onValueChanged find the list gone and may open it again.
    Hide();
    setValue(index);
}

// The blocker hangs under the root canvas, not under this control, so it would stay behind without
// this.
void Dropdown::OnDisable() { Hide(); }
void Dropdown::OnDestroy() { Hide(); }

} // namespace engine
