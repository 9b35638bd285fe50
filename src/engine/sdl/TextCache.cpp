/*
 * Turns strings into textures of white text, wrapped, aligned and, when a height limit is given,
 * fitted into a box. A request is looked up by all its layout parameters; on a miss the size is
 * reduced, a single line is shortened if need be, and the result is rendered to a surface and
 * uploaded. Measuring and rendering share the same font choice, wrapping and line pitch, so a size
 * judged to fit is drawn the same way. Fonts are opened on demand and kept per face and size until
 * destruction, while textures are dropped after going unused for a number of frames.
 */
#include "engine/sdl/TextCache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <string_view>

#include "engine/Debug.h"
#include "engine/FontIds.h"

namespace engine {

namespace {

// Decodes one UTF-8 sequence at `pos` and moves past it; a broken byte reads as itself.
char32_t NextCodePoint(const std::string& text, std::size_t& pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    // The lead byte's high bits give the sequence length: 110 means two bytes, 1110 three, 11110
    // four. Anything else counts as a single byte.
    const int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
    // A sequence cut off by the end of the text also moves on by one byte. `pos` therefore grows
    // with every call, which the callers' loops need in order to end.
    if (length == 1 || pos + static_cast<std::size_t>(length) > text.size()) {
        ++pos;
        return lead;
    }
    // Keeps the payload bits of the lead byte, then adds six from each following byte. E3 81 82:
    // 0xE3 & 0x0F = 3, then 3 * 64 + 1 = 193, then 193 * 64 + 2 = 0x3042.
    char32_t cp = lead & (0x7F >> length);
    for (int i = 1; i < length; ++i) cp = (cp << 6) | (byte(pos + static_cast<std::size_t>(i)) & 0x3F);
    pos += static_cast<std::size_t>(length);
    return cp;
}

bool IsKana(char32_t c) { return c >= 0x3040 && c <= 0x30FF; }
// Covers whole syllables as well as the single letters (jamo) in their two blocks.
bool IsHangul(char32_t c) { return (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F); }

// Scripts written without spaces: a line may break between any two of their characters.
bool BreaksAnywhere(char32_t c) {
    // Ideographs, kana, CJK punctuation and full-width forms. Hangul is left out because Korean
    // puts spaces between words, so it wraps like Latin text.
    return (c >= 0x3000 && c <= 0x30FF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFF00 && c <= 0xFFEF);
}

// Closing marks never start a line: they stay with the character before them.
bool StaysWithPrevious(char32_t c) {
    static constexpr std::u32string_view kClosing = U"、。，．！？：；）」』】〉》ー…～!?.,:;)";
    return kClosing.find(c) != std::u32string_view::npos;
}

} // namespace

// No font is opened here; a bad path shows up at the first use, through ok() or Open.
TextCache::TextCache(SDL_Renderer* renderer, std::string fontPath, std::string cjkPath)
    : renderer_(renderer), fontPath_(std::move(fontPath)), cjkPath_(std::move(cjkPath)) {}

// Has to run before the renderer is destroyed and before SDL_ttf shuts down, since both calls need
// their library objects alive.
TextCache::~TextCache() {
    for (auto& [key, e] : entries_) SDL_DestroyTexture(e.texture);
    for (auto& [size, font] : fonts_) TTF_CloseFont(font);
}

// Tries one Latin size and remembers the outcome. The answer can still turn false later, when Open
// fails for another Latin size.
bool TextCache::ok() {
    if (!fontChecked_) {
        fontOk_ = Open(Latin, 16) != nullptr;
        fontChecked_ = true;
    }
    return fontOk_;
}

// The cache owns the font, so callers must not close it. Sizes are clamped to 1..512 before the
// lookup, and out-of-range requests share the font at the limit.
TTF_Font* TextCache::Open(Face face, int pixelSize) {
    pixelSize = std::clamp(pixelSize, 1, 512);
    if (auto it = fonts_.find({face, pixelSize}); it != fonts_.end()) return it->second;
    // After one failure no new size of that kind is tried, which also keeps the log to one line.
    // Sizes opened earlier are still found by the lookup above.
    if (face == Latin && fontChecked_ && !fontOk_) return nullptr;
    if (face != Latin && cjkFailed_) return nullptr;
    const std::string& path = face == Latin ? fontPath_ : cjkPath_;
    // The CJK file is a collection holding several faces, and the enum's distance from Japanese is
    // used as the index. The order of the enum therefore has to match the order of faces in the
    // file.
    TTF_Font* font = TTF_OpenFontIndex(path.c_str(), pixelSize, face == Latin ? 0 : face - Japanese);
    if (!font) {
        if (face == Latin) {
            fontChecked_ = true;
            fontOk_ = false;
            Debug::LogError("[Render] font " + path + " not opened: " + TTF_GetError() + "; text is not drawn");
        } else {
            cjkFailed_ = true;
            Debug::LogWarning("[Render] font " + path + " not opened: " + TTF_GetError() +
                              "; Chinese, Japanese and Korean draw as boxes (install fonts-noto-cjk)");
        }
        return nullptr;
    }
    fonts_[{face, pixelSize}] = font;
    return font;
}

// A language-specific font index decides at once. Otherwise the text is scanned, and the Latin
// face is kept unless it lacks one of the characters.
TextCache::Face TextCache::FaceFor(int fontIndex, int pixelSize, const std::string& text) {
    if (fontIndex == FontIds::kJapanese) return Japanese;
    if (fontIndex == FontIds::kKorean) return Korean;
    if (fontIndex == FontIds::kChinese) return Chinese;
    TTF_Font* latin = Open(Latin, pixelSize);
    bool missing = false, kana = false, hangul = false;
    for (std::size_t pos = 0; pos < text.size();) {
        const char32_t c = NextCodePoint(text, pos);
        kana = kana || IsKana(c);
        hangul = hangul || IsHangul(c);
        // Without a Latin font nothing counts as missing, so the glyph query never sees a null
        // font.
        missing = missing || (latin && c > 0x7F && !TTF_GlyphIsProvided32(latin, static_cast<Uint32>(c)));
    }
    if (!missing) return Latin;
    // Ideographs alone don't tell the language, so hangul or kana anywhere in the text decides,
    // and Chinese is the fallback. When the Latin face lacks them, 日本の goes to Japanese because of
    // its の, but 日本 goes to Chinese.
    return hangul ? Korean : kana ? Japanese : Chinese;
}

TTF_Font* TextCache::Font(int fontIndex, int pixelSize, const std::string& text) {
    const Face face = FaceFor(fontIndex, pixelSize, text);
    if (face == Latin) return Open(Latin, pixelSize);
    TTF_Font* cjk = Open(face, pixelSize);
    // If the CJK face can't be opened the text is still drawn in the Latin one, with boxes for
    // what it lacks.
    return cjk ? cjk : Open(Latin, pixelSize);
}

// Splits at newlines first, then fills each paragraph up to `wrapWidth`; a width of 0 or less
// means newlines only. At least one line comes back, and blank paragraphs stay as empty lines.
// `cut` is only ever set to true, so the caller has to start it at false.
std::vector<std::string> TextCache::Wrap(TTF_Font* font, const std::string& text, int wrapWidth, bool* cut) const {
    const auto widthOf = [font](const std::string& s) {
        int w = 0;
        TTF_SizeUTF8(font, s.c_str(), &w, nullptr);
        return w;
    };
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('\n', start);
        const std::string paragraph = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (wrapWidth <= 0) {
            lines.push_back(paragraph);
        } else {
            // Pieces a line may break between: words, and single characters of scripts without spaces.
            struct Piece {
                std::string text;
                bool spaceBefore = false;
            };
            std::vector<Piece> pieces;
            // `space` remembers a gap not yet attached to a piece; `glued` says that the next
            // character continues the current word. "Hi 世界。" becomes the pieces "Hi", "世" with a
            // space before it, and "界。".
            bool space = false, glued = false;
            for (std::size_t pos = 0; pos < paragraph.size();) {
                const std::size_t from = pos;
                const char32_t c = NextCodePoint(paragraph, pos);
                const std::string glyph = paragraph.substr(from, pos - from);
                if (c == U' ') {
                    // A run of spaces counts as one, and spaces at the end of a paragraph vanish.
                    space = true;
                    glued = false;
                } else if (!pieces.empty() && !space && (glued || StaysWithPrevious(c))) {
                    pieces.back().text += glyph;
                    glued = !BreaksAnywhere(c);
                } else {
                    pieces.push_back({glyph, space});
                    space = false;
                    glued = !BreaksAnywhere(c);
                }
            }
            std::string line;
            for (const auto& piece : pieces) {
                const std::string candidate = line.empty() ? piece.text : line + (piece.spaceBefore ? " " : "") + piece.text;
                // The first piece of a line is accepted whatever its width; otherwise an overlong
                // word would push an empty line ahead of itself. A piece that starts a line loses
                // the space before it.
                if (!line.empty() && widthOf(candidate) > wrapWidth) {
                    lines.push_back(line);
                    line = piece.text;
                } else {
                    line = candidate;
                }
                // A word wider than the box stands on its own line and is cut.
                if (cut && widthOf(piece.text) > wrapWidth) *cut = true;
            }
            lines.push_back(line);
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

// With a line skip of 30 and a face height of 28, spacing 1.5 gives 45, while 0.8 gives 24 and is
// raised to 28. Negative spacing counts as 0.
int TextCache::LinePitch(TTF_Font* font, float lineSpacing) {
    // Lines closer than the face's ascent plus descent would draw one line's descenders under the next one.
    const auto spaced = std::lround(static_cast<float>(TTF_FontLineSkip(font)) * std::max(0.f, lineSpacing));
    return std::max({1, static_cast<int>(spaced), TTF_FontHeight(font)});
}

TextCache::Extent TextCache::Measure(const std::string& text, int fontIndex, int pixelSize, float lineSpacing,
                                     int wrapWidth) {
    Extent extent;
    if (text.empty()) return extent;
    TTF_Font* font = Font(fontIndex, pixelSize, text);
    if (!font) return extent;
    const std::vector<std::string> lines = Wrap(font, text, wrapWidth, &extent.cut);
    for (const auto& line : lines) {
        int w = 0;
        TTF_SizeUTF8(font, line.c_str(), &w, nullptr);
        extent.width = std::max(extent.width, w);
    }
    extent.lines = static_cast<int>(lines.size());
    // The pitch applies between lines and the last one takes the full face height: three lines at
    // pitch 30 and height 28 make 88. Render uses the same formula, and the two must stay equal or
    // FitSize would judge by the wrong height.
    extent.height = std::max(1, LinePitch(font, lineSpacing) * (extent.lines - 1) + TTF_FontHeight(font));
    return extent;
}

// The caller frees the surface. Text is rendered in white because a texture's colour mod can tint
// white to any colour, so one cached texture serves them all.
SDL_Surface* TextCache::Render(const std::string& text, int fontIndex, int pixelSize, float lineSpacing,
                               int wrapWidth, Align align) {
    if (text.empty()) return nullptr;
    TTF_Font* font = Font(fontIndex, pixelSize, text);
    if (!font) return nullptr;
    const std::vector<std::string> lines = Wrap(font, text, wrapWidth);

    const SDL_Color white{255, 255, 255, 255};
    std::vector<SDL_Surface*> rendered;
    int width = 1;
    for (const auto& line : lines) {
        SDL_Surface* s = line.empty() ? nullptr : TTF_RenderUTF8_Blended(font, line.c_str(), white);
        if (s) width = std::max(width, s->w);
        // Empty or failed lines are kept as null, so that the index still gives each line its
        // vertical place.
        rendered.push_back(s);
    }
    // The surface is at least as wide as the box, so centre and right alignment refer to the box
    // and not to the longest line. In a box of 200 a line of 120 starts at 40 when centred and at
    // 80 when right-aligned.
    if (wrapWidth > 0) width = std::max(width, wrapWidth);
    const int skip = LinePitch(font, lineSpacing);
    const int height = std::max(1, skip * (static_cast<int>(lines.size()) - 1) + TTF_FontHeight(font));

    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (out) {
        // Transparent white, not transparent black: filtering that mixes neighbouring pixels then
        // brings no dark fringe to the letters.
        SDL_FillRect(out, nullptr, SDL_MapRGBA(out->format, 255, 255, 255, 0));
        for (std::size_t i = 0; i < rendered.size(); ++i) {
            SDL_Surface* s = rendered[i];
            if (!s) continue;
            SDL_Rect dst{0, static_cast<int>(i) * skip, s->w, s->h};
            if (align == Align::Center) dst.x = (width - s->w) / 2;
            if (align == Align::Right) dst.x = width - s->w;
            // Lines don't overlap: a straight copy keeps the glyphs' own alpha.
            SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
            SDL_BlitSurface(s, nullptr, out, &dst);
        }
    }
    for (SDL_Surface* s : rendered) SDL_FreeSurface(s);
    return out;
}

// Steps down one pixel at a time until no word is wider than the box and the height fits. The
// smallest size is returned without being measured, so the text may still be too large there;
// FitLine handles the single-line case.
int TextCache::FitSize(const std::string& text, int fontIndex, int pixelSize, float lineSpacing, int wrapWidth,
                       int maxHeight) {
    const int smallest = std::max(1, static_cast<int>(std::lround(static_cast<float>(pixelSize) * kMinFitScale)));
    for (int size = pixelSize; size > smallest; --size) {
        const Extent extent = Measure(text, fontIndex, size, lineSpacing, wrapWidth);
        if (!extent.cut && extent.height <= maxHeight) return size;
    }
    return smallest;
}

std::string TextCache::FitLine(const std::string& text, int fontIndex, int pixelSize, float lineSpacing,
                               int wrapWidth, int maxHeight) {
    if (wrapWidth <= 0 || maxHeight <= 0 || text.find('\n') != std::string::npos) return text;
    const Extent extent = Measure(text, fontIndex, pixelSize, lineSpacing, wrapWidth);
    if (!extent.cut && extent.height <= maxHeight) return text;
    TTF_Font* font = Font(fontIndex, pixelSize, text);
    // Text is shortened only where the box has no room for a second line. With pitch 30 and face
    // height 28, two lines need 58, so a box 40 high gets an ellipsis and one 60 high keeps the
    // whole text.
    if (!font || LinePitch(font, lineSpacing) + TTF_FontHeight(font) <= maxHeight) return text;
    static constexpr std::string_view kEllipsis = "\u2026";
    const auto width = [font](const std::string& s) {
        int w = 0;
        TTF_SizeUTF8(font, s.c_str(), &w, nullptr);
        return w;
    };
    std::string start = text;
    while (!start.empty()) {
        // Back one whole code point, then past the spaces before it.
        while (!start.empty() && (static_cast<unsigned char>(start.back()) & 0xC0) == 0x80) start.pop_back();
        // Removes the lead byte once its continuation bytes (10xxxxxx) are gone, so no character
        // is left half cut: for é, A9 goes first and then C3.
        if (!start.empty()) start.pop_back();
        while (!start.empty() && start.back() == ' ') start.pop_back();
        if (width(start + std::string(kEllipsis)) <= wrapWidth) break;
    }
    // When not even one character fits beside it, the ellipsis stands alone.
    return start + std::string(kEllipsis);
}

// The pointer stays valid until EndFrame drops the entry. Failures are not stored, so the next
// call tries again.
const TextCache::Entry* TextCache::Get(const std::string& text, int fontIndex, int pixelSize, float lineSpacing,
                                       int wrapWidth, Align align, int maxHeight) {
    if (text.empty()) return nullptr;
    // The text comes last, so a '|' inside it can't be confused with a separator. Line spacing is
    // rounded to hundredths, which lets 1.2 and 1.204 share one texture.
    std::string key = std::to_string(pixelSize) + '|' + std::to_string(std::lround(lineSpacing * 100.f)) + '|' +
                      std::to_string(wrapWidth) + '|' + std::to_string(maxHeight) + '|' +
                      std::to_string(static_cast<int>(align)) + '|' + std::to_string(fontIndex) + '|' + text;
    if (auto it = entries_.find(key); it != entries_.end()) {
        it->second.lastUsed = frame_;
        return &it->second;
    }
    std::string shown = text;
    if (maxHeight > 0) {
        // The key was built from the requested size and full text before this point. The same
        // request therefore finds the fitted result without searching again.
        pixelSize = FitSize(text, fontIndex, pixelSize, lineSpacing, wrapWidth, maxHeight);
        shown = FitLine(text, fontIndex, pixelSize, lineSpacing, wrapWidth, maxHeight);
    }
    SDL_Surface* surface = Render(shown, fontIndex, pixelSize, lineSpacing, wrapWidth, align);
    if (!surface) return nullptr;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
    Entry e{texture, surface->w, surface->h, frame_};
    SDL_FreeSurface(surface);
    if (!texture) {
        Debug::LogError(std::string("[Render] text texture not made: ") + SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    ++made_;
    return &entries_.emplace(std::move(key), e).first->second;
}

// Meant to be called once a frame, after drawing, because it may destroy textures whose entries
// were handed out earlier. A hit in Get renews the stamp compared here.
void TextCache::EndFrame() {
    ++frame_;
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (frame_ - it->second.lastUsed > static_cast<std::uint64_t>(kKeepFrames)) {
            SDL_DestroyTexture(it->second.texture);
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace engine
