/*
 * Finds or makes the SDL texture for a sprite name and keeps it in two caches. The first holds one
 * texture per name at its natural size, built from runtime pixels, a PNG or a drawn placeholder.
 * The second holds copies resampled to an exact pixel size, made from the same sources once a size
 * is asked for again. Surfaces are the working form in between: the loaders hand one over, and the
 * upload step frees it. A frame counter, advanced by the end-of-frame call, ages the sized copies
 * and the notes of sizes asked once, while the natural-size textures stay until destruction.
 */
#include "engine/sdl/SpriteTextures.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/Debug.h"
#include "engine/FileSystem.h"
#include "engine/Json.h"
#include "engine/Resources.h"
#include "engine/RuntimeSprites.h"
#include "engine/sdl/TextCache.h"

namespace engine {

namespace {
// The clamp keeps the cast in range and the added 0.5 rounds to nearest: 0.5 gives 127.5 + 0.5 =
// 128.
Uint8 Byte(float v) { return static_cast<Uint8>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); }
} // namespace

// A missing border table is normal and passes silently, leaving borders_ empty. The parse runs
// with exceptions off, so broken JSON comes back as a value that is no object and ends in the same
// warning as a file that could not be read.
SpriteTextures::SpriteTextures(SDL_Renderer* renderer, PlaceholderArt art, TextCache& text)
    : renderer_(renderer), art_(std::move(art)), text_(text) {
    if (!Resources::Exists("sprites/slices.json")) return;
    const auto table = Resources::LoadText("sprites/slices.json");
    const Json slices = table ? Json::parse(table.value(), nullptr, false) : Json();
    if (!slices.is_object()) {
        Debug::LogWarning("[Render] sprites/slices.json is not a table of borders; every picture is stretched whole");
        return;
    }
    // Entries that are not positive integers are skipped, which leaves those pictures at border 0.
    for (const auto& [name, border] : slices.items())
        if (border.is_number_integer() && border.get<int>() > 0) borders_[name] = border.get<int>();
}

// Must run while the renderer is alive, because destroying an SDL renderer frees its textures too.
// No texture sits in both maps: Sized returns a base texture without storing it, so nothing is
// destroyed twice.
SpriteTextures::~SpriteTextures() {
    for (auto& [name, e] : entries_) SDL_DestroyTexture(e.texture);
    for (auto& [key, sized] : sized_) SDL_DestroyTexture(sized.entry.texture);
}

// The caller owns the surface. Null means that the name has no usable picture, which Get answers
// with a placeholder. Runtime pixels are looked up first, so they win over a baked file of the
// same name.
SDL_Surface* SpriteTextures::LoadImage(std::string_view name) const {
    // A picture made while the game runs (a downloaded portrait) is drawn from its pixels.
    if (const RgbaImage* runtime = RuntimeSprites::Find(name)) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, runtime->width, runtime->height, 32, SDL_PIXELFORMAT_RGBA32);
        if (!s) return nullptr;
        const auto rowBytes = static_cast<std::size_t>(runtime->width) * 4u;
        // Copied row by row because SDL may pad the surface's rows: its pitch can be larger than
        // width * 4, while the source rows are tightly packed.
        for (int y = 0; y < runtime->height; ++y)
            std::memcpy(static_cast<Uint8*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch,
                        runtime->pixels.data() + static_cast<std::size_t>(y) * rowBytes, rowBytes);
        return s;
    }
    // The baked pictures live in the generated root, searched before the asset root.
    const auto file = Resources::Find("sprites/" + std::string(name) + ".png");
    // An absent file is not logged here, as Get warns about it; only a file that exists but can't
    // be decoded gets its own line below.
    if (!file || !std::filesystem::is_regular_file(*file)) return nullptr;
    SDL_Surface* s = IMG_Load(file->c_str());
    if (!s) Debug::LogWarning("[Render] sprite image " + file->string() + " not read: " + IMG_GetError());
    return s;
}

// Corners shrink when the target's short side is below the picture's. A 100x60 picture with border
// 20 drawn at 200x30 has k = 30 / 60 = 0.5 and corners of 10: source columns 0, 20, 80, 100 go to
// 0, 10, 190, 200, and source rows 0, 20, 40, 60 go to 0, 10, 20, 30. Edges are rounded, not
// widths, so that a piece ends exactly where the next begins.
std::array<SpriteTextures::Slice, 9> SpriteTextures::Slices(const Entry& tex, float x, float y, float w, float h) {
    const float b = static_cast<float>(tex.border);
    const float k = std::min(1.f, std::min(w, h) / static_cast<float>(std::min(tex.width, tex.height)));
    const float c = b * k;
    const int sx[4] = {0, tex.border, tex.width - tex.border, tex.width};
    const int sy[4] = {0, tex.border, tex.height - tex.border, tex.height};
    const auto at = [](float v) { return static_cast<int>(std::lround(v)); };
    const int dx[4] = {at(x), at(x + c), at(x + w - c), at(x + w)};
    const int dy[4] = {at(y), at(y + c), at(y + h - c), at(y + h)};
    std::array<Slice, 9> slices;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            slices[static_cast<std::size_t>(row * 3 + col)] = {
                {sx[col], sy[row], sx[col + 1] - sx[col], sy[row + 1] - sy[row]},
                {dx[col], dy[row], std::max(0, dx[col + 1] - dx[col]), std::max(0, dy[row + 1] - dy[row])}};
    return slices;
}

