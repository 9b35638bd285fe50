#pragma once
// Clocks and the game's view of time.
//
// Engine time is kept in integer ticks so that waits never drift: a tick is
// 1/1,200,000,000 s, which makes both a 60 Hz frame (20,000,000 ticks) and the
// 0.02 s fixed step (24,000,000 ticks) whole numbers.
#include <cstdint>

namespace engine {

using Ticks = std::int64_t;
inline constexpr Ticks kTicksPerSecond = 1'200'000'000;
inline constexpr Ticks kTicksPerFrame60 = kTicksPerSecond / 60;
inline constexpr Ticks kFixedStepTicks = kTicksPerSecond / 50; // 0.02 s

Ticks SecondsToTicks(double seconds);
double TicksToSeconds(Ticks ticks);

// The one source of every clock the engine reads.
class Clock {
public:
    virtual ~Clock() = default;
    virtual Ticks Monotonic() const = 0;          // since an arbitrary origin
    virtual std::int64_t UtcMicros() const = 0;   // wall clock, since 1970-01-01 UTC
    virtual int LocalUtcOffsetSeconds() const = 0;
};

class SystemClock final : public Clock {
public:
    Ticks Monotonic() const override;
    std::int64_t UtcMicros() const override;
    int LocalUtcOffsetSeconds() const override;
};

// Test clock: moves only when told. Wall time advances with it.
class ManualClock final : public Clock {
public:
    explicit ManualClock(std::int64_t utcStartMicros = 1'767'225'600'000'000 /* 2026-01-01 UTC */,
                         int utcOffsetSeconds = 0);
    Ticks Monotonic() const override { return now_; }
    std::int64_t UtcMicros() const override;
    int LocalUtcOffsetSeconds() const override { return offset_; }

    void Advance(Ticks ticks) { now_ += ticks; }
    void AdvanceSeconds(double seconds) { now_ += SecondsToTicks(seconds); }
    void SetUtcMicros(std::int64_t utcMicros);
    void SetUtcOffsetSeconds(int seconds) { offset_ = seconds; }

private:
    Ticks now_ = 0;
    std::int64_t utcBase_;
    Ticks utcBaseAt_ = 0;
    int offset_;
};

// Static face over the running engine's clocks.
class Time {
public:
    static float deltaTime();
    static float unscaledDeltaTime();
    static float fixedDeltaTime();
    static float time();                 // scaled game time since start
    static float unscaledTime();
    static float fixedTime();
    static float realtimeSinceStartup(); // real time, whatever the scale
    static float timeScale();
    static void SetTimeScale(float scale);
    static int frameCount();

    // Exact forms for code that compares times.
    static Ticks timeTicks();
    static Ticks unscaledTimeTicks();

    // Wall clocks.
    static std::int64_t UtcNowMicros();
    static std::int64_t UtcNowSeconds();     // seconds since 1970-01-01 UTC
    static std::int64_t LocalNowSeconds();   // UTC shifted by the local offset
    static int LocalUtcOffsetSeconds();
};

} // namespace engine
