/*
 * Draws one frame into an SDL renderer: the background, then the world's sprites, then the UI,
 * with the Letterbox passed in mapping design units to window pixels. Sprites and UI graphics are
 * each collected first, sorted bottom first and drawn in that order, with the clip rect changing
 * along the way. UiWalker carries canvas, alpha and clip down the object trees and leaves a flat
 * list, so the drawing methods need no look at parents. The text and sprite helpers supply the
 * textures and hear of the frame's end only after the last draw.
 */
#include "engine/sdl/PresentationRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <vector>

#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Renderers.h"
#include "engine/SpriteClip.h"
#include "engine/UIControls.h"

namespace engine {

namespace {

// Adding 0.5 rounds to the nearest byte: 0.5 becomes 128. The clamp comes first, as a value
// outside 0..1 would not fit the byte.
Uint8 Byte(float v) { return static_cast<Uint8>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); }

// SDL keeps these values on the texture until they are set again, so each draw of a shared texture
// has to set its own.
void Tint(SDL_Texture* t, Color c, float alpha) {
    SDL_SetTextureColorMod(t, Byte(c.r), Byte(c.g), Byte(c.b));
    SDL_SetTextureAlphaMod(t, Byte(c.a * alpha));
}

// No rect in a means no limit yet, so b alone counts. Rects that don't meet give a size of 0,
// never a negative one: x 0..10 and 20..30 give x 20, width 0.
std::optional<Rect> Intersect(const std::optional<Rect>& a, Rect b) {
    if (!a) return b;
    const float x0 = std::max(a->x, b.x);
    const float y0 = std::max(a->y, b.y);
    const float x1 = std::min(a->x + a->width, b.x + b.width);
    const float y1 = std::min(a->y + a->height, b.y + b.height);
    return Rect{x0, y0, std::max(0.f, x1 - x0), std::max(0.f, y1 - y0)};
}

SDL_FRect ToSdl(Rect r) { return {r.x, r.y, r.width, r.height}; }

// Layer, z and clip are looked up once here, not again in each comparison of the sort. The
// pointers are borrowed for this one pass.
struct SpriteItem {
    const SpriteRenderer* renderer;
    int layer;
    float z;
    const SpriteClip* clip;
};

// A clip's world area as a rect of the design screen.
Rect ScreenArea(const Camera& cam, const SpriteClip& clip) {
    // Two opposite corners are mapped; min and fabs make a proper rect of them whichever ends up
    // lower or further left.
    const Rect w = clip.WorldArea();
    const Vector2 a = cam.WorldToScreenPoint({w.x, w.y, 0.f}).xy();
    const Vector2 b = cam.WorldToScreenPoint({w.x + w.width, w.y + w.height, 0.f}).xy();
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

} // namespace

// A graphic with all it inherits already worked out. index is its place in the walk and settles
// ties in sorting.
struct PresentationRenderer::UiItem {
    const Graphic* graphic = nullptr;
    bool overlay = false;
    int layer = 0;
    int order = 0;
    int index = 0;
    float alpha = 1.f;
    std::optional<Rect> clip; // design units
    RectLayout::Placement placement;
};

// Walks the UI trees as the pointer's ray cast does, so what is drawn on top is what
// takes the press.
class PresentationRenderer::UiWalker {
public:
    // Handed down by value, so what a node changes reaches its children but not its siblings.
    // While sortCanvas is null, nothing below is collected.
    struct Context {
        const Canvas* sortCanvas = nullptr;
        bool overlay = false;
        float alpha = 1.f;
        std::optional<Rect> clip;
    };

    std::vector<UiItem> items;

