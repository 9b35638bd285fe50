#include "engine/UIControls.h"

#include <cmath>

#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/Time.h"

namespace engine {

// ---- Selectable, Button ----

bool Selectable::IsInteractable() const {
    if (!interactable || !isActiveAndEnabled()) return false;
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
    if (on == isOn_) return;
    isOn_ = on;
    if (on && group) {
        for (Toggle* other : group->Toggles())
            if (other != this && other->isOn()) other->Apply(false, notify);
    }
    if (Graphic* g = graphic.get()) g->color.a = on ? 1.f : 0.f;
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

float Slider::value() const { return Clamp(value_); }

void Slider::setValue(float v) {
    const float before = value();
    value_ = Clamp(v);
    if (value_ != before) onValueChanged.Invoke(value_);
}

void Slider::SetValueWithoutNotify(float v) { value_ = Clamp(v); }

float Slider::normalizedValue() const {
    return maxValue == minValue ? 0.f : Mathf::Clamp01((value() - minValue) / (maxValue - minValue));
}

void Slider::setNormalizedValue(float n) { setValue(Mathf::LerpUnclamped(minValue, maxValue, Mathf::Clamp01(n))); }

// ---- ScrollRect ----

Vector2& ScrollRect::ContentPosition() const { return content->transform().rectData().anchoredPosition; }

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
    out.unit = pp->scale;
    // Content smaller than the view counts as view-sized, placed by its pivot.
    const Vector2 pivot = c->transform().rect->pivot;
    auto grow = [](float& pos, float& size, float viewSize, float p) {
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
    auto axis = [](float cMin, float cSize, float vMin, float vSize) {
        if (cSize <= vSize) return vMin > cMin ? 1.f : 0.f;
        return (vMin - cMin) / (cSize - vSize);
    };
    return {axis(b.content.x, b.content.width, b.view.x, b.view.width),
            axis(b.content.y, b.content.height, b.view.y, b.view.height)};
}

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

void ScrollRect::LateUpdate() {
    if (!content) return;
    Bounds b;
    if (!GetBounds(b)) return;
    Vector2& pos = ContentPosition();
    const float dt = Time::unscaledDeltaTime();

    if (!dragging_ && dt > 0.f && (velocity.x != 0.f || velocity.y != 0.f)) {
        if (inertia) {
            const float keep = std::pow(decelerationRate, dt);
            velocity = velocity * keep;
            if (std::fabs(velocity.x) < 1.f) velocity.x = 0.f;
            if (std::fabs(velocity.y) < 1.f) velocity.y = 0.f;
            Vector2 step = velocity * dt;
            if (!horizontal) step.x = 0.f;
            if (!vertical) step.y = 0.f;
            const Vector2 back = ClampOffset(b, {step.x * b.unit.x, step.y * b.unit.y});
            if (back.x != 0.f) velocity.x = 0.f;
            if (back.y != 0.f) velocity.y = 0.f;
            pos += step + Vector2{back.x / b.unit.x, back.y / b.unit.y};
        } else {
            velocity = {};
        }
    }
    if (dragging_ && inertia && hasPrev_ && dt > 0.f) {
        const Vector2 now = (pos - prevPosition_) / dt;
        velocity = velocity + (now - velocity) * Mathf::Clamp01(dt * 10.f);
    }
    if (!hasPrev_ || pos != prevPosition_) {
        const bool report = hasPrev_;
        hasPrev_ = true;
        prevPosition_ = pos;
        if (report) onValueChanged.Invoke(normalizedPosition());
    }
}

} // namespace engine
