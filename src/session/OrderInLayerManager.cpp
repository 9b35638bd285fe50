/*
 * Finds a slot by scanning the table from its start, so among duplicate keys the earliest wins.
 */
#include "session/OrderInLayerManager.h"

#include <algorithm>

int OrderInLayerManager::GetOrderInLayer(std::string_view key) const {
    const auto& orders = data.listOrders;
    const auto found =
        std::find_if(orders.begin(), orders.end(), [key](const OrderKVP& kvp) { return kvp.key == key; });
    return found == orders.end() ? kMissingOrder : found->order;
}