    void Walk(GameObject& o, Context ctx) {
        // Returning here leaves out the whole subtree, as does a disabled canvas below.
        if (o.destroyed() || !o.activeInHierarchy()) return;
        if (const Canvas* canvas = o.GetComponent<Canvas>()) {
            if (!canvas->enabled()) return;
            // A nested canvas sorts by its own layer and order only with overrideSorting;
            // otherwise its graphics stay with the canvas above.
            if (!ctx.sortCanvas || canvas->overrideSorting) ctx.sortCanvas = canvas;
            if (canvas->isRootCanvas()) ctx.overlay = canvas->renderMode == RenderMode::ScreenSpaceOverlay;
        }
        // Alphas multiply on the way down: 0.5 inside 0.5 leaves 0.25, unless ignoreParentGroups
        // starts afresh.
        if (const CanvasGroup* group = o.GetComponent<CanvasGroup>(); group && group->enabled())
            ctx.alpha = group->ignoreParentGroups ? group->alpha : ctx.alpha * group->alpha;
        // Counted before the children are walked, so at equal sorting a child is drawn over its
        // parent and a later sibling over an earlier one.
        const int myIndex = index_++;
        if (ctx.sortCanvas) {
            const Mask* mask = o.GetComponent<Mask>();
            const RectMask2D* rectMask = o.GetComponent<RectMask2D>();
            const bool masks = (mask && mask->enabled()) || (rectMask && rectMask->enabled());
            // Hiding the mask's own graphic doesn't stop it from clipping its children.
            const bool hideGraphic = mask && mask->enabled() && !mask->showMaskGraphic;
            std::optional<RectLayout::Placement> placed;
            if (const Graphic* g = o.GetComponent<Graphic>(); g && g->enabled() && !hideGraphic && ctx.alpha > 0.f) {
                placed = cache_.Get(o);
                if (placed) {
                    UiItem item;
                    item.graphic = g;
                    item.overlay = ctx.overlay;
                    item.layer = SortingLayers::IndexOf(ctx.sortCanvas->sortingLayerName);
                    item.order = ctx.sortCanvas->sortingOrder;
                    item.index = myIndex;
                    item.alpha = ctx.alpha;
                    item.clip = ctx.clip;
                    item.placement = *placed;
                    items.push_back(item);
                }
            }
            // This comes after the item has stored its clip, so a mask limits its children but not
            // its own graphic. Nested masks narrow each other through Intersect.
            if (masks) {
                if (!placed) placed = cache_.Get(o);
                ctx.clip = placed ? Intersect(ctx.clip, placed->screen()) : Rect{};
            }
        }
        for (std::size_t i = 0; i < o.children().size(); ++i) Walk(*o.children()[i], ctx);
    }

private:
    RectLayout::Cache cache_;
    int index_ = 0;
};

PresentationRenderer::PresentationRenderer(SDL_Renderer* renderer, PlaceholderArt art)
    : renderer_(renderer), text_(renderer), sprites_(renderer, std::move(art), text_) {}

// Without a clip the limit is the design area, which keeps drawing off the bars.
void PresentationRenderer::SetClip(const Rect* clip, const Letterbox& box) {
    Rect area = box.area();
    if (clip) {
        const Rect w = box.ToWindow(*clip);
        area = *Intersect(area, w);
    }
    // Rounds outwards, so that pixels partly covered are still drawn: x from 10.4 to 20.2 becomes
    // 10 to 21, a width of 11.
    const SDL_Rect r{static_cast<int>(std::floor(area.x)), static_cast<int>(std::floor(area.y)),
                     static_cast<int>(std::ceil(area.x + area.width) - std::floor(area.x)),
                     static_cast<int>(std::ceil(area.y + area.height) - std::floor(area.y))};
    SDL_RenderSetClipRect(renderer_, &r);
}

void PresentationRenderer::Draw(const Letterbox& box) {
    stats_ = {};
    // The clip and the blend mode outlast a frame. The old clip would cut the background short,
    // and the background is to replace old pixels, not mix with them.
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    const SDL_FRect area = ToSdl(box.area());
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    // The bars only where the design area leaves some: each pass over the target costs a full frame of pixels.
    if (area.x > 0.f || area.y > 0.f || area.x + area.w < static_cast<float>(width) ||
        area.y + area.h < static_cast<float>(height)) {
        SDL_SetRenderDrawColor(renderer_, Byte(kBars.r), Byte(kBars.g), Byte(kBars.b), 255);
        SDL_RenderClear(renderer_);
    }
    SDL_SetRenderDrawColor(renderer_, Byte(kBackground.r), Byte(kBackground.g), Byte(kBackground.b), 255);
    SDL_RenderFillRectF(renderer_, &area);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);

