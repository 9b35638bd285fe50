/*
 * Copies one sorting layer and order onto the renderers of an object's whole subtree, walking
 * depth first from its children; a renderer added later keeps its own values until Apply runs
 * again.
 */
#include "board/GVSortingGroup.h"

#include "engine/Renderers.h"

void GVSortingGroup::Apply() { FindChild(transform()); }

void GVSortingGroup::FindChild(engine::Transform& parent) {
    const auto sort = [this](auto* renderer) {
        if (!renderer) return;
        renderer->sortingLayerName = sortingLayer;
        renderer->sortingOrder = orderInLayer;
    };
    for (int i = 0; i < parent.childCount(); ++i) {
        engine::Transform* child = parent.GetChild(i);
        const engine::GameObject& object = child->gameObject();
        sort(object.GetComponent<engine::SpriteRenderer>());
        sort(object.GetComponent<engine::MeshRenderer>());
        sort(object.GetComponent<engine::ParticleSystem>());
        FindChild(*child);
    }
}
