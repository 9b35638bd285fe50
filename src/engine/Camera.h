#pragma once
// The screen and the world camera: just enough to map pointer pixels to world points.
//
// Screen pixels have their origin at the bottom left, y up. The headless backend's
// screen is the game's design resolution; the windowed backend sets the real size.
#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class Screen {
public:
    static int width();
    static int height();
    static float dpi();
    static void SetResolution(int width, int height);
    static void SetDpi(float dpi);
    static void ResetForTest(); // 720 x 1280 at 160 dpi
};

// Orthographic camera looking down +z; its view fills the screen.
class Camera : public Component {
public:
    float orthographicSize = 5.f;     // half the view height, in world units
    float backgroundAlpha = 1.f;
    // Pixel-perfect cameras render at a fixed native size (0 when not set).
    int nativeResolutionWidth = 0;
    int nativeResolutionHeight = 0;

    // The first active, enabled camera (in creation order), or none.
    static Camera* main();

    Vector3 ScreenToWorldPoint(Vector3 screen) const; // screen.z: distance in front of the camera
    Vector3 WorldToScreenPoint(Vector3 world) const;  // z: distance in front of the camera
    float worldUnitsPerPixel() const;
    int pixelWidth() const { return Screen::width(); }
    int pixelHeight() const { return Screen::height(); }
};

} // namespace engine
