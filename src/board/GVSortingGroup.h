#pragma once
// Pushes one sorting layer and order to every renderer below an object. The board's
// multi-part blocks and special-block effects set the order from their row, then Apply.
#include <string>
#include <utility>

#include "engine/Component.h"

class GVSortingGroup : public engine::Component {
public:
    int orderInLayer = 0;
    std::string sortingLayer = "Default";

    const std::string& SortingLayer() const { return sortingLayer; }
    void SetSortingLayer(std::string layer) { sortingLayer = std::move(layer); }

    // Every descendant's renderers; the object carrying the group keeps its own.
    void Apply();
    // The walk Apply runs, from any object: each child of `parent` in child order gets the
    // layer and order on its sprite, mesh and particle renderers, then its own children.
    void FindChild(engine::Transform& parent);
};