    // Without an engine the frame is just bars and background.
    if (Engine::HasCurrent()) {
        DrawWorld(box);
        DrawCanvases(box);
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
    text_.EndFrame();
    sprites_.EndFrame();
}

void PresentationRenderer::DrawWorld(const Letterbox& box) {
    const Camera* cam = Camera::main();
    if (!cam) return;
    std::vector<SpriteItem> items;
    // Most scenes have no clip: then no sprite looks up its parents for one.
    const bool anyClip = !FindObjectsOfType<SpriteClip>().empty();
    for (const SpriteRenderer* r : FindObjectsOfType<SpriteRenderer>()) {
        if (!r->enabled() || r->sprite.empty() || r->color.a <= 0.f) continue;
        items.push_back({r, SortingLayers::IndexOf(r->sortingLayerName), r->transform().position().z,
                         anyClip ? SpriteClip::Above(r->transform()) : nullptr});
    }
    // Bottom first; at equal sorting the one farther from the camera.
    std::stable_sort(items.begin(), items.end(), [](const SpriteItem& a, const SpriteItem& b) {
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.renderer->sortingOrder != b.renderer->sortingOrder)
            return a.renderer->sortingOrder < b.renderer->sortingOrder;
        // Sprites equal in all three keep the order they were found in, as the sort is stable.
        return a.z > b.z;
    });

    SetClip(nullptr, box);
    // Starts in step with the SetClip call above. From here the clip changes only where a sprite
    // has another SpriteClip than the one before it.
    const SpriteClip* clipped = nullptr;
    // Window pixels per world unit: window pixels per design pixel, divided by world units per
    // design pixel. A box scale of 0.5 and 0.01 units per pixel give 50.
    const float pixelsPerUnit = box.scale() / cam->worldUnitsPerPixel();
    for (const SpriteItem& item : items) {
        if (item.clip != clipped) {
            clipped = item.clip;
            const Rect area = clipped ? ScreenArea(*cam, *clipped) : Rect{};
            SetClip(clipped ? &area : nullptr, box);
        }
        const SpriteRenderer& r = *item.renderer;
        const Transform& t = r.transform();
        const Vector3 scale = t.lossyScale();
        const Vector2 native = SpriteSizes::Get(r.sprite);
        // Only the size of the scale counts here; its sign becomes a flip further down.
        const float w = std::fabs(native.x / kPixelsPerUnit * scale.x) * pixelsPerUnit;
        const float h = std::fabs(native.y / kPixelsPerUnit * scale.y) * pixelsPerUnit;
        if (w < 0.01f || h < 0.01f) continue;
        const Vector2 centre = box.ToWindow(cam->WorldToScreenPoint(t.position()).xy());
        const SDL_FRect dst{centre.x - w * 0.5f, centre.y - h * 0.5f, w, h};
        // Whole turns drop out, so 720 degrees counts as unturned and takes the cheaper copy.
        const float angle = std::fmod(t.rotationZ(), 360.f);
        const bool turned = std::fabs(angle) >= 0.01f;
        // The renderer draws into whole pixels: a texture of that size is copied unscaled, and a
        // turned one is sampled near one to one.
        const SpriteTextures::Entry* tex =
            turned && std::fabs(w - h) >= 0.5f
                ? nullptr
                : sprites_.Sized(r.sprite, static_cast<int>(std::lround(w)), static_cast<int>(std::lround(h)));
        // Reached by turned sprites whose sides differ by half a pixel or more, and when Sized
        // gives nothing; this texture is then scaled while it is drawn.
        if (!tex) tex = sprites_.Get(r.sprite);
        if (!tex) continue;
        int flip = SDL_FLIP_NONE;
        // A negative scale mirrors as well, so together with flipX the two cancel out.
        if (r.flipX != (scale.x < 0.f)) flip |= SDL_FLIP_HORIZONTAL;
        if (r.flipY != (scale.y < 0.f)) flip |= SDL_FLIP_VERTICAL;
        if (!turned) {
            Tint(tex->texture, r.color, 1.f);
            if (flip == SDL_FLIP_NONE)
                SDL_RenderCopyF(renderer_, tex->texture, nullptr, &dst);
            else
                SDL_RenderCopyExF(renderer_, tex->texture, nullptr, &dst, 0.0, nullptr,
                                  static_cast<SDL_RendererFlip>(flip));
        } else {
            // A turned quad: far cheaper than the software renderer's rotated copy.
            const float rad = angle * Mathf::Deg2Rad;
            const float c = std::cos(rad);
            const float sn = std::sin(rad);
            const SDL_Color tint{Byte(r.color.r), Byte(r.color.g), Byte(r.color.b), Byte(r.color.a)};
            const float u0 = (flip & SDL_FLIP_HORIZONTAL) ? 1.f : 0.f;
            const float v0 = (flip & SDL_FLIP_VERTICAL) ? 1.f : 0.f;
            // Rotates counter-clockwise about the centre. At 90 degrees the top right corner of a
            // 100 x 40 sprite, (50, 20), lands 20 left of the centre and 50 above it.
            auto corner = [&](float sx, float sy, float u, float v) {
                // sx, sy: -1 or 1 in sprite space (y up); the window's y runs down.
                const float lx = sx * w * 0.5f;
                const float ly = sy * h * 0.5f;
                return SDL_Vertex{{centre.x + lx * c - ly * sn, centre.y - (lx * sn + ly * c)}, tint, {u, v}};
            };
            // Clockwise from the top left. A flip swaps the texture's edges through u0 and v0 and
            // leaves the corners where they are.
            const SDL_Vertex quad[4] = {corner(-1.f, 1.f, u0, v0), corner(1.f, 1.f, 1.f - u0, v0),
                                        corner(1.f, -1.f, 1.f - u0, 1.f - v0), corner(-1.f, -1.f, u0, 1.f - v0)};
            const int indices[6] = {0, 1, 2, 0, 2, 3};
            // The vertices already carry the tint. A mod left by an earlier draw of this texture
            // would be multiplied in on top.
            SDL_SetTextureColorMod(tex->texture, 255, 255, 255);
            SDL_SetTextureAlphaMod(tex->texture, 255);
            SDL_RenderGeometry(renderer_, tex->texture, quad, 4, indices, 6);
        }
        ++stats_.sprites;
    }
}

