/*
 * Holds the one screen size shared by the whole program and converts between its pixels and world
 * points. Both conversions measure from the screen centre, which lies at the camera's x and y, and
 * scale by worldUnitsPerPixel. They undo each other as long as the camera and screen stay
 * unchanged.
 */
#include "engine/Camera.h"

#include <algorithm>

#include "engine/Engine.h"

namespace engine {

namespace {
struct ScreenState {
    int width = 720;
    int height = 1280;
    float dpi = 160.f;
};
ScreenState screen;
} // namespace

int Screen::width() { return screen.width; }
int Screen::height() { return screen.height; }
float Screen::dpi() { return screen.dpi; }
void Screen::SetResolution(int width, int height) {
    // At least 1 each way, since the height is a divisor in worldUnitsPerPixel.
    screen.width = std::max(1, width);
    screen.height = std::max(1, height);
}
void Screen::SetDpi(float dpi) { screen.dpi = dpi; }
void Screen::ResetForTest() { screen = ScreenState{}; }

Camera* Camera::main() {
    if (!Engine::HasCurrent()) return nullptr;
    for (Camera* c : Engine::Current().FindObjectsOfType<Camera>())
        if (c->isActiveAndEnabled()) return c;
    return nullptr;
}

float Camera::worldUnitsPerPixel() const {
    // Size 5 on a 1280-pixel screen gives 10 / 1280 = 0.0078125 units per pixel.
    return 2.f * orthographicSize / static_cast<float>(Screen::height());
}

Vector3 Camera::ScreenToWorldPoint(Vector3 s) const {
    const Vector3 p = transform().position();
    const float k = worldUnitsPerPixel();
    return {p.x + (s.x - static_cast<float>(Screen::width()) * 0.5f) * k,
            p.y + (s.y - static_cast<float>(Screen::height()) * 0.5f) * k, p.z + s.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 w) const {
    const Vector3 p = transform().position();
    const float k = worldUnitsPerPixel();
    return {(w.x - p.x) / k + static_cast<float>(Screen::width()) * 0.5f,
            (w.y - p.y) / k + static_cast<float>(Screen::height()) * 0.5f, w.z - p.z};
}

} // namespace engine
