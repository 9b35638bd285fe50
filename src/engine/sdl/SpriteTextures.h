#pragma once
// Sprite name -> texture: the baked picture sprites/<name>.png when there is one, otherwise
// the placeholder look of the name (shape, colour, letter), with one warning line naming it.
// Made on first use and kept. A picture drawn again and again at one size also gets a texture
// of exactly that size (nine-sliced ones with their slices in place): a scaled copy costs the
// software renderer more than all else in a frame, an unscaled one little.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "engine/sdl/PlaceholderArt.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace engine {

class TextCache;

class SpriteTextures {
public:
    static constexpr int kPlaceholderSize = 128; // pixels; the draw scales it
    static constexpr int kKeepFrames = 120;      // a sized texture not drawn this long is dropped
    static constexpr std::size_t kMaxSized = 768; // sized textures kept at once; then the scaled draw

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

    // A rectangle in whole pixels.
    struct Box {
        int x = 0, y = 0, w = 0, h = 0;
    };
    // One of the nine pieces of a sliced picture: where it comes from, where it goes.
    struct Slice {
        Box from;
        Box to;
    };

    // Null only when SDL could not make a texture (logged once per name).
    const Entry* Get(std::string_view name);
    // The picture at exactly width x height pixels, sliced by its border when `sliced`; null
    // (draw `Get`'s texture scaled) until that size is asked for a second time, and past kMaxSized.
    const Entry* Sized(std::string_view name, int width, int height, bool sliced = false);
    // Once a frame: drops the sized textures not drawn for a while.
    void EndFrame();

    // The nine pieces of `tex` drawn into `dst` (window pixels): corners keep their shape at any
    // size, scaled with the short side and never past the picture's own; edges are whole pixels,
    // so that neighbouring slices share their edge and leave no seam. Empty pieces have w or h 0.
    static std::array<Slice, 9> Slices(const Entry& tex, float x, float y, float w, float h);
    // The stand-in of a name as an RGBA surface of size x size; the caller frees it.
    SDL_Surface* MakePlaceholder(std::string_view name, int size = kPlaceholderSize);
    const PlaceholderArt& art() const { return art_; }
    std::size_t size() const { return entries_.size(); }
    std::size_t sizedCount() const { return sized_.size(); }

private:
    SDL_Surface* LoadImage(std::string_view name) const;
    SDL_Surface* SizedImage(std::string_view name, const Entry& base, int width, int height, bool sliced);

    SDL_Renderer* renderer_;
    PlaceholderArt art_;
    TextCache& text_;
    Entry MakeTexture(SDL_Surface* surface, bool placeholder, std::string_view name);

    std::unordered_map<std::string, Entry> entries_;
    std::unordered_map<std::string, int> borders_; // sprites/slices.json: name -> border
    struct SizedEntry {
        Entry entry;
        std::uint64_t lastUsed = 0;
    };
    std::unordered_map<std::string, SizedEntry> sized_;        // name and size -> its texture
    std::unordered_map<std::string, std::uint64_t> askedOnce_; // sizes asked once, with the frame
    std::uint64_t frame_ = 0;
};

} // namespace engine
