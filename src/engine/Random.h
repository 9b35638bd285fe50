#pragma once
// Uniform random numbers. Every draw is our own mapping over a small permuted congruential
// generator, so one seed gives the same numbers on every compiler and library.
#include <cstdint>

namespace engine {

// 32-bit permuted congruential generator (64-bit state, output by xorshift and rotate).
class Pcg32 {
public:
    Pcg32();   // fixed default seed
    Pcg32(std::uint64_t seed, std::uint64_t stream);

    std::uint32_t NextU32();
    std::uint64_t NextU64();
    // Uniform in [0, bound); bound 0 means the full 32-bit range. Rejects the biased tail.
    std::uint32_t Below(std::uint32_t bound);

private:
    std::uint64_t state_ = 0;
    std::uint64_t increment_ = 1;
};

// The engine's static generator. Also owns the engine-wide seed that default-constructed
// SystemRandom instances draw their seeds from.
class Random {
public:
    // Integer in [a, b); a when b <= a.
    static int Range(int a, int b);
    // Float in [a, b], both ends included; the order of a and b does not matter.
    static float Range(float a, float b);
    // Float in [0, 1], both ends included.
    static float value();
    // Reseeds the static generator only.
    static void InitState(int seed);

    // Makes the static generator and every later default SystemRandom deterministic.
    static void SetGlobalSeed(std::uint64_t seed);
    // Seed for the next default SystemRandom (from the global seed, or from the clock
    // and random_device when none was set).
    static std::uint64_t NextInstanceSeed();
};

// Instance generator with the game's System.Random-style calls.
class SystemRandom {
public:
    SystemRandom();                  // seeded from Random::NextInstanceSeed()
    explicit SystemRandom(int seed);

    int Next();                                  // [0, 2147483647)
    int Next(int maxExclusive);                  // [0, max); 0 when max <= 0
    int Next(int minInclusive, int maxExclusive);// [min, max); min when max <= min
    double NextDouble();                         // [0, 1)

private:
    struct SeedTag {};
    SystemRandom(SeedTag, std::uint64_t seed);
    Pcg32 generator_;
};

} // namespace engine
