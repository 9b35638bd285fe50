/*
 * Guards a component's enable switch and coroutine starts by the state of its object, then hands
 * the work to the current engine.
 */
#include "engine/Component.h"

#include "engine/Debug.h"
#include "engine/Engine.h"

namespace engine {

Component::~Component() = default;

void Component::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // The new flag is already stored; on an inactive object no hook runs now.
    if (!gameObject_ || !gameObject_->activeInHierarchy() || destroyed()) return;
    Engine& e = Engine::Current();
    if (enabled) {
        if (!awoken_) return; // woken with its object; OnEnable follows Awake then
        e.EnableHook(this);
    } else {
        e.DisableHook(this);
    }
}

RoutineHandle Component::StartCoroutine(Routine routine) {
    if (!gameObject_ || !gameObject_->activeInHierarchy() || destroyed()) {
        Debug::LogError("Coroutine couldn't be started because the game object '" + name() + "' is inactive!");
        // The caller gets an empty handle, and the routine is never handed to the scheduler.
        return {};
    }
    return Engine::Current().routines().Start(this, std::move(routine));
}

void Component::StopCoroutine(const RoutineHandle& handle) { handle.Stop(); }

void Component::StopAllCoroutines() { Engine::Current().routines().StopAll(this); }

} // namespace engine
