#pragma once
// Switches a list of other objects together with its own: they are active exactly while
// this object is. The list is wired by the layout.
#include <vector>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"

class EnablePair : public engine::Component {
public:
    std::vector<engine::Ref<engine::GameObject>> listChildren;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void SetAll(bool active);
};
