/*
 * Pins down the behaviour of the random number code through its raw generator, its static calls
 * and its separate instances. The fixture gives the global seed a fixed value and starts capturing
 * log lines before a test, so draws repeat from run to run and warnings can be counted. Two
 * helpers turn a run of draws into a vector, which lets one equality check compare whole streams.
 * Seeds and the order in which default instances are created decide what is drawn, so the replay
 * tests repeat both exactly.
 */
#include "engine/Random.h"

#include "engine/Debug.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <set>
#include <vector>

namespace engine {
namespace {

class RandomTest : public ::testing::Test {
protected:
    void SetUp() override {
        Debug::SetConsoleOutput(false);
        Debug::CaptureLines(true);
        Debug::ClearCapturedLines();
        Random::SetGlobalSeed(2024);
    }
    void TearDown() override {
        Debug::CaptureLines(false);
        Debug::ClearCapturedLines();
    }
};

// Each call moves the generator on, so drawing twice from one object gives two different stretches
// of its stream. Tests that compare streams therefore build a fresh instance for each side.
std::vector<int> Draws(SystemRandom& random, int count) {
    std::vector<int> out;
    for (int i = 0; i < count; ++i) {
        out.push_back(random.Next(1000));
    }
    return out;
}

// One round mixes the integer, float and unit draws, so a count of 50 compares 150 values and a
// change in any of the three calls shows up. The integers are below 1000, which a float holds
// exactly.
std::vector<float> StaticDraws(int count) {
    std::vector<float> out;
    for (int i = 0; i < count; ++i) {
        out.push_back(static_cast<float>(Random::Range(0, 1000)));
        out.push_back(Random::Range(-1.0f, 1.0f));
        out.push_back(Random::value());
    }
    return out;
}

TEST_F(RandomTest, GeneratorMatchesPublishedReferenceStream) {
    Pcg32 generator(42, 54);
    const std::vector<std::uint32_t> expected{0xa15c02b7, 0x7b47f409, 0xba1d3330, 0x83d2f293, 0xbfa4784b, 0xcbed606e};
    for (const std::uint32_t value : expected) {
        EXPECT_EQ(generator.NextU32(), value);
    }
}

TEST_F(RandomTest, SeededNumbersArePinnedAcrossBuilds) {
    // Saved games and replays depend on these: changing them is a breaking change.
    SystemRandom random(12345);
    EXPECT_EQ(random.Next(), 1825437329);
    EXPECT_EQ(random.Next(), 1832904605);
    EXPECT_EQ(random.Next(), 993331261);
}

TEST_F(RandomTest, GlobalSeedReplaysStaticFaceAndDefaultInstances) {
    Random::SetGlobalSeed(99);
    const std::vector<float> face = StaticDraws(50);
    SystemRandom first;
    SystemRandom second;
    const std::vector<int> a = Draws(first, 50);
    const std::vector<int> b = Draws(second, 50);
    EXPECT_NE(a, b);   // each default instance takes its own seed

    Random::SetGlobalSeed(99);
    EXPECT_EQ(StaticDraws(50), face);
    // Seeds are handed out in order of creation, so the first and second instance after the reseed
    // must match the first and second from before.
    SystemRandom firstAgain;
    SystemRandom secondAgain;
    EXPECT_EQ(Draws(firstAgain, 50), a);
    EXPECT_EQ(Draws(secondAgain, 50), b);

    Random::SetGlobalSeed(100);
    EXPECT_NE(StaticDraws(50), face);
}

TEST_F(RandomTest, InitStateReseedsOnlyTheStaticFace) {
    Random::SetGlobalSeed(5);
    SystemRandom plain;
    const std::vector<int> expected = Draws(plain, 20);

    Random::SetGlobalSeed(5);
    Random::InitState(77);
    const std::vector<float> face = StaticDraws(20);
    // Still the first default instance since the global seed was set to 5, so it must repeat the
    // stream of plain even though InitState and 60 static draws came in between.
    SystemRandom afterInit;
    EXPECT_EQ(Draws(afterInit, 20), expected);

    Random::InitState(77);
    EXPECT_EQ(StaticDraws(20), face);
}

TEST_F(RandomTest, ExplicitSeedIgnoresGlobalSeed) {
    Random::SetGlobalSeed(1);
    SystemRandom a(7);
    Random::SetGlobalSeed(2);
    SystemRandom b(7);
    SystemRandom c(8);
    const std::vector<int> fromA = Draws(a, 30);
    EXPECT_EQ(Draws(b, 30), fromA);
    EXPECT_NE(Draws(c, 30), fromA);
}

struct IntRange {
    int a;
    int b;
};

TEST_F(RandomTest, IntegerRangesStayInBoundsAndReachBothEnds) {
    // The upper bound is exclusive, so {0, 1} can only give 0 and {INT_MAX - 2, INT_MAX} has two
    // values. The last two entries sit at the ends of int, where careless arithmetic on the bounds
    // would overflow.
    const std::vector<IntRange> ranges{{0, 1}, {0, 2}, {-3, 3}, {5, 6}, {0, 10}, {INT_MAX - 2, INT_MAX}, {INT_MIN, INT_MIN + 3}};
    SystemRandom random(3);
    for (const IntRange r : ranges) {
        std::set<int> seenStatic;
        std::set<int> seenInstance;
        // The widest span here is 10, so 400 draws miss a given value with a chance of about
        // 0.9^400, far too small to make the size checks below flaky.
        for (int i = 0; i < 400; ++i) {
            const int s = Random::Range(r.a, r.b);
            const int n = random.Next(r.a, r.b);
            ASSERT_GE(s, r.a);
            ASSERT_LT(s, r.b);
            ASSERT_GE(n, r.a);
            ASSERT_LT(n, r.b);
            seenStatic.insert(s);
            seenInstance.insert(n);
        }
        const auto span = static_cast<std::size_t>(r.b - r.a);
        EXPECT_EQ(seenStatic.size(), span) << r.a << ".." << r.b;
        EXPECT_EQ(seenInstance.size(), span) << r.a << ".." << r.b;
    }
    for (int i = 0; i < 1000; ++i) {
        // This span does not fit in an int, so it is checked for its upper bound only; any int
        // already satisfies the lower one.
        const int wide = Random::Range(INT_MIN, INT_MAX);
        ASSERT_LT(wide, INT_MAX);
        const int next = random.Next();
        ASSERT_GE(next, 0);
        ASSERT_LT(next, INT_MAX);
        const int capped = random.Next(7);
        ASSERT_GE(capped, 0);
        ASSERT_LT(capped, 7);
    }
}

TEST_F(RandomTest, WideRangesAreUnbiased) {
    // Span 3 * 2^30: a plain modulo over 32 bits would give the lowest third half of all draws.
    const int lo = INT_MIN;
    // Worked out in 64 bits because 3 * 2^30 overflows an int. The result, -2^31 + 3 * 2^30 =
    // 2^30, fits again.
    const int hi = static_cast<int>(static_cast<std::int64_t>(INT_MIN) + 3 * (std::int64_t{1} << 30));
    const int thirdEnd = lo + (1 << 30);
    constexpr int kDraws = 30000;
    int low = 0;
    SystemRandom random(11);
    for (int i = 0; i < kDraws; ++i) {
        low += Random::Range(lo, hi) < thirdEnd ? 1 : 0;
        low += random.Next(lo, hi) < thirdEnd ? 1 : 0;
    }
    // Both faces feed one counter, hence 2 * kDraws. An even spread gives 0.333 with a standard
    // deviation near 0.002, so the tolerance is wide for chance yet far from the 0.5 of a biased
    // draw.
    EXPECT_NEAR(static_cast<double>(low) / (2 * kDraws), 1.0 / 3.0, 0.02);
}

TEST_F(RandomTest, FloatDrawsStayInClosedRanges) {
    struct FloatRange {
        float a;
        float b;
    };
    // Reversed float bounds are accepted, which is why lo and hi are sorted below. The width of
    // the 3.4e38 pair exceeds the largest float, so computing b - a in float would give infinity.
    // The last pair are neighbouring floats with nothing between them.
    const std::vector<FloatRange> ranges{{0.0f, 1.0f}, {-2.5f, 2.5f}, {5.0f, 1.0f}, {-3.4e38f, 3.4e38f}, {1.0f, 1.0000001f}};
    for (const FloatRange r : ranges) {
        const float lo = std::min(r.a, r.b);
        const float hi = std::max(r.a, r.b);
        for (int i = 0; i < 500; ++i) {
            const float v = Random::Range(r.a, r.b);
            ASSERT_GE(v, lo);
            ASSERT_LE(v, hi);
        }
    }
    SystemRandom random(5);
    double sum = 0;
    for (int i = 0; i < 2000; ++i) {
        const float v = Random::value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        const double d = random.NextDouble();
        ASSERT_GE(d, 0.0);
        ASSERT_LT(d, 1.0);
        sum += d;
    }
    EXPECT_NEAR(sum / 2000, 0.5, 0.05);
}

TEST_F(RandomTest, DegenerateRangesGiveTheLowerValue) {
    EXPECT_EQ(Random::Range(5, 5), 5);
    // A reversed integer range gives its first argument, not the smaller one, and the static call
    // does so silently. The instance call below returns the same kind of answer but warns.
    EXPECT_EQ(Random::Range(5, 2), 5);
    EXPECT_EQ(Random::Range(2.5f, 2.5f), 2.5f);
    EXPECT_TRUE(Debug::CapturedLines().empty());

    SystemRandom random(1);
    EXPECT_EQ(random.Next(0), 0);
    EXPECT_EQ(random.Next(4, 4), 4);
    EXPECT_TRUE(Debug::CapturedLines().empty());
    // Reversed or negative bounds are caller mistakes: same answer, plus a warning.
    EXPECT_EQ(random.Next(-3), 0);
    EXPECT_EQ(random.Next(9, 1), 9);
    EXPECT_EQ(Debug::CapturedLines().size(), 2U);
}

} // namespace
} // namespace engine
