#pragma once
// A big pop's points rising from where it happened on the board and fading out, drawn on the
// HUD's canvas (the component's object). Looks only: the score itself is counted elsewhere.
#include "engine/Component.h"
#include "engine/Math.h"

class FloatingScore : public engine::Component {
public:
    void Show(int points, engine::Vector3 world);
};
