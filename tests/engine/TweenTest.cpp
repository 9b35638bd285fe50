/*
 * Runs tweens and sequences on a hand-stepped engine and checks both the values they write and the
 * frames on which their callbacks fire. A test creates objects and tweens under an EngineHarness,
 * steps a set number of frames, then reads the target back and compares the TweenLog entries. A
 * step is worth 1/60 s here, so 0.5 s is 30 frames and an expected frame number is a time
 * multiplied by 60. Loops over cases build a harness inside the loop body, which starts the frame
 * count afresh for that case. The harness has to exist before the objects and tweens that are
 * meant to live in it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Debug.h"
#include "engine/Ease.h"
#include "engine/Engine.h"
#include "engine/Renderers.h"
#include "engine/Tween.h"
#include "support/EngineHarness.h"

using namespace engine;
using testing_support::EngineHarness;

namespace {

// "what@frame" entries, so a test states both order and timing.
struct TweenLog {
    std::vector<std::string> entries;
    // Builds a callback that appends to this log. The label is copied now but the frame number is
    // read when the callback runs, so an Add made before the first step can still report
    // "done@30". The callback keeps a raw pointer to the log, so the log must stay in place for as
    // long as a tween holding it can fire.
    std::function<void()> Add(std::string what) {
        return [this, what] { entries.push_back(what + "@" + std::to_string(Time::frameCount())); };
    }
    // Counts entries whose label is exactly the prefix: the added "@" makes "cb" match "cb@30" but
    // not "cb1@75". Searching with rfind from position 0 tests just the start of the string.
    int Count(const std::string& prefix) const {
        int n = 0;
        for (const auto& e : entries)
            if (e.rfind(prefix + "@", 0) == 0) ++n;
        return n;
    }
};

class TweenTest : public ::testing::Test {
protected:
    // Stays the first member: members initialise in declaration order, and obj below is created in
    // its own initialiser, which needs the engine to be up.
    EngineHarness h;
    TweenLog log;
    GameObject* obj = GameObject::Create("Obj");
    // A reference into obj, so it must not be used once obj has really been destroyed.
    Transform& tf = obj->transform();
};

// Makes a kind of tween (0.5 s) on a fresh object and tells whether its target is at the end.
struct Kind {
    const char* name;
    // Does whatever setup the case needs, such as a parent or a start position, then creates the
    // tween and returns its handle to the loop.
    std::function<Tween(GameObject*)> make;
    // Asked twice by the loop: it must be false after 15 frames and true after 30. A tween that
    // jumps to its end too early therefore fails as surely as one that never arrives.
    std::function<bool(GameObject*)> atEnd;
};

// Absolute tolerance of 0.0001, because interpolated floats may miss the target by rounding. Cases
// that use == instead demand that the end value is written exactly.
bool Near(float a, float b) { return std::fabs(a - b) < 1e-4f; }
bool Near(Vector3 a, Vector3 b) { return Near(a.x, b.x) && Near(a.y, b.y) && Near(a.z, b.z); }

TEST_F(TweenTest, EachKindReachesItsEndOnFrame30) {
    // Some ends differ from the argument given. A plain local rotation to 350 from 0 takes the
    // short way and ends at 350 - 360 = -10, while FastBeyond360 keeps -720 as two whole turns.
    // Shake and punch treat their vector or number as a strength, so their end is the value they
    // started from.
    const std::vector<Kind> kinds = {
        {"DOLocalMove", [](GameObject* o) { return tween::DOLocalMove(o->transform(), {3, 4, 0}, 0.5f); },
         [](GameObject* o) { return Near(o->transform().localPosition, {3, 4, 0}); }},
        {"DOMove under a parent",
         [](GameObject* o) {
             GameObject* parent = GameObject::Create("Parent");
             // DOMove takes a world position. With the parent at x = 100, the world target {110,
             // 5, 0} is local {10, 5, 0}, which is what the check reads.
             parent->transform().localPosition = {100, 0, 0};
             o->SetParent(parent, false);
             return tween::DOMove(o->transform(), {110, 5, 0}, 0.5f);
         },
         [](GameObject* o) { return Near(o->transform().localPosition, {10, 5, 0}); }},
        {"DOLocalMoveY", [](GameObject* o) { return tween::DOLocalMoveY(o->transform(), -2.f, 0.5f); },
         [](GameObject* o) { return Near(o->transform().localPosition.y, -2.f); }},
        {"DOAnchorPosX",
         [](GameObject* o) {
             // Gives the transform its rect before the tween is made. Without one the anchor
             // tweens have nothing to move, and the check below would dereference a missing rect.
             o->transform().rectData();
             return tween::DOAnchorPosX(o->transform(), 40.f, 0.5f);
         },
         [](GameObject* o) { return Near(o->transform().rect->anchoredPosition.x, 40.f); }},
        {"DOScale", [](GameObject* o) { return tween::DOScale(o->transform(), 1.5f, 0.5f); },
         [](GameObject* o) { return Near(o->transform().localScale, {1.5f, 1.5f, 1.5f}); }},
        {"DORotate beyond 360",
         [](GameObject* o) { return tween::DORotate(o->transform(), -720.f, 0.5f, RotateMode::FastBeyond360); },
         [](GameObject* o) { return Near(o->transform().localRotationZ, -720.f); }},
        {"DOLocalRotate the short way",
         [](GameObject* o) { return tween::DOLocalRotate(o->transform(), 350.f, 0.5f); },
         [](GameObject* o) { return Near(o->transform().localRotationZ, -10.f); }},
        {"DOFade image", [](GameObject* o) { return tween::DOFade(o->AddComponent<Image>(), 0.f, 0.5f); },
         [](GameObject* o) { return o->GetComponent<Image>()->color.a == 0.f; }},
        {"DOFade canvas group", [](GameObject* o) { return tween::DOFade(o->AddComponent<CanvasGroup>(), .25f, .5f); },
         [](GameObject* o) { return Near(o->GetComponent<CanvasGroup>()->alpha, .25f); }},
        {"DOFillAmount", [](GameObject* o) { return tween::DOFillAmount(o->AddComponent<Image>(), 0.3f, 0.5f); },
         [](GameObject* o) { return Near(o->GetComponent<Image>()->fillAmount, 0.3f); }},
        {"DOColor sprite",
         [](GameObject* o) { return tween::DOColor(o->AddComponent<SpriteRenderer>(), Color(1, 0, 0, .5f), .5f); },
         [](GameObject* o) { return o->GetComponent<SpriteRenderer>()->color == Color(1, 0, 0, .5f); }},
        {"To float",
         [](GameObject* o) {
             // The getter and setter keep this pointer, so the transform has to outlive the tween;
             // capturing the object pointer's parameter by reference would dangle after make
             // returns.
             Transform* t = &o->transform();
             return tween::To<float>([t] { return t->localScale.x; }, [t](float v) { t->localScale.x = v; }, 7.f, .5f);
         },
         [](GameObject* o) { return o->transform().localScale.x == 7.f; }},
        {"DOJump", [](GameObject* o) { return tween::DOJump(o->transform(), {6, 0, 0}, 2.f, 3, 0.5f); },
         [](GameObject* o) { return Near(o->transform().localPosition, {6, 0, 0}); }},
        {"DOShakePosition back to start",
         [](GameObject* o) {
             // Starting away from the origin separates "returned to the start" from "was reset to
             // zero".
             o->transform().localPosition = {1, 1, 0};
             return tween::DOShakePosition(o->transform(), 0.5f, 2.f);
         },
         [](GameObject* o) { return Near(o->transform().localPosition, {1, 1, 0}); }},
        {"DOPunchScale back to start",
         [](GameObject* o) { return tween::DOPunchScale(o->transform(), {0.5f, 0.5f, 0}, 0.5f); },
         [](GameObject* o) { return Near(o->transform().localScale, {1, 1, 1}); }},
    };
    for (const Kind& k : kinds) {
        // A harness per kind keeps tweens and objects of one case out of the next, and makes
        // "frame 30" mean the same for each of them.
        EngineHarness local;
        GameObject* o = GameObject::Create("T");
        int completed = 0;
        Tween t = k.make(o);
        // Fatal for the test, since the checks below say nothing about a tween that was never
        // made.
        ASSERT_TRUE(t.IsActive()) << k.name;
        t.OnComplete([&completed] { ++completed; });
        local.StepFrames(15);
        EXPECT_FALSE(k.atEnd(o)) << k.name << ": already at the end half way";
        // 15 + 14 = 29 frames, one short of 0.5 s. Completion must still be pending here and must
        // come with the single step that follows.
        local.StepFrames(14);
        EXPECT_EQ(completed, 0) << k.name;
        local.StepFrame();
        EXPECT_EQ(completed, 1) << k.name << ": not complete on frame 30";
        EXPECT_TRUE(k.atEnd(o)) << k.name;
        EXPECT_FALSE(t.IsActive()) << k.name << ": auto-kill";
        // Runs past the end to show that the completion callback is not repeated.
        local.StepFrames(5);
        EXPECT_EQ(completed, 1) << k.name;
    }
}

TEST_F(TweenTest, JumpArcsAndShakeMovesAwayThenRepeats) {
    tween::DOLocalJump(tf, {4, 0, 0}, 2.f, 2, 1.f); // linear: hop tops at 0.25 s and 0.75 s
    // 15 frames is 0.25 s of 1 s: a quarter of the way to x = 4 gives 1, at the top of the first
    // hop of height 2. After 30 frames x is 2 and y is back to 0, on the ground between the hops.
    h.StepFrames(15);
    EXPECT_TRUE(Near(tf.localPosition, {1, 2, 0}));
    h.StepFrames(15);
    EXPECT_TRUE(Near(tf.localPosition, {2, 0, 0}));

    // Same order of making, same swings: runs repeat.
    auto shakeAt = [](int frames) {
        // The new harness resets whatever the swings depend on, so two calls with the same frame
        // count can be compared with each other.
        EngineHarness local;
        GameObject* o = GameObject::Create("S");
        tween::DOShakePosition(o->transform(), 1.f, Vector3(3, 1, 0));
        local.StepFrames(frames);
        return o->transform().localPosition;
    };
    // Seven frames is well inside the one-second shake, so the offset has not yet returned to the
    // start.
    const Vector3 a = shakeAt(7);
    EXPECT_TRUE(Near(a, shakeAt(7)));
    EXPECT_GT(a.magnitude(), 0.1f);
    // The y strength is 1 and bounds the swing on that axis; the extra 0.0001 leaves room for
    // rounding.
    EXPECT_LE(std::fabs(a.y), 1.0001f);
}

TEST(EaseTest, EveryCurveStartsAtZeroAndEndsAtOne) {
    const Ease all[] = {Ease::Linear,    Ease::InSine,    Ease::OutSine,    Ease::InOutSine,  Ease::InQuad,
                        Ease::OutQuad,   Ease::InOutQuad, Ease::InCubic,    Ease::OutCubic,   Ease::InOutCubic,
                        Ease::InQuart,   Ease::OutQuart,  Ease::InOutQuart, Ease::InQuint,    Ease::OutQuint,
                        Ease::InOutQuint, Ease::InExpo,   Ease::OutExpo,    Ease::InOutExpo,  Ease::InCirc,
                        Ease::OutCirc,   Ease::InOutCirc, Ease::InBack,     Ease::OutBack,    Ease::InOutBack,
                        Ease::InElastic, Ease::OutElastic, Ease::InOutElastic, Ease::InBounce, Ease::OutBounce,
                        Ease::InOutBounce};
    // Compares exactly, because a finished tween should write its end value and not a near miss.
    // Inputs -0.5 and 2 show that time is clamped to 0..1 before the curve is applied. The output
    // is not clamped, as the Back curves further down go outside that range.
    for (Ease e : all) {
        EXPECT_EQ(EvaluateEase(e, 0.f), 0.f) << static_cast<int>(e);
        EXPECT_EQ(EvaluateEase(e, 1.f), 1.f) << static_cast<int>(e);
        EXPECT_EQ(EvaluateEase(e, -0.5f), 0.f) << static_cast<int>(e);
        EXPECT_EQ(EvaluateEase(e, 2.f), 1.f) << static_cast<int>(e);
    }
    // Worked points: InQuad is 0.5 squared = 0.25, OutQuad is 1 - 0.5 squared = 0.75, InOutCubic
    // in its first half is 4 * 0.25 cubed = 0.0625, and OutSine half way is the sine of 45
    // degrees.
    EXPECT_FLOAT_EQ(EvaluateEase(Ease::Linear, 0.3f), 0.3f);
    EXPECT_FLOAT_EQ(EvaluateEase(Ease::InQuad, 0.5f), 0.25f);
    EXPECT_FLOAT_EQ(EvaluateEase(Ease::OutQuad, 0.5f), 0.75f);
    EXPECT_FLOAT_EQ(EvaluateEase(Ease::InOutCubic, 0.25f), 0.0625f);
    EXPECT_NEAR(EvaluateEase(Ease::OutSine, 0.5f), 0.70710678f, 1e-6);
    EXPECT_GT(EvaluateEase(Ease::OutBack, 0.7f), 1.f);   // overshoots
    EXPECT_LT(EvaluateEase(Ease::InBack, 0.2f), 0.f);    // winds up
    EXPECT_NEAR(EvaluateEase(Ease::OutBounce, 1.f / 2.75f), 1.f, 1e-5); // first landing
}

TEST_F(TweenTest, FloatDurationsLandOnTheirFrame) {
    struct Case {
        float delay, duration;
        int frame;
    };
    // 0.3, 0.7 and 0.1 have no exact float form, so summed frame times can fall a hair short of
    // the duration; the tween must still end on frame 18 or 42 and not one later. Delay and
    // duration add up: 0.1 + 0.2 s is also frame 18. A duration of zero, or one shorter than a
    // frame, completes on the first step and not at creation.
    for (Case c : {Case{0.f, 0.3f, 18}, Case{0.f, 0.7f, 42}, Case{0.1f, 0.2f, 18}, Case{0.f, 0.f, 1},
                   Case{0.f, 0.01f, 1}}) {
        EngineHarness local;
        TweenLog l;
        tween::DOScale(GameObject::Create("F")->transform(), 2.f, c.duration).SetDelay(c.delay).OnComplete(l.Add("d"));
        // Steps far beyond the longest case, so that a late or repeated completion would show up
        // in the log.
        local.StepFrames(60);
        EXPECT_EQ(l.entries, (std::vector<std::string>{"d@" + std::to_string(c.frame)})) << c.duration;
    }
}

TEST_F(TweenTest, DefaultEaseIsOutQuad) {
    tween::DOLocalMoveX(tf, 10.f, 1.f);
    // Half way through, OutQuad gives 1 - 0.5 squared = 0.75, hence 7.5 out of 10. A linear
    // default would give 5.
    h.StepFrames(30);
    EXPECT_NEAR(tf.localPosition.x, 7.5f, 1e-4);
}

TEST_F(TweenTest, StartValueIsReadWhenTheDelayEnds) {
    Tween t = tween::DOLocalMoveX(tf, 10.f, 0.5f).SetDelay(0.5f).SetEase(Ease::Linear).OnStart(log.Add("start"));
    t.OnComplete(log.Add("done"));
    // Still inside the delay of 30 frames, so the move on the next line happens before the tween
    // has captured a start value.
    h.StepFrames(10);
    tf.localPosition.x = 4.f; // moved during the delay: the tween starts from here
    h.StepFrames(20);
    EXPECT_EQ(log.entries, (std::vector<std::string>{"start@30"}));
    EXPECT_FLOAT_EQ(tf.localPosition.x, 4.f);
    // Elapsed time leaves out the delay: on frame 30 the tween has started but has not advanced.
    EXPECT_FLOAT_EQ(t.Elapsed(), 0.f);
    h.StepFrames(15);
    // Half of the way from 4 to 10 is 7. Had the start been captured at creation, this would be 5.
    EXPECT_FLOAT_EQ(tf.localPosition.x, 7.f);
    h.StepFrames(15);
    EXPECT_EQ(log.entries, (std::vector<std::string>{"start@30", "done@60"}));
}

TEST_F(TweenTest, RelativeAndFrom) {
    tf.localPosition = {2, 0, 0};
    // Relative turns the end value into an offset from the start: 2 + 3 = 5.
    tween::DOLocalMoveX(tf, 3.f, 0.5f).SetRelative();
    h.StepFrames(30);
    EXPECT_FLOAT_EQ(tf.localPosition.x, 5.f);

    // From: jumps to the given value now and plays back to where it was.
    tween::DOScale(tf, 0.f, 0.5f).From().OnComplete(log.Add("from"));
    // Read before any step, so From has to write its value at the call.
    EXPECT_EQ(tf.localScale, Vector3::zero());
    h.StepFrames(30);
    EXPECT_EQ(tf.localScale, Vector3::one());
    EXPECT_EQ(log.entries, (std::vector<std::string>{"from@60"}));
}

// Frame 45 is the middle of the second 30-frame loop. Restart runs 0 to 10 again and reads 5, Yoyo
// runs 10 back to 0 and also reads 5, and Incremental continues from 10 to 20 and reads 15. The
// end values tell the first two apart. The step callback fires at the end of both loops, and on
// the last one it comes before the completion callback.
TEST_F(TweenTest, LoopsRestartYoyoIncrementalAndForever) {
    struct Case {
        LoopType type;
        float atLoop1Middle; // frame 45
        float atEnd;         // frame 60
    };
    for (Case c : {Case{LoopType::Restart, 5.f, 10.f}, Case{LoopType::Yoyo, 5.f, 0.f},
                   Case{LoopType::Incremental, 15.f, 20.f}}) {
        EngineHarness local;
        TweenLog l;
        Transform& t = GameObject::Create("L")->transform();
        tween::DOLocalMoveX(t, 10.f, 0.5f)
            .SetEase(Ease::Linear)
            .SetLoops(2, c.type)
            .OnStepComplete(l.Add("step"))
            .OnComplete(l.Add("done"));
        local.StepFrames(45);
        EXPECT_FLOAT_EQ(t.localPosition.x, c.atLoop1Middle) << static_cast<int>(c.type);
        local.StepFrames(20);
        EXPECT_FLOAT_EQ(t.localPosition.x, c.atEnd) << static_cast<int>(c.type);
        EXPECT_EQ(l.entries, (std::vector<std::string>{"step@30", "step@60", "done@60"})) << static_cast<int>(c.type);
    }

    Tween forever = tween::DOLocalMoveX(tf, 1.f, 0.1f).SetLoops(-1, LoopType::Yoyo).OnComplete(log.Add("done"));
    h.StepFrames(600);
    EXPECT_TRUE(forever.IsPlaying());
    // A 0.1 s loop takes 6 frames, so 600 frames make 100 loops. The duration of an endless tween
    // is reported as -1.
    EXPECT_EQ(forever.CompletedLoops(), 100);
    EXPECT_FLOAT_EQ(forever.Duration(), -1.f);
    forever.Complete(); // no end to go to
    EXPECT_TRUE(log.entries.empty());
}

TEST_F(TweenTest, SequenceTimesAppendJoinInsertIntervalsAndCallbacks) {
    // Logs "name+" at the start and "name-" at the end of a child. Linear easing makes the values
    // in between easy to work out by hand.
    auto tag = [this](Tween t, const std::string& name) {
        return t.SetEase(Ease::Linear).OnStart(log.Add(name + "+")).OnComplete(log.Add(name + "-"));
    };
    Sequence s = Sequence::Create();
    // Append places a child at the sequence's current end, Join beside the last appended one, and
    // Insert at a given time. PrependInterval comes last in the chain yet shifts everything placed
    // before it, so the 0.25 s given to C becomes 0.75 s and the 0.1 s given to cb0 becomes 0.6 s.
    s.Append(tag(tween::DOLocalMoveX(tf, 10.f, 0.5f), "A"))                 // 0.5 .. 1.0 after the prepend
        .Join(tag(tween::DOScale(tf, 2.f, 0.25f), "B"))                     // 0.5 .. 0.75
        .AppendInterval(0.25f)                                              // A ends 1.0, interval to 1.25
        .AppendCallback(log.Add("cb1"))                                     // 1.25
        .Insert(0.25f, tag(tween::DOLocalMoveY(tf, 1.f, 0.25f), "C"))       // 0.75 .. 1.0
        .Append(tag(tween::DOLocalMoveX(tf, 5.f, 0.5f).SetRelative(), "D")) // 1.25 .. 1.75, from where A left it
        .InsertCallback(0.1f, log.Add("cb0"))                               // 0.6
        .PrependInterval(0.5f)
        .OnComplete(log.Add("seq"));
    // The prepended 0.5, A's 0.5, the 0.25 interval and D's 0.5 add up to 1.75; B and C lie inside
    // that span and add nothing.
    EXPECT_FLOAT_EQ(s.Duration(), 1.75f);
    h.StepFrames(90);
    // Frame 90 is 1.5 s, half way through D. D is relative and reads its start when it begins, so
    // it goes from 10 to 15 and stands at 12.5.
    EXPECT_FLOAT_EQ(tf.localPosition.x, 12.5f);
    h.StepFrames(30);
    // Entries that share a frame appear in the order in which they were added to the sequence,
    // with the sequence's own completion last.
    EXPECT_EQ(log.entries, (std::vector<std::string>{"A+@30", "B+@30", "cb0@36", "B-@45", "C+@45", "A-@60", "C-@60",
                                                     "cb1@75", "D+@75", "D-@105", "seq@105"}));
    EXPECT_FLOAT_EQ(tf.localPosition.x, 15.f);
    EXPECT_EQ(tf.localScale, Vector3(2, 2, 2));
    EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenTest, SequenceLoopsReplayChildrenAndCallbacks) {
    struct Case {
        LoopType type;
        Vector3 atFrame35; // 5 frames into the second loop
        Vector3 atEnd;
        int callbacks;
    };
    // Restart rewinds every child (y back to 0); yoyo plays the timeline backwards.
    for (Case c : {Case{LoopType::Restart, {10.f / 3.f, 0, 0}, {10, 10, 0}, 2},
                   Case{LoopType::Yoyo, {10, 20.f / 3.f, 0}, {0, 0, 0}, 1}}) {
        // The children take 15 frames each, so a loop is 30 frames. Five frames into the second
        // one, Restart has x at 10 * 5 / 15 and y back at 0. Yoyo is undoing y first, from 10 down
        // to 10 * 10 / 15, while x still waits at 10.
        EngineHarness local;
        TweenLog l;
        Transform& t = GameObject::Create("L")->transform();
        Sequence s = Sequence::Create();
        s.Append(tween::DOLocalMoveX(t, 10.f, 0.25f).SetEase(Ease::Linear))
            .Append(tween::DOLocalMoveY(t, 10.f, 0.25f).SetEase(Ease::Linear))
            .AppendCallback(l.Add("cb"))
            .SetLoops(2, c.type)
            .OnComplete(l.Add("done"));
        local.StepFrames(35);
        EXPECT_TRUE(Near(t.localPosition, c.atFrame35)) << static_cast<int>(c.type);
        local.StepFrames(30);
        // The callback sits at the very end of the timeline: Restart passes it once per loop,
        // while Yoyo turns round there and fires it a single time.
        EXPECT_EQ(l.Count("cb"), c.callbacks) << static_cast<int>(c.type);
        EXPECT_EQ(l.entries.back(), "done@60") << static_cast<int>(c.type);
        EXPECT_TRUE(Near(t.localPosition, c.atEnd)) << static_cast<int>(c.type);
    }
}

TEST_F(TweenTest, KillCompleteAndKillByTargetOrId) {
    // Kill alone leaves the value where it is; Kill(true) and Complete() finish it first.
    for (int way = 0; way < 3; ++way) {
        EngineHarness local;
        TweenLog l;
        Transform& t = GameObject::Create("K")->transform();
        Tween tw = tween::DOLocalMoveX(t, 10.f, 1.f).OnComplete(l.Add("done")).OnKill(l.Add("kill"));
        local.StepFrames(30);
        if (way == 0) tw.Kill();
        if (way == 1) tw.Kill(true);
        if (way == 2) tw.Complete();
        EXPECT_FALSE(tw.IsActive()) << way;
        // Completing a tween also kills it because auto-kill is on, so the kill callback follows
        // the completion callback. A plain Kill skips the completion callback.
        const std::vector<std::string> expected =
            way == 0 ? std::vector<std::string>{"kill@30"} : std::vector<std::string>{"done@30", "kill@30"};
        EXPECT_EQ(l.entries, expected) << way;
        // 7.5 is the OutQuad value half way, left as it was by a plain Kill.
        EXPECT_FLOAT_EQ(t.localPosition.x, way == 0 ? 7.5f : 10.f) << way;
        local.StepFrames(60);
        EXPECT_EQ(l.entries.size(), way == 0 ? 1u : 2u) << way;
    }

    auto* image = obj->AddComponent<Image>();
    Tween move = tween::DOLocalMoveX(tf, 1.f, 1.f);
    Tween scale = tween::DOScale(tf, 2.f, 1.f);
    Tween fade = tween::DOFade(image, 0.f, 1.f);
    Tween other = tween::DOLocalMoveX(GameObject::Create("Other")->transform(), 1.f, 1.f).SetId("popup");
    EXPECT_TRUE(tween::IsTweening(tf));
    // A fade is bound to the component it was given, so killing by the image leaves the two tweens
    // on the transform running.
    EXPECT_EQ(tween::DOKill(image), 1);
    EXPECT_TRUE(move.IsActive());
    EXPECT_EQ(tween::DOKill(obj), 2); // an object takes its transform's tweens with it
    EXPECT_FALSE(scale.IsActive());
    EXPECT_FALSE(fade.IsActive());
    EXPECT_EQ(tween::KillById("nope"), 0);
    EXPECT_EQ(tween::KillById("popup"), 1);
    EXPECT_FALSE(other.IsActive());
    EXPECT_EQ(TweenManager::Of(h.engine()).ActiveCount(), 0);
}

TEST_F(TweenTest, KillByTargetFollowsSetTargetAndKeepsTheOrderTweensWereMade) {
    GameObject* owner = GameObject::Create("Owner");
    // Made on the transform, then bound to the owner: the transform no longer names them.
    Tween first = tween::DOLocalMoveX(tf, 1.f, 1.f).OnKill(log.Add("first"));
    // Bound to the owner before the other two are, but made second. The kill order checked below
    // follows creation, not binding.
    Tween plain = tween::DOScale(owner->transform(), 2.f, 1.f).SetTarget(owner).OnKill(log.Add("plain"));
    Tween last = tween::DOLocalMoveY(tf, 1.f, 1.f).OnKill(log.Add("last"));
    first.SetTarget(owner);
    last.SetTarget(owner);
    Tween stays = tween::DOScale(tf, 3.f, 1.f).OnKill(log.Add("stays"));
    h.StepFrames(5);
    EXPECT_TRUE(tween::IsTweening(owner));
    // Nested tweens go with their sequence, not with a kill of their target.
    Tween nested = tween::DOLocalMoveX(owner->transform(), 4.f, 1.f).SetTarget(owner);
    Sequence::Create().Append(nested);
    // OnKill may start a tween on the same target: it is not killed by this kill.
    Tween late;
    // Replaces the earlier kill callback rather than adding to it, as "plain" is logged once. The
    // lambda captures locals by reference, which holds because it runs inside the DOKill call
    // below.
    plain.OnKill([&] {
        log.Add("plain")();
        late = tween::DOScale(owner->transform(), 5.f, 1.f).SetTarget(owner);
    });

    // Counts first, plain and last. The nested tween and the one started during the kill share the
    // same target but are left out.
    EXPECT_EQ(tween::DOKill(owner), 3);
    EXPECT_EQ(log.entries, (std::vector<std::string>{"first@5", "plain@5", "last@5"}));
    EXPECT_TRUE(late.IsActive());
    EXPECT_TRUE(nested.IsActive());
    EXPECT_TRUE(stays.IsActive());
    EXPECT_EQ(tween::DOKill(tf), 1);
    EXPECT_FALSE(tween::IsTweening(tf));
    first.SetTarget(obj); // a killed tween stays killed wherever it is pointed
    EXPECT_EQ(tween::DOKill(obj), 0);
}

TEST_F(TweenTest, AutoKillOffKeepsTheTweenForRestart) {
    Tween t = tween::DOLocalMoveX(tf, 10.f, 0.5f).SetAutoKill(false).OnComplete(log.Add("done"));
    h.StepFrames(40);
    EXPECT_TRUE(t.IsActive());
    EXPECT_TRUE(t.IsComplete());
    EXPECT_FALSE(t.IsPlaying());
    EXPECT_FLOAT_EQ(tf.localPosition.x, 10.f);
    t.Restart();
    EXPECT_FLOAT_EQ(tf.localPosition.x, 0.f); // back to the captured start at once
    EXPECT_TRUE(t.IsPlaying());
    h.StepFrames(30);
    // The restart came on frame 40, so the second completion lands 30 frames later, on 70.
    EXPECT_EQ(log.entries, (std::vector<std::string>{"done@30", "done@70"}));
    t.Kill();
    EXPECT_FALSE(t.IsActive());
    t.Restart(); // a dead handle is a no-op
    EXPECT_FALSE(t.IsActive());

    // A sequence rewinds its children and replays its callbacks.
    Sequence s = Sequence::Create();
    s.Append(tween::DOLocalMoveY(tf, 10.f, 0.5f)).AppendCallback(log.Add("cb")).SetAutoKill(false);
    h.StepFrames(40);
    s.Restart();
    // Rewinding the sequence puts the child's value back at the call, before any frame is stepped.
    EXPECT_FLOAT_EQ(tf.localPosition.y, 0.f);
    h.StepFrames(30);
    EXPECT_EQ(log.Count("cb"), 2);
    EXPECT_FLOAT_EQ(tf.localPosition.y, 10.f);
    EXPECT_TRUE(s.IsComplete());
}

TEST_F(TweenTest, PauseTimeScaleAndUnscaledTweens) {
    Tween paused = tween::DOLocalMoveX(tf, 1.f, 0.5f).OnComplete(log.Add("paused"));
    h.StepFrames(10);
    paused.Pause();
    h.StepFrames(10);
    // The ten paused frames are not counted. Twenty more after Play make up the 30 needed, which
    // gives completion on frame 40.
    EXPECT_FLOAT_EQ(paused.Elapsed(), 10.f / 60.f);
    paused.Play();
    h.StepFrames(20);
    EXPECT_EQ(log.entries, (std::vector<std::string>{"paused@40"}));

    // Frozen game time stops game tweens; UI tweens that ignore the scale go on.
    Time::SetTimeScale(0.f);
    Transform& ui = GameObject::Create("UI")->transform();
    tween::DOScale(tf, 3.f, 0.5f).OnComplete(log.Add("scaled"));
    tween::DOScale(ui, 3.f, 0.5f).SetUpdate(true).OnComplete(log.Add("unscaled"));
    h.StepFrames(30);
    EXPECT_EQ(log.entries.back(), "unscaled@70");
    EXPECT_EQ(tf.localScale, Vector3::one());
    Time::SetTimeScale(1.f);
    // The scaled tween made no progress from frame 40 to 70 while the scale was 0, so its whole 30
    // frames start now and end on 100.
    h.StepFrames(30);
    EXPECT_EQ(log.entries.back(), "scaled@100");
}

// Starts a 0.5 s tween from inside its Update.
class TweenStarter : public Component {
public:
    // Must be set before go is raised, since Update uses it without a null check.
    TweenLog* log = nullptr;
    bool go = false;

protected:
    void Update() override {
        if (!go) return;
        // Cleared first, so one request makes one tween.
        go = false;
        log->Add("made")();
        tween::DOScale(transform(), 2.f, 0.5f).OnComplete(log->Add("done"));
    }
};

TEST_F(TweenTest, TweenMadeDuringAFrameCompletes30FramesLater) {
    auto* s = obj->AddComponent<TweenStarter>();
    s->log = &log;
    h.StepFrames(4);
    // Four frames have run, so the Update that sees this flag belongs to frame 5. The time of that
    // frame does not count for the new tween, which therefore ends on 5 + 30 = 35 and not on 34.
    s->go = true;
    h.StepFrames(40);
    EXPECT_EQ(log.entries, (std::vector<std::string>{"made@5", "done@35"}));
}

TEST_F(TweenTest, TweenDiesSilentlyWithItsTarget) {
    auto* image = obj->AddComponent<Image>();
    GameObject* child = GameObject::Create("Child", obj);
    Tween move = tween::DOLocalMove(tf, {5, 5, 0}, 1.f).OnComplete(log.Add("move")).OnKill(log.Add("kill"));
    Tween fade = tween::DOFade(image, 0.f, 1.f).OnComplete(log.Add("fade"));
    Sequence seq = Sequence::Create();
    // The interval ends after 12 frames, so by frame 20 the sequence is in the middle of scaling
    // the child. The child goes away with its parent, and that ends the whole sequence.
    seq.AppendInterval(0.2f)
        .Append(tween::DOScale(child->transform(), 2.f, 0.5f))
        .AppendCallback(log.Add("seq-cb"))
        .OnComplete(log.Add("seq"));
    Tween unrelated = tween::DOLocalMoveX(GameObject::Create("Other")->transform(), 1.f, 1.f);
    h.StepFrames(20);
    Destroy(obj);
    EXPECT_TRUE(move.IsActive()); // destroy waits for the end of the frame
    h.StepFrames(90);
    // Neither completion nor kill callbacks run when the target is destroyed, so code that relies
    // on OnKill for cleanup gets no call in this case.
    EXPECT_TRUE(log.entries.empty());
    EXPECT_FALSE(move.IsActive());
    EXPECT_FALSE(fade.IsActive());
    EXPECT_FALSE(seq.IsActive());
    EXPECT_EQ(TweenManager::Of(h.engine()).ActiveCount(), 0);
    EXPECT_FALSE(unrelated.IsActive()); // completed on its own
}

TEST_F(TweenTest, SceneChangeTakesTheSceneTweens) {
    h.LoadScene("A", [](Scene&) { GameObject::Create("Thing"); });
    Tween t = tween::DOScale(h.Find("Thing")->transform(), 2.f, 1.f).OnComplete(log.Add("done"));
    h.LoadScene("B", [](Scene&) {});
    // Longer than the 60 frames of the tween, so a survivor would have completed and logged.
    h.StepFrames(70);
    EXPECT_FALSE(t.IsActive());
    EXPECT_TRUE(log.entries.empty());
}

TEST_F(TweenTest, KillingFromInsideCallbacksIsSafe) {
    // Itself from OnComplete, everything from OnUpdate, Complete() from OnUpdate.
    Tween self;
    // Captures the handle variable by reference: it is assigned by this statement, before a frame
    // can run the callback. Auto-kill is off so that the Kill inside the callback is what ends the
    // tween.
    self = tween::DOLocalMoveX(tf, 1.f, 0.5f).SetAutoKill(false).OnComplete([&] {
        log.Add("self")();
        self.Kill();
    });
    Transform& b = GameObject::Create("B")->transform();
    Tween victim = tween::DOScale(b, 2.f, 1.f).OnComplete(log.Add("victim"));
    int updates = 0;
    tween::DOLocalMoveY(b, 1.f, 1.f).OnUpdate([&] {
        // On frame 40 this ends the victim, whose 60 frames are not over, and also the tween whose
        // callback is running.
        if (++updates == 40) tween::KillAll();
    });
    Tween completer;
    completer = tween::DOLocalMoveX(b, 1.f, 1.f).OnUpdate([&] {
        // This tween was made after the one that counts updates, so on frame 10 the count already
        // reads 10 when its own callback runs. Creating them in the opposite order would shift the
        // expected "completer@10".
        if (updates == 10) completer.Complete();
    });
    completer.OnComplete(log.Add("completer"));
    h.StepFrames(80);
    EXPECT_EQ(log.entries, (std::vector<std::string>{"completer@10", "self@30"}));
    EXPECT_FALSE(self.IsActive());
    EXPECT_FALSE(victim.IsActive());
    EXPECT_EQ(TweenManager::Of(h.engine()).ActiveCount(), 0);

    // A sequence killed by its own callback stops there.
    Sequence s = Sequence::Create();
    // The callback sits at time 0, so the sequence is dead before the scale tween gets to start,
    // and the scale stays at one.
    s.AppendCallback([&] { s.Kill(); }).Append(tween::DOScale(tf, 5.f, 0.5f)).OnComplete(log.Add("seq"));
    h.StepFrames(40);
    EXPECT_FALSE(s.IsActive());
    EXPECT_EQ(tf.localScale, Vector3::one());
    EXPECT_EQ(log.entries.size(), 2u);
}

TEST_F(TweenTest, BadInputGivesAWarningAndADeadHandle) {
    Tween anchored = tween::DOAnchorPos(tf, {1, 1}, 1.f); // not a UI object
    EXPECT_FALSE(anchored.IsActive());
    EXPECT_TRUE(Debug::HasLine("no rect"));
    EXPECT_FALSE(tween::DOFade(static_cast<Image*>(nullptr), 0.f, 1.f).IsActive());
    // A default handle refers to no tween; the chained calls on it must do nothing and still
    // return something that can be chained.
    Tween none;
    none.SetEase(Ease::InBack).SetLoops(3).OnComplete([] {}).Kill();
    EXPECT_FALSE(none.IsActive());

    // A sequence takes no additions once started, and no tween twice.
    Tween a = tween::DOScale(tf, 2.f, 0.5f);
    Sequence s = Sequence::Create();
    s.Append(a).Append(a);
    EXPECT_TRUE(Debug::HasLine("already in one"));
    // One step is what makes the sequence count as started, so the next Append is refused.
    h.StepFrame();
    s.Append(tween::DOLocalMoveX(tf, 1.f, 0.5f));
    EXPECT_TRUE(Debug::HasLine("once it has started"));
    // Still the length of one child: neither the second Append of the same tween nor the late one
    // extended the sequence.
    EXPECT_FLOAT_EQ(s.Duration(), 0.5f);
    a.Kill(); // nested: controlled through the sequence
    EXPECT_TRUE(a.IsActive());
}

} // namespace
