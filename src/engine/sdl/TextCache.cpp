#include "engine/sdl/TextCache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

#include "engine/Debug.h"

namespace engine {

TextCache::TextCache(SDL_Renderer* renderer, std::string fontPath)
    : renderer_(renderer), fontPath_(std::move(fontPath)) {}

TextCache::~TextCache() {
    for (auto& [key, e] : entries_) SDL_DestroyTexture(e.texture);
    for (auto& [size, font] : fonts_) TTF_CloseFont(font);
}

bool TextCache::ok() {
    if (!fontChecked_) {
        fontChecked_ = true;
        fontOk_ = Font(0, 16) != nullptr;
    }
    return fontOk_;
}

TTF_Font* TextCache::Font(int /*fontIndex*/, int pixelSize) {
    pixelSize = std::clamp(pixelSize, 1, 512);
    if (auto it = fonts_.find(pixelSize); it != fonts_.end()) return it->second;
    if (fontChecked_ && !fontOk_) return nullptr;
    TTF_Font* font = TTF_OpenFont(fontPath_.c_str(), pixelSize);
    if (!font) {
        fontChecked_ = true;
        fontOk_ = false;
        Debug::LogError("[Render] font " + fontPath_ + " not opened: " + TTF_GetError() + "; text is not drawn");
        return nullptr;
    }
    fonts_[pixelSize] = font;
    return font;
}

std::vector<std::string> TextCache::Wrap(TTF_Font* font, const std::string& text, int wrapWidth) const {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('\n', start);
        const std::string paragraph = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (wrapWidth <= 0) {
            lines.push_back(paragraph);
        } else {
            // Greedy by words; a word wider than the box stands on its own line.
            std::string line;
            std::size_t pos = 0;
            while (pos <= paragraph.size()) {
                std::size_t space = paragraph.find(' ', pos);
                if (space == std::string::npos) space = paragraph.size();
                const std::string word = paragraph.substr(pos, space - pos);
                const std::string candidate = line.empty() ? word : line + " " + word;
                int w = 0;
                TTF_SizeUTF8(font, candidate.c_str(), &w, nullptr);
                if (w > wrapWidth && !line.empty()) {
                    lines.push_back(line);
                    line = word;
                } else {
                    line = candidate;
                }
                pos = space + 1;
            }
            lines.push_back(line);
        }
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

SDL_Surface* TextCache::Render(const std::string& text, int fontIndex, int pixelSize, float lineSpacing,
                               int wrapWidth, Align align) {
    if (text.empty()) return nullptr;
    TTF_Font* font = Font(fontIndex, pixelSize);
    if (!font) return nullptr;
    const std::vector<std::string> lines = Wrap(font, text, wrapWidth);

    const SDL_Color white{255, 255, 255, 255};
    std::vector<SDL_Surface*> rendered;
    int width = 1;
    for (const auto& line : lines) {
        SDL_Surface* s = line.empty() ? nullptr : TTF_RenderUTF8_Blended(font, line.c_str(), white);
        if (s) width = std::max(width, s->w);
        rendered.push_back(s);
    }
    if (wrapWidth > 0) width = std::max(width, wrapWidth);
    const int lineHeight = TTF_FontHeight(font);
    const int skip = std::max(1, static_cast<int>(std::lround(static_cast<float>(TTF_FontLineSkip(font)) *
                                                              std::max(0.f, lineSpacing))));
    const int height = std::max(1, skip * (static_cast<int>(lines.size()) - 1) + lineHeight);

    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (out) {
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

const TextCache::Entry* TextCache::Get(const std::string& text, int fontIndex, int pixelSize, float lineSpacing,
                                       int wrapWidth, Align align) {
    if (text.empty()) return nullptr;
    std::string key = std::to_string(pixelSize) + '|' + std::to_string(std::lround(lineSpacing * 100.f)) + '|' +
                      std::to_string(wrapWidth) + '|' + std::to_string(static_cast<int>(align)) + '|' +
                      std::to_string(fontIndex) + '|' + text;
    if (auto it = entries_.find(key); it != entries_.end()) {
        it->second.lastUsed = frame_;
        return &it->second;
    }
    SDL_Surface* surface = Render(text, fontIndex, pixelSize, lineSpacing, wrapWidth, align);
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
