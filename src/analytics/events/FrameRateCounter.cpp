/*
 * Counts frames against real time, publishes a rate whenever a window fills, and falls back on the
 * latest frame's duration until the first window has ended.
 */
#include "analytics/events/FrameRateCounter.h"

#include "engine/GameObject.h"
#include "engine/Time.h"

void FrameRateCounter::Awake() { engine::DontDestroyOnLoad(gameObject()); }

void FrameRateCounter::Update() {
    const float now = engine::Time::realtimeSinceStartup();
    // The first frame just opens the window and is not counted, because the count is of intervals
    // between frames.
    if (!windowStart_) {
        windowStart_ = now;
        return;
    }
    ++framesInWindow_;
    const float elapsed = now - *windowStart_;
    if (elapsed < kWindowSeconds) return;
    // Divides by the time that really passed, not by 0.5: 16 frames in 0.64 s give 25.
    measured_ = static_cast<float>(framesInWindow_) / elapsed;
    framesInWindow_ = 0;
    windowStart_ = now;
}

std::optional<float> FrameRateCounter::FramesPerSecond() const {
    if (measured_) return measured_;
    if (!windowStart_) return std::nullopt;
    const float delta = engine::Time::unscaledDeltaTime();
    // A zero duration would divide by zero, so no rate is reported.
    if (delta <= 0.f) return std::nullopt;
    return 1.f / delta;
}
