#pragma once
// One goal icon with a done and a not-done mark (the out-of-moves offer lists them).
#include <string>

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Renderers.h"

class UIGoalIcon : public engine::Component {
public:
    engine::Ref<engine::Image> imgIcon;
    engine::Ref<engine::GameObject> goComplete;
    engine::Ref<engine::GameObject> goNotComplete;

    void Init(const std::string& icon, bool isComplete);
};
