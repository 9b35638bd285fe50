#pragma once
// Turns its object about z while enabled, `speed` degrees a second of game time.
#include "engine/Component.h"
#include "engine/Routine.h"

class SimpleSpin : public engine::Component {
public:
    float speed = 5.f;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::Routine Spin();
    engine::RoutineHandle spinning_;
};
