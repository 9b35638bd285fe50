/*
 * Checks when the frame pacer lets the next frame start, using made-up time points instead of
 * sleeping; each NextStart call changes the pacer's state, so the order of calls within a test
 * matters.
 */
#include <gtest/gtest.h>

#include "engine/Debug.h"
#include "engine/sdl/FramePacer.h"
#include "support/EngineHarness.h"

using namespace engine;
using SteadyClock = FramePacer::Clock;

namespace {

constexpr auto kFrame = FramePacer::kFrame;

TEST(FramePacer, VsyncOnlyOnA60HzDisplay) {
    for (int hz : {59, 60, 61}) EXPECT_TRUE(FramePacer::UseVsync(hz)) << hz;
    for (int hz : {0, 30, 75, 120, 144, 240}) EXPECT_FALSE(FramePacer::UseVsync(hz)) << hz;
}

TEST(FramePacer, WithoutVsyncFramesStartEverySixtiethAndALateFrameDoesNotRaceToCatchUp) {
    FramePacer pacer(false);
    const SteadyClock::time_point t0{};
    EXPECT_EQ(pacer.NextStart(t0), t0 + kFrame);
    // The first answer took slot 1, so a call at a quarter of a frame gets slot 2, counted from
    // the last answer and not from now.
    EXPECT_EQ(pacer.NextStart(t0 + kFrame / 4), t0 + 2 * kFrame) << "a quick frame waits for its slot";
    // A frame that took three slots: the next starts now, and the beat goes on from there.
    const auto late = t0 + 5 * kFrame;
    // The last answer was slot 2, so slot 3 has long passed at 5; the pacer answers with now
    // instead of handing out the missed slots.
    EXPECT_EQ(pacer.NextStart(late), late);
    EXPECT_EQ(pacer.NextStart(late + kFrame / 2), late + kFrame);
}

TEST(FramePacer, VsyncThatDoesNotWaitIsNoticedAndTheClockTakesOver) {
    testing_support::EngineHarness h; // for the log
    FramePacer honest(true);
    FramePacer fake(true);
    SteadyClock::time_point t{};
    for (int i = 0; i < 2 * FramePacer::kFastFramesToDistrust; ++i) {
        t += kFrame;
        EXPECT_EQ(honest.NextStart(t), t) << "the present waited: no sleep";
    }
    EXPECT_TRUE(honest.vsyncTrusted());

    SteadyClock::time_point u{};
    SteadyClock::time_point next{};
    // Runs one call more than the threshold, which puts exactly kFastFramesToDistrust gaps of one
    // millisecond between the calls.
    for (int i = 0; i <= FramePacer::kFastFramesToDistrust; ++i) {
        u += std::chrono::milliseconds(1);
        next = fake.NextStart(u);
    }
    EXPECT_FALSE(fake.vsyncTrusted());
    EXPECT_EQ(next, u + kFrame);
    EXPECT_TRUE(Debug::HasLine("vsync does not hold frames back"));
}

} // namespace
