#pragma once
// Timed routines as C++20 coroutines.
//
//   engine::Routine Popup::ShowLater() {
//       co_await engine::WaitForSeconds(0.3f);
//       Show();
//   }
//   StartCoroutine(ShowLater());
//
// A routine runs at once up to its first wait. Waits resume from the next frame on;
// routines due in the same frame resume in order of due time, ties in start order.
// Stopping a routine destroys its coroutine frame, so its locals clean up.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <queue>
#include <utility>
#include <vector>

#include "engine/Time.h"

namespace engine {

class Component;
struct RoutineState;

class Routine {
public:
    struct promise_type {
        RoutineState* state = nullptr;
        std::coroutine_handle<> continuation; // the routine awaiting this one, if nested

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& other) noexcept : h_(std::exchange(other.h_, {})) {}
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    // `co_await Child();` runs the child inside this routine and resumes when it ends.
    struct NestedAwaiter {
        Handle child;
        ~NestedAwaiter() {
            if (child) child.destroy();
        }
        NestedAwaiter(Handle c) : child(c) {}
        NestedAwaiter(NestedAwaiter&& o) noexcept : child(std::exchange(o.child, {})) {}
        bool await_ready() const noexcept { return !child; }
        std::coroutine_handle<> await_suspend(Handle parent) noexcept;
        void await_resume() noexcept {}
    };
    NestedAwaiter operator co_await() && { return NestedAwaiter(std::exchange(h_, {})); }

private:
    friend class RoutineScheduler;
    explicit Routine(Handle h) : h_(h) {}
    Handle h_;
};

// Weak handle to a started routine.
class RoutineHandle {
public:
    RoutineHandle() = default;
    bool IsRunning() const;
    void Stop() const;
    explicit operator bool() const { return IsRunning(); }

    // `co_await handle;` waits until that routine ends (or is stopped).
    struct Awaiter {
        std::shared_ptr<RoutineState> target;
        bool await_ready() const noexcept;
        void await_suspend(Routine::Handle h);
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() const { return Awaiter{state_.lock()}; }

private:
    friend class RoutineScheduler;
    explicit RoutineHandle(std::weak_ptr<RoutineState> s) : state_(std::move(s)) {}
    std::weak_ptr<RoutineState> state_;
};

// ---- waits ----

struct WaitForSeconds {
    explicit WaitForSeconds(double seconds) : ticks(SecondsToTicks(seconds)) {}
    Ticks ticks;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Counts unscaled time: runs on while the game is frozen by the time scale.
struct WaitForSecondsRealtime {
    explicit WaitForSecondsRealtime(double seconds) : ticks(SecondsToTicks(seconds)) {}
    Ticks ticks;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

struct WaitForEndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

struct WaitForFixedUpdate {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Tested once a frame from the next frame on.
struct WaitUntil {
    explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
    std::function<bool()> predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

struct WaitWhile {
    explicit WaitWhile(std::function<bool()> p) : predicate(std::move(p)) {}
    std::function<bool()> predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

// ---- timers: one-shot callbacks on the routine clock ----

struct TimerEntry;
class TimerHandle {
public:
    TimerHandle() = default;
    void Cancel() const;
    bool IsPending() const;

private:
    friend class RoutineScheduler;
    explicit TimerHandle(std::weak_ptr<TimerEntry> e) : entry_(std::move(e)) {}
    std::weak_ptr<TimerEntry> entry_;
};

// ---- the scheduler the engine drives ----

enum class WaitKind { None, Time, RealTime, Frame, EndOfFrame, FixedStep, Condition, Routine };

struct RoutineState : std::enable_shared_from_this<RoutineState> {
    Component* owner = nullptr;
    std::coroutine_handle<> root;
    std::coroutine_handle<> resumePoint;
    std::uint64_t startSeq = 0;
    std::uint64_t waitId = 0;
    WaitKind waiting = WaitKind::None;
    int waitFrame = 0;
    std::function<bool()> condition;
    bool running = false;
    bool finished = false;   // ended, failed or stopped: the frame is gone or going
    bool endRequested = false;
    std::vector<std::pair<std::shared_ptr<RoutineState>, std::uint64_t>> awaitingMe;
};

struct TimerEntry {
    std::function<void()> callback;
    std::weak_ptr<const void> owner;
    bool hasOwner = false;
    bool cancelled = false;
    bool fired = false;
};

class RoutineScheduler {
public:
    RoutineScheduler() = default;
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;
    ~RoutineScheduler();

    RoutineHandle Start(Component* owner, Routine routine);
    void Stop(const std::shared_ptr<RoutineState>& state);
    void StopAll(Component* owner);

    // One-shot callback after `delay` of scaled (or unscaled) time. An owner whose
    // life token has expired by then cancels it.
    TimerHandle After(Ticks delay, std::function<void()> callback, bool unscaled = false,
                      std::weak_ptr<const void> owner = {}, bool hasOwner = false);

    // Phases the engine runs each frame. BeginFrame comes first, so that waits set
    // anywhere in the frame count from this frame's time.
    void BeginFrame(Ticks scaledNow, Ticks unscaledNow, int frame);
    void RunFixedStep();
    void RunFrame();
    void RunEndOfFrame();

    std::size_t RunningCount() const { return running_; }
    // The time base After() counts from; repeating timers re-arm against it so they never drift.
    Ticks Now(bool unscaled = false) const { return unscaled ? unscaledNow_ : scaledNow_; }

    // Used by the waits.
    void WaitTime(RoutineState* s, std::coroutine_handle<> h, Ticks delay, bool unscaled);
    void WaitList(RoutineState* s, std::coroutine_handle<> h, WaitKind kind);
    void WaitCondition(RoutineState* s, std::coroutine_handle<> h, std::function<bool()> predicate);
    void WaitRoutine(RoutineState* s, std::coroutine_handle<> h, const std::shared_ptr<RoutineState>& target);

private:
    struct Due {
        Ticks due;
        std::uint64_t seq;
        std::shared_ptr<RoutineState> routine; // either a routine...
        std::uint64_t waitId = 0;
        std::shared_ptr<TimerEntry> timer;     // ...or a timer
        bool operator>(const Due& o) const { return due != o.due ? due > o.due : seq > o.seq; }
    };
    using Heap = std::priority_queue<Due, std::vector<Due>, std::greater<Due>>;
    struct Waiting {
        std::shared_ptr<RoutineState> routine;
        std::uint64_t waitId;
    };

    std::shared_ptr<RoutineState> Shared(RoutineState* s) const;
    std::uint64_t BeginWait(RoutineState* s, std::coroutine_handle<> h, WaitKind kind);
    void Resume(const std::shared_ptr<RoutineState>& s, std::uint64_t waitId);
    void Finish(const std::shared_ptr<RoutineState>& s);
    void RunDue(Heap& heap, Ticks now, std::vector<Due>& batch);
    void RunList(std::vector<Waiting>& list);

    Heap scaled_;
    Heap unscaled_;
    std::vector<Waiting> frameWaits_;
    std::vector<Waiting> endOfFrameWaits_;
    std::vector<Waiting> fixedWaits_;
    std::vector<Waiting> conditionWaits_;
    std::vector<Due> batch_;
    std::uint64_t nextSeq_ = 1;
    std::size_t running_ = 0;
    int frame_ = 0;
    Ticks scaledNow_ = 0;
    Ticks unscaledNow_ = 0;
};

} // namespace engine
