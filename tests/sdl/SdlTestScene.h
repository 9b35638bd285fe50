#pragma once
// A small scene for the windowed backend's tests, drawn offscreen at 600 x 960: the
// design area is 540 x 960 there (scale 0.75) with 30-pixel bars left and right.
// The camera sees 8 world units above and below its centre, so one world unit is
// 60 window pixels and world (x, y) lands at window (300 + 60 x, 480 - 60 y).
#include <SDL.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/sdl/SdlBackend.h"
#include "support/EngineHarness.h"

namespace sdl_test {

constexpr int kWindowWidth = 600;
constexpr int kWindowHeight = 960;

engine::Vector2 WorldToWindow(engine::Vector2 world);

// Straight RGBA of a surface pixel.
struct Rgba {
    int r = 0, g = 0, b = 0, a = 0;
};
Rgba PixelAt(SDL_Surface* surface, int x, int y);
Rgba ToRgba(engine::Color c);
int Distance(Rgba a, Rgba b); // largest channel difference, alpha left out
// A non-empty rect wholly inside another (window pixels).
bool RectInside(const engine::Rect& inner, const engine::Rect& outer);

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

class SdlTestScene {
public:
    SdlTestScene();

    testing_support::EngineHarness& harness() { return h_; }
    engine::SdlBackend& backend() { return *backend_; }

    engine::GameObject* AddCamera();
    engine::GameObject* AddSprite(const std::string& name, engine::Vector2 world, const std::string& layer = "Default",
                                  int order = 0);
    engine::GameObject* AddOverlayCanvas(const std::string& name, int sortingOrder = 0);
    engine::GameObject* AddRect(const std::string& name, engine::GameObject* parent, engine::Vector2 anchored,
                                engine::Vector2 size);

    // Draws one frame and reads back the screenshot it wrote.
    SurfacePtr Capture();

private:
    testing_support::EngineHarness h_;
    std::unique_ptr<engine::SdlBackend> backend_;
    int shots_ = 0;
};

} // namespace sdl_test
