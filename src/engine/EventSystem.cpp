/*
 * Turns the pointer state held by Input into handler calls on scene objects. ProcessPointer drives
 * it: RaycastTop finds the object under the pointer, GetEventHandler climbs from there to the
 * nearest handler, and Send makes the call. One static PressState carries the press from call to
 * call, so a drag or release has an effect only after a call that saw the button go down. Raycasts
 * keep no hits between calls; a Walker goes through the scenes afresh and hands canvas, group and
 * mask state down the hierarchy.
 */
#include "engine/EventSystem.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>

#include "engine/Canvas.h"
#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Renderers.h"
#include "engine/UIControls.h"

namespace engine {

namespace {

// The one press being followed. Its data counts only while pressing is true; assigning a fresh
// PressState ends the press.
struct PressState {
    bool pressing = false;
    PointerEventData data;
};

int dragThreshold = 10;

PressState& Press() {
    static PressState state;
    return state;
}

// What an object inherits from its ancestors. Walk takes it by value, so a change reaches the
// descendants but not the siblings.
struct WalkContext {
    const Canvas* sortCanvas = nullptr;
    bool overlay = false;
    bool blocks = true;
    bool insideMasks = true;
};

// What a component class is to the raycast, worked out once per class: the walk meets every
// object of the scene on each press, and a cast per component and kind adds up.
enum RaycastKind : std::uint8_t {
    // Separate bits, because KindsOn merges the kinds of all components on an object: a Canvas
    // beside a Graphic gives 1 | 16 = 17.
    kCanvas = 1,
    kCanvasGroup = 2,
    kMask = 4,
    kRectMask = 8,
    kGraphic = 16,
    kSelectable = 32,
};

// Keyed by the dynamic type, so a class pays for the six casts once and for a lookup afterwards.
// The map has no lock, so calls must not overlap across threads.
std::uint8_t KindsOf(const Component& c) {
    static std::unordered_map<const std::type_info*, std::uint8_t> known;
    const std::type_info* type = &typeid(c);
    if (auto it = known.find(type); it != known.end()) return it->second;
    std::uint8_t kinds = 0;
    if (dynamic_cast<const Canvas*>(&c)) kinds |= kCanvas;
    if (dynamic_cast<const CanvasGroup*>(&c)) kinds |= kCanvasGroup;
    if (dynamic_cast<const Mask*>(&c)) kinds |= kMask;
    if (dynamic_cast<const RectMask2D*>(&c)) kinds |= kRectMask;
    if (dynamic_cast<const Graphic*>(&c)) kinds |= kGraphic;
    if (dynamic_cast<const Selectable*>(&c)) kinds |= kSelectable;
    return known.emplace(type, kinds).first->second;
}

std::uint8_t KindsOn(const GameObject& o) {
    std::uint8_t kinds = 0;
    for (const auto& c : o.components())
        if (!c->destroyed()) kinds |= KindsOf(*c);
    return kinds;
}

// The first live component of that kind, as GetComponent finds it. Each kind is a plain
// subclass of Component, so the kind known, the cast down is a static one.
template <class T>
const T* First(const GameObject& o, std::uint8_t kinds, RaycastKind kind) {
    static_assert(std::is_base_of_v<Component, T>);
    // The merged bits settle a miss without another pass over the components.
    if (!(kinds & kind)) return nullptr;
    for (const auto& c : o.components())
        if (!c->destroyed() && (KindsOf(*c) & kind)) return static_cast<const T*>(c.get());
    return nullptr;
}

// Depth-first walk that collects the targets under point. Both index and cache run on across the
// roots of both scenes, so each raycast needs a fresh Walker.
struct Walker {
    Vector2 point;
    RectLayout::Cache cache;
    std::vector<UIRaycastResult> hits;
    int index = 0;