// Builds the resampled surface, which the caller frees, or returns null with everything released.
// With border 0 a sliced request has only its middle piece non-empty, so it comes out stretched
// whole.
SDL_Surface* SpriteTextures::SizedImage(std::string_view name, const Entry& base, int width, int height, bool sliced) {
    // A placeholder is drawn again at the size, so that its letter stays sharp.
    SDL_Surface* image = base.placeholder ? MakePlaceholder(name, std::max(width, height)) : LoadImage(name);
    if (!image) return nullptr;
    // SDL's linear stretch needs both surfaces in one 32-bit format, so the picture is converted
    // to the format of `out` first.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(image, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(image);
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    bool ok = rgba && out;
    // The picture already has the size, as a square placeholder drawn at 64 for 64x64 does. After
    // the swap `out` is the picture, and the blank surface is the one freed below.
    if (ok && rgba->w == width && rgba->h == height && !sliced) {
        std::swap(rgba, out);
    } else if (ok && !sliced) {
        ok = SDL_SoftStretchLinear(rgba, nullptr, out, nullptr) == 0;
    } else if (ok) {
        SDL_FillRect(out, nullptr, 0);
        for (const Slice& slice : Slices(base, 0.f, 0.f, static_cast<float>(width), static_cast<float>(height))) {
            if (slice.from.w <= 0 || slice.from.h <= 0 || slice.to.w <= 0 || slice.to.h <= 0) continue;
            // Each piece on its own first, as the scaled draw does: the stretch reads nothing past its edge.
            SDL_Surface* piece =
                SDL_CreateRGBSurfaceWithFormat(0, slice.from.w, slice.from.h, 32, SDL_PIXELFORMAT_RGBA32);
            SDL_Rect from{slice.from.x, slice.from.y, slice.from.w, slice.from.h};
            SDL_Rect to{slice.to.x, slice.to.y, slice.to.w, slice.to.h};
            // Plain copy instead of blending: blending onto the empty piece would mix
            // half-transparent pixels with black and darken the picture's soft edges.
            SDL_SetSurfaceBlendMode(rgba, SDL_BLENDMODE_NONE);
            ok = piece && SDL_BlitSurface(rgba, &from, piece, nullptr) == 0 &&
                 SDL_SoftStretchLinear(piece, nullptr, out, &to) == 0;
            SDL_FreeSurface(piece);
            if (!ok) break;
        }
    }
    SDL_FreeSurface(rgba);
    if (!ok) {
        SDL_FreeSurface(out);
        return nullptr;
    }
    return out;
}

// The side is clamped to 4..1024, so the surface can differ from the size asked for; SizedImage
// stretches it when it does.
SDL_Surface* SpriteTextures::MakePlaceholder(std::string_view name, int size) {
    const PlaceholderLook look = art_.Resolve(name);
    const int n = std::clamp(size, 4, 1024);
    auto pixels = PlaceholderArt::Rasterise(look, n);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, n, n, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    for (int y = 0; y < n; ++y)
        std::memcpy(static_cast<Uint8*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch,
                    pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(n) * 4u,
                    static_cast<std::size_t>(n) * 4u);

    if (!look.letter.empty()) {
        // Letters shrink to fit: "TNT" as well as "R".
        int fontSize = n * 46 / 100;
        TTF_Font* font = nullptr;
        int w = 0, h = 0;
        for (; fontSize >= 8; fontSize -= 4) {
            font = text_.Font(0, fontSize);
            if (!font) break;
            TTF_SizeUTF8(font, look.letter.c_str(), &w, &h);
            if (w <= n * 62 / 100) break;
        }
        if (font) {
            const SDL_Color fg{Byte(look.letterColor.r), Byte(look.letterColor.g), Byte(look.letterColor.b),
                               Byte(look.letterColor.a)};
            // The channel sum ranges from 0 to 3: a letter brighter than the middle gets a dark
            // rim, any other a light one.
            const Color shade = (look.letterColor.r + look.letterColor.g + look.letterColor.b) > 1.5f
                                    ? Color{0.f, 0.f, 0.f, 0.55f}
                                    : Color{1.f, 1.f, 1.f, 0.55f};
            const SDL_Color bg{Byte(shade.r), Byte(shade.g), Byte(shade.b), Byte(shade.a)};
            // A soft contrasting rim first, then the letter, so it reads on any fill.
            TTF_SetFontOutline(font, 2);
            SDL_Surface* rim = TTF_RenderUTF8_Blended(font, look.letter.c_str(), bg);
            // The font is shared through TextCache, so the outline has to go back to 0 or other
            // text rendered with it would be outlined too.
            TTF_SetFontOutline(font, 0);
            SDL_Surface* glyph = TTF_RenderUTF8_Blended(font, look.letter.c_str(), fg);
            if (rim) {
                // Rim and letter are each centred by their own size, which keeps the larger rim
                // even around the letter.
                SDL_Rect dst{(n - rim->w) / 2, (n - rim->h) / 2, rim->w, rim->h};
                SDL_BlitSurface(rim, nullptr, s, &dst);
            }
            if (glyph) {
                SDL_Rect dst{(n - glyph->w) / 2, (n - glyph->h) / 2, glyph->w, glyph->h};
                SDL_BlitSurface(glyph, nullptr, s, &dst);
            }
            SDL_FreeSurface(rim);
            SDL_FreeSurface(glyph);
        }
    }
    return s;
}

