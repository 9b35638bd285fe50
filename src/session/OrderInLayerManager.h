#pragma once
// The shared table of named draw orders. Order takers (BaseOrder) read their slot from it
// when they wake and follow changes announced through OnChangeSubscribes.
#include <string>
#include <string_view>
#include <vector>

#include "core/Singleton.h"
#include "engine/Event.h"
#include "engine/Json.h"

struct OrderKVP {
    std::string key;   // the order slot's name
    int order = 0;
    DORVANE_RECORD(OrderKVP, key, order)
};

// Made with the layouts: the slot names and their orders.
struct OrderInLayerData {
    std::vector<OrderKVP> listOrders;
    DORVANE_RECORD(OrderInLayerData, listOrders)
};

class OrderInLayerManager : public Singleton<OrderInLayerManager> {
public:
    static constexpr int kMissingOrder = -1;

    OrderInLayerData data;
    engine::Event<const OrderKVP&> OnChangeSubscribes;

    // The order of the first slot named exactly `key`; -1 when there is none.
    int GetOrderInLayer(std::string_view key) const;

    template <class O, class C>
    void SubscribeOrderChanged(O* owner, void (C::*handler)(const OrderKVP&)) {
        OnChangeSubscribes.Add(owner, handler);
    }
    template <class O, class C>
    void UnsubscribeOrderChanged(O* owner, void (C::*handler)(const OrderKVP&)) {
        OnChangeSubscribes.Remove(owner, handler);
    }

    // Every subscribed taker of `kvp.key` takes its order. The table itself is not changed.
    void UpdateLayer(const OrderKVP& kvp) { OnChangeSubscribes.Invoke(kvp); }

    // The live instance, without making one: takers that go away at a scene's end must
    // not bring a manager back to life.
    static OrderInLayerManager* Existing() { return _instance.get(); }
};
