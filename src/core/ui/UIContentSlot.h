#pragma once
// A layout slot holding one item view: the item is kept as its child at the slot's origin.
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/UIControls.h"

class UIContentSlot : public engine::Component {
public:
    engine::Ref<engine::LayoutElement> layoutElement; // may be absent
    engine::Ref<engine::GameObject> goItem;

    void SetItem(engine::GameObject* item);
    // Takes a held item back under the slot (after something else borrowed it).
    void Reparent();
    engine::GameObject* GetItem() const { return goItem.get(); }
    void SetActive(bool active);
    // Both do nothing without a layout element.
    void SetMinSize(float minWidth, float minHeight);
    void SetHeight(float height);
};
