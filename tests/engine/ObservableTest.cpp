/*
 * Checks observable streams, subjects, reactive properties, shared sources and operators by
 * stepping a simulated engine and comparing what subscribers heard with exact frame numbers. A
 * step advances game time by 1/60 s, so a delay in seconds times 60, rounded up, gives the frame
 * in which it must fire. Recorder listens at the end of a chain and notes values, frames, errors
 * and completions, while ObservableProbe stands at the start and counts how often it is subscribed
 * to and let go. Time-based streams run on the engine that is current when they are subscribed, so
 * a test that creates a second harness must step that one.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/Observable.h"
#include "engine/ReactiveProperty.h"
#include "engine/Subject.h"
#include "support/EngineHarness.h"

using namespace engine;
using testing_support::EngineHarness;

namespace {

// What a subscriber heard, and in which frames.
template <class T>
struct Recorder {
    std::vector<T> values;
    std::vector<int> frames;
    std::vector<std::string> errors;
    int completed = 0;

    // The callbacks capture this, so a recorder must stay alive and at the same address for as
    // long as its source may still deliver.
    Observer<T> observer() {
        return Observer<T>{[this](const T& v) {
                               values.push_back(v);
                               // The frame is read at delivery rather than at subscription, which
                               // lets a test tell a value that came on time from one that came
                               // late.
                               frames.push_back(Time::frameCount());
                           },
                           [this](const StreamError& e) { errors.push_back(ErrorMessage(e)); },
                           [this] { ++completed; }};
    }
    // Dropping the returned handle does not end the stream. Many tests ignore it and still expect
    // values, so only those that dispose need to keep it.
    Subscription Subscribe(const Observable<T>& source) { return source.Subscribe(observer()); }
};

// A cold source that counts its subscriptions and disposals, and lets the test push.
template <class T>
struct ObservableProbe {
    int subscribed = 0;
    int disposed = 0;
    // Observers are kept in order of subscription and stay here after disposal, so observers[0]
    // can still be pushed to once its subscriber is gone.
    std::vector<Observer<T>> observers;

    Observable<T> observable() {
        return Observable<>::Create<T>([this](Observer<T> o) {
            ++subscribed;
            observers.push_back(std::move(o));
            // Disposal is only counted. The probe does not stop itself, so any silence afterwards
            // has to come from the subscription's own checks.
            return Subscription::Create([this] { ++disposed; });
        });
    }
};

class ObservableTest : public ::testing::Test {
protected:
    EngineHarness h;
};

// ---- timers and frame streams ----

TEST_F(ObservableTest, TimerFiresOnceInTheExactFrameThenCompletes) {
    // At 60 frames a second 0.3 s is frame 18 and 1.0 s is frame 60. A delay of 0.01 s is 0.6 of a
    // frame and rounds up to 1, and a zero delay also waits for the first frame instead of firing
    // inside Subscribe.
    struct Case {
        double seconds;
        int frame;
    };
    for (Case c : {Case{0.3, 18}, Case{1.0, 60}, Case{0.01, 1}, Case{0.0, 1}}) {
        // A new harness for each case starts its frame count at zero, so the expected frames can
        // be absolute numbers.
        EngineHarness local;
        Recorder<std::int64_t> r;
        r.Subscribe(Observable<>::Timer(c.seconds));
        // The run goes well past the longest delay of 60 frames, so a second firing would show up
        // in the values.
        local.StepFrames(100);
        EXPECT_EQ(r.values, (std::vector<std::int64_t>{0})) << c.seconds;
        EXPECT_EQ(r.frames, (std::vector<int>{c.frame})) << c.seconds;
        EXPECT_EQ(r.completed, 1) << c.seconds;
    }
}

TEST_F(ObservableTest, RepeatingTimersFireOnExactFramesWithoutDrift) {
    Recorder<std::int64_t> interval, delayed;
    interval.Subscribe(Observable<>::Interval(0.5));
    // The first number is the delay and the second the period: 6 frames, then every 18, which
    // gives 6, 24, 42, 60 and 78. The next would be 96, after the run ends.
    delayed.Subscribe(Observable<>::Timer(0.1, 0.3));
    h.StepFrames(90);
    EXPECT_EQ(interval.values, (std::vector<std::int64_t>{0, 1, 2}));
    EXPECT_EQ(interval.frames, (std::vector<int>{30, 60, 90}));
    EXPECT_EQ(delayed.frames, (std::vector<int>{6, 24, 42, 60, 78}));
    EXPECT_EQ(interval.completed, 0);

    // 0.29 s is 17.4 frames: each firing keeps to its own due time (not 18, 36, 54).
    EngineHarness local;
    Recorder<std::int64_t> odd;
    odd.Subscribe(Observable<>::Interval(0.29));
    local.StepFrames(60);
    // The due times are 17.4, 34.8 and 52.2 frames, and each is rounded up on its own. Adding a
    // rounded period to the last firing would lose up to a frame every time.
    EXPECT_EQ(odd.frames, (std::vector<int>{18, 35, 53}));
}

TEST_F(ObservableTest, ScaledTimersFreezeWithTimeScaleUnscaledOnesDoNot) {
    Recorder<std::int64_t> scaled, unscaled;
    scaled.Subscribe(Observable<>::Timer(0.1));
    unscaled.Subscribe(Observable<>::Timer(0.1, TimerClock::Unscaled));
    // The scale changes after both timers were subscribed, so it must be taken into account as
    // frames run and not fixed at the start.
    Time::SetTimeScale(0.f);
    h.StepFrames(30);
    EXPECT_TRUE(scaled.values.empty());
    EXPECT_EQ(unscaled.frames, (std::vector<int>{6}));
    Time::SetTimeScale(1.f);
    h.StepFrames(6);
    // No scaled time passed during the 30 frozen frames, so the timer still needs its full 6
    // frames: 30 + 6 = 36.
    EXPECT_EQ(scaled.frames, (std::vector<int>{36}));
}

TEST_F(ObservableTest, DisposedTimerNeverFires) {
    Recorder<std::int64_t> once, repeat, fromInside;
    Subscription a = once.Subscribe(Observable<>::Timer(0.2));
    Subscription b = repeat.Subscribe(Observable<>::Interval(0.1));
    // Declared ahead of the lambda that captures it by reference. The first firing is 6 frames
    // away, so the handle has been assigned by the time the callback uses it.
    Subscription self;
    self = Observable<>::Interval(0.1).Subscribe([&](std::int64_t v) {
        fromInside.values.push_back(v);
        if (v == 1) self.Dispose();
    });
    // Eleven frames stop one short of frame 12, where the 0.2 s timer and the second interval
    // value are both due. The interval has fired once, at frame 6.
    h.StepFrames(11);
    a.Dispose();
    b.Dispose();
    b.Dispose(); // idempotent
    h.StepFrames(60);
    EXPECT_TRUE(once.values.empty());
    // Disposing is not completing: a subscriber that leaves is told nothing more.
    EXPECT_EQ(once.completed, 0);
    EXPECT_EQ(repeat.values, (std::vector<std::int64_t>{0}));
    EXPECT_EQ(fromInside.values, (std::vector<std::int64_t>{0, 1}));
    EXPECT_TRUE(a.IsDisposed());
}

TEST_F(ObservableTest, EveryUpdateStartsNextFrameAndStopsOnDispose) {
    Recorder<std::int64_t> update, fixed;
    // One frame passes first, so that subscribing happens in frame 1 and a value in that same
    // frame would be noticed.
    h.StepFrame();
    Subscription u = update.Subscribe(Observable<>::EveryUpdate());
    Subscription f = fixed.Subscribe(Observable<>::EveryFixedUpdate());
    int selfStopped = 0;
    Subscription self;
    self = Observable<>::EveryUpdate().Subscribe([&](std::int64_t) { // removes its hook while in it
        self.Dispose();
        ++selfStopped;
    });
    h.StepFrames(3);
    EXPECT_EQ(update.values, (std::vector<std::int64_t>{0, 1, 2}));
    EXPECT_EQ(update.frames, (std::vector<int>{2, 3, 4}));
    h.StepFrames(56); // one second in all: 50 fixed steps, none before subscribing
    EXPECT_EQ(fixed.values.size(), 50u);
    EXPECT_EQ(selfStopped, 1);
    u.Dispose();
    f.Dispose();
    h.StepFrames(10);
    // 60 frames have run by the time of disposal, less the one before subscribing, which leaves
    // 59. The 10 frames stepped afterwards add nothing.
    EXPECT_EQ(update.values.size(), 59u);
    EXPECT_EQ(fixed.values.size(), 50u);
}

TEST_F(ObservableTest, EveryUpdateSubscribedDuringUpdateWaitsForTheNextFrame) {
    struct Starter : Component {
        Recorder<std::int64_t>* r = nullptr;
        int updates = 0;
        // Subscribes from inside the update phase of frame 1, while the hooks of that phase may be
        // running. The new stream must not join the round in progress, so its first value comes in
        // frame 2.
        void Update() override {
            if (++updates == 1) r->Subscribe(Observable<>::EveryUpdate()).AddTo(this);
        }
    };
    Recorder<std::int64_t> r;
    // The pointer is filled in after AddComponent returns, which is early enough because Update
    // first runs when a frame is stepped.
    GameObject::Create("Starter")->AddComponent<Starter>()->r = &r;
    h.StepFrames(3);
    EXPECT_EQ(r.frames, (std::vector<int>{2, 3}));
}

// ---- owners ----

TEST_F(ObservableTest, DestroyedOwnerEndsItsSubscriptionsAndReleasesTheirSources) {
    // An empty component, needed to show that a subscription can be tied to a component as well as
    // to its object.
    struct Holder : Component {};
    GameObject* owner = GameObject::Create("Owner");
    Holder* holder = owner->AddComponent<Holder>();
    Recorder<std::int64_t> frames, interval;
    ObservableProbe<int> probe;
    int probeValues = 0;
    // Pushes after this frame's destroys, ahead of the owner sweep: the delivery check stops it.
    Subject<int> late;
    int lateValues = 0;
    // Pushes once per frame, including the frame in which the owner dies. Seven pushes are made
    // before the hook is removed, and six of them are heard.
    PhaseHook push = h.engine().AddPhaseHook(FramePhase::Network, [&] { late.OnNext(1); });
    late.Subscribe([&](int) { ++lateValues; }).AddTo(owner);
    frames.Subscribe(Observable<>::EveryUpdate()).AddTo(owner);
    // 0.05 s is 3 frames, so values come at frames 3 and 6. The next would be due at frame 9,
    // after the owner has gone in frame 7.
    interval.Subscribe(Observable<>::Interval(0.05)).AddTo(holder);
    probe.observable().Subscribe([&](int) { ++probeValues; }).AddTo(*owner);
    h.StepFrames(6);
    EXPECT_EQ(frames.values.size(), 6u);
    EXPECT_EQ(interval.values.size(), 2u);

    Destroy(owner);
    h.StepFrame(); // still alive through this frame's updates, gone at its end
    EXPECT_EQ(probe.disposed, 1);
    EXPECT_EQ(lateValues, 6);
    EXPECT_FALSE(late.HasObservers());
    push.Remove();
    probe.observers[0].OnNext(1); // a source that ignores disposal is still cut off
    EXPECT_EQ(probeValues, 0);
    h.StepFrames(30);
    // Seven and not six: Destroy only takes effect at the end of the frame, so the update stream
    // still delivers once in the owner's last frame.
    EXPECT_EQ(frames.values.size(), 7u);
    EXPECT_EQ(interval.values.size(), 2u);

    // No owner at all: ended at once, with a warning.
    Subscription orphan = Observable<>::Never<int>().Subscribe().AddTo(nullptr);
    EXPECT_TRUE(orphan.IsDisposed());
    EXPECT_TRUE(Debug::HasLine("AddTo with no owner"));
}

TEST_F(ObservableTest, CompositeDisposesEveryMember) {
    CompositeSubscription group;
    ObservableProbe<int> probe;
    probe.observable().Subscribe().AddTo(group);
    probe.observable().Subscribe().AddTo(group);
    EXPECT_EQ(group.Count(), 2u);
    // Clear ends the members but leaves the group open for new ones. Dispose closes it for good,
    // and whatever is added later ends on arrival.
    group.Clear();
    EXPECT_EQ(probe.disposed, 2);
    probe.observable().Subscribe().AddTo(group);
    group.Dispose();
    EXPECT_EQ(probe.disposed, 3);
    Subscription after = probe.observable().Subscribe().AddTo(group); // too late: ends now
    EXPECT_TRUE(after.IsDisposed());
    EXPECT_EQ(probe.disposed, 4);
}

// ---- subjects and observable values ----

TEST_F(ObservableTest, SubjectMulticastsAndToleratesChangesWhileNotifying) {
    Subject<int> subject;
    std::vector<std::string> heard;
    // All three handles exist before the first lambda, since it disposes two of them and assigns
    // the third while a notification is under way.
    Subscription a, b, c;
    a = subject.Subscribe([&](int v) {
        heard.push_back("a" + std::to_string(v));
        if (v == 1) {
            a.Dispose(); // itself
            b.Dispose(); // the next one, before it is reached
            c = subject.Subscribe([&](int w) { heard.push_back("c" + std::to_string(w)); });
        }
    });
    b = subject.Subscribe([&](int v) { heard.push_back("b" + std::to_string(v)); });
    Subscription d = subject.Subscribe([&](int v) { heard.push_back("d" + std::to_string(v)); });

    subject.OnNext(0);
    subject.OnNext(1);
    subject.OnNext(2);
    // Value 0 reaches a, b and d. During 1, a removes itself and b, so d comes next, and c, added
    // in the middle of the round, is left out of it. Value 2 then goes to d and c in order of
    // subscription.
    EXPECT_EQ(heard, (std::vector<std::string>{"a0", "b0", "d0", "a1", "d1", "d2", "c2"}));

    Recorder<int> late;
    subject.OnCompleted();
    subject.OnNext(3);
    // Subscribing to a finished subject reports the completion at once instead of leaving the
    // newcomer waiting.
    late.Subscribe(subject);
    EXPECT_EQ(late.completed, 1);
    EXPECT_FALSE(subject.HasObservers());
    EXPECT_TRUE(d.IsDisposed()); // completion ends the subscription
}

TEST_F(ObservableTest, ErrorWithoutHandlerIsLoggedNotThrown) {
    Subject<Unit> subject;
    int values = 0;
    // Only a value handler is given, so the error below has nobody to receive it and goes to the
    // log.
    subject.Subscribe([&](const Unit&) { ++values; });
    subject.OnNext();
    subject.OnError(MakeError("lost the server"));
    EXPECT_EQ(values, 1);
    EXPECT_TRUE(Debug::HasLine("[Observable] unhandled error: lost the server"));

    // An exception in a selector becomes an error of the stream. It is raised in frame 6, inside
    // the engine's own step, so letting it escape would break the frame for everything else.
    Observable<>::Timer(0.1).Select([](std::int64_t) -> int { throw std::runtime_error("bad reply"); }).Subscribe();
    EXPECT_NO_THROW(h.StepFrames(10));
    EXPECT_TRUE(Debug::HasLine("unhandled error: bad reply"));
}

TEST_F(ObservableTest, ReactivePropertyGivesCurrentValueThenOnlyChanges) {
    ReactiveProperty<int> remain(5);
    Recorder<int> r;
    r.Subscribe(remain);
    // Setting an equal value is silent. Of the four changes here, only the assignment of 4 and the
    // forced notification are heard, after the initial 5.
    remain.SetValue(5);
    remain = 4;
    remain.SetValue(4);
    remain.SetValueAndForceNotify(4);
    EXPECT_EQ(r.values, (std::vector<int>{5, 4, 4}));
    EXPECT_EQ(remain.Value(), 4);

    ReactiveProperty<std::string> shared;
    ReactiveProperty<std::string> copy = shared; // one value, as a reference would be
    Recorder<std::string> s;
    s.Subscribe(copy);
    shared.SetValue("ready");
    EXPECT_EQ(s.values, (std::vector<std::string>{"", "ready"}));

    // A subscriber that sets the value while it goes round: nobody is left on the old one.
    ReactiveProperty<int> step(0);
    std::vector<int> first, second;
    step.Subscribe([&](int v) {
        first.push_back(v);
        if (v == 1) step.SetValue(2);
    });
    step.Subscribe([&](int v) { second.push_back(v); });
    step.SetValue(1);
    EXPECT_EQ(first, (std::vector<int>{0, 1, 2}));
    // The first subscriber answers 1 by setting 2 before the second has been reached. The second
    // then hears 2 and never the outdated 1, so nobody ends on an old value.
    EXPECT_EQ(second, (std::vector<int>{0, 2}));
}

// ---- operators ----

TEST_F(ObservableTest, WhereSelectFirstTake) {
    Subject<int> subject;
    Recorder<std::string> mapped;
    Recorder<int> first, firstOdd, two;
    mapped.Subscribe(subject.Where([](int v) { return v > 1; }).Select([](int v) { return std::to_string(v * 10); }));
    first.Subscribe(subject.First());
    firstOdd.Subscribe(subject.First([](int v) { return v % 2 == 1; }));
    two.Subscribe(subject.Take(2));
    // First stops at 0, the odd filter waits for 3, and Take(2) ends after 0 and 2. These three
    // complete themselves, while the mapped stream stays open because the subject never completes.
    for (int v : {0, 2, 3, 4}) subject.OnNext(v);
    EXPECT_EQ(mapped.values, (std::vector<std::string>{"20", "30", "40"}));
    EXPECT_EQ(first.values, (std::vector<int>{0}));
    EXPECT_EQ(firstOdd.values, (std::vector<int>{3}));
    EXPECT_EQ(two.values, (std::vector<int>{0, 2}));
    EXPECT_EQ(first.completed + firstOdd.completed + two.completed, 3);
    EXPECT_EQ(mapped.completed, 0);

    // First on a value delivered while subscribing lets go of the source at once.
    ReactiveProperty<bool> initialized(true);
    Recorder<bool> once;
    once.Subscribe(initialized.First());
    EXPECT_EQ(once.values, (std::vector<bool>{true}));
    EXPECT_FALSE(initialized.HasObservers());

    Recorder<int> none;
    // First promises a value, so a source that completes without one is turned into an error and
    // not into a quiet completion.
    none.Subscribe(Observable<>::Empty<int>().First());
    EXPECT_EQ(none.errors, (std::vector<std::string>{"sequence contains no elements"}));
}

TEST_F(ObservableTest, TimeoutFailsOnTheDueFrameUnlessValuesKeepComing) {
    Recorder<int> silent;
    // 0.5 s is 30 frames: nothing may happen through frame 29, and the failure must come in the
    // very next one.
    silent.Subscribe(Observable<>::Never<int>().Timeout(0.5));
    h.StepFrames(29);
    EXPECT_TRUE(silent.errors.empty());
    h.StepFrame();
    ASSERT_EQ(silent.errors.size(), 1u);
    EXPECT_EQ(silent.errors[0], "timed out after 0.5 s");

    // From here on the new harness is the current engine, so the streams below run on its clock
    // and h stands still.
    EngineHarness local;
    Subject<int> ticks;
    Recorder<int> r;
    StreamError caught;
    // The recorder keeps only the text of an error, so the error itself is caught on the way to
    // check its type.
    ticks.Timeout(0.3).DoOnError([&](const StreamError& e) { caught = e; }).Subscribe(r.observer());
    // Values come every 12 frames and the limit is 18, so each one moves the deadline before it is
    // reached. The last comes at frame 60, which puts the deadline at 78, one frame after the 17
    // stepped below.
    for (int i = 0; i < 5; ++i) { // a value every 0.2 s: never late
        local.StepFrames(12);
        ticks.OnNext(i);
    }
    EXPECT_TRUE(r.errors.empty());
    EXPECT_EQ(local.frame(), 60);
    local.StepFrames(17);
    EXPECT_TRUE(r.errors.empty());
    local.StepFrame(); // 0.3 s after the last value
    EXPECT_EQ(r.errors.size(), 1u);
    EXPECT_TRUE(ErrorIs<TimeoutError>(caught));
    EXPECT_FALSE(ticks.HasObservers());

    Recorder<int> quick;
    // The value and the completion both come at frame 6, ahead of the limit. The long run
    // afterwards would reveal a deadline that outlived the stream.
    quick.Subscribe(Observable<>::Timer(0.1).Select([](std::int64_t) { return 7; }).Timeout(0.2));
    local.StepFrames(60);
    EXPECT_EQ(quick.values, (std::vector<int>{7}));
    EXPECT_EQ(quick.completed, 1);
    EXPECT_TRUE(quick.errors.empty());
}

TEST_F(ObservableTest, RetryResubscribesThenPassesTheErrorOn) {
    // A cold source that fails its first `failures` runs.
    struct Flaky {
        int failures;
        int runs = 0;
        Observable<std::string> observable() {
            // Defer calls this lambda anew for every subscription, so runs counts real attempts.
            // It captures this, so the Flaky must outlive the stream.
            return Observable<>::Defer<std::string>([this] {
                ++runs;
                if (runs <= failures) return Observable<>::Throw<std::string>(MakeError("fail " + std::to_string(runs)));
                return Observable<>::Return(std::string("ok"));
            });
        }
    };
    struct Case {
        int failures, retries;
        int runs;
        bool ok;
    };
    // Retries are counted on top of the first run: 2 failures with 2 retries take 3 runs and
    // succeed, while 3 failures use up all 3 runs. A count of -1 sets no limit, so 5 failures lead
    // to a sixth run.
    for (Case c : {Case{0, 2, 1, true}, Case{2, 2, 3, true}, Case{3, 2, 3, false}, Case{5, -1, 6, true}}) {
        Flaky flaky{c.failures};
        Recorder<std::string> r;
        r.Subscribe(flaky.observable().Retry(c.retries));
        EXPECT_EQ(flaky.runs, c.runs) << c.failures << "/" << c.retries;
        if (c.ok) {
            EXPECT_EQ(r.values, (std::vector<std::string>{"ok"}));
            EXPECT_EQ(r.completed, 1);
        } else {
            // Only the error of the last run is passed on. The ones before it were used up by the
            // retries.
            EXPECT_EQ(r.errors, (std::vector<std::string>{"fail 3"}));
        }
    }

    // Failing later, from a timer: each retry is a fresh run that times out again.
    ObservableProbe<int> silent;
    Recorder<int> r;
    // Each run lasts 6 frames, so all three fit easily into 60. A timed-out run must let go of its
    // source, otherwise disposed would lag behind subscribed.
    r.Subscribe(silent.observable().Timeout(0.1).Retry(2));
    h.StepFrames(60);
    EXPECT_EQ(silent.subscribed, 3);
    EXPECT_EQ(silent.disposed, 3);
    EXPECT_EQ(r.errors.size(), 1u);
}

TEST_F(ObservableTest, CatchSwitchesToTheFallback) {
    Subject<int> failing;
    Recorder<int> toStream, toValue, typed;
    failing.Catch([](const StreamError&) { return Observable<>::Return(99); }).Subscribe(toStream.observer());
    // A handler may return a plain value instead of a stream. The text "down" has 4 characters,
    // hence the 4 expected below.
    failing.Catch([](const StreamError& e) { return static_cast<int>(ErrorMessage(e).size()); })
        .Subscribe(toValue.observer());
    failing.Catch<TimeoutError>([](const TimeoutError&) { return -1; }).Subscribe(typed.observer());
    failing.OnNext(1);
    failing.OnError(MakeError("down"));
    EXPECT_EQ(toStream.values, (std::vector<int>{1, 99}));
    EXPECT_EQ(toStream.completed, 1);
    EXPECT_EQ(toValue.values, (std::vector<int>{1, 4}));
    EXPECT_EQ(typed.values, (std::vector<int>{1}));
    EXPECT_EQ(typed.errors, (std::vector<std::string>{"down"})); // not a timeout: passed on

    Recorder<int> timedOut;
    Observable<>::Never<int>().Timeout(0.1).Catch<TimeoutError>([](const TimeoutError&) { return -1; }).Subscribe(
        timedOut.observer());
    h.StepFrames(6);
    EXPECT_EQ(timedOut.values, (std::vector<int>{-1}));

    // Failing while being subscribed: the fallback stays in place.
    ObservableProbe<int> fallback;
    // Throw fails before its Subscribe call has returned, so the fallback is already running when
    // that call comes back. Finishing with the failed source must not dispose of the fallback.
    Observable<>::Throw<int>(MakeError("at once")).Catch([&](const StreamError&) { return fallback.observable(); }).Subscribe();
    EXPECT_EQ(fallback.subscribed, 1);
    EXPECT_EQ(fallback.disposed, 0);
}

TEST_F(ObservableTest, ShareSubscribesOnceAndReplaysTheLastValue) {
    // A request: one reply after 0.1 s, then done.
    int requests = 0;
    // Share is the outermost step, so the counting inside Defer runs once however many subscribers
    // there are.
    Observable<std::string> request = Observable<>::Defer<std::string>([&] {
                                          ++requests;
                                          return Observable<>::Timer(0.1).Select(
                                              [](std::int64_t) { return std::string("reply"); });
                                      }).Share();
    Recorder<std::string> a, b, late;
    a.Subscribe(request);
    b.Subscribe(request);
    h.StepFrames(6);
    // Subscribed after the reply and the completion in frame 6. It gets both from what Share kept,
    // with no second request.
    late.Subscribe(request);
    for (auto* r : {&a, &b, &late}) {
        EXPECT_EQ(r->values, (std::vector<std::string>{"reply"}));
        EXPECT_EQ(r->completed, 1);
    }
    EXPECT_EQ(requests, 1);

    // A live source: late subscribers hear the last value at once, then the rest.
    ObservableProbe<int> probe;
    Observable<int> shared = probe.observable().Share();
    Recorder<int> first, second;
    // The first subscriber makes Share connect to the probe, so observers[0] exists only from here
    // on.
    Subscription s1 = first.Subscribe(shared);
    probe.observers[0].OnNext(1);
    probe.observers[0].OnNext(2);
    // Joins after 1 and 2 were sent. Only the latest value is kept, so it starts with 2 and misses
    // 1.
    Subscription s2 = second.Subscribe(shared);
    probe.observers[0].OnNext(3);
    EXPECT_EQ(first.values, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(second.values, (std::vector<int>{2, 3}));
    EXPECT_EQ(probe.subscribed, 1);
    s1.Dispose();
    EXPECT_EQ(probe.disposed, 0);
    s2.Dispose(); // the last one out lets go of the source
    EXPECT_EQ(probe.disposed, 1);

    ObservableProbe<int> failing;
    Observable<int> sharedFailure = failing.observable().Share();
    Recorder<int> x, y;
    x.Subscribe(sharedFailure);
    failing.observers[0].OnError(MakeError("offline"));
    // A failure is kept as well: the second subscriber gets the same error at once, and the source
    // is not tried again.
    y.Subscribe(sharedFailure);
    EXPECT_EQ(x.errors, (std::vector<std::string>{"offline"}));
    EXPECT_EQ(y.errors, (std::vector<std::string>{"offline"}));
    EXPECT_EQ(failing.subscribed, 1);
}

} // namespace
