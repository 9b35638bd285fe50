#pragma once
// Sprite name -> texture: the baked picture sprites/<name>.png when there is one, otherwise
// the placeholder look of the name (shape, colour, letter), with one warning line naming it.
// Made on first use and kept.
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/sdl/PlaceholderArt.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace engine {

class TextCache;

class SpriteTextures {
public:
    static constexpr int kPlaceholderSize = 128; // pixels; the draw scales it
    // A square sprite drawn at one steady size also gets a texture of exactly that size:
    // a scaled copy costs the software renderer more than all else in a frame.
    static constexpr int kMaxExactSizes = 4; // per name; then the scaled one

    struct Entry {
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
        bool placeholder = false;
        int border = 0; // pixels kept whole at each corner when drawn by nine slices; 0 stretched whole
    };

    SpriteTextures(SDL_Renderer* renderer, PlaceholderArt art, TextCache& text);
    ~SpriteTextures();
    SpriteTextures(const SpriteTextures&) = delete;
    SpriteTextures& operator=(const SpriteTextures&) = delete;

    // Null only when SDL could not make a texture (logged once per name). `drawnPixels`:
    // the square size it is about to be drawn at, 0 when not square.
    const Entry* Get(std::string_view name, float drawnPixels = 0.f);
    // The stand-in of a name as an RGBA surface of size x size; the caller frees it.
    SDL_Surface* MakePlaceholder(std::string_view name, int size = kPlaceholderSize);
    const PlaceholderArt& art() const { return art_; }
    std::size_t size() const { return entries_.size(); }

private:
    SDL_Surface* LoadImage(std::string_view name) const;
    SDL_Surface* ScaledImage(std::string_view name, int size) const; // the picture at size x size

    SDL_Renderer* renderer_;
    PlaceholderArt art_;
    TextCache& text_;
    Entry MakeTexture(SDL_Surface* surface, bool placeholder, std::string_view name);

    std::unordered_map<std::string, Entry> entries_;
    std::unordered_map<std::string, int> borders_; // sprites/slices.json: name -> border
    std::unordered_map<std::string, std::vector<std::pair<int, Entry>>> exact_;
};

} // namespace engine
