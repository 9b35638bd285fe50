#pragma once
// Sprite name -> texture: assets/sprites/<name>.png when there is one, otherwise the
// placeholder look of the name (shape, colour, letter). Made on first use and kept.
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/sdl/PlaceholderArt.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace engine {

class TextCache;

class SpriteTextures {
public:
    static constexpr int kPlaceholderSize = 128; // pixels; the draw scales it

    struct Entry {
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
        bool placeholder = false;
    };

    SpriteTextures(SDL_Renderer* renderer, PlaceholderArt art, TextCache& text);
    ~SpriteTextures();
    SpriteTextures(const SpriteTextures&) = delete;
    SpriteTextures& operator=(const SpriteTextures&) = delete;

    // Null only when SDL could not make a texture (logged once per name).
    const Entry* Get(std::string_view name);
    // The stand-in of a name as an RGBA surface; the caller frees it.
    SDL_Surface* MakePlaceholder(std::string_view name);
    const PlaceholderArt& art() const { return art_; }
    std::size_t size() const { return entries_.size(); }

private:
    SDL_Surface* LoadImage(std::string_view name) const;

    SDL_Renderer* renderer_;
    PlaceholderArt art_;
    TextCache& text_;
    std::unordered_map<std::string, Entry> entries_;
};

} // namespace engine
