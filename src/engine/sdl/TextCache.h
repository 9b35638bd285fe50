#pragma once
// Text for the windowed backend: the fonts at each pixel size, and a texture per laid-out
// string. Textures are white (the draw tints them), so a colour change costs nothing;
// strings not drawn for a while are dropped, so a score that counts up doesn't pile up.
#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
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
    // One collection, one face per language: Japanese, Korean, Simplified Chinese in that order.
    static constexpr const char* kCjkFont = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
    static constexpr int kKeepFrames = 120; // unused this long: dropped
    // A text taller than its box shrinks down to this share of its size rather than spill out.
    static constexpr float kMinFitScale = 0.7f;

    // Line alignment inside the wrap width.
    enum class Align { Left, Center, Right };

    struct Entry {
        SDL_Texture* texture = nullptr;
        int width = 0;
        int height = 0;
        std::uint64_t lastUsed = 0;
    };

    // A laid-out text's size; `cut` when a word is wider than the wrap width.
    struct Extent {
        int width = 0;
        int height = 0;
        int lines = 0;
        bool cut = false;
    };

    explicit TextCache(SDL_Renderer* renderer, std::string fontPath = kDefaultFont, std::string cjkPath = kCjkFont);
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // False (after one error line) when the font file could not be opened: text is then skipped.
    bool ok();

    // The face that draws `text` for a font id (FontIds) at a pixel size; null when
    // neither that face nor the Latin one opens.
    TTF_Font* Font(int fontIndex, int pixelSize, const std::string& text = {});

    // The distance between two lines' tops: the line skip times `lineSpacing`, never less than the
    // face's ascent plus descent, so lines never overlap.
    static int LinePitch(TTF_Font* font, float lineSpacing);

    // The size Render would give, without drawing (the text check lays out every text this way).
    Extent Measure(const std::string& text, int fontIndex, int pixelSize, float lineSpacing, int wrapWidth);
    // The largest pixel size from pixelSize down to kMinFitScale of it at which the text fits
    // wrapWidth x maxHeight with no word cut; the smallest of them when none does.
    int FitSize(const std::string& text, int fontIndex, int pixelSize, float lineSpacing, int wrapWidth,
                int maxHeight);

    // The text a box of wrapWidth x maxHeight shows at pixelSize: the text itself when it fits or the
    // box holds more than one line; otherwise its longest start that fits the width, ending in "…".
    std::string FitLine(const std::string& text, int fontIndex, int pixelSize, float lineSpacing, int wrapWidth,
                        int maxHeight);

    // The text laid out in lines no wider than wrapWidth (0: only at '\n'), shrunk to fit
    // maxHeight (0: any height) as FitSize says and cut short as FitLine says, or null for empty text or no font.
    const Entry* Get(const std::string& text, int fontIndex, int pixelSize, float lineSpacing, int wrapWidth,
                     Align align, int maxHeight = 0);

    // A white RGBA surface of the laid-out text; the caller frees it. Null as for Get.
    SDL_Surface* Render(const std::string& text, int fontIndex, int pixelSize, float lineSpacing, int wrapWidth,
                        Align align);

    // Once a frame: ages entries and drops the stale ones.
    void EndFrame();
    std::size_t size() const { return entries_.size(); }
    std::size_t texturesMade() const { return made_; }

private:
    enum Face { Latin, Japanese, Korean, Chinese };
    Face FaceFor(int fontIndex, int pixelSize, const std::string& text);
    TTF_Font* Open(Face face, int pixelSize);
    std::vector<std::string> Wrap(TTF_Font* font, const std::string& text, int wrapWidth, bool* cut = nullptr) const;

    SDL_Renderer* renderer_;
    std::string fontPath_;
    std::string cjkPath_;
    bool fontChecked_ = false;
    bool fontOk_ = false;
    bool cjkFailed_ = false;
    std::map<std::pair<Face, int>, TTF_Font*> fonts_;
    std::unordered_map<std::string, Entry> entries_;
    std::uint64_t frame_ = 0;
    std::size_t made_ = 0;
};

} // namespace engine
