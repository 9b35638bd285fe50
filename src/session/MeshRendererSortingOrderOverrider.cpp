/*
 * Reapplies the stored layer on each update; an unset renderer or empty layer name changes
 * nothing.
 */
#include "session/MeshRendererSortingOrderOverrider.h"

void MeshRendererSortingOrderOverrider::Update() {
    engine::MeshRenderer* renderer = targetMeshRenderer.get();
    if (!renderer || layerName.empty()) return;
    renderer->sortingLayerName = layerName;
    renderer->sortingOrder = orderInLayer;
}
