#pragma once
// Fits the design resolution into a window of any shape: scaled to fit, centred, bars
// on the sides that are too long. Design points have their origin at the bottom left
// (y up, as Screen); window pixels at the top left (y down, as SDL).
#include "engine/Math.h"

namespace engine {

class Letterbox {
public:
    Letterbox() = default;
    Letterbox(Vector2 design, int windowWidth, int windowHeight);

    Vector2 design() const { return design_; }
    float scale() const { return scale_; }
    // The design area in window pixels.
    Rect area() const { return area_; }

    Vector2 ToWindow(Vector2 designPoint) const;
    Vector2 ToDesign(Vector2 windowPoint) const;
    // A design rect (bottom-left origin) as a window rect (top-left origin).
    Rect ToWindow(Rect designRect) const;

private:
    Vector2 design_{720.f, 1280.f};
    float scale_ = 1.f;
    Rect area_{0.f, 0.f, 720.f, 1280.f};
};

} // namespace engine
