#pragma once
// UI canvases and the screen-space layout of rect transforms.
//
// A root screen canvas covers the whole screen. Its units are the game's design
// resolution (the reference resolution, 720 x 1280 unless set), scaled to the screen
// by matching width or height (0 = width, 1 = height, log-blended between).
//
// A UI object's rect follows from its parent's rect: the anchors pick a box in the
// parent, sizeDelta grows it, anchoredPosition moves the pivot from the anchors'
// reference point, and the transform's localPosition (x, y) moves it further, so
// tweens of the local position move UI objects too. Scale applies about the pivot;
// rotation is ignored (rects stay axis-aligned).
#include <optional>
#include <string>
#include <unordered_map>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

class Canvas : public Component {
public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    int sortingOrder = 0;
    bool overrideSorting = false; // nested canvases only: sort on their own
    std::string sortingLayerName = "Default";

    bool isRootCanvas() const;
    Canvas* rootCanvas();
    // The canvas whose sorting this one draws with: itself when root or overriding,
    // else the one above it.
    const Canvas* sortingCanvas() const;

    // Reference resolution and how the screen scales to it.
    static void SetReferenceResolution(Vector2 size);
    static Vector2 referenceResolution();
    static void SetMatchWidthOrHeight(float match);
    static float matchWidthOrHeight();
    // Screen pixels per canvas unit for root screen canvases.
    static float ScreenScaleFactor();
    static void ResetForTest();
};

// Where rect transforms land on the screen.
class RectLayout {
public:
    // A UI object's place: screen = local * scale + offset, and its own rect in local units
    // (origin at its pivot).
    struct Placement {
        Vector2 scale{1.f, 1.f};
        Vector2 offset{0.f, 0.f};
        Rect local;
        Rect screen() const;
        Vector2 ToScreen(Vector2 p) const { return {p.x * scale.x + offset.x, p.y * scale.y + offset.y}; }
    };

    // Placements are memoised per object while one Cache lives (one ray cast pass).
    class Cache {
    public:
        std::optional<Placement> Get(const GameObject& o);

    private:
        std::unordered_map<const GameObject*, std::optional<Placement>> map_;
    };

    // None when the object is not under a canvas through an unbroken chain of UI objects,
    // or when a world-space canvas has no camera to see it.
    static std::optional<Placement> Place(const GameObject& o);
    static std::optional<Rect> ScreenRect(const GameObject& o);
    // The rect's own size in its units (width, height).
    static std::optional<Vector2> Size(const GameObject& o);
};

} // namespace engine