// Takes ownership of `s` and frees it, whether or not the upload works. A null surface is accepted
// and gives an entry without a texture.
SpriteTextures::Entry SpriteTextures::MakeTexture(SDL_Surface* s, bool placeholder, std::string_view name) {
    Entry e;
    e.placeholder = placeholder;
    if (s) {
        e.texture = SDL_CreateTextureFromSurface(renderer_, s);
        e.width = s->w;
        e.height = s->h;
        SDL_FreeSurface(s);
    }
    if (e.texture) {
        SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(e.texture, SDL_ScaleModeLinear);
    } else {
        Debug::LogError("[Render] no texture for sprite " + FileSystem::PrintableName(name) + ": " + SDL_GetError());
    }
    return e;
}

// Failed entries are stored as well, so a broken name is neither loaded nor logged again each
// frame. Entries are not erased before destruction and the map keeps its elements in place, so the
// returned pointer stays valid as long as this object.
const SpriteTextures::Entry* SpriteTextures::Get(std::string_view name) {
    const std::string key(name);
    auto it = entries_.find(key);
    if (it == entries_.end()) {
        SDL_Surface* image = LoadImage(name);
        if (!image && !name.empty() && !RuntimeSprites::Find(name))
            Debug::LogWarning("[Render] no picture for sprite " + FileSystem::PrintableName(name) +
                              ": drawn as a placeholder");
        it = entries_.emplace(key, image ? MakeTexture(image, false, name) : MakeTexture(MakePlaceholder(name), true, name))
                 .first;
        // Capped at half the short side so that opposite corners can't overlap: border 40 on a
        // 64x48 picture becomes 24.
        if (const auto border = borders_.find(key); border != borders_.end() && !it->second.placeholder)
            it->second.border = std::min(border->second, std::min(it->second.width, it->second.height) / 2);
    }
    return it->second.texture ? &it->second : nullptr;
}

const SpriteTextures::Entry* SpriteTextures::Sized(std::string_view name, int width, int height, bool sliced) {
    if (width <= 0 || height <= 0 || width > 2048 || height > 2048) return nullptr;
    std::string key = std::to_string(width) + 'x' + std::to_string(height) + (sliced ? "s|" : "|");
    key += name;
    if (auto it = sized_.find(key); it != sized_.end()) {
        it->second.lastUsed = frame_;
        return it->second.entry.texture ? &it->second.entry : nullptr;
    }
    // A size seen once may be a frame of a tween; one asked again is worth its texture.
    if (askedOnce_.emplace(key, frame_).second || sized_.size() >= kMaxSized) return nullptr;
    askedOnce_.erase(key);
    const Entry* base = Get(name);
    if (!base) return nullptr;
    if (!sliced && base->width == width && base->height == height) return base;
    Entry made = MakeTexture(SizedImage(name, *base, width, height, sliced), base->placeholder, name);
    made.border = 0; // its slices are in place
    // A failed texture is stored too, and stops further attempts for as long as the size keeps
    // being asked for.
    auto& slot = sized_[key];
    slot = {made, frame_};
    return slot.entry.texture ? &slot.entry : nullptr;
}

// Pointers from Sized may dangle after this call, so they should not be held across frames. A copy
// last used in frame 10 survives until the counter reaches 131.
void SpriteTextures::EndFrame() {
    ++frame_;
    const auto stale = [this](std::uint64_t used) { return frame_ - used > static_cast<std::uint64_t>(kKeepFrames); };
    for (auto it = sized_.begin(); it != sized_.end();) {
        if (stale(it->second.lastUsed)) {
            SDL_DestroyTexture(it->second.entry.texture);
            it = sized_.erase(it);
        } else {
            ++it;
        }
    }
    std::erase_if(askedOnce_, [&](const auto& asked) { return stale(asked.second); });
}

} // namespace engine
