#include "engine/sdl/SpriteTextures.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstring>

#include "engine/Debug.h"
#include "engine/FileSystem.h"
#include "engine/Json.h"
#include "engine/Resources.h"
#include "engine/RuntimeSprites.h"
#include "engine/sdl/TextCache.h"

namespace engine {

namespace {
Uint8 Byte(float v) { return static_cast<Uint8>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); }
} // namespace

SpriteTextures::SpriteTextures(SDL_Renderer* renderer, PlaceholderArt art, TextCache& text)
    : renderer_(renderer), art_(std::move(art)), text_(text) {
    if (!Resources::Exists("sprites/slices.json")) return;
    const auto table = Resources::LoadText("sprites/slices.json");
    const Json slices = table ? Json::parse(table.value(), nullptr, false) : Json();
    if (!slices.is_object()) {
        Debug::LogWarning("[Render] sprites/slices.json is not a table of borders; every picture is stretched whole");
        return;
    }
    for (const auto& [name, border] : slices.items())
        if (border.is_number_integer() && border.get<int>() > 0) borders_[name] = border.get<int>();
}

SpriteTextures::~SpriteTextures() {
    for (auto& [name, e] : entries_) SDL_DestroyTexture(e.texture);
    for (auto& [name, sizes] : exact_)
        for (auto& [size, e] : sizes) SDL_DestroyTexture(e.texture);
}

SDL_Surface* SpriteTextures::LoadImage(std::string_view name) const {
    // A picture made while the game runs (a downloaded portrait) is drawn from its pixels.
    if (const RgbaImage* runtime = RuntimeSprites::Find(name)) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, runtime->width, runtime->height, 32, SDL_PIXELFORMAT_RGBA32);
        if (!s) return nullptr;
        const auto rowBytes = static_cast<std::size_t>(runtime->width) * 4u;
        for (int y = 0; y < runtime->height; ++y)
            std::memcpy(static_cast<Uint8*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch,
                        runtime->pixels.data() + static_cast<std::size_t>(y) * rowBytes, rowBytes);
        return s;
    }
    // The baked pictures live in the generated root, searched before the asset root.
    const auto file = Resources::Find("sprites/" + std::string(name) + ".png");
    if (!file || !std::filesystem::is_regular_file(*file)) return nullptr;
    SDL_Surface* s = IMG_Load(file->c_str());
    if (!s) Debug::LogWarning("[Render] sprite image " + file->string() + " not read: " + IMG_GetError());
    return s;
}

SDL_Surface* SpriteTextures::ScaledImage(std::string_view name, int size) const {
    SDL_Surface* image = LoadImage(name);
    if (!image) return nullptr;
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(image, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(image);
    SDL_Surface* scaled = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_RGBA32);
    if (rgba && scaled && SDL_SoftStretchLinear(rgba, nullptr, scaled, nullptr) != 0) {
        SDL_FreeSurface(scaled);
        scaled = nullptr;
    }
    SDL_FreeSurface(rgba);
    return scaled;
}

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
            const Color shade = (look.letterColor.r + look.letterColor.g + look.letterColor.b) > 1.5f
                                    ? Color{0.f, 0.f, 0.f, 0.55f}
                                    : Color{1.f, 1.f, 1.f, 0.55f};
            const SDL_Color bg{Byte(shade.r), Byte(shade.g), Byte(shade.b), Byte(shade.a)};
            // A soft contrasting rim first, then the letter, so it reads on any fill.
            TTF_SetFontOutline(font, 2);
            SDL_Surface* rim = TTF_RenderUTF8_Blended(font, look.letter.c_str(), bg);
            TTF_SetFontOutline(font, 0);
            SDL_Surface* glyph = TTF_RenderUTF8_Blended(font, look.letter.c_str(), fg);
            if (rim) {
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

const SpriteTextures::Entry* SpriteTextures::Get(std::string_view name, float drawnPixels) {
    const std::string key(name);
    auto it = entries_.find(key);
    if (it == entries_.end()) {
        SDL_Surface* image = LoadImage(name);
        if (!image && !name.empty() && !RuntimeSprites::Find(name))
            Debug::LogWarning("[Render] no picture for sprite " + FileSystem::PrintableName(name) +
                              ": drawn as a placeholder");
        it = entries_.emplace(key, image ? MakeTexture(image, false, name) : MakeTexture(MakePlaceholder(name), true, name))
                 .first;
        if (const auto border = borders_.find(key); border != borders_.end() && !it->second.placeholder)
            it->second.border = std::min(border->second, std::min(it->second.width, it->second.height) / 2);
    }
    const Entry& base = it->second;
    if (!base.texture) return nullptr;
    const int size = static_cast<int>(std::lround(drawnPixels));
    if (size < 8 || size > 256 || size == base.width || base.width != base.height) return &base;
    auto& sizes = exact_[key];
    for (const auto& [s, e] : sizes)
        if (s == size) return e.texture ? &e : &base;
    if (static_cast<int>(sizes.size()) >= kMaxExactSizes) return &base;
    sizes.emplace_back(size, MakeTexture(base.placeholder ? MakePlaceholder(name, size) : ScaledImage(name, size),
                                         base.placeholder, name));
    return sizes.back().second.texture ? &sizes.back().second : &base;
}

} // namespace engine
