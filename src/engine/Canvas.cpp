/*
 * Works out where UI rects land on the screen and which canvas governs scaling and sorting.
 * Compute climbs from an object to its topmost canvas, where RootPlacement supplies the first
 * placement, then derives each child's placement from its parent's on the way back. A missing
 * rect, parent or camera along that path yields no placement for everything below it. The
 * reference resolution and match value are shared by all canvases and enter through
 * ScreenScaleFactor.
 */
#include "engine/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/Camera.h"

namespace engine {

namespace {
struct CanvasSettings {
    Vector2 reference{720.f, 1280.f};
    float match = 0.f;
};
CanvasSettings settings;

// The search starts at the parent, so the object's own canvas is not counted.
const Canvas* CanvasAbove(const GameObject& o) {
    return o.parent() ? o.parent()->GetComponentInParent<Canvas>() : nullptr;
}

std::optional<RectLayout::Placement> Compute(const GameObject& o, RectLayout::Cache* cache);

std::optional<RectLayout::Placement> RootPlacement(const GameObject& o, const Canvas& canvas) {
    RectLayout::Placement p;
    if (canvas.renderMode != RenderMode::WorldSpace) {
        const float sf = Canvas::ScreenScaleFactor();
        const Vector2 screen{static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
        // On a 1440 x 2560 screen with factor 2 the canvas is 720 x 1280 units; its local rect
        // starts at (-360, -640) and its offset is the screen centre, (720, 1280).
        const Vector2 size = screen / sf;
        p.scale = {sf, sf};
        p.offset = screen * 0.5f;
        p.local = {-size.x * 0.5f, -size.y * 0.5f, size.x, size.y};
        return p;
    }
    const Camera* cam = Camera::main();
    if (!cam || !o.transform().rect) return std::nullopt;
    const RectData& r = *o.transform().rect;
    const float k = cam->worldUnitsPerPixel();
    const Vector3 pos = o.transform().position();
    const Vector3 lossy = o.transform().lossyScale();
    const Vector3 screenPos = cam->WorldToScreenPoint(pos);
    // World units become pixels: with k = 0.0078125, a lossy scale of 0.01 gives 1.28 pixels per
    // canvas unit.
    p.scale = {lossy.x / k, lossy.y / k};
    p.offset = {screenPos.x, screenPos.y};
    p.local = {-r.pivot.x * r.sizeDelta.x, -r.pivot.y * r.sizeDelta.y, r.sizeDelta.x, r.sizeDelta.y};
    return p;
}

std::optional<RectLayout::Placement> Compute(const GameObject& o, RectLayout::Cache* cache) {
    // A nested canvas falls through and is laid out like any other rect.
    if (const Canvas* canvas = o.GetComponent<Canvas>(); canvas && !CanvasAbove(o)) return RootPlacement(o, *canvas);
    if (!o.transform().rect || !o.parent()) return std::nullopt;
    // With a cache, siblings share one computation of their ancestors; without one, the whole
    // chain is worked out again on each call.
    const auto parent = cache ? cache->Get(*o.parent()) : Compute(*o.parent(), nullptr);
    if (!parent) return std::nullopt;

    const RectData& r = *o.transform().rect;
    const Rect& pr = parent->local;
    // In a parent rect (-360, -640, 720, 1280), anchors (0, 1) to (1, 1) give corners (-360, 640)
    // and (360, 640). A sizeDelta of (0, 100) makes the size 720 x 100, and pivot (0.5, 1) with no
    // further offset sits at (0, 640).
    const Vector2 amin{pr.x + pr.width * r.anchorMin.x, pr.y + pr.height * r.anchorMin.y};
    const Vector2 amax{pr.x + pr.width * r.anchorMax.x, pr.y + pr.height * r.anchorMax.y};
    const Vector2 size{amax.x - amin.x + r.sizeDelta.x, amax.y - amin.y + r.sizeDelta.y};
    const Vector3& lp = o.transform().localPosition;
    const Vector2 pivotAt{amin.x + (amax.x - amin.x) * r.pivot.x + r.anchoredPosition.x + lp.x,
                          amin.y + (amax.y - amin.y) * r.pivot.y + r.anchoredPosition.y + lp.y};
    const Vector3& ls = o.transform().localScale;

    RectLayout::Placement p;
    p.scale = {parent->scale.x * ls.x, parent->scale.y * ls.y};
    p.offset = parent->ToScreen(pivotAt);
    p.local = {-r.pivot.x * size.x, -r.pivot.y * size.y, size.x, size.y};
    return p;
}

} // namespace

// ---- Canvas ----

bool Canvas::isRootCanvas() const { return CanvasAbove(*gameObject()) == nullptr; }

Canvas* Canvas::rootCanvas() {
    Canvas* root = this;
    // Climbs the full chain without stopping at the first canvas, so the last one found is the
    // topmost.
    for (GameObject* o = gameObject()->parent(); o; o = o->parent())
        if (auto* c = o->GetComponent<Canvas>()) root = c;
    return root;
}

const Canvas* Canvas::sortingCanvas() const {
    const Canvas* c = this;
    // Ends at the first overriding canvas on the way up, or at the root even when that does not
    // override.
    while (!c->overrideSorting) {
        const Canvas* above = CanvasAbove(*c->gameObject());
        if (!above) break;
        c = above;
    }
    return c;
}

void Canvas::SetReferenceResolution(Vector2 size) {
    // A size that is not positive is ignored, as both sides are divisors inside a logarithm.
    if (size.x > 0.f && size.y > 0.f) settings.reference = size;
}
Vector2 Canvas::referenceResolution() { return settings.reference; }
void Canvas::SetMatchWidthOrHeight(float match) { settings.match = Mathf::Clamp01(match); }
float Canvas::matchWidthOrHeight() { return settings.match; }

float Canvas::ScreenScaleFactor() {
    const float w = std::log2(static_cast<float>(Screen::width()) / settings.reference.x);
    const float h = std::log2(static_cast<float>(Screen::height()) / settings.reference.y);
    // Blending logarithms makes opposite ratios cancel: width ratio 2 and height ratio 0.5 at
    // match 0.5 give exponents 1 and -1, hence a factor of 1.
    return std::exp2(Mathf::LerpUnclamped(w, h, settings.match));
}

void Canvas::ResetForTest() { settings = CanvasSettings{}; }

// ---- RectLayout ----

Rect RectLayout::Placement::screen() const {
    const Vector2 a = ToScreen({local.x, local.y});
    const Vector2 b = ToScreen({local.x + local.width, local.y + local.height});
    // A negative scale swaps the corners, so the minimum and absolute difference keep width and
    // height from going negative.
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
}

std::optional<RectLayout::Placement> RectLayout::Cache::Get(const GameObject& o) {
    if (auto it = map_.find(&o); it != map_.end()) return it->second;
    auto p = Compute(o, this);
    // Failures are stored too. Compute may have added ancestors to the map meanwhile, so the
    // earlier iterator is not reused. Entries are not refreshed when objects move.
    map_.emplace(&o, p);
    return p;
}

std::optional<RectLayout::Placement> RectLayout::Place(const GameObject& o) { return Compute(o, nullptr); }

std::optional<Rect> RectLayout::ScreenRect(const GameObject& o) {
    auto p = Place(o);
    if (!p) return std::nullopt;
    return p->screen();
}

std::optional<Vector2> RectLayout::Size(const GameObject& o) {
    auto p = Place(o);
    if (!p) return std::nullopt;
    return Vector2{p->local.width, p->local.height};
}

} // namespace engine
