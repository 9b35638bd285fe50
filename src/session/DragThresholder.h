#pragma once
// Scales the UI drag threshold to the screen density, so a drag starts after the same
// finger distance on every screen. It never lowers the threshold.
#include "engine/Component.h"

class DragThresholder : public engine::Component {
protected:
    void Start() override;
};
