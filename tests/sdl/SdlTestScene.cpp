/*
 * Builds the test scene and reads its pictures back: the constructor ties an offscreen, silent
 * backend to the harness's engine, the Add methods create the objects to draw, and Capture turns a
 * frame into a surface for PixelAt. Colours are compared as 0..255 integers through ToRgba and
 * Distance.
 */
#include "SdlTestScene.h"

#include <SDL_image.h>

#include <algorithm>
#include <cstdlib>

#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Renderers.h"

namespace sdl_test {

using namespace engine;

// Valid only with AddCamera's camera, at the origin with size 8, where 960 / 16 gives the 60;
// world (3, -6) becomes (480, 840).
Vector2 WorldToWindow(Vector2 world) { return {300.f + 60.f * world.x, 480.f - 60.f * world.y}; }

Rgba PixelAt(SDL_Surface* s, int x, int y) {
    Rgba out;
    // A null surface or a point outside it reads as all zeros, which Distance, blind to alpha,
    // takes for black.
    if (!s || x < 0 || y < 0 || x >= s->w || y >= s->h) return out;
    SDL_LockSurface(s);
    const Uint8 bpp = s->format->BytesPerPixel;
    // Rows are pitch bytes apart, which may be more than width times pixel size.
    const Uint8* p = static_cast<const Uint8*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch + x * bpp;
    Uint32 value = 0;
    for (Uint8 i = 0; i < bpp; ++i) value |= static_cast<Uint32>(p[i]) << (8u * i);
    SDL_UnlockSurface(s);
    Uint8 r = 0, g = 0, b = 0, a = 0;
    SDL_GetRGBA(value, s->format, &r, &g, &b, &a);
    return {r, g, b, a};
}

Rgba ToRgba(Color c) {
    // Half a step is added before the cast, so 0.5 gives 128 rather than 127.
    auto byte = [](float v) { return static_cast<int>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); };
    return {byte(c.r), byte(c.g), byte(c.b), byte(c.a)};
}

bool RectInside(const engine::Rect& inner, const engine::Rect& outer) {
    return inner.width > 0.f && inner.x >= outer.x && inner.y >= outer.y &&
           inner.x + inner.width <= outer.x + outer.width && inner.y + inner.height <= outer.y + outer.height;
}

int Distance(Rgba a, Rgba b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

SdlTestScene::SdlTestScene() {
    SdlBackendOptions options;
    options.mode = SdlBackendOptions::Mode::Offscreen;
    options.width = kWindowWidth;
    options.height = kWindowHeight;
    options.audio = false;
    backend_ = std::make_unique<SdlBackend>(h_.engine(), options);
}

GameObject* SdlTestScene::AddCamera() {
    GameObject* o = GameObject::Create("Main Camera");
    o->transform().localPosition = {0.f, 0.f, -10.f};
    o->AddComponent<Camera>()->orthographicSize = 8.f;
    return o;
}

GameObject* SdlTestScene::AddSprite(const std::string& name, Vector2 world, const std::string& layer, int order) {
    GameObject* o = GameObject::Create(name);
    o->transform().localPosition = {world.x, world.y, 0.f};
    auto* r = o->AddComponent<SpriteRenderer>();
    r->sprite = name;
    r->sortingLayerName = layer;
    r->sortingOrder = order;
    return o;
}

GameObject* SdlTestScene::AddOverlayCanvas(const std::string& name, int sortingOrder) {
    GameObject* o = GameObject::CreateUI(name);
    o->AddComponent<Canvas>()->sortingOrder = sortingOrder;
    return o;
}

GameObject* SdlTestScene::AddRect(const std::string& name, GameObject* parent, Vector2 anchored, Vector2 size) {
    GameObject* o = GameObject::CreateUI(name, parent);
    o->transform().rectData().anchoredPosition = anchored;
    o->transform().rectData().sizeDelta = size;
    return o;
}

SurfacePtr SdlTestScene::Capture() {
    // A new number for each shot keeps an older picture from being read when a write fails; the
    // load then fails and the result is null.
    const auto file = h_.dataDir() / ("capture-" + std::to_string(++shots_) + ".png");
    backend_->RequestScreenshot(file);
    h_.StepFrame();
    SurfacePtr loaded(IMG_Load(file.c_str()));
    if (!loaded) return nullptr;
    return SurfacePtr(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ARGB8888, 0));
}

} // namespace sdl_test
