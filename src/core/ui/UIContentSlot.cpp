/*
 * Seats one item in a layout slot: taking it in and taking it back run the same steps, so both end
 * at the slot's origin at unit scale.
 */
#include "core/ui/UIContentSlot.h"

namespace {

void Hold(engine::GameObject& slot, engine::GameObject& item) {
    item.SetParent(&slot, false);
    // Reset after the parent is set, because both values are local to it.
    item.transform().localPosition = {};
    item.transform().localScale = {1.f, 1.f, 1.f};
}

} // namespace

void UIContentSlot::SetItem(engine::GameObject* item) {
    goItem = item;
    // The item held before is neither moved nor hidden; null just empties goItem.
    if (item) Hold(*gameObject(), *item);
}

void UIContentSlot::Reparent() {
    if (engine::GameObject* item = goItem.get()) Hold(*gameObject(), *item);
}

void UIContentSlot::SetActive(bool active) { gameObject()->SetActive(active); }

void UIContentSlot::SetMinSize(float minWidth, float minHeight) {
    engine::LayoutElement* layout = layoutElement.get();
    if (!layout) return;
    layout->minWidth = minWidth;
    layout->minHeight = minHeight;
}

void UIContentSlot::SetHeight(float height) {
    engine::LayoutElement* layout = layoutElement.get();
    if (!layout) return;
    engine::RectData& rect = layout->gameObject()->transform().rectData();
    rect.sizeDelta.y = height;
}
