#pragma once
// A rectangular window for world sprites: every sprite under this object draws only inside
// `area`, so pieces entering from outside a playfield appear at its edge instead of over
// what lies around it. The nearest clip up the parents wins. Rotation is not applied.
#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class Transform;

class SpriteClip : public Component {
public:
    // In this object's local units: bottom-left corner and size.
    Rect area;

    // `area` in world units, through this object's position and scale.
    Rect WorldArea() const;

    // The clip that holds a sprite at `t`, or null when it draws unclipped.
    static const SpriteClip* Above(const Transform& t);
};

} // namespace engine
