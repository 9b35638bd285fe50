/*
 * Turns the engine's routine clock and phase hooks into cold streams, and holds the error and
 * logging helpers the stream templates call. Each subscribe to a timer or frame stream builds its
 * own shared run record, which the callback handed to the scheduler or engine captures and so
 * keeps alive. Disposing the subscription cancels that timer or removes that hook. Subscribing
 * with no current engine delivers an error instead of starting a run.
 */
#include "engine/Observable.h"

#include <algorithm>
#include <cstdio>

#include "engine/Debug.h"
#include "engine/Engine.h"

namespace engine {

StreamError MakeError(const std::string& message) { return std::make_exception_ptr(std::runtime_error(message)); }

std::string ErrorMessage(const StreamError& error) {
    // Rethrowing a null exception pointer is undefined, so it is answered before the try.
    if (!error) return "no error";
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        // The text is copied into the returned string, since what() belongs to the exception.
        return e.what();
    } catch (...) {
    }
    return "unknown error";
}

namespace detail {

void LogUnhandled(const StreamError& error) { Debug::LogError("[Observable] unhandled error: " + ErrorMessage(error)); }

void LogSubscriberThrew(const StreamError& error) {
    Debug::LogError("[Observable] a subscriber threw: " + ErrorMessage(error));
}

void LogEmptyObservable() { Debug::LogWarning("[Observable] subscribed to an empty observable"); }

StreamError NoElementsError() { return MakeError("sequence contains no elements"); }

StreamError MakeTimeoutError(double seconds) {
    char text[64];
    std::snprintf(text, sizeof text, "timed out after %g s", seconds);
    return std::make_exception_ptr(TimeoutError(text));
}

Subscription After(Ticks delay, bool unscaled, std::function<void()> fn) {
    if (!Engine::HasCurrent()) {
        Debug::LogError("[Observable] a timer needs a running engine");
        return {};
    }
    TimerHandle handle = Engine::Current().routines().After(delay, std::move(fn), unscaled);
    return Subscription::Create([handle] { handle.Cancel(); });
}

} // namespace detail

namespace {

StreamError NoEngineError() { return MakeError("no engine is running"); }

// One timer run: re-arms from its own due time, so a period never drifts.
struct TimerRun {
    Observer<std::int64_t> observer;
    Ticks due = 0;
    Ticks period = -1; // negative: fire once
    bool unscaled = false;
    std::int64_t count = 0;
    bool stopped = false;
    TimerHandle handle;
};

void Arm(const std::shared_ptr<TimerRun>& run);

// By value, so this call holds its own share of the run while the observer executes, whatever
// happens to the callback that started it.
void Fire(std::shared_ptr<TimerRun> run) {
    if (run->stopped) return;
    if (run->period < 0) {
        run->stopped = true;
        const Observer<std::int64_t> o = run->observer;
        o.OnNext(0);
        o.OnCompleted();
        return;
    }
    const std::int64_t n = run->count++;
    // Steps from the planned time, not from now: due at 1.0 s with a period of 0.5 s and fired at
    // 1.1 s, the next is due at 1.5 s, a delay of 0.4 s.
    run->due += run->period;
    Arm(run); // before delivering, so a dispose from inside cancels the next one
    run->observer.OnNext(n);
}

void Arm(const std::shared_ptr<TimerRun>& run) {
    RoutineScheduler& s = Engine::Current().routines();
    // Now must be read on the same clock the run was started on, or the difference means nothing.
    // It is negative when a long frame has already passed the due time.
    run->handle = s.After(run->due - s.Now(run->unscaled), [run] { Fire(run); }, run->unscaled);
}

Observable<std::int64_t> MakeTimer(double dueSeconds, double periodSeconds, TimerClock clock) {
    const Ticks due = SecondsToTicks(std::max(0.0, dueSeconds));
    // Any negative period becomes the -1 that Fire reads as one-shot; zero stays a repeating
    // timer.
    const Ticks period = periodSeconds < 0 ? -1 : SecondsToTicks(periodSeconds);
    const bool unscaled = clock == TimerClock::Unscaled;
    return Observable<std::int64_t>([due, period, unscaled](Observer<std::int64_t> o) -> Subscription {
        if (!Engine::HasCurrent()) {
            o.OnError(NoEngineError());
            return {};
        }
        auto run = std::make_shared<TimerRun>();
        run->observer = std::move(o);
        run->period = period;
        run->unscaled = unscaled;
        // The due time becomes absolute only here, so each subscriber counts its delay from its
        // own subscribe.
        run->due = Engine::Current().routines().Now(unscaled) + due;
        Arm(run);
        // Weak: the pending timer keeps the run alive, the subscription only stops it.
        return Subscription::Create([weak = std::weak_ptr<TimerRun>(run)] {
            // The lock fails once the run has been released, and there is nothing left to stop.
            if (auto r = weak.lock()) {
                // The flag makes Fire return early should it still be entered, and Cancel
                // withdraws the pending callback.
                r->stopped = true;
                r->handle.Cancel();
            }
        });
    });
}

struct FrameRun {
    Observer<std::int64_t> observer;
    std::int64_t count = 0;
    Ticks skipUntilAfter = 0; // frame number, or fixed time, at subscribe
    bool fixed = false;
};

void Tick(std::shared_ptr<FrameRun> run) { // by value: removing the hook frees the caller
    const Engine::TimeState& t = Engine::Current().timeState();
    // Both counters only need to move past the value noted at subscribe: subscribed in frame 100,
    // the run ignores frame 100 and delivers 0 in frame 101.
    const Ticks now = run->fixed ? t.fixed : t.frame;
    if (now <= run->skipUntilAfter) return; // subscribed during this frame or fixed step
    run->observer.OnNext(run->count++);
}

Observable<std::int64_t> MakeFrameStream(bool fixed) {
    return Observable<std::int64_t>([fixed](Observer<std::int64_t> o) -> Subscription {
        if (!Engine::HasCurrent()) {
            o.OnError(NoEngineError());
            return {};
        }
        Engine& engine = Engine::Current();
        auto run = std::make_shared<FrameRun>();
        run->observer = std::move(o);
        run->fixed = fixed;
        // Must come from the same counter that Tick compares, chosen by the same flag.
        run->skipUntilAfter = fixed ? engine.timeState().fixed : engine.timeState().frame;
        PhaseHook hook =
            engine.AddPhaseHook(fixed ? FramePhase::FixedStep : FramePhase::EveryUpdate, [run] { Tick(run); });
        // Frame streams have no end of their own, so removing the hook is how a subscriber stops
        // one.
        return Subscription::Create([hook] { hook.Remove(); });
    });
}

} // namespace

Observable<std::int64_t> Observable<void>::Timer(double seconds, TimerClock clock) {
    return MakeTimer(seconds, -1, clock);
}

Observable<std::int64_t> Observable<void>::Timer(double dueSeconds, double periodSeconds, TimerClock clock) {
    // Clamped to zero because a negative period would turn this repeating timer into a one-shot.
    return MakeTimer(dueSeconds, std::max(0.0, periodSeconds), clock);
}

Observable<std::int64_t> Observable<void>::Interval(double periodSeconds, TimerClock clock) {
    const double period = std::max(0.0, periodSeconds);
    // The period doubles as the first delay: with 2 s, 0 arrives at 2 s and 1 at 4 s, nothing at
    // once.
    return MakeTimer(period, period, clock);
}

Observable<std::int64_t> Observable<void>::EveryUpdate() { return MakeFrameStream(false); }

Observable<std::int64_t> Observable<void>::EveryFixedUpdate() { return MakeFrameStream(true); }

} // namespace engine
