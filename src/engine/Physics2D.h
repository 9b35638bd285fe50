#pragma once
// 2D colliders and point ray casts for world taps.
//
// A ray cast at a world point hits the active, enabled colliders that contain it. The
// first hit is the one drawn on top: the highest sorting layer, then order in layer, of
// a SpriteRenderer on the collider's object (none counts as "Default", order 0), then
// the nearest to the camera (smallest z); full ties keep a fixed order.
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class Collider2D : public Component {
public:
    Vector2 offset;
    bool isTrigger = false;

    // Whether the world point lies inside (rotation and scale of the object applied).
    virtual bool OverlapPoint(Vector2 worldPoint) const = 0;
};

class BoxCollider2D : public Collider2D {
public:
    Vector2 size{1.f, 1.f};
    bool OverlapPoint(Vector2 worldPoint) const override;
};

class CircleCollider2D : public Collider2D {
public:
    float radius = 0.5f;
    bool OverlapPoint(Vector2 worldPoint) const override;
};

struct RaycastHit2D {
    Collider2D* collider = nullptr;
    Vector2 point;
    Transform* transform() const { return collider ? &collider->transform() : nullptr; }
    explicit operator bool() const { return collider != nullptr; }
};

class Physics2D {
public:
    // The ray of a 2D tap has no length: a cast is a point test at `origin`.
    static RaycastHit2D Raycast(Vector2 origin, Vector2 direction = {});
    static std::vector<RaycastHit2D> RaycastAll(Vector2 origin, Vector2 direction = {});
    static Collider2D* OverlapPoint(Vector2 point);
    static std::vector<Collider2D*> OverlapPointAll(Vector2 point); // top-most first
};

} // namespace engine
