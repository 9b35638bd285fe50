/*
 * Maps draws from a small generator with 64 bits of state onto ints, floats and doubles, for one
 * process-wide generator and for separate instances. Static calls lock one mutex, seed the shared
 * state on first use and then draw; instance calls draw from their own generator without a lock.
 * One seed source serves both: it seeds the shared generator, then hands a fresh seed to each
 * default-constructed instance, so the order in which those are built decides their sequences.
 * InitState leaves that source where it stands, while SetGlobalSeed restarts it.
 */
#include "engine/Random.h"

#include "engine/Debug.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <mutex>
#include <random>
#include <string>

namespace engine {
namespace {

constexpr std::uint64_t kMultiplier = 6364136223846793005ULL;

// Spreads nearby seeds (0, 1, 2...) across the whole state space.
std::uint64_t SplitMix64(std::uint64_t& x) {
    // The caller's x moves on too, so two calls on one variable give two different values.
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

Pcg32 FromSeed(std::uint64_t seed) {
    std::uint64_t mix = seed;
    const std::uint64_t state = SplitMix64(mix);
    const std::uint64_t stream = SplitMix64(mix);
    return Pcg32(state, stream);
}

std::uint64_t EntropySeed() {
    std::uint64_t seed = static_cast<std::uint64_t>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count());
    try {
        std::random_device device;
        seed ^= (static_cast<std::uint64_t>(device()) << 32) ^ device();
    } catch (...) {
        // No device on this system: the clock alone has to do.
    }
    return seed;
}

// Integer in [a, b) for a < b, spanning up to the full int range.
int RangeFrom(Pcg32& generator, int a, int b) {
    // Widening first avoids int overflow: from -2147483648 to 2147483647 the span is 4294967295,
    // which just fits. As a < b it is never 0, which Below would take as the full range.
    const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(b) - a);
    return static_cast<int>(static_cast<std::int64_t>(a) + generator.Below(span));
}

struct GlobalRandom {
    std::mutex mutex;
    Pcg32 face;         // the static Random generator
    std::uint64_t seedSource = 0;
    bool seeded = false;

    void EnsureSeeded() {
        if (!seeded) {
            Seed(EntropySeed());
        }
    }
    void Seed(std::uint64_t seed) {
        seedSource = seed;
        // SplitMix64 advances seedSource here, so the first instance seed differs from the one
        // given to face.
        face = FromSeed(SplitMix64(seedSource));
        seeded = true;
    }
};

GlobalRandom& Global() {
    // Allocated once and not deleted, so draws made while other statics are being destroyed still
    // find it.
    static GlobalRandom* global = new GlobalRandom();
    return *global;
}

} // namespace

Pcg32::Pcg32() : Pcg32(0x853C49E6748FEA9BULL, 0xDA3E39CB94B95BDBULL) {}

// The low bit is forced on because the generator reaches its full period only with an odd
// increment.
Pcg32::Pcg32(std::uint64_t seed, std::uint64_t stream) : increment_((stream << 1U) | 1U) {
    // state_ starts at 0, so this step sets it to increment_; the step after the addition mixes
    // the seed in before the first draw.
    NextU32();
    state_ += seed;
    NextU32();
}

std::uint32_t Pcg32::NextU32() {
    const std::uint64_t old = state_;
    state_ = old * kMultiplier + increment_;
    const auto xorshifted = static_cast<std::uint32_t>(((old >> 18U) ^ old) >> 27U);
    const auto rot = static_cast<std::uint32_t>(old >> 59U);
    // The mask turns a left shift of 32, undefined for this type, into 0 when rot is 0.
    return (xorshifted >> rot) | (xorshifted << ((32U - rot) & 31U));
}

std::uint64_t Pcg32::NextU64() {
    const std::uint64_t high = NextU32();
    return (high << 32U) | NextU32();
}

std::uint32_t Pcg32::Below(std::uint32_t bound) {
    if (bound == 0) {
        return NextU32();
    }
    // Values at or above the largest multiple of bound would favour the low results.
    const std::uint32_t threshold = (0U - bound) % bound;   // 2^32 mod bound
    for (;;) {
        const std::uint32_t x = NextU32();
        // For bound 6 the threshold is 4: draws 0 to 3 are thrown away and the other 4294967292
        // split evenly over six results.
        if (x >= threshold) {
            return x % bound;
        }
    }
}

int Random::Range(int a, int b) {
    if (b <= a) {
        return a;
    }
    GlobalRandom& global = Global();
    std::lock_guard lock(global.mutex);
    global.EnsureSeeded();
    return RangeFrom(global.face, a, b);
}

float Random::Range(float a, float b) {
    if (a == b) {
        return a;
    }
    // value() takes the mutex itself, so it must not be held here.
    const double t = value();
    // Double keeps b - a finite even for the widest float range.
    const double result = static_cast<double>(a) + (static_cast<double>(b) - a) * t;
    const auto [lo, hi] = std::minmax(a, b);
    return std::clamp(static_cast<float>(result), lo, hi);
}

float Random::value() {
    GlobalRandom& global = Global();
    std::lock_guard lock(global.mutex);
    global.EnsureSeeded();
    // Dividing by 2^32 - 1 lets both 0 and 1 come out.
    return static_cast<float>(static_cast<double>(global.face.NextU32()) / 4294967295.0);
}

void Random::InitState(int seed) {
    GlobalRandom& global = Global();
    std::lock_guard lock(global.mutex);
    // Without this the next draw would find seeded false and replace the generator set below.
    global.EnsureSeeded();   // instance seeds stay as they were
    global.face = FromSeed(static_cast<std::uint64_t>(static_cast<std::int64_t>(seed)));
}

void Random::SetGlobalSeed(std::uint64_t seed) {
    GlobalRandom& global = Global();
    std::lock_guard lock(global.mutex);
    global.Seed(seed);
}

std::uint64_t Random::NextInstanceSeed() {
    GlobalRandom& global = Global();
    std::lock_guard lock(global.mutex);
    global.EnsureSeeded();
    return SplitMix64(global.seedSource);
}

SystemRandom::SystemRandom() : SystemRandom(SeedTag{}, Random::NextInstanceSeed()) {}

SystemRandom::SystemRandom(int seed)
    : SystemRandom(SeedTag{}, static_cast<std::uint64_t>(static_cast<std::int64_t>(seed))) {}

SystemRandom::SystemRandom(SeedTag, std::uint64_t seed) : generator_(FromSeed(seed)) {}

int SystemRandom::Next() {
    return static_cast<int>(generator_.Below(static_cast<std::uint32_t>(std::numeric_limits<int>::max())));
}

int SystemRandom::Next(int maxExclusive) {
    if (maxExclusive < 0) {
        Debug::LogWarning("[RANDOM] Next: maxExclusive is negative: " + std::to_string(maxExclusive));
    }
    return maxExclusive <= 0 ? 0 : Next(0, maxExclusive);
}

int SystemRandom::Next(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) {
        if (maxExclusive < minInclusive) {
            Debug::LogWarning("[RANDOM] Next: minInclusive " + std::to_string(minInclusive) +
                              " is above maxExclusive " + std::to_string(maxExclusive));
        }
        return minInclusive;
    }
    return RangeFrom(generator_, minInclusive, maxExclusive);
}

double SystemRandom::NextDouble() {
    // 53 random bits fill a double's mantissa exactly; the result never reaches 1.
    return static_cast<double>(generator_.NextU64() >> 11U) * 0x1.0p-53;
}

} // namespace engine

