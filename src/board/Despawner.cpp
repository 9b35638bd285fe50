#include "board/Despawner.h"

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Pool.h"
#include "engine/Time.h"

void Despawner::Despawn() {
    if (poolName.empty()) return;
    // Asking for an unknown pool would make one; an object it never spawned stays where it is.
    if (!engine::PoolManager::HasPool(poolName)) return;
    engine::Pool& pool = engine::PoolManager::Pools(poolName);
    if (!pool.IsSpawned(gameObject())) return;
    pool.Despawn(gameObject());
}

// The first activation runs the timer from Start; later ones are reuses from the pool,
// whose deactivation stopped the previous timer.
void Despawner::OnEnable() {
    if (started_) StartTimer();
}

void Despawner::Start() {
    started_ = true;
    StartTimer();
}

void Despawner::StartTimer() {
    if (lifeTime > 0.f) StartCoroutine(DespawnTimer(lifeTime));
}

engine::Routine Despawner::DespawnTimer(float time) {
    float elapsed = 0.f;
    for (;;) {
        if (elapsed >= time) break;
        if (elapsed >= SAFETY_QUIT_TIME) {
            engine::Debug::LogError("[Despawner] SAFE QUIT " + gameObject()->name());
            break;
        }
        co_await engine::NextFrame();
        elapsed += engine::Time::deltaTime();
    }
    Despawn();
}