void PresentationRenderer::DrawCanvases(const Letterbox& box) {
    UiWalker walker;
    Engine& e = Engine::Current();
    // One walker serves both scenes, so the index runs on: at equal sorting the persistent scene's
    // UI lies over the active scene's.
    for (Scene* scene : {&e.activeScene(), &e.persistentScene()})
        for (std::size_t i = 0; i < scene->roots().size(); ++i) walker.Walk(*scene->roots()[i], {});
    auto& items = walker.items;
    std::stable_sort(items.begin(), items.end(), [](const UiItem& a, const UiItem& b) {
        // Overlay canvases come last whatever their layer; the two differ here, so b.overlay says
        // whether a goes first.
        if (a.overlay != b.overlay) return b.overlay;
        if (a.layer != b.layer) return a.layer < b.layer;
        if (a.order != b.order) return a.order < b.order;
        return a.index < b.index;
    });
    for (const UiItem& item : items) {
        SetClip(item.clip ? &*item.clip : nullptr, box);
        // These tests are what the static_casts in DrawText and DrawImage rely on. A graphic of
        // another kind is not drawn.
        if (dynamic_cast<const Text*>(item.graphic)) DrawText(item, box);
        else if (dynamic_cast<const Image*>(item.graphic)) DrawImage(item, box);
    }
}

