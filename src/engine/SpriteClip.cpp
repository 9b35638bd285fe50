/*
 * Computes a clip's rectangle in world units and finds the clip that applies to a transform.
 */
#include "engine/SpriteClip.h"

#include <cmath>

#include "engine/GameObject.h"

namespace engine {

Rect SpriteClip::WorldArea() const {
    const Transform& t = transform();
    const Vector3 origin = t.position();
    const Vector3 scale = t.lossyScale();
    const float x0 = origin.x + area.x * scale.x;
    const float x1 = origin.x + (area.x + area.width) * scale.x;
    const float y0 = origin.y + area.y * scale.y;
    const float y1 = origin.y + (area.y + area.height) * scale.y;
    // A negative scale swaps the edges: x 0, width 2, scale -1 at origin 5 gives edges 5 and 3,
    // hence left 3, width 2.
    return {std::fmin(x0, x1), std::fmin(y0, y1), std::fabs(x1 - x0), std::fabs(y1 - y0)};
}

// The search starts at the object itself, and a disabled clip lets it go on upwards.
const SpriteClip* SpriteClip::Above(const Transform& t) {
    for (const GameObject* o = &t.gameObject(); o; o = o->parent())
        if (const auto* clip = o->GetComponent<SpriteClip>(); clip && clip->enabled()) return clip;
    return nullptr;
}

} // namespace engine