    void Walk(GameObject& o, WalkContext ctx) {
        if (o.destroyed() || !o.activeInHierarchy()) return;
        const std::uint8_t kinds = KindsOn(o);
        if (const Canvas* canvas = First<Canvas>(o, kinds, kCanvas)) {
            if (!canvas->enabled()) return; // nothing under a switched-off canvas is drawn
            // A nested canvas sorts with the outer one unless it overrides: with outer order 5 and
            // nested order 9, its graphics still sort at 5.
            if (!ctx.sortCanvas || canvas->overrideSorting) ctx.sortCanvas = canvas;
            if (canvas->isRootCanvas()) ctx.overlay = canvas->renderMode == RenderMode::ScreenSpaceOverlay;
        }
        // Blocking is ANDed down the tree, so a group under a non-blocking one can't switch it
        // back on unless it ignores parent groups; then its own flag alone counts.
        if (const CanvasGroup* group = First<CanvasGroup>(o, kinds, kCanvasGroup); group && group->enabled())
            ctx.blocks = group->ignoreParentGroups ? group->blocksRaycasts : ctx.blocks && group->blocksRaycasts;
        // Done before the target test, so a mask clips its own graphic too. Once the point is
        // outside one mask, the whole subtree stays outside.
        if (ctx.sortCanvas && ctx.insideMasks && Clips(o, kinds)) {
            auto p = cache.Get(o);
            ctx.insideMasks = p && p->screen().Contains(point);
        }
        // Numbered before the children, so children and later siblings get higher numbers and sort
        // on top. Objects that are no target use up numbers as well.
        const int myIndex = index++;
        if (ctx.sortCanvas && ctx.blocks && ctx.insideMasks && IsTarget(o, kinds)) {
            auto p = cache.Get(o);
            if (p && p->screen().Contains(point))
                hits.push_back({&o, ctx.overlay, SortingLayers::IndexOf(ctx.sortCanvas->sortingLayerName),
                                ctx.sortCanvas->sortingOrder, myIndex});
        }
        for (std::size_t i = 0; i < o.children().size(); ++i) Walk(*o.children()[i], ctx);
    }

    static bool Clips(const GameObject& o, std::uint8_t kinds) {
        const auto* m = First<Mask>(o, kinds, kMask);
        const auto* r = First<RectMask2D>(o, kinds, kRectMask);
        return (m && m->enabled()) || (r && r->enabled());
    }

