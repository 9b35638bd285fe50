#include "session/SimpleSpin.h"

#include "engine/Time.h"

void SimpleSpin::OnEnable() { spinning_ = StartCoroutine(Spin()); }

// Disabling the component alone does not stop its routines, so the spin stops here.
void SimpleSpin::OnDisable() { StopCoroutine(spinning_); }

engine::Routine SimpleSpin::Spin() {
    for (;;) {
        transform().localRotationZ += engine::Time::deltaTime() * speed;
        co_await engine::NextFrame{};
    }
}
