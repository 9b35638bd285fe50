/*
 * Drives coroutines, timers and the frame loop through a harness with a controlled clock, and
 * checks the exact frame in which things happen. Runner holds the sample routines; each notes its
 * progress in a Log together with the current frame number. A test starts routines, steps a chosen
 * number of frames and compares the log. Sixty stepped frames make one second, so a wait of 0.1 s
 * is six frames.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "support/EngineHarness.h"

using namespace engine;
using testing_support::EngineHarness;

namespace {

// The two vectors grow together: entries[i] was logged in frame frames[i].
struct Log {
    std::vector<std::string> entries;
    std::vector<int> frames;
    void Add(std::string what) {
        entries.push_back(std::move(what));
        frames.push_back(Time::frameCount());
    }
};

// Counts live instances so a test can see the coroutine frame was destroyed.
struct Guard {
    int* live;
    explicit Guard(int* l) : live(l) { ++*live; }
    ~Guard() { --*live; }
};

// The log pointer must be set before a routine starts and must outlive it. Names are taken by
// value because a coroutine keeps its parameters in its own frame; a reference to a temporary
// would dangle after the first wait.
class Runner : public Component {
public:
    Log* log = nullptr;

    Routine Wait(std::string name, double seconds) {
        co_await WaitForSeconds(seconds);
        log->Add(name);
    }
    Routine WaitReal(std::string name, double seconds) {
        co_await WaitForSecondsRealtime(seconds);
        log->Add(name);
    }
    Routine Frames(std::string name, int n) {
        for (int i = 0; i < n; ++i) co_await NextFrame{};
        log->Add(name);
    }
    Routine Guarded(int* live, double seconds) {
        // A local of the coroutine frame, so its destructor runs at the normal end and also when
        // the frame is destroyed while suspended in the wait below.
        Guard g(live);
        co_await WaitForSeconds(seconds);
        log->Add("guarded-done");
    }
    Routine Child(std::string name) {
        log->Add(name + "-in");
        co_await WaitForSeconds(0.1);
        log->Add(name + "-out");
    }
    Routine Parent() {
        log->Add("parent-start");
        co_await Child("child");
        log->Add("parent-end");
    }
    Routine Throws() {
        // Waits first so that the exception is thrown while the engine resumes the routine, not
        // inside StartCoroutine.
        co_await NextFrame{};
        throw std::runtime_error("boom");
    }
    Routine Until(bool* flag) {
        co_await WaitUntil([flag] { return *flag; });
        log->Add("until");
    }
    Routine EndOfFrame() {
        co_await WaitForEndOfFrame{};
        log->Add("eof");
    }
    Routine AwaitOther(RoutineHandle other) {
        co_await other;
        log->Add("after-other");
    }
    // Takes a pointer because the handle does not exist until StartCoroutine has returned, while
    // the body already runs up to its first wait before that. The first wait gives the caller time
    // to store the handle.
    Routine StopsItself(RoutineHandle* self) {
        co_await NextFrame{};
        self->Stop();
        // Still reached: Stop called from inside does not cut the routine off at once, it ends at
        // the next co_await.
        log->Add("stop-requested");
        co_await NextFrame{};
        log->Add("never");
    }
};

class RoutineTest : public ::testing::Test {
protected:
    EngineHarness h;
    Log log;
    Runner* r = nullptr;
    void SetUp() override {
        r = GameObject::Create("Runner")->AddComponent<Runner>();
        r->log = &log;
    }
};

TEST_F(RoutineTest, WaitResumesInTheExactFrame) {
    struct Case {
        double seconds;
        int frame;
    };
    // A wait ends in the first frame at or after its due time. At 60 frames a second 0.29 s is
    // 17.4 frames and so becomes 18, 0.3 s is exactly 18 and must not slip to 19, and a zero wait
    // still costs one frame.
    for (Case c : {Case{0.3, 18}, Case{0.29, 18}, Case{1.0, 60}, Case{0.01, 1}, Case{0.0, 1}, Case{2.5, 150}}) {
        // A new harness for each case, since the expected values are absolute frame numbers
        // counted from its start.
        EngineHarness local;
        Log l;
        auto* runner = GameObject::Create("R")->AddComponent<Runner>();
        runner->log = &l;
        runner->StartCoroutine(runner->Wait("w", c.seconds));
        local.StepFrames(200);
        ASSERT_EQ(l.frames.size(), 1u) << c.seconds;
        EXPECT_EQ(l.frames[0], c.frame) << c.seconds;
    }
}

TEST_F(RoutineTest, WaitStartedInUpdateCountsFromThatFrame) {
    struct Starter : Component {
        Runner* runner = nullptr;
        void Update() override {
            // The wait counts from the frame that is running: 10 plus 6 frames gives 16.
            if (Time::frameCount() == 10) runner->StartCoroutine(runner->Wait("from-update", 0.1));
        }
    };
    GameObject::Create("S")->AddComponent<Starter>()->runner = r;
    h.StepFrames(20);
    EXPECT_EQ(log.frames, (std::vector<int>{16}));
}

TEST_F(RoutineTest, DueInOneFrameResumeInDueOrderThenStartOrder) {
    r->StartCoroutine(r->Wait("b-0.30", 0.30));
    // Started second but due at 0.29 s, so it runs before the two due at 0.30 s although all three
    // resume in frame 18. Those two keep their start order.
    r->StartCoroutine(r->Wait("a-0.29", 0.29));
    r->StartCoroutine(r->Wait("c-0.30", 0.30));
    h.StepFrames(18);
    EXPECT_EQ(log.entries, (std::vector<std::string>{"a-0.29", "b-0.30", "c-0.30"}));
    EXPECT_EQ(log.frames, (std::vector<int>{18, 18, 18}));
}

TEST_F(RoutineTest, TimeScaleFreezesGameWaitsButNotRealtimeWaits) {
    Time::SetTimeScale(0.f);
    r->StartCoroutine(r->Wait("scaled", 0.1));
    r->StartCoroutine(r->WaitReal("real", 0.1));
    h.StepFrames(30);
    EXPECT_EQ(log.entries, (std::vector<std::string>{"real"}));
    Time::SetTimeScale(1.f);
    // No game time passed while the scale was 0, so the scaled wait still needs its full 0.1 s,
    // which is these six frames.
    h.StepFrames(6);
    EXPECT_EQ(log.entries.back(), "scaled");
}

TEST_F(RoutineTest, StoppingDestroysTheFrame) {
    // Shared by the four rounds, so each must bring the count back to 0 before the next one
    // expects exactly 1.
    int live = 0;
    // Stopped by handle, by stop-all, by destroying the owner, by deactivating its object.
    for (int way = 0; way < 4; ++way) {
        EngineHarness local;
        Log l;
        GameObject* o = GameObject::Create("R");
        auto* runner = o->AddComponent<Runner>();
        runner->log = &l;
        RoutineHandle handle = runner->StartCoroutine(runner->Guarded(&live, 0.5));
        local.StepFrame();
        ASSERT_EQ(live, 1);
        ASSERT_TRUE(handle.IsRunning());
        switch (way) {
        case 0: handle.Stop(); break;
        case 1: runner->StopAllCoroutines(); break;
        case 2: Destroy(o); break;
        case 3: o->SetActive(false); break;
        }
        // The wait of 0.5 s would be over after 30 frames; stepping 60 proves that the stopped
        // routine does not resume later.
        local.StepFrames(60);
        EXPECT_EQ(live, 0) << "way " << way;
        EXPECT_FALSE(handle.IsRunning()) << "way " << way;
        EXPECT_TRUE(l.entries.empty()) << "way " << way;
    }
}

TEST_F(RoutineTest, RoutineCannotStartOnInactiveObject) {
    r->gameObject()->SetActive(false);
    EXPECT_FALSE(r->StartCoroutine(r->Wait("w", 0.1)).IsRunning());
    EXPECT_TRUE(Debug::HasLine("inactive"));
}

TEST_F(RoutineTest, NestedRoutineRunsInlineAndReturns) {
    r->StartCoroutine(r->Parent());
    // No frame has been stepped yet: starting a routine runs it, and the child it awaits, up to
    // the first real wait.
    EXPECT_EQ(log.entries, (std::vector<std::string>{"parent-start", "child-in"}));
    h.StepFrames(6);
    EXPECT_EQ(log.entries, (std::vector<std::string>{"parent-start", "child-in", "child-out", "parent-end"}));
    // The parent goes on in the same frame in which its child ends; returning from a nested
    // routine costs no extra frame.
    EXPECT_EQ(log.frames.back(), 6);
}

TEST_F(RoutineTest, FrameWaitsCountFrames) {
    r->StartCoroutine(r->Frames("f3", 3));
    h.StepFrames(5);
    EXPECT_EQ(log.frames, (std::vector<int>{3}));
}

TEST_F(RoutineTest, ExceptionEndsTheRoutineWithALogLine) {
    RoutineHandle handle = r->StartCoroutine(r->Throws());
    h.StepFrames(2);
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_TRUE(Debug::HasLine("boom"));
}

TEST_F(RoutineTest, ConditionEndOfFrameAndAwaitingAnotherRoutine) {
    bool flag = false;
    r->StartCoroutine(r->Until(&flag));
    RoutineHandle other = r->StartCoroutine(r->Wait("other", 0.05));
    r->StartCoroutine(r->AwaitOther(other));
    r->StartCoroutine(r->EndOfFrame());
    h.StepFrame();
    EXPECT_EQ(log.entries, (std::vector<std::string>{"eof"}));
    h.StepFrames(2);
    // The wait of 0.05 s is three frames, one stepped above and two here. The routine awaiting it
    // continues in that same frame.
    EXPECT_EQ(log.entries, (std::vector<std::string>{"eof", "other", "after-other"}));
    flag = true;
    h.StepFrame();
    EXPECT_EQ(log.entries.back(), "until");
}

TEST_F(RoutineTest, RoutineStoppingItselfEndsAtItsNextWait) {
    RoutineHandle self;
    self = r->StartCoroutine(r->StopsItself(&self));
    h.StepFrames(3);
    EXPECT_EQ(log.entries, (std::vector<std::string>{"stop-requested"}));
    EXPECT_FALSE(self.IsRunning());
}

TEST_F(RoutineTest, TimerNeverFiresAfterCancelOrOwnerDeath) {
    int fired = 0;
    auto& s = h.engine().routines();
    // The callbacks add 1, 10 and 100, so the sum tells which of them ran. Only the third timer is
    // neither cancelled nor tied to a destroyed owner, hence 100.
    TimerHandle cancelled = s.After(SecondsToTicks(0.1), [&] { fired += 1; });
    GameObject* owner = GameObject::Create("Owner");
    s.After(SecondsToTicks(0.1), [&] { fired += 10; }, false, owner->lifeToken(), true);
    s.After(SecondsToTicks(0.1), [&] { fired += 100; });
    cancelled.Cancel();
    Destroy(owner);
    h.StepFrames(10);
    EXPECT_EQ(fired, 100);
    EXPECT_FALSE(cancelled.IsPending());
}

TEST(LoopTest, FixedStepsFollowScaledTime) {
    EngineHarness h;
    struct Fixed : Component {
        int steps = 0;
        void FixedUpdate() override { ++steps; }
    };
    auto* f = GameObject::Create("F")->AddComponent<Fixed>();
    h.StepFrames(60); // one second at 0.02 s
    EXPECT_EQ(f->steps, 50);
    EXPECT_FLOAT_EQ(Time::time(), 1.f);
    Time::SetTimeScale(0.f);
    // With the scale at 0 neither game time nor fixed steps advance, but unscaled time still
    // reaches 2 s.
    h.StepFrames(60);
    EXPECT_EQ(f->steps, 50);
    EXPECT_FLOAT_EQ(Time::unscaledTime(), 2.f);
    Time::SetTimeScale(1.f);
    h.clock().AdvanceSeconds(10.0); // a hitch: capped, and at most a few steps
    h.StepFrame();
    // Ten seconds at 0.02 s would be 500 steps; the cap keeps one slow frame from running them
    // all.
    EXPECT_LE(f->steps, 50 + Engine::kMaxFixedStepsPerFrame);
}

TEST(LoopTest, WallClockComesFromTheInjectedClock) {
    EngineHarness h;
    h.clock().SetUtcMicros(1'800'000'000'000'000);
    h.clock().SetUtcOffsetSeconds(3600);
    // One second passes, so UTC goes from 1,800,000,000 to 1,800,000,001 s, and local time is 3600
    // s ahead of that.
    h.StepFrames(60);
    EXPECT_EQ(Time::UtcNowSeconds(), 1'800'000'001);
    EXPECT_EQ(Time::LocalNowSeconds(), 1'800'003'601);
}

} // namespace