void PresentationRenderer::DrawImage(const UiItem& item, const Letterbox& box) {
    const auto& image = *static_cast<const Image*>(item.graphic);
    const float alpha = image.color.a * item.alpha;
    if (alpha <= 0.f) return;
    const Rect win = box.ToWindow(item.placement.screen());
    if (win.width <= 0.f || win.height <= 0.f) return;
    // fillAmount counts only for a filled image.
    const float fill = image.filled ? Mathf::Clamp01(image.fillAmount) : 1.f;
    if (fill <= 0.f) return;
    ++stats_.images;

    const SpriteTextures::Entry* tex = image.sprite.empty() ? nullptr : sprites_.Get(image.sprite);
    // A full radial image looks like a plain one and takes the simpler way.
    const bool radial = image.filled && image.fillMethod == Image::FillMethod::Radial360 && fill < 1.f;
    if (!radial) {
        SDL_FRect dst = ToSdl(win);
        SDL_Rect src{0, 0, tex ? tex->width : 0, tex ? tex->height : 0};
        if (image.filled && image.fillMethod == Image::FillMethod::Horizontal) {
            dst.w *= fill;
            // At least one column is kept, so a sliver of fill still has something to sample: 64
            // wide at 0.001 would round to 0.
            src.w = std::max(1, static_cast<int>(std::lround(static_cast<float>(src.w) * fill)));
        } else if (image.filled && image.fillMethod == Image::FillMethod::Vertical) {
            // Fills from the bottom up.
            dst.y += dst.h * (1.f - fill);
            // Must follow the line above, which needs the full height: 100 high at 0.25 starts 75
            // lower and is 25 tall.
            dst.h *= fill;
            // The kept rows are the picture's lowest, to match: of 64 rows at 0.25 it keeps 16,
            // from row 48 on.
            const int keep = std::max(1, static_cast<int>(std::lround(static_cast<float>(src.h) * fill)));
            src.y = src.h - keep;
            src.h = keep;
        }
        const bool sliced = tex && tex->border > 0 && !image.filled;
        // A sliced picture's edges fall on whole pixels; a plain one is drawn into whole pixels.
        const auto slices =
            sliced ? SpriteTextures::Slices(*tex, dst.x, dst.y, dst.w, dst.h) : std::array<SpriteTextures::Slice, 9>{};
        // The slices run row by row, so 0 is the top left, 2 the top right and 6 the bottom left.
        // Measured from their edges, the whole size agrees with the rounding of the pieces.
        const int wide = sliced ? slices[2].to.x + slices[2].to.w - slices[0].to.x : static_cast<int>(dst.w);
        const int high = sliced ? slices[6].to.y + slices[6].to.h - slices[0].to.y : static_cast<int>(dst.h);
        // Sized is asked for whole pictures only; a filled image needs the part in src and goes to
        // the plain copy below.
        const SpriteTextures::Entry* sized =
            tex && !image.filled ? sprites_.Sized(image.sprite, wide, high, sliced) : nullptr;
        if (sized && sliced) {
            // The slices in place in one texture of the whole size.
            const SDL_FRect at{static_cast<float>(slices[0].to.x), static_cast<float>(slices[0].to.y),
                               static_cast<float>(wide), static_cast<float>(high)};
            Tint(sized->texture, image.color, item.alpha);
            SDL_RenderCopyF(renderer_, sized->texture, nullptr, &at);
        } else if (sized) {
            Tint(sized->texture, image.color, item.alpha);
            SDL_RenderCopyF(renderer_, sized->texture, nullptr, &dst);
        } else if (sliced) {
            Tint(tex->texture, image.color, item.alpha);
            DrawSliced(*tex, dst);
        } else if (tex) {
            Tint(tex->texture, image.color, item.alpha);
            SDL_RenderCopyF(renderer_, tex->texture, &src, &dst);
        } else {
            // Taken for an image without a sprite, and also when Get finds no texture. There is
            // nothing to tint, so the draw colour carries the alpha of the groups itself.
            SDL_SetRenderDrawColor(renderer_, Byte(image.color.r), Byte(image.color.g), Byte(image.color.b),
                                   Byte(alpha));
            SDL_RenderFillRectF(renderer_, &dst);
        }
        return;
    }

    // Radial: a fan from the centre, starting at the bottom and turning clockwise.
    const int segments = std::max(2, static_cast<int>(std::ceil(fill * 48.f)));
    const SDL_Color color{Byte(image.color.r), Byte(image.color.g), Byte(image.color.b), Byte(alpha)};
    const float cx = win.x + win.width * 0.5f;
    const float cy = win.y + win.height * 0.5f;
    std::vector<SDL_Vertex> v;
    v.reserve(static_cast<std::size_t>(segments) * 3u);
    auto vertexAt = [&](float angle) {
        // angle 0 at the bottom, growing clockwise on screen.
        const float dx = -std::sin(angle);
        const float dy = std::cos(angle);
        // Out to the rect's edge, not a circle: a square gauge fills to its corners.
        const float k = 1.f / std::max(std::fabs(dx), std::fabs(dy));
        const float u = 0.5f + 0.5f * dx * k;
        const float w = 0.5f + 0.5f * dy * k;
        return SDL_Vertex{{win.x + win.width * u, win.y + win.height * w}, color, {u, w}};
    };
    const SDL_Vertex centre{{cx, cy}, color, {0.5f, 0.5f}};
    const float total = fill * 2.f * Mathf::PI;
    for (int i = 0; i < segments; ++i) {
        // The call below passes no indices, so each triangle repeats the centre. Neighbours
        // compute their shared edge from the same angle and leave no gap.
        v.push_back(centre);
        v.push_back(vertexAt(total * static_cast<float>(i) / static_cast<float>(segments)));
        v.push_back(vertexAt(total * static_cast<float>(i + 1) / static_cast<float>(segments)));
    }
    // As for a turned sprite, the colour is in the vertices and the texture's own mods must be
    // neutral.
    if (tex) {
        SDL_SetTextureColorMod(tex->texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(tex->texture, 255);
    }
    // With a null texture SDL fills the fan with the vertex colour alone.
    SDL_RenderGeometry(renderer_, tex ? tex->texture : nullptr, v.data(), static_cast<int>(v.size()), nullptr, 0);
}

// The piece by piece way, for when no texture of the whole size is at hand. Corners, edges and
// middle each go from their part of the picture to whole window pixels.
void PresentationRenderer::DrawSliced(const SpriteTextures::Entry& tex, const SDL_FRect& dst) {
    for (const SpriteTextures::Slice& slice : SpriteTextures::Slices(tex, dst.x, dst.y, dst.w, dst.h)) {
        const SDL_Rect src{slice.from.x, slice.from.y, slice.from.w, slice.from.h};
        const SDL_FRect piece{static_cast<float>(slice.to.x), static_cast<float>(slice.to.y),
                              static_cast<float>(slice.to.w), static_cast<float>(slice.to.h)};
        // A slice may have no area in the picture or on screen, and is left out.
        if (src.w > 0 && src.h > 0 && piece.w > 0.f && piece.h > 0.f)
            SDL_RenderCopyF(renderer_, tex.texture, &src, &piece);
    }
}

void PresentationRenderer::DrawText(const UiItem& item, const Letterbox& box) {
    const auto& text = *static_cast<const Text*>(item.graphic);
    const float alpha = text.color.a * item.alpha;
    if (text.text.empty() || alpha <= 0.f) return;
    const Rect win = box.ToWindow(item.placement.screen());
    // Height alone sets the font size: fontSize 32 at scale 1 in a box of scale 0.5 gives 16
    // pixels.
    const int pixelSize =
        static_cast<int>(std::lround(static_cast<float>(text.fontSize) * std::fabs(item.placement.scale.y) * box.scale()));
    if (pixelSize < 2) return;

    // The alignment values run row by row from the upper left: 5 gives column 2 and row 1, the
    // middle right.
    const int anchor = static_cast<int>(text.alignment);
    const int column = anchor % 3; // left, centre, right
    const int row = anchor / 3;    // upper, middle, lower
    const auto align = column == 0 ? TextCache::Align::Left
                                   : column == 1 ? TextCache::Align::Center : TextCache::Align::Right;
    // A narrow rect can round to 0, so both limits are held at 1 or more.
    const int wrap = std::max(1, static_cast<int>(std::lround(win.width)));
    const int height = std::max(1, static_cast<int>(std::lround(win.height)));
    // The colour is not passed here; Tint adds it when the texture is drawn.
    const TextCache::Entry* entry =
        text_.Get(text.text, text.fontIndex, pixelSize, text.lineSpacing, wrap, align, height);
    if (!entry) return;
    ++stats_.texts;

    const float w = static_cast<float>(entry->width);
    const float h = static_cast<float>(entry->height);
    // A text larger than its rect runs over on the side away from its anchor, or on both when
    // centred: 200 wide in 100 starts 50 left of the rect.
    float x = win.x;
    if (column == 1) x = win.x + (win.width - w) * 0.5f;
    if (column == 2) x = win.x + win.width - w;
    float y = win.y;
    if (row == 1) y = win.y + (win.height - h) * 0.5f;
    if (row == 2) y = win.y + win.height - h;
    // Whole pixels and the texture's own size make this a one to one copy, which keeps the letters
    // sharp.
    const SDL_FRect dst{std::round(x), std::round(y), w, h};
    Tint(entry->texture, text.color, item.alpha);
    SDL_RenderCopyF(renderer_, entry->texture, nullptr, &dst);
}

} // namespace engine