    static bool IsTarget(const GameObject& o, std::uint8_t kinds) {
        // A Graphic decides alone when there is one: with raycastTarget off, an enabled Selectable
        // on the same object doesn't make it a target.
        if (const Graphic* g = First<Graphic>(o, kinds, kGraphic)) return g->enabled() && g->raycastTarget;
        const Selectable* s = First<Selectable>(o, kinds, kSelectable);
        return s && s->enabled();
    }
};

// Works in two passes, because a handler may change the component list while it runs. Receivers
// are first collected as Refs, then each is checked again right before its call, so one that an
// earlier receiver disabled is skipped.
template <class T, class F>
void Send(GameObject* target, F&& f) {
    if (!target) return;
    std::vector<Ref<Component>> receivers;
    for (const auto& c : target->components())
        if (dynamic_cast<T*>(c.get())) receivers.emplace_back(c.get());
    for (auto& r : receivers)
        if (Component* c = r.get(); c && c->isActiveAndEnabled()) f(*dynamic_cast<T*>(c));
}

} // namespace

bool EventSystem::IsLiveHandler(const Component* c) { return !c->destroyed() && c->isActiveAndEnabled(); }

std::vector<UIRaycastResult> EventSystem::RaycastAll(Vector2 screenPoint) {
    Walker w;
    w.point = screenPoint;
    if (!Engine::HasCurrent()) return {};
    Engine& e = Engine::Current();
    // The persistent scene is walked second with the same running index, so it comes out on top
    // when the canvas sorting is equal.
    for (Scene* scene : {&e.activeScene(), &e.persistentScene()})
        for (std::size_t i = 0; i < scene->roots().size(); ++i) w.Walk(*scene->roots()[i], {});
    std::stable_sort(w.hits.begin(), w.hits.end(), [](const UIRaycastResult& a, const UIRaycastResult& b) {
        if (a.overlay != b.overlay) return a.overlay;
        if (a.sortingLayer != b.sortingLayer) return a.sortingLayer > b.sortingLayer;
        if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
        return a.hierarchyIndex > b.hierarchyIndex;
    });
    // The hits are a member of w, which a plain return would copy.
    return std::move(w.hits);
}

GameObject* EventSystem::RaycastTop(Vector2 screenPoint) {
    auto hits = RaycastAll(screenPoint);
    return hits.empty() ? nullptr : hits.front().gameObject;
}

bool EventSystem::IsPointerOverUI() { return RaycastTop(Input::pointerPosition()) != nullptr; }

int EventSystem::pixelDragThreshold() { return dragThreshold; }
// Negative values become 0, with which the first movement begins a drag.
void EventSystem::SetPixelDragThreshold(int pixels) { dragThreshold = std::max(0, pixels); }

// Points into the static state, which the release or the next press overwrites.
const PointerEventData* EventSystem::currentPress() { return Press().pressing ? &Press().data : nullptr; }

void EventSystem::ResetForTest() {
    Press() = PressState{};
    dragThreshold = 10;
}

void EventSystem::ProcessPointer() {
    PressState& s = Press();
    PointerEventData& e = s.data;
    const Vector2 pos = Input::pointerPosition();

    if (const Vector2 wheel = Input::mouseScrollDelta(); wheel != Vector2{}) {
        // The wheel gets its own event data, so scrolling during a press leaves that press
        // untouched.
        PointerEventData scroll;
        scroll.position = pos;
        scroll.scrollDelta = wheel;
        GameObject* target = GetEventHandler<IScrollHandler>(RaycastTop(pos));
        Send<IScrollHandler>(target, [&scroll](IScrollHandler& h) { h.OnScroll(scroll); });
    }
    if (Input::GetMouseButtonDown(0)) {
        // Assigned in place, so e still refers to the data of the new press.
        s = PressState{};
        s.pressing = true;
        e.position = e.pressPosition = pos;
        e.eligibleForClick = true;
        GameObject* hit = RaycastTop(pos);
        e.pressRaycast = hit;
        GameObject* downTarget = GetEventHandler<IPointerDownHandler>(hit);
        Send<IPointerDownHandler>(downTarget, [&e](IPointerDownHandler& h) { h.OnPointerDown(e); });
        // Without a down handler, the nearest click handler is remembered instead, for the release
        // to compare with.
        e.pointerPress = downTarget ? downTarget : GetEventHandler<IPointerClickHandler>(hit);
        e.pointerDrag = GetEventHandler<IDragHandler>(hit);
        return;
    }
    if (!s.pressing) return;

    if (Input::GetMouseButtonUp(0)) {
        e.delta = pos - e.position;
        e.position = pos;
        Send<IPointerUpHandler>(e.pointerPress.get(), [&e](IPointerUpHandler& h) { h.OnPointerUp(e); });
        // Cast again, since the pointer or the UI may have moved since the press. A release
        // elsewhere still sends the up, but no click.
        GameObject* clickTarget = GetEventHandler<IPointerClickHandler>(RaycastTop(pos));
        if (e.eligibleForClick && clickTarget && e.pointerPress.get() == clickTarget)
            Send<IPointerClickHandler>(clickTarget, [&e](IPointerClickHandler& h) { h.OnPointerClick(e); });
        if (e.dragging)
            Send<IEndDragHandler>(e.pointerDrag.get(), [&e](IEndDragHandler& h) { h.OnEndDrag(e); });
        s = PressState{};
        return;
    }

    e.delta = pos - e.position;
    e.position = pos;
    if (!e.pointerDrag || e.delta == Vector2{}) return;
    if (!e.dragging) {
        const Vector2 moved = pos - e.pressPosition;
        const auto t = static_cast<float>(dragThreshold);
        // Compares squares: at a threshold of 10, a move of (6, 8) gives 100 and begins the drag,
        // while (6, 7) gives 85 and doesn't.
        if (moved.x * moved.x + moved.y * moved.y < t * t) return;
        e.dragging = true;
        Send<IBeginDragHandler>(e.pointerDrag.get(), [&e](IBeginDragHandler& h) { h.OnBeginDrag(e); });
    }
    // The drag takes the pointer: whatever got the press no longer gets a click.
    if (e.pointerPress && e.pointerPress != e.pointerDrag) {
        // Sent while pointerPress still names the receiver. Clearing it afterwards keeps the real
        // release from sending a second up. An object that takes both press and drag skips this
        // block and can still be clicked.
        Send<IPointerUpHandler>(e.pointerPress.get(), [&e](IPointerUpHandler& h) { h.OnPointerUp(e); });
        e.eligibleForClick = false;
        e.pointerPress = nullptr;
    }
    Send<IDragHandler>(e.pointerDrag.get(), [&e](IDragHandler& h) { h.OnDrag(e); });
}

} // namespace engine
