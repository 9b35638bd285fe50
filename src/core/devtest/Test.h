#pragma once
// The developer test scene's hit test: while the primary pointer button is held, the point
// under the pointer is tested against the 2D colliders of the world (the engine has no 3D
// physics) and "sdsd" is logged for a hit.
#include "engine/Component.h"

class Test : public engine::Component {
protected:
    void Update() override;
};
