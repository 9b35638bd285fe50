#include "economy/StoreService.h"

#include <utility>

#include "engine/Debug.h"
#include "engine/GameObject.h"

void StoreService::Awake() { engine::DontDestroyOnLoad(gameObject()); }

std::string StoreService::GetPriceText(std::string_view /*productId*/) const { return {}; }

void StoreService::BuyProduct(std::string_view productId, int itemId, const engine::Object* /*owner*/,
                              std::function<void(const StorePurchase&)> /*onStoreSuccess*/,
                              std::function<void(const std::string& reason)> onStoreFailed) {
    engine::Debug::Log("[StoreService] purchase of " + std::string(productId) + " for " + std::to_string(itemId) +
                       ": the store sells nothing yet");
    if (onStoreFailed) onStoreFailed("store unavailable");
}

void StoreService::FinishPurchase(const StorePurchase& /*purchase*/, const engine::Object* /*owner*/,
                                  std::function<void()> /*onFinished*/, std::function<void()> onNotFinished) {
    if (onNotFinished) onNotFinished();
}

void StoreService::ShowPurchaseFailPopup(StoreFailForm /*form*/) {
    engine::Debug::Log("[StoreService] purchase failed");
}
