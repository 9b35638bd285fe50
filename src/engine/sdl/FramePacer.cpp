/*
 * Returns the present time while vsync is believed, or else a deadline one kFrame after the last;
 * 30 quick frames in a row switch it to deadlines for good.
 */
#include "engine/sdl/FramePacer.h"

#include "engine/Debug.h"

namespace engine {

FramePacer::Clock::time_point FramePacer::NextStart(Clock::time_point now) {
    if (!started_) {
        started_ = true;
        last_ = now;
        next_ = now + kFrame;
        return vsync_ ? now : next_;
    }
    if (vsync_) {
        // Under 12.5 ms counts as fast; one slower frame resets the count.
        fastFrames_ = (now - last_ < kFrame * 3 / 4) ? fastFrames_ + 1 : 0;
        last_ = now;
        if (fastFrames_ < kFastFramesToDistrust) return now;
        vsync_ = false;
        next_ = now;
        Debug::LogWarning("[Render] vsync does not hold frames back; pacing by the clock");
    }
    next_ += kFrame;
    if (next_ < now) next_ = now; // fell behind: don't try to catch up
    return next_;
}

} // namespace engine
