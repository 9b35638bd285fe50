#pragma once
// Draws the presentation model with an SDL renderer: world sprites through the main
// camera by sorting layer and order in layer, then the canvases by their sorting
// (screen-space overlay canvases on top), in the design resolution letterboxed into
// the target. It reads the scene only; nothing is kept between frames but textures.
#include <memory>

#include "engine/Math.h"
#include "engine/sdl/Letterbox.h"
#include "engine/sdl/PlaceholderArt.h"
#include "engine/sdl/SpriteTextures.h"
#include "engine/sdl/TextCache.h"

struct SDL_Renderer;
struct SDL_FRect;

namespace engine {

class PresentationRenderer {
public:
    static constexpr float kPixelsPerUnit = 100.f; // sprite pixels in one world unit
    static constexpr Color kBackground = Color::FromBytes(28, 32, 46);
    static constexpr Color kBars = Color::FromBytes(0, 0, 0);

    struct Stats {
        int sprites = 0;
        int images = 0;
        int texts = 0;
    };

    PresentationRenderer(SDL_Renderer* renderer, PlaceholderArt art);

    // The whole frame into the renderer's target; presenting is the caller's.
    void Draw(const Letterbox& box);

    const Stats& stats() const { return stats_; }
    SpriteTextures& sprites() { return sprites_; }
    TextCache& text() { return text_; }

private:
    struct UiItem;
    class UiWalker;

    void DrawWorld(const Letterbox& box);
    void DrawCanvases(const Letterbox& box);
    void DrawImage(const UiItem& item, const Letterbox& box);
    void DrawSliced(const SpriteTextures::Entry& tex, const SDL_FRect& dst); // by nine slices
    void DrawText(const UiItem& item, const Letterbox& box);
    void SetClip(const Rect* clip, const Letterbox& box);

    SDL_Renderer* renderer_;
    TextCache text_; // before sprites_: placeholders draw their letters with it
    SpriteTextures sprites_;
    Stats stats_;
};

} // namespace engine
