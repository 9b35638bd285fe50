#pragma once
// Frames per second of real time, measured over windows of half a second, so one slow
// frame (a scene load) does not read as a slow device.
#include <optional>

#include "core/Singleton.h"

class FrameRateCounter : public Singleton<FrameRateCounter> {
public:
    static constexpr float kWindowSeconds = 0.5f;

    // The last window's rate; before the first window ends, the last frame's; none before
    // the counter has seen a frame.
    std::optional<float> FramesPerSecond() const;

protected:
    void Awake() override;
    void Update() override;

private:
    int framesInWindow_ = 0;
    std::optional<float> windowStart_;
    std::optional<float> measured_;
};
