#pragma once
// Text for the windowed backend: the fonts at each pixel size, and a texture per laid-out
// string. Textures are white (the draw tints them), so a colour change costs nothing;
// strings not drawn for a while are dropped, so a score that counts up doesn't pile up.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;
typedef struct _TTF_Font TTF_Font;

namespace engine {

class TextCache {
public:
    static constexpr const char* kDefaultFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    static constexpr int kKeepFrames = 120; // unused this long: dropped

    // Line alignment inside the wrap width.
    enum class Align { Left, Center, Right };

    struct Entry {
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
        std::uint64_t lastUsed = 0;
    };

    explicit TextCache(SDL_Renderer* renderer, std::string fontPath = kDefaultFont);
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // False (after one error line) when the font file could not be opened: text is then skipped.
    bool ok();

    // The font for a font index at a pixel size; every index uses the one face for now.
    TTF_Font* Font(int fontIndex, int pixelSize);

    // The text laid out in lines no wider than wrapWidth (0: only at '\n'), or null for
    // empty text or no font.
    const Entry* Get(const std::string& text, int fontIndex, int pixelSize, float lineSpacing, int wrapWidth,
                     Align align);

    // A white RGBA surface of the laid-out text; the caller frees it. Null as for Get.
    SDL_Surface* Render(const std::string& text, int fontIndex, int pixelSize, float lineSpacing, int wrapWidth,
                        Align align);

    // Once a frame: ages entries and drops the stale ones.
    void EndFrame();
    std::size_t size() const { return entries_.size(); }
    std::size_t texturesMade() const { return made_; }

private:
    std::vector<std::string> Wrap(TTF_Font* font, const std::string& text, int wrapWidth) const;

    SDL_Renderer* renderer_;
    std::string fontPath_;
    bool fontChecked_ = false;
    bool fontOk_ = false;
    std::map<int, TTF_Font*> fonts_;
    std::unordered_map<std::string, Entry> entries_;
    std::uint64_t frame_ = 0;
    std::size_t made_ = 0;
};

} // namespace engine
