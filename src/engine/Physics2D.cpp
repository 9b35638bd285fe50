/*
 * Finds the colliders under a world point by testing the boxes and then the circles of the current
 * engine, and sorts the hits top-most first. OverlapPointAll does the work: OverlapPoint takes its
 * front element, and the ray casts wrap its results without using the direction. Nothing is
 * cached, so each query scans the scene again.
 */
#include "engine/Physics2D.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Renderers.h"

namespace engine {

bool BoxCollider2D::OverlapPoint(Vector2 worldPoint) const {
    // The test runs in local space, where the box is axis-aligned, and its edges count as inside.
    // With size.x 2 and offset.x 0.5, local x from -0.5 to 1.5 hits.
    const Vector3 local = transform().InverseTransformPoint({worldPoint.x, worldPoint.y, transform().position().z});
    return std::fabs(local.x - offset.x) <= std::fabs(size.x) * 0.5f &&
           std::fabs(local.y - offset.y) <= std::fabs(size.y) * 0.5f;
}

bool CircleCollider2D::OverlapPoint(Vector2 worldPoint) const {
    const Vector3 centre = transform().TransformPoint(offset);
    const Vector3 s = transform().lossyScale();
    // Uneven scale keeps a circle, sized by the larger axis: radius 0.5 at scale (2, -3) gives
    // 1.5.
    const float r = radius * std::max(std::fabs(s.x), std::fabs(s.y));
    const float dx = worldPoint.x - centre.x, dy = worldPoint.y - centre.y;
    return dx * dx + dy * dy <= r * r;
}

std::vector<Collider2D*> Physics2D::OverlapPointAll(Vector2 point) {
    struct Hit {
        Collider2D* c;
        int layer, order;
        float z;
        int seq;
    };
    std::vector<Hit> hits;
    if (!Engine::HasCurrent()) return {};
    int seq = 0;
    auto consider = [&](Collider2D* c) {
        ++seq;
        if (!c->isActiveAndEnabled() || c->destroyPending() || !c->OverlapPoint(point)) return;
        const SpriteRenderer* sr = c->GetComponent<SpriteRenderer>();
        hits.push_back({c, sr ? SortingLayers::IndexOf(sr->sortingLayerName) : 0, sr ? sr->sortingOrder : 0,
                        c->transform().position().z, seq});
    };
    Engine& e = Engine::Current();
    for (auto* c : e.FindObjectsOfType<BoxCollider2D>()) consider(c);
    for (auto* c : e.FindObjectsOfType<CircleCollider2D>()) consider(c);
    std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
        if (a.layer != b.layer) return a.layer > b.layer;
        if (a.order != b.order) return a.order > b.order;
        if (a.z != b.z) return a.z < b.z;
        // std::sort is not stable, so seq settles full ties. The later one considered wins, which
        // puts a circle ahead of a box.
        return a.seq > b.seq;
    });
    std::vector<Collider2D*> out;
    out.reserve(hits.size());
    for (const Hit& h : hits) out.push_back(h.c);
    return out;
}

Collider2D* Physics2D::OverlapPoint(Vector2 point) {
    auto all = OverlapPointAll(point);
    return all.empty() ? nullptr : all.front();
}

std::vector<RaycastHit2D> Physics2D::RaycastAll(Vector2 origin, Vector2 /*direction*/) {
    std::vector<RaycastHit2D> out;
    for (Collider2D* c : OverlapPointAll(origin)) out.push_back({c, origin});
    return out;
}

RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction) {
    auto all = RaycastAll(origin, direction);
    return all.empty() ? RaycastHit2D{} : all.front();
}

} // namespace engine
