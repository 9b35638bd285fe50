#pragma once
// Caps the frame rate at 60 whatever the display does. On a 60 Hz display the present
// waits for vsync; anywhere else, or when a driver's vsync turns out not to wait, the
// loop sleeps to the next 1/60 s. Behind schedule it starts afresh rather than racing
// to catch up (the engine's fixed step takes care of game time).
#include <chrono>

namespace engine {

class FramePacer {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::nanoseconds kFrame{16'666'667};
    // This many frames in a row far shorter than a frame: vsync is not waiting.
    static constexpr int kFastFramesToDistrust = 30;

    static bool UseVsync(int refreshHz) { return refreshHz >= 59 && refreshHz <= 61; }

    explicit FramePacer(bool vsync) : vsync_(vsync) {}

    // Called once a frame has been presented: when the next one should start.
    Clock::time_point NextStart(Clock::time_point now);
    bool vsyncTrusted() const { return vsync_; }

private:
    bool vsync_;
    bool started_ = false;
    Clock::time_point last_{};
    Clock::time_point next_{};
    int fastFrames_ = 0;
};

} // namespace engine
