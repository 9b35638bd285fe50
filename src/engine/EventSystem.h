#pragma once
// UI pointer events: which UI element a press goes to, clicks and drags.
//
// The top-most raycast target under the pointer takes a press: screen-overlay canvases
// above the others, then by the sorting layer and order of the canvas it sorts with,
// then hierarchy order (later on top). A raycast target is an enabled Graphic with
// raycastTarget set (a full-screen blocker image takes the press even though it has no
// handler), or an object with a selectable control and no graphic at all. Nothing under
// a CanvasGroup that does not block raycasts is hit, nor anything outside a mask above it.
//
// The press, release and drag events then go to the nearest object, from the hit one up
// through its parents, with a component that handles them. A click is a release over the
// same handler that got the press, without a drag in between taking the pointer.
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"

namespace engine {

struct PointerEventData {
    Vector2 position;
    Vector2 pressPosition;
    Vector2 delta;              // pointer movement since the last event
    bool dragging = false;
    bool eligibleForClick = false;
    Ref<GameObject> pressRaycast; // what the press hit
    Ref<GameObject> pointerPress; // gets the release, and the click
    Ref<GameObject> pointerDrag;  // gets the drag events
    Vector2 scrollDelta;          // wheel notches, for a scroll event
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& e) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& e) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& e) = 0;
};
class IBeginDragHandler {
public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData& e) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(PointerEventData& e) = 0;
};
class IEndDragHandler {
public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(PointerEventData& e) = 0;
};

// The wheel goes to the nearest handler above what the pointer hovers, pressed or not.
class IScrollHandler {
public:
    virtual ~IScrollHandler() = default;
    virtual void OnScroll(PointerEventData& e) = 0;
};

struct UIRaycastResult {
    GameObject* gameObject = nullptr;
    bool overlay = false;
    int sortingLayer = 0;
    int sortingOrder = 0;
    int hierarchyIndex = 0;
};

class EventSystem {
public:
    // Every raycast target under a screen point, top-most first.
    static std::vector<UIRaycastResult> RaycastAll(Vector2 screenPoint);
    static GameObject* RaycastTop(Vector2 screenPoint);
    // Whether a UI element is under the pointer now (the world touch handler skips then).
    static bool IsPointerOverUI();

    // Pixels the pointer must move from the press before a drag begins.
    static int pixelDragThreshold();
    static void SetPixelDragThreshold(int pixels);

    // The press in progress, or none.
    static const PointerEventData* currentPress();

    // The nearest object from `hit` up that has an active, enabled component of kind T.
    template <class T>
    static GameObject* GetEventHandler(GameObject* hit) {
        for (GameObject* o = hit; o; o = o->parent())
            if (HandlerOn<T>(*o)) return o;
        return nullptr;
    }
    template <class T>
    static T* HandlerOn(const GameObject& o) {
        for (const auto& c : o.components())
            if (auto* t = dynamic_cast<T*>(c.get()); t && IsLiveHandler(c.get())) return t;
        return nullptr;
    }

    // Run by the engine's Input phase, once the frame's pointer state is known.
    static void ProcessPointer();
    static void ResetForTest();

private:
    static bool IsLiveHandler(const Component* c);
};

} // namespace engine
