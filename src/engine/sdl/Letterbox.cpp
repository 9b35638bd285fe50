/*
 * Maps between y-up design points and y-down window pixels with one scale and one centred area,
 * both computed at construction.
 */
#include "engine/sdl/Letterbox.h"

#include <algorithm>

namespace engine {

Letterbox::Letterbox(Vector2 design, int windowWidth, int windowHeight) : design_(design) {
    if (design_.x <= 0.f || design_.y <= 0.f) design_ = {720.f, 1280.f};
    const float w = static_cast<float>(std::max(1, windowWidth));
    const float h = static_cast<float>(std::max(1, windowHeight));
    // The smaller ratio fits both ways: 720x1280 in 1920x1080 gives 0.84375, an area of 607.5 by
    // 1080 at x 656.25.
    scale_ = std::min(w / design_.x, h / design_.y);
    const float aw = design_.x * scale_;
    const float ah = design_.y * scale_;
    area_ = {(w - aw) * 0.5f, (h - ah) * 0.5f, aw, ah};
}

Vector2 Letterbox::ToWindow(Vector2 p) const {
    return {area_.x + p.x * scale_, area_.y + (design_.y - p.y) * scale_};
}

Vector2 Letterbox::ToDesign(Vector2 q) const {
    return {(q.x - area_.x) / scale_, design_.y - (q.y - area_.y) / scale_};
}

Rect Letterbox::ToWindow(Rect r) const {
    // The design rect's top edge becomes the window origin.
    const Vector2 topLeft = ToWindow(Vector2{r.x, r.y + r.height});
    return {topLeft.x, topLeft.y, r.width * scale_, r.height * scale_};
}

} // namespace engine
