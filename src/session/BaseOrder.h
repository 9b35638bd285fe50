#pragma once
// Order takers: components that take their draw order from a named slot of the shared
// table (OrderInLayerManager) when they wake, and again whenever that slot is announced
// as changed. An empty key, or nothing to apply to, leaves the component idle.
#include <string>

#include "engine/Canvas.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Renderers.h"

struct OrderKVP;

class BaseOrder : public engine::Component {
public:
    std::string key;
    int order = 0;   // last taken from the table; -1 when the key was missing

    // Whether there is something to apply the order to.
    virtual bool Verification() { return true; }
    virtual void SetSortingOrder() {}

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void OnOrderChanged(const OrderKVP& kvp);
    bool subscribed_ = false;
};

class CanvasOrder : public BaseOrder {
public:
    engine::Ref<engine::Canvas> target;

    bool Verification() override { return static_cast<bool>(target); }
    void SetSortingOrder() override;
};

class SpriteRendererOrder : public BaseOrder {
public:
    engine::Ref<engine::SpriteRenderer> target;

    bool Verification() override { return static_cast<bool>(target); }
    void SetSortingOrder() override;
};

class MeshRendererOrder : public BaseOrder {
public:
    engine::Ref<engine::MeshRenderer> target;

    bool Verification() override { return static_cast<bool>(target); }
    void SetSortingOrder() override;
};
