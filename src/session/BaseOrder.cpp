/*
 * Copies one slot of the shared order table onto a canvas, sprite renderer or mesh renderer. Awake
 * subscribes and then reads the current order, while later changes arrive through OnOrderChanged;
 * both paths end in the subclass's SetSortingOrder.
 */
#include "session/BaseOrder.h"

#include "session/OrderInLayerManager.h"

void BaseOrder::Awake() {
    if (key.empty() || !Verification()) return;
    OrderInLayerManager* manager = OrderInLayerManager::Instance();
    if (!manager) return;
    manager->SubscribeOrderChanged(this, &BaseOrder::OnOrderChanged);
    subscribed_ = true;
    order = manager->GetOrderInLayer(key);
    SetSortingOrder(); // a missing key applies -1 as well
}

void BaseOrder::OnOrderChanged(const OrderKVP& kvp) {
    // Announcements for other slots arrive here too and are dropped by key.
    if (kvp.key.empty() || !Verification() || kvp.key != key) return;
    order = kvp.order;
    SetSortingOrder();
}

void BaseOrder::OnDestroy() {
    // A component left idle by Awake has no subscription to undo.
    if (!subscribed_) return;
    if (OrderInLayerManager* manager = OrderInLayerManager::Existing())
        manager->UnsubscribeOrderChanged(this, &BaseOrder::OnOrderChanged);
}

void CanvasOrder::SetSortingOrder() {
    if (engine::Canvas* canvas = target.get()) canvas->sortingOrder = order;
}

void SpriteRendererOrder::SetSortingOrder() {
    if (engine::SpriteRenderer* renderer = target.get()) renderer->sortingOrder = order;
}

void MeshRendererOrder::SetSortingOrder() {
    if (engine::MeshRenderer* renderer = target.get()) renderer->sortingOrder = order;
}
