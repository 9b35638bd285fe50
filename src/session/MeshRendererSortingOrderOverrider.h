#pragma once
// Holds one mesh renderer at a fixed layer and order, every frame, whatever else sets it.
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Renderers.h"

class MeshRendererSortingOrderOverrider : public engine::Component {
public:
    engine::Ref<engine::MeshRenderer> targetMeshRenderer;
    std::string layerName;
    int orderInLayer = 0;

protected:
    void Update() override;
};
