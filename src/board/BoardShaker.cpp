/*
 * Moves a set of targets by random offsets from a coroutine. Shake stops the last routine and
 * recentres the targets before it starts another, so two shakes do not write the same positions;
 * Shaking waits out the delay, jolts at intervals and recentres them.
 */
#include "board/BoardShaker.h"

#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Time.h"

void BoardShaker::Shake(std::int32_t type) {
    if (shakeRoutine_) {
        shakeRoutine_->Stop();
        SetPosition(0.f, 0.f);
    }
    const ShakeInfo* info = shakeData.Find(type);
    if (info == nullptr) return;
    shakeRoutine_ = StartCoroutine(Shaking(*info));
}

void BoardShaker::SetPosition(float x, float y) {
    for (const engine::Ref<engine::GameObject>& target : listShakeTargets) {
        if (!target) continue;
        engine::Vector3& position = target->transform().localPosition;
        position.x = x;
        position.y = y;
    }
}

// Taken by value, so the row lives in the coroutine's frame across the waits.
engine::Routine BoardShaker::Shaking(ShakeInfo info) {
    float elapsed = 0.f;
    float sinceLastJolt = shakeData.shakeFrequency; // the first shaking frame jolts
    if (info.delay > 0.f) co_await engine::WaitForSeconds(info.delay);
    for (;;) {
        // The delay is not counted, and a duration of 0 still gives one frame of shake, since 0 >
        // 0 fails.
        if (elapsed > info.duration) {
            SetPosition(0.f, 0.f);
            co_return;
        }
        if (sinceLastJolt >= shakeData.shakeFrequency) {
            const float x = engine::Random::Range(-info.shakeFactor_x, info.shakeFactor_x);
            const float y = engine::Random::Range(-info.shakeFactor_y, info.shakeFactor_y);
            SetPosition(x, y);
            sinceLastJolt = 0.f;
        }
        co_await engine::NextFrame();
        sinceLastJolt += engine::Time::deltaTime();
        elapsed += engine::Time::deltaTime();
    }
}
