/*
 * Runs coroutines and timers frame by frame on one scheduler. Start runs a routine at once up to
 * its first wait; each wait stores the coroutine to resume and puts an entry with a fresh wait
 * number in a list or heap. BeginFrame must set the clocks and frame number before RunFrame
 * gathers what is due, sorts it and calls Resume, which ignores entries whose wait number is out
 * of date. Ending, whether by return, exception or Stop, sets endRequested and goes through
 * Finish, which destroys the frame and resumes the routines waiting on it.
 */
#include "engine/Routine.h"

#include <algorithm>
#include <exception>
#include <string>

#include "engine/Component.h"
#include "engine/Debug.h"
#include "engine/Engine.h"

namespace engine {

namespace {
RoutineScheduler& Scheduler() { return Engine::Current().routines(); }
} // namespace

// ---- Routine ----

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
    promise_type& p = h.promise();
    // A nested routine hands control straight to its parent. Once an end is requested the parent
    // must not go on, so control returns to Resume, which calls Finish.
    if (p.continuation && p.state && !p.state->endRequested) return p.continuation;
    if (p.state && !p.continuation) p.state->endRequested = true; // the root ran to its end
    return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() {
    std::string what = "unknown exception";
    try {
        throw;
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    Debug::LogError("[Routine] stopped by an exception: " + what);
    // Nested routines share one state, so an exception in a child ends the whole chain; the parent
    // cannot catch it.
    if (state) state->endRequested = true;
}

Routine& Routine::operator=(Routine&& other) noexcept {
    if (this != &other) {
        if (h_) h_.destroy();
        h_ = std::exchange(other.h_, {});
    }
    return *this;
}

Routine::~Routine() {
    if (h_) h_.destroy();
}

std::coroutine_handle<> Routine::NestedAwaiter::await_suspend(Handle parent) noexcept {
    // Waits inside the child are booked on the root's state, so a single Stop or wait number
    // covers the whole chain.
    child.promise().state = parent.promise().state;
    child.promise().continuation = parent;
    return child; // the child starts at once, as a started routine does
}

// ---- RoutineHandle ----

bool RoutineHandle::IsRunning() const {
    auto s = state_.lock();
    return s && !s->finished;
}

void RoutineHandle::Stop() const {
    if (auto s = state_.lock()) Scheduler().Stop(s);
}

bool RoutineHandle::Awaiter::await_ready() const noexcept { return !target || target->finished; }

void RoutineHandle::Awaiter::await_suspend(Routine::Handle h) {
    Scheduler().WaitRoutine(h.promise().state, h, target);
}

// ---- waits ----

void WaitForSeconds::await_suspend(Routine::Handle h) const {
    Scheduler().WaitTime(h.promise().state, h, ticks, false);
}
void WaitForSecondsRealtime::await_suspend(Routine::Handle h) const {
    Scheduler().WaitTime(h.promise().state, h, ticks, true);
}
void NextFrame::await_suspend(Routine::Handle h) const { Scheduler().WaitList(h.promise().state, h, WaitKind::Frame); }
void WaitForEndOfFrame::await_suspend(Routine::Handle h) const {
    Scheduler().WaitList(h.promise().state, h, WaitKind::EndOfFrame);
}
void WaitForFixedUpdate::await_suspend(Routine::Handle h) const {
    Scheduler().WaitList(h.promise().state, h, WaitKind::FixedStep);
}
void WaitUntil::await_suspend(Routine::Handle h) {
    Scheduler().WaitCondition(h.promise().state, h, std::move(predicate));
}
void WaitWhile::await_suspend(Routine::Handle h) {
    Scheduler().WaitCondition(h.promise().state, h, [p = std::move(predicate)] { return !p(); });
}

// ---- timers ----

void TimerHandle::Cancel() const {
    if (auto e = entry_.lock()) {
        e->cancelled = true;
        e->callback = nullptr; // release what the callback captured
    }
}

bool TimerHandle::IsPending() const {
    auto e = entry_.lock();
    return e && !e->cancelled && !e->fired;
}

// ---- scheduler ----

RoutineScheduler::~RoutineScheduler() = default;

RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine) {
    if (!routine.h_) return {};
    auto state = std::make_shared<RoutineState>();
    state->owner = owner;
    state->root = routine.h_;
    state->resumePoint = routine.h_;
    state->startSeq = nextSeq_++;
    routine.h_.promise().state = state.get();
    routine.h_ = {}; // the state owns the frame from here on
    ++running_;
    // Must precede Resume: the routine can end inside it, and Finish has to find it in the owner's
    // list.
    if (owner) owner->routines_.push_back(state);
    RoutineHandle handle{state};
    // Runs on the caller's stack, so the routine may already be finished when the handle is
    // returned.
    Resume(state, state->waitId);
    return handle;
}

std::shared_ptr<RoutineState> RoutineScheduler::Shared(RoutineState* s) const { return s->shared_from_this(); }

std::uint64_t RoutineScheduler::BeginWait(RoutineState* s, std::coroutine_handle<> h, WaitKind kind) {
    s->resumePoint = h;
    s->waiting = kind;
    s->waitFrame = frame_;
    // A new number makes older entries stale: after 4 becomes 5, an entry still holding 4 is
    // skipped.
    return ++s->waitId;
}

void RoutineScheduler::WaitTime(RoutineState* s, std::coroutine_handle<> h, Ticks delay, bool unscaled) {
    if (delay <= 0) { // a zero wait still yields to the next frame
        WaitList(s, h, WaitKind::Frame);
        return;
    }
    const std::uint64_t id = BeginWait(s, h, unscaled ? WaitKind::RealTime : WaitKind::Time);
    // The wait counts from this frame's time, as the game expects of a delay.
    Due d{(unscaled ? unscaledNow_ : scaledNow_) + delay, s->startSeq, Shared(s), id, nullptr};
    (unscaled ? unscaled_ : scaled_).push(std::move(d));
}

void RoutineScheduler::WaitList(RoutineState* s, std::coroutine_handle<> h, WaitKind kind) {
    const std::uint64_t id = BeginWait(s, h, kind);
    Waiting w{Shared(s), id};
    switch (kind) {
    case WaitKind::EndOfFrame: endOfFrameWaits_.push_back(std::move(w)); break;
    case WaitKind::FixedStep: fixedWaits_.push_back(std::move(w)); break;
    default: frameWaits_.push_back(std::move(w)); break;
    }
}

void RoutineScheduler::WaitCondition(RoutineState* s, std::coroutine_handle<> h, std::function<bool()> predicate) {
    const std::uint64_t id = BeginWait(s, h, WaitKind::Condition);
    s->condition = std::move(predicate);
    conditionWaits_.push_back({Shared(s), id});
}

void RoutineScheduler::WaitRoutine(RoutineState* s, std::coroutine_handle<> h,
                                   const std::shared_ptr<RoutineState>& target) {
    const std::uint64_t id = BeginWait(s, h, WaitKind::Routine);
    // The waiter is kept by the target and resumed by its Finish, not by a frame.
    target->awaitingMe.emplace_back(Shared(s), id);
}

TimerHandle RoutineScheduler::After(Ticks delay, std::function<void()> callback, bool unscaled,
                                    std::weak_ptr<const void> owner, bool hasOwner) {
    auto entry = std::make_shared<TimerEntry>();
    entry->callback = std::move(callback);
    entry->owner = std::move(owner);
    // An unset owner also reads as expired, so this flag is what tells a timer without an owner
    // from one whose owner is gone.
    entry->hasOwner = hasOwner;
    TimerHandle handle{entry};
    // A timer always fires in a later frame than the one that set it.
    const Ticks now = unscaled ? unscaledNow_ : scaledNow_;
    // With now 500 and delay 0 the due time is 501, so a pass at 500 leaves it waiting. Sharing
    // nextSeq_ with Start puts timers and routines of equal due time in the order they were
    // created.
    Due d{now + std::max<Ticks>(delay, 1), nextSeq_++, nullptr, 0, std::move(entry)};
    (unscaled ? unscaled_ : scaled_).push(std::move(d));
    return handle;
}

void RoutineScheduler::Resume(const std::shared_ptr<RoutineState>& s, std::uint64_t waitId) {
    // Also turns away a routine that is already on the stack, as resuming a coroutine that is not
    // suspended is undefined.
    if (s->finished || s->waitId != waitId || s->running) return;
    s->waiting = WaitKind::None;
    s->condition = nullptr;
    s->running = true;
    s->resumePoint.resume();
    s->running = false;
    // Only now is the coroutine suspended again, which destroying its frame requires.
    if (s->endRequested) Finish(s);
}

void RoutineScheduler::Stop(const std::shared_ptr<RoutineState>& s) {
    if (s->finished) return;
    s->endRequested = true;
    if (!s->running) Finish(s); // a running routine ends when it next yields
}

void RoutineScheduler::StopAll(Component* owner) {
    auto routines = owner->routines_; // Finish edits the owner's list
    for (auto& s : routines) Stop(s);
}

void RoutineScheduler::Finish(const std::shared_ptr<RoutineState>& s) {
    if (s->finished) return;
    // Set before the frame is destroyed, so a Stop from a destructor inside it returns at once.
    s->finished = true;
    --running_;
    if (s->owner) {
        auto& list = s->owner->routines_;
        list.erase(std::remove(list.begin(), list.end(), s), list.end());
    }
    auto root = std::exchange(s->root, {});
    s->condition = nullptr;
    if (root) root.destroy();
    // Whoever waited on this routine goes on now.
    auto waiters = std::move(s->awaitingMe);
    // Waiters resume inside this call, also when the routine was stopped; one that has moved on
    // fails the number check.
    for (auto& [w, id] : waiters) Resume(w, id);
}

void RoutineScheduler::RunDue(Heap& heap, Ticks now, std::vector<Due>& batch) {
    while (!heap.empty() && heap.top().due <= now) {
        batch.push_back(heap.top());
        heap.pop();
    }
}

void RoutineScheduler::RunList(std::vector<Waiting>& list) {
    std::vector<Waiting> current;
    // Waits booked during the pass go into the emptied list, so a routine that waits again here
    // runs next time and the loop ends.
    current.swap(list);
    for (auto& w : current) Resume(w.routine, w.waitId);
}

void RoutineScheduler::RunFixedStep() { RunList(fixedWaits_); }

void RoutineScheduler::RunEndOfFrame() { RunList(endOfFrameWaits_); }

void RoutineScheduler::BeginFrame(Ticks scaledNow, Ticks unscaledNow, int frame) {
    scaledNow_ = scaledNow;
    unscaledNow_ = unscaledNow;
    frame_ = frame;
}

void RoutineScheduler::RunFrame() {
    const Ticks scaledNow = scaledNow_;
    const Ticks unscaledNow = unscaledNow_;
    const int frame = frame_;

    // Everything due this frame, resumed in order of due time, ties in start order.
    // Frame and condition waits are due "now".
    batch_.clear();
    RunDue(scaled_, scaledNow, batch_);

    std::vector<Waiting> frameWaits;
    frameWaits.swap(frameWaits_);
    for (auto& w : frameWaits) {
        if (w.routine->finished || w.routine->waitId != w.waitId) continue;
        if (w.routine->waitFrame >= frame) {
            frameWaits_.push_back(std::move(w)); // set this frame: due next frame
            continue;
        }
        batch_.push_back({scaledNow, w.routine->startSeq, w.routine, w.waitId, nullptr});
    }

    std::vector<Waiting> conditions;
    conditions.swap(conditionWaits_);
    for (auto& w : conditions) {
        RoutineState& r = *w.routine;
        if (r.finished || r.waitId != w.waitId) continue;
        // Conditions are polled before any routine of this frame's batch runs, so what those
        // routines change is seen next frame. The frame check comes first, so a predicate is not
        // called in the frame that set it.
        if (r.waitFrame < frame && r.condition && r.condition())
            batch_.push_back({scaledNow, r.startSeq, w.routine, w.waitId, nullptr});
        else
            conditionWaits_.push_back(std::move(w));
    }

    auto runBatch = [this](std::vector<Due>& batch) {
        // With entries (due 90, seq 9), (100, 5) and (100, 2) the order becomes 9, 2, 5.
        std::stable_sort(batch.begin(), batch.end(),
                         [](const Due& a, const Due& b) { return a.due != b.due ? a.due < b.due : a.seq < b.seq; });
        for (auto& d : batch) {
            if (d.routine) {
                Resume(d.routine, d.waitId);
            } else if (d.timer && !d.timer->cancelled) {
                if (d.timer->hasOwner && d.timer->owner.expired()) continue;
                d.timer->fired = true;
                // Moved to a local so that a Cancel from inside the callback does not destroy the
                // function being run; fired is set first so the timer no longer counts as pending.
                auto callback = std::move(d.timer->callback);
                if (callback) callback();
            }
        }
        batch.clear();
    };
    std::vector<Due> batch;
    batch.swap(batch_);
    runBatch(batch);

    // Due times on the two clocks cannot be compared, so real-time work is sorted apart and runs
    // after the scaled batch.
    RunDue(unscaled_, unscaledNow, batch);
    runBatch(batch);
    batch_.swap(batch); // keep the capacity
}

} // namespace engine
