/*
 * Converts between seconds and integer ticks, reads the system and manual clocks, and answers the
 * static Time calls from the current engine. Time values stay in ticks until the last step, where
 * they are narrowed to float.
 */
#include "engine/Time.h"

#include <chrono>
#include <cmath>
#include <ctime>

#include "engine/Engine.h"

namespace engine {

Ticks SecondsToTicks(double seconds) {
    // Rounds to the nearest tick; a plain cast would drop a tick whenever the product falls just
    // below a whole number.
    return static_cast<Ticks>(std::llround(seconds * static_cast<double>(kTicksPerSecond)));
}

double TicksToSeconds(Ticks ticks) { return static_cast<double>(ticks) / static_cast<double>(kTicksPerSecond); }

Ticks SystemClock::Monotonic() const {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count();
    // A nanosecond is 6/5 of a tick. Dividing first keeps the product from overflowing as early as
    // ns * 6 would, and the remainder is scaled apart: 7 ns gives 6 + 2 = 8 ticks.
    return static_cast<Ticks>(ns) / 5 * 6 + static_cast<Ticks>(ns) % 5 * 6 / 5;
}

std::int64_t SystemClock::UtcMicros() const {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

int SystemClock::LocalUtcOffsetSeconds() const {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return static_cast<int>(local.tm_gmtoff);
}

ManualClock::ManualClock(std::int64_t utcStartMicros, int utcOffsetSeconds)
    : utcBase_(utcStartMicros), offset_(utcOffsetSeconds) {}

std::int64_t ManualClock::UtcMicros() const {
    // 1200 ticks make a microsecond. Counting from the base each time keeps the truncation from
    // adding up.
    return utcBase_ + (now_ - utcBaseAt_) / (kTicksPerSecond / 1'000'000);
}

void ManualClock::SetUtcMicros(std::int64_t utcMicros) {
    // Both bases move together, or ticks already passed would be added to the new wall time.
    utcBase_ = utcMicros;
    utcBaseAt_ = now_;
}

namespace {
const Engine::TimeState& T() { return Engine::Current().timeState(); }
float Sec(Ticks t) { return static_cast<float>(TicksToSeconds(t)); }
} // namespace

float Time::deltaTime() { return Sec(T().delta); }
float Time::unscaledDeltaTime() { return Sec(T().unscaledDelta); }
float Time::fixedDeltaTime() { return Sec(kFixedStepTicks); }
float Time::time() { return Sec(T().scaled); }
float Time::unscaledTime() { return Sec(T().unscaled); }
float Time::fixedTime() { return Sec(T().fixed); }
// Subtracts in ticks, before float precision is lost.
float Time::realtimeSinceStartup() { return Sec(Engine::Current().clock().Monotonic() - T().start); }
float Time::timeScale() { return T().timeScale; }
void Time::SetTimeScale(float scale) { Engine::Current().SetTimeScale(scale); }
int Time::frameCount() { return T().frame; }
Ticks Time::timeTicks() { return T().scaled; }
Ticks Time::unscaledTimeTicks() { return T().unscaled; }
std::int64_t Time::UtcNowMicros() { return Engine::Current().clock().UtcMicros(); }
std::int64_t Time::UtcNowSeconds() { return UtcNowMicros() / 1'000'000; }
std::int64_t Time::LocalNowSeconds() { return UtcNowSeconds() + LocalUtcOffsetSeconds(); }
int Time::LocalUtcOffsetSeconds() { return Engine::Current().clock().LocalUtcOffsetSeconds(); }

} // namespace engine
