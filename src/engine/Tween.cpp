/*
 * Runs tweens: nodes that move a value from a captured start to an end over a number of ticks. The
 * maker functions build a node and Launch gives it to the engine's TweenManager, whose Update
 * ticks the listed nodes once a frame from the next frame on. Tick uses up the delay and calls
 * Goto, which works out the loop, renders through the node's subclass and fires callbacks. A
 * SequenceNode renders by calling Goto on its children, so a nested tween leaves the manager's
 * list and follows its sequence's time. Callbacks may kill, restart or add tweens at nearly any
 * point, so the code rechecks `killed` and `version` after they run.
 */
#include "engine/Tween.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <unordered_map>

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Renderers.h"

namespace engine {

namespace {

// Game code writes durations as floats: 0.3f is 0.30000001 s, which would land a
// tick past frame 18. Round to the microsecond first so decimal durations stay exact.
Ticks FloatSecondsToTicks(float seconds) {
    // Written as a negated test so that NaN gives 0 as well as zero and negative durations.
    if (!(seconds > 0.f)) return 0;
    // 0.3f becomes 300,000 microseconds, then 360,000,000 ticks, which is exactly 18 frames of
    // 20,000,000.
    return SecondsToTicks(std::round(static_cast<double>(seconds) * 1e6) / 1e6);
}

// One set of names for all value types, so ValueTweener can be written once. Colours are handled
// channel by channel without clamping here.
float Plus(float a, float b) { return a + b; }
Vector2 Plus(Vector2 a, Vector2 b) { return a + b; }
Vector3 Plus(Vector3 a, Vector3 b) { return a + b; }
Color Plus(Color a, Color b) { return {a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a}; }
float Minus(float a, float b) { return a - b; }
Vector2 Minus(Vector2 a, Vector2 b) { return a - b; }
Vector3 Minus(Vector3 a, Vector3 b) { return a - b; }
Color Minus(Color a, Color b) { return {a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a}; }
float Times(float a, float s) { return a * s; }
Vector2 Times(Vector2 a, float s) { return a * s; }
Vector3 Times(Vector3 a, float s) { return a * s; }
Color Times(Color a, float s) { return {a.r * s, a.g * s, a.b * s, a.a * s}; }

void Warn(std::string_view what) { Debug::LogWarning("[Tween] " + std::string(what)); }

} // namespace

namespace detail {

using Callback = std::function<void()>;

// One tween's settings and playhead. The playhead (`elapsed`) counts ticks after the
// delay over all loops; Goto moves it and renders the target there.
class TweenNode : public std::enable_shared_from_this<TweenNode> {
public:
    virtual ~TweenNode() = default;

    // Settings.
    Ticks duration = 0;
    // Counted apart from the playhead by Tick, or by the parent when nested; `elapsed` does not
    // include it.
    Ticks delay = 0;
    int loops = 1; // -1: forever
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::OutQuad;
    // Read when the start values are captured, so changing it later has no effect on a running
    // tween.
    bool relative = false;
    bool autoKill = true;
    bool ignoreTimeScale = false;
    std::string id;
    // Only an address to compare and look up by; it is not dereferenced, so it may outlive its
    // object.
    const void* targetKey = nullptr;
    TweenManager* manager = nullptr; // while the manager lists it, so a new target moves it in the index
    std::uint64_t serial = 0;        // the order the manager got it, kept within each target's list
    // Expires with the owner. An empty weak_ptr also counts as expired, so `hasLife` tells a tween
    // with no owner from one whose owner is gone.
    std::weak_ptr<const void> life;
    bool hasLife = false;
    Callback handlers[kCallbackCount];

    // State.
    std::weak_ptr<SequenceNode> parent;
    bool nested = false;
    // Update skips a node in the frame it was added, so its first step is a whole frame's delta.
    int createdFrame = 0;
    bool killed = false;
    bool paused = false;
    // Stays true through Restart, so a replay runs from the start values captured the first time.
    bool started = false;    // start values captured
    bool startFired = false; // OnStart ran for this play
    bool complete = false;
    bool delayDone = false;
    Ticks delayElapsed = 0;
    Ticks elapsed = 0;
    int completedLoops = 0;
    unsigned version = 0; // bumped by every move, so callers notice a callback moved the tween

    bool infinite() const { return loops < 0; }
    // Negative for an infinite tween, so callers test infinite() before they use it.
    Ticks total() const { return duration * loops; }
    Ticks span() const { return delay + total(); }
    bool targetGone() const { return hasLife && life.expired(); }
    // Callers take `version` before running outside code and stop when this is true: what they
    // worked out before then no longer holds.
    bool moved(unsigned v) const { return killed || version != v; }
    bool gone() const;

    void Tick(Ticks dt);
    bool Goto(Ticks pos, bool fire);
    void CompleteNow();
    void KillNow(bool complete);
    void KillSilently();
    void Restart(bool includeDelay);
    std::shared_ptr<TweenNode> Root();

    virtual bool MakeFrom(bool /*relative*/) {
        Warn("From() works on value tweens only");
        return false;
    }
    virtual bool isSequence() const { return false; }

protected:
    virtual void Startup() {}
    virtual void Render(Ticks prev, Ticks pos, int loop, Ticks inLoop, bool fire) = 0;
    virtual void KillChildren() {}
    virtual void ResetPlayhead() {}

    void Fire(int which);
    float Fraction(Ticks inLoop) const {
        // A zero-length tween counts as finished, which also avoids dividing by zero.
        return duration > 0 ? static_cast<float>(static_cast<double>(inLoop) / static_cast<double>(duration)) : 1.f;
    }
    float LoopTime(int loop, Ticks inLoop) const {
        const float t = Fraction(inLoop);
        // Odd yoyo loops mirror the time before easing, so the way back retraces the same curve: a
        // quarter into loop 1 reads as 0.75.
        return loopType == LoopType::Yoyo && loop % 2 == 1 ? 1.f - t : t;
    }
};

// A timeline of child tweens and callbacks at local times. It is filled through Accept and Add
// before it starts, then is sorted once and stays fixed, which lets SweepTo walk `items` while
// callbacks run.
class SequenceNode final : public TweenNode {
public:
    struct Item {
        // Start in the sequence's local time; a child's own delay runs from here.
        Ticks at = 0;
        std::shared_ptr<TweenNode> tween; // or a callback
        Callback callback;
    };

    // Linear keeps local time in exact integers, see LocalAt; another ease bends the time of the
    // whole timeline.
    SequenceNode() { ease = Ease::Linear; }
    bool isSequence() const override { return true; }

    bool Accept(const std::shared_ptr<TweenNode>& child);
    void Add(Ticks at, std::shared_ptr<TweenNode> child);
    void AddCallback(Ticks at, Callback fn);
    void Shift(Ticks by);
    bool Editable() const;

    std::vector<Item> items;
    // Start of the tween added last, where Join puts the next one. Callbacks leave it alone.
    Ticks lastStart = 0;
    bool locked = false;

protected:
    void Render(Ticks prev, Ticks pos, int loop, Ticks inLoop, bool fire) override;
    void KillChildren() override {
        for (auto& item : items)
            if (item.tween) item.tween->KillSilently();
    }
    void ResetPlayhead() override { playhead = -1; }

private:
    Ticks LocalAt(Ticks pos) const;
    int LoopOf(Ticks pos) const;
    bool SweepTo(Ticks target, bool fire);
    void RenderChild(TweenNode& child, Ticks at, Ticks target, bool forward, bool fire);

    Ticks playhead = -1; // local time last rendered; -1 before the start
};

bool TweenNode::gone() const {
    // A nested tween also counts as gone when a sequence above it was killed or lost its target,
    // since nothing would move it any more.
    if (killed || targetGone()) return true;
    for (auto p = parent.lock(); p; p = p->parent.lock())
        if (p->killed || p->targetGone()) return true;
    return false;
}

std::shared_ptr<TweenNode> TweenNode::Root() {
    // Holds each node strongly while climbing, so the chain can't be freed under the loop.
    std::shared_ptr<TweenNode> node = shared_from_this();
    while (auto p = node->parent.lock()) node = p;
    return node;
}

void TweenNode::Fire(int which) {
    if (!handlers[which]) return;
    // Held aside while it runs, so a callback may replace itself; a re-entrant
    // call of the same callback is skipped.
    auto keep = shared_from_this();
    Callback fn = std::move(handlers[which]);
    // A moved-from std::function has no specified content, so it is cleared by hand for the tests
    // here and at the top to work.
    handlers[which] = nullptr;
    fn();
    // Put back unless the callback installed a successor. A killed node lets it go, which releases
    // what it captured.
    if (!handlers[which] && !killed) handlers[which] = std::move(fn);
}

void TweenNode::Tick(Ticks dt) {
    if (killed || paused || complete) return;
    if (targetGone()) {
        KillSilently();
        return;
    }
    // Time beyond the delay is passed on, not lost: with a delay of 30,000,000 ticks and frames of
    // 20,000,000, the second frame moves the tween by 10,000,000.
    if (!delayDone) {
        delayElapsed += dt;
        if (delayElapsed < delay) return;
        dt = delayElapsed - delay;
        delayDone = true;
    }
    if (!Goto(elapsed + dt, true)) return;
    // Reached only when no callback moved the tween, so one restarted from OnComplete is not
    // killed here.
    if (!killed && complete && autoKill) KillNow(false);
}

// Moves the playhead to `pos` and renders; false when a callback killed or moved the tween.
bool TweenNode::Goto(Ticks pos, bool fire) {
    if (killed) return false;
    // A nested child whose target is gone takes the whole outermost sequence with it, and no
    // OnKill runs.
    if (targetGone()) {
        Root()->KillSilently();
        return false;
    }
    // Also keeps the divisions below valid: with finite loops and no duration, total() is 0 and
    // the position is always at the end, so they are not reached.
    if (duration <= 0 && loops < 0) loops = 1; // nothing to repeat
    // Marks this move. A nested call to Goto or Restart from a callback bumps it again, and the
    // checks below then leave the newer state alone.
    const unsigned v = ++version;
    if (!started) {
        // Set before Startup, so a getter that comes back here does not capture the start a second
        // time.
        started = true;
        Startup();
        if (moved(v)) return false;
    }
    // A silent move leaves OnStart pending for the next one that fires.
    if (fire && !startFired) {
        startFired = true;
        Fire(kOnStart);
        if (moved(v)) return false;
    }
    pos = std::max<Ticks>(0, pos);
    if (!infinite()) pos = std::min(pos, total());
    const Ticks prev = elapsed;
    const int prevLoops = completedLoops;
    // The very end belongs to the last loop at full length, not to a further loop at 0. With
    // duration 10 and 3 loops, 30 is loop 2 at 10, while 20 is loop 2 at 0.
    const bool atEnd = !infinite() && pos >= total();
    int loop;
    Ticks inLoop;
    if (atEnd) {
        loop = loops - 1;
        inLoop = duration;
        completedLoops = loops;
    } else {
        loop = static_cast<int>(pos / duration);
        inLoop = pos % duration;
        completedLoops = loop;
    }
    // Stored before rendering, so a callback that reads the handle sees the new position; Render
    // gets the old one as `prev`.
    elapsed = pos;
    Render(prev, pos, loop, inLoop, fire);
    if (moved(v)) return false;
    if (fire) {
        Fire(kOnUpdate);
        if (moved(v)) return false;
        // One call for each loop passed, so a long frame that goes from loop 0 to loop 3 fires
        // three times. Moving backwards fires none.
        for (int i = prevLoops; i < completedLoops; ++i) {
            Fire(kOnStepComplete);
            if (moved(v)) return false;
        }
    }
    // Leaving the end clears the flag, so a child replayed by its sequence can complete and fire
    // again.
    if (!atEnd) {
        complete = false;
    } else if (!complete) {
        complete = true;
        if (fire) {
            Fire(kOnComplete);
            if (moved(v)) return false;
        }
    }
    return true;
}

void TweenNode::CompleteNow() {
    // An infinite tween has no end to jump to. A paused one is completed all the same.
    if (killed || complete || infinite()) return;
    if (targetGone()) {
        KillSilently();
        return;
    }
    // Skips what is left of the delay; otherwise a later Tick on a tween kept alive would still
    // wait for it.
    delayDone = true;
    if (!Goto(total(), true)) return;
    if (!killed && complete && autoKill) KillNow(false);
}

void TweenNode::KillNow(bool completeFirst) {
    if (killed) return;
    if (completeFirst) CompleteNow();
    // Completing may already have killed the tween through autoKill or a callback, and OnKill must
    // not run twice.
    if (killed) return;
    // Set before the children and OnKill, so a Kill from inside the callback returns at once.
    killed = true;
    KillChildren();
    if (!targetGone()) Fire(kOnKill);
}

// Used when the target is gone or the parent dies: the same end as KillNow, but without OnKill,
// whose captures may point at the lost object.
void TweenNode::KillSilently() {
    killed = true;
    KillChildren();
}

void TweenNode::Restart(bool includeDelay) {
    if (killed) return;
    if (targetGone()) {
        KillSilently();
        return;
    }
    // Puts the target back to its start value without callbacks. A tween that never started has
    // nothing to put back.
    if (started && !Goto(0, false)) return;
    // Tells a Goto or SweepTo still running further up the stack that its results are stale.
    ++version;
    // A sequence goes back to before 0, so that items at time 0 are met again.
    ResetPlayhead();
    elapsed = 0;
    completedLoops = 0;
    complete = false;
    paused = false;
    startFired = false;
    delayDone = false;
    // Without the delay it is counted as already waited, so the next Tick passes its whole delta
    // on to the playhead.
    delayElapsed = includeDelay ? 0 : delay;
}

// ---- sequences ----

bool SequenceNode::Editable() const {
    if (killed) return false;
    if (locked || started) {
        Warn("a sequence can't be changed once it has started");
        return false;
    }
    if (nested) {
        Warn("a sequence can't be changed once it is nested in another");
        return false;
    }
    return true;
}

bool SequenceNode::Accept(const std::shared_ptr<TweenNode>& child) {
    // Checks come before any change, so a refused child is left as it was and can still play by
    // itself.
    if (!Editable()) return false;
    if (!child || child->killed) {
        Warn("the tween added to a sequence is not active");
        return false;
    }
    if (child->nested) {
        Warn("the tween added to a sequence is already in one");
        return false;
    }
    if (child->started) {
        Warn("the tween added to a sequence has already started");
        return false;
    }
    // Looks for the child among this sequence and those above it; a cycle of strong pointers would
    // never be freed and would make a kill recurse without end.
    for (std::shared_ptr<TweenNode> up = shared_from_this(); up; up = up->parent.lock())
        if (up == child) {
            Warn("a sequence can't contain itself");
            return false;
        }
    // Has to happen before span() is read, since -1 loops would give a negative length. Add and
    // Shift therefore run after Accept.
    if (child->infinite()) {
        Warn("infinite loops inside a sequence play once");
        child->loops = 1;
    }
    // From here on Update no longer ticks the child and its sweep drops it from the list; the
    // sequence's item keeps it alive.
    child->nested = true;
    child->parent = std::static_pointer_cast<SequenceNode>(shared_from_this());
    return true;
}

void SequenceNode::Add(Ticks at, std::shared_ptr<TweenNode> child) {
    // Only a child that ends later makes the sequence longer. With tweens of 10 and 15 ticks both
    // at 0, the duration is 15 and the next Append starts there. It is read before the child is
    // moved away.
    duration = std::max(duration, at + child->span());
    lastStart = at;
    items.push_back({at, std::move(child), nullptr});
}

void SequenceNode::AddCallback(Ticks at, Callback fn) {
    duration = std::max(duration, at);
    items.push_back({at, nullptr, std::move(fn)});
}

void SequenceNode::Shift(Ticks by) {
    for (auto& item : items) item.at += by;
    lastStart += by;
    // Grows by the same amount, so an interval or gap at the end keeps its length.
    duration += by;
}

// Maps a position over all loops to a time inside the timeline. Duration 100 with 2 yoyo loops:
// 130 is loop 1 at 30, so 70 going back, and 200 ends at 0. The duration must be above 0, which
// Render makes sure of.
Ticks SequenceNode::LocalAt(Ticks pos) const {
    const bool atEnd = !infinite() && pos >= total();
    const int loop = atEnd ? loops - 1 : static_cast<int>(pos / duration);
    const Ticks inLoop = atEnd ? duration : pos % duration;
    const bool backwards = loopType == LoopType::Yoyo && loop % 2 == 1;
    if (ease == Ease::Linear) return backwards ? duration - inLoop : inLoop; // exact: items end on their frame
    const float e = EvaluateEase(ease, LoopTime(loop, inLoop));
    // Clamped because an ease may go past its ends, and no item lies outside the timeline.
    return std::clamp<Ticks>(std::llround(static_cast<double>(e) * static_cast<double>(duration)), 0, duration);
}

int SequenceNode::LoopOf(Ticks pos) const {
    // Without this the exact end would count as one loop too many.
    if (!infinite() && pos >= total()) return loops - 1;
    return static_cast<int>(pos / duration);
}

void SequenceNode::Render(Ticks prev, Ticks pos, int, Ticks, bool fire) {
    if (!locked) {
        locked = true;
        // Done once, as no items can be added after the start. Being stable, it keeps items at the
        // same time in the order they were added.
        std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.at < b.at; });
    }
    // Everything sits at time 0, and the loop arithmetic below would divide by zero.
    if (duration <= 0) {
        SweepTo(0, fire);
        return;
    }
    if (pos < prev) {
        // Rewinding (a restart, or a parent playing backwards).
        if (SweepTo(LocalAt(pos), fire) && pos == 0) playhead = -1;
        return;
    }
    // Forward, finishing every loop passed on the way.
    const unsigned v = version;
    // With duration 100 and restarting loops, going from 80 to 230 sweeps to 100, rewinds, sweeps
    // to 100, rewinds, then sweeps to 30. A jump straight to 30 would lose the callbacks in
    // between.
    for (int loop = LoopOf(prev), last = LoopOf(pos); loop < last; ++loop) {
        const bool backwards = loopType == LoopType::Yoyo && loop % 2 == 1;
        if (!SweepTo(backwards ? 0 : duration, fire)) return;
        if (loopType != LoopType::Yoyo) {
            // The rewind is silent: it only puts the children's targets back to their start values
            // for the next loop.
            if (!SweepTo(0, false)) return;
            playhead = -1;
        }
        if (moved(v)) return;
    }
    SweepTo(LocalAt(pos), fire);
}

// Moves the local playhead, rendering the children it passes and firing the callbacks
// it crosses; false when a callback killed or moved the sequence.
bool SequenceNode::SweepTo(Ticks target, bool fire) {
    const unsigned v = version;
    const Ticks from = playhead;
    // Going forward the window leaves out `from` and takes in `target`, so a callback exactly on a
    // frame fires once. One at 50 fires on the step 40 to 50 but not on 50 to 60; a playhead of -1
    // lets in those at 0.
    if (target >= from) {
        for (std::size_t i = 0; i < items.size(); ++i) {
            Item& item = items[i];
            if (item.tween) {
                const Ticks end = item.at + item.tween->span();
                // A child that ended by `from` got its last value in an earlier sweep and is not
                // written again, so it can't override a later tween on the same target.
                if (end > from && item.at <= target) RenderChild(*item.tween, item.at, target, true, fire);
            } else if (fire && item.at > from && item.at <= target && item.callback) {
                Callback fn = item.callback; // a callback may kill the sequence under it
                fn();
            }
            if (moved(v)) return false;
        }
    } else {
        // Going back, items are undone last to first, so where two of them drive the same value
        // the earlier one has the final say. The window is mirrored: `target` is in and `from` is
        // out.
        for (std::size_t i = items.size(); i-- > 0;) {
            Item& item = items[i];
            if (item.tween) {
                const Ticks end = item.at + item.tween->span();
                if (item.at < from && end > target) RenderChild(*item.tween, item.at, target, false, fire);
            } else if (fire && item.at < from && item.at >= target && item.callback) {
                Callback fn = item.callback;
                fn();
            }
            if (moved(v)) return false;
        }
    }
    // Moved only after a full sweep; when a callback killed or moved the sequence, the playhead it
    // left must stand.
    playhead = target;
    return true;
}

void SequenceNode::RenderChild(TweenNode& child, Ticks at, Ticks target, bool forward, bool fire) {
    const Ticks local = std::clamp<Ticks>(target - at, 0, child.span());
    // Inside its delay a child that already ran is put back to its start. One that never ran is
    // left alone, or it would capture a start value on the way back.
    if (local < child.delay || (!forward && local == child.delay)) {
        if (child.started) child.Goto(0, fire);
        return;
    }
    // Goto alone does not auto-kill, so a finished child stays ready for the next loop.
    child.Goto(local - child.delay, fire);
}

// ---- value tweens ----

template <class T>
class ValueTweener : public TweenNode {
public:
    std::function<T()> get;
    std::function<void(T)> set;
    T endValue{}; // as given
    T start{}, end{}, change{};

    bool MakeFrom(bool fromRelative) override {
        if (started) {
            Warn("From() must come before the tween starts");
            return false;
        }
        if (targetGone()) return false;
        // The current value becomes the end and the given one the start. At 5, From with 2 runs
        // from 2 to 5; relative, it runs from 7 to 5.
        const T current = get();
        start = fromRelative ? Plus(current, endValue) : endValue;
        end = current;
        change = Minus(end, start);
        Prepare();
        // Keeps Goto from calling Startup, which would read the start just set and lose the real
        // end.
        started = true;
        set(start);
        return true;
    }

protected:
    void Startup() override {
        // Read on the first move, after the delay, so the tween starts from wherever the target is
        // by then.
        start = get();
        end = relative ? Plus(start, endValue) : endValue;
        change = Minus(end, start);
        Prepare();
    }
    // Lets a subclass adjust `end` and `change` once both are known, for normal and From starts
    // alike.
    virtual void Prepare() {}

    void Render(Ticks, Ticks, int loop, Ticks inLoop, bool) override {
        // Worked out from the start each time instead of adding steps, so rounding does not build
        // up over frames.
        T value = Plus(start, Times(change, EvaluateEase(ease, LoopTime(loop, inLoop))));
        // Each loop starts where the last one ended: from 0 to 10, halfway through loop 2 with
        // linear ease, gives 5 + 20 = 25.
        if (loopType == LoopType::Incremental) value = Plus(value, Times(change, static_cast<float>(loop)));
        set(value);
    }
};

// Z rotation: the fast way turns at most half a circle.
class RotateTweener final : public ValueTweener<float> {
public:
    RotateMode mode = RotateMode::Fast;

protected:
    void Prepare() override {
        if (mode != RotateMode::Fast) return;
        // Takes the shorter way round, so the end may lie outside 0 to 360: from 350 to 10 turns
        // by 20 and ends at 370. A full turn of 360 comes out as no turn in this mode.
        end = start + std::remainder(end - start, 360.f);
        change = end - start;
    }
};

// Moves in a straight line and adds a hop height to y. It has no From, so the base class warns
// about that.
class JumpTweener final : public TweenNode {
public:
    std::function<Vector3()> get;
    std::function<void(Vector3)> set;
    Vector3 endValue, start, end;
    float power = 1.f;
    int count = 1;

protected:
    void Startup() override {
        start = get();
        end = relative ? start + endValue : endValue;
    }
    void Render(Ticks, Ticks, int loop, Ticks inLoop, bool) override {
        const float e = EvaluateEase(ease, LoopTime(loop, inLoop));
        Vector3 value = Vector3::Lerp(start, end, e);
        // With 2 hops, an eased time of 0.25 gives hops 0.5 and u 0.5, the top of the first hop.
        // At 1 the fraction is 0, so the jump lands on its end. Clamping keeps an overshooting
        // ease from starting another hop.
        const float hops = Mathf::Clamp01(e) * static_cast<float>(count);
        const float u = hops - std::floor(hops);
        value.y += power * 4.f * u * (1.f - u); // one parabola per hop, `power` high at its middle
        if (loopType == LoopType::Incremental) value += (end - start) * static_cast<float>(loop);
        set(value);
    }
};

// Shake and punch: eased hops through offsets from the start, ending on it.
class WaypointTweener final : public TweenNode {
public:
    std::function<Vector3()> get;
    std::function<void(Vector3)> set;
    std::vector<Vector3> offsets; // first and last are zero
    Vector3 start;

protected:
    void Startup() override { start = get(); }
    void Render(Ticks, Ticks, int loop, Ticks inLoop, bool) override {
        // Needs at least two offsets. Shake and Punch give a zero at both ends with one or more
        // swings between.
        const int segments = static_cast<int>(offsets.size()) - 1;
        const float along = LoopTime(loop, inLoop) * static_cast<float>(segments);
        // With 4 segments, a time of 0.625 is 2.5 along: segment 2, half done. The clamp keeps
        // time 1 in the last segment at its end instead of reading past the list.
        const int k = std::clamp(static_cast<int>(std::floor(along)), 0, segments - 1);
        // Eased within each segment, so every swing slows down or speeds up by itself.
        const float e = EvaluateEase(ease, along - static_cast<float>(k));
        set(start + Vector3::Lerp(offsets[static_cast<std::size_t>(k)], offsets[static_cast<std::size_t>(k) + 1], e));
    }
};

} // namespace detail

using detail::TweenNode;

// ---- handles ----

bool TweenHandle::IsActive() const {
    auto n = lock();
    return n && !n->gone();
}

bool TweenHandle::IsPlaying() const {
    auto n = lock();
    // True during the delay as well. For a nested tween only its own flags are read, not whether
    // the sequence is paused.
    return n && !n->gone() && !n->paused && !n->complete;
}

bool TweenHandle::IsComplete() const {
    auto n = lock();
    return n && n->complete;
}

bool TweenHandle::IsNested() const {
    auto n = lock();
    return n && n->nested;
}

float TweenHandle::Elapsed(bool includeLoops) const {
    auto n = lock();
    if (!n) return 0.f;
    Ticks t = n->elapsed;
    // A finished tween reports a full loop; the remainder alone would give 0, as 30 % 10 does
    // after three loops of 10.
    if (!includeLoops) t = n->complete ? n->duration : (n->duration > 0 ? t % n->duration : 0);
    return static_cast<float>(TicksToSeconds(t));
}

float TweenHandle::Duration(bool includeLoops) const {
    auto n = lock();
    if (!n) return 0.f;
    // The product in total() has no meaning for endless loops, so -1 stands for them.
    if (includeLoops && n->infinite()) return -1.f;
    return static_cast<float>(TicksToSeconds(includeLoops ? n->total() : n->duration));
}

int TweenHandle::CompletedLoops() const {
    auto n = lock();
    return n ? n->completedLoops : 0;
}

const std::string& TweenHandle::id() const {
    // Gives the empty case something lasting to refer to. Otherwise the reference points into the
    // node and is good only as long as the node lives.
    static const std::string none;
    auto n = lock();
    return n ? n->id : none;
}

namespace {
// Controls go through the sequence that owns a nested tween.
std::shared_ptr<TweenNode> Controllable(const std::shared_ptr<TweenNode>& n, const char* what) {
    if (!n || n->killed) return nullptr;
    // The sequence sets a child's time itself, so a pause or kill on the child alone would put the
    // two out of step.
    if (n->nested) {
        Warn(std::string(what) + " is ignored on a tween inside a sequence; control the sequence");
        return nullptr;
    }
    return n;
}
} // namespace

void TweenHandle::Kill(bool complete) {
    if (auto n = Controllable(lock(), "Kill")) n->KillNow(complete);
}

void TweenHandle::Complete() {
    if (auto n = Controllable(lock(), "Complete")) n->CompleteNow();
}

void TweenHandle::Restart(bool includeDelay) {
    if (auto n = Controllable(lock(), "Restart")) n->Restart(includeDelay);
}

void TweenHandle::Pause() {
    if (auto n = Controllable(lock(), "Pause")) n->paused = true;
}

void TweenHandle::Play() {
    if (auto n = Controllable(lock(), "Play")) n->paused = false;
}

void TweenHandle::TogglePause() {
    if (auto n = Controllable(lock(), "TogglePause")) n->paused = !n->paused;
}

void TweenHandle::setEase(Ease ease) {
    // Allowed on nested tweens, unlike delay and loops, because it does not change how long the
    // tween lasts.
    if (auto n = lock()) n->ease = ease;
}

void TweenHandle::setDelay(float seconds) {
    auto n = lock();
    if (!n) return;
    // The sequence worked out its duration from the child's span when it was added, so a later
    // change would leave the two in disagreement.
    if (n->nested) {
        Warn("SetDelay must come before the tween goes into a sequence");
        return;
    }
    n->delay = FloatSecondsToTicks(seconds);
}

void TweenHandle::setLoops(int loops, LoopType type) {
    auto n = lock();
    if (!n) return;
    if (n->nested) {
        Warn("SetLoops must come before the tween goes into a sequence");
        return;
    }
    // Any negative count means forever, and 0 is raised to 1.
    n->loops = loops < 0 ? -1 : std::max(1, loops);
    n->loopType = type;
}

void TweenHandle::setRelative(bool relative) {
    if (auto n = lock()) n->relative = relative;
}

void TweenHandle::setAutoKill(bool autoKill) {
    if (auto n = lock()) n->autoKill = autoKill;
}

void TweenHandle::setId(std::string id) {
    if (auto n = lock()) n->id = std::move(id);
}

void TweenHandle::setIgnoreTimeScale(bool ignore) {
    if (auto n = lock()) n->ignoreTimeScale = ignore;
}

void TweenHandle::setTarget(const Object* target) {
    auto n = lock();
    if (!n) return;
    // While listed, the manager has to move the node in its index; changing the key alone would
    // leave it under the old target.
    if (n->manager)
        n->manager->Retarget(n, target);
    else
        n->targetKey = target;
    // The life follows the new target, or with null the tween is no longer tied to any object.
    n->hasLife = target != nullptr;
    n->life = target ? target->lifeToken() : std::weak_ptr<const void>();
}

void TweenHandle::setCallback(int which, std::function<void()> fn) {
    if (which < 0 || which >= detail::kCallbackCount) return;
    if (auto n = lock()) n->handlers[which] = std::move(fn);
}

Tween& Tween::From(bool relative) {
    if (auto n = lock(); n && !n->killed) n->MakeFrom(relative);
    return *this;
}

// ---- sequences ----

std::shared_ptr<detail::SequenceNode> Sequence::seq() const {
    auto n = lock();
    // A dead or empty handle gives null, which turns the building calls below into no-ops that
    // still chain.
    if (!n || n->killed) return nullptr;
    return std::static_pointer_cast<detail::SequenceNode>(n);
}

Sequence Sequence::Create() {
    TweenManager* m = TweenManager::Current();
    if (!m) {
        Debug::LogError("[Tween] a sequence needs a running engine");
        return {};
    }
    auto node = std::make_shared<detail::SequenceNode>();
    // Listed at once, so the sequence plays by itself from the next frame without a call to Play.
    m->Add(node);
    return Sequence(node);
}

Sequence& Sequence::Append(const TweenHandle& tween) {
    auto s = seq();
    if (auto child = tween.lock(); s && s->Accept(child)) s->Add(s->duration, std::move(child));
    return *this;
}

Sequence& Sequence::Prepend(const TweenHandle& tween) {
    auto s = seq();
    if (auto child = tween.lock(); s && s->Accept(child)) {
        // Makes room first, then fills it. Add sets lastStart to 0, so a Join after this runs
        // beside the prepended tween.
        s->Shift(child->span());
        s->Add(0, std::move(child));
    }
    return *this;
}

Sequence& Sequence::Join(const TweenHandle& tween) {
    auto s = seq();
    if (auto child = tween.lock(); s && s->Accept(child)) s->Add(s->lastStart, std::move(child));
    return *this;
}

Sequence& Sequence::Insert(float atSeconds, const TweenHandle& tween) {
    auto s = seq();
    // A negative time is taken as 0. This also becomes the start that a following Join uses.
    if (auto child = tween.lock(); s && s->Accept(child)) s->Add(FloatSecondsToTicks(atSeconds), std::move(child));
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    // Only the length grows; with nothing after it the interval still delays the sequence's
    // completion.
    if (auto s = seq(); s && s->Editable()) s->duration += FloatSecondsToTicks(seconds);
    return *this;
}

Sequence& Sequence::PrependInterval(float seconds) {
    if (auto s = seq(); s && s->Editable()) s->Shift(FloatSecondsToTicks(seconds));
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> fn) {
    // Takes no time, so a tween appended next starts at the same moment.
    if (auto s = seq(); s && s->Editable()) s->AddCallback(s->duration, std::move(fn));
    return *this;
}

Sequence& Sequence::PrependCallback(std::function<void()> fn) {
    if (auto s = seq(); s && s->Editable()) s->AddCallback(0, std::move(fn));
    return *this;
}

Sequence& Sequence::InsertCallback(float atSeconds, std::function<void()> fn) {
    if (auto s = seq(); s && s->Editable()) s->AddCallback(FloatSecondsToTicks(atSeconds), std::move(fn));
    return *this;
}

// ---- manager ----

namespace {
// Managers by engine. The engine's Tweens hook holds the only strong reference,
// so a manager and its tweens go with their engine.
std::unordered_map<const Engine*, std::weak_ptr<TweenManager>>& Managers() {
    static std::unordered_map<const Engine*, std::weak_ptr<TweenManager>> managers;
    return managers;
}
} // namespace

TweenManager& TweenManager::Of(Engine& engine) {
    auto& managers = Managers();
    // The key is a bare address that a later engine may get again; the expired weak pointer then
    // shows that the old manager is not meant.
    if (auto it = managers.find(&engine); it != managers.end())
        if (auto m = it->second.lock()) return *m;
    std::erase_if(managers, [](const auto& entry) { return entry.second.expired(); });
    auto m = std::make_shared<TweenManager>(engine);
    engine.AddPhaseHook(FramePhase::Tweens, [m] { m->Update(); });
    managers[&engine] = m;
    return *m;
}

// Makes the manager on first use, so even a query such as IsTweening may add the engine's phase
// hook.
TweenManager* TweenManager::Current() { return Engine::HasCurrent() ? &Of(Engine::Current()) : nullptr; }

TweenManager::TweenManager(Engine& engine) : engine_(engine) {}

TweenManager::~TweenManager() {
    // A node still held elsewhere may outlive the manager, and setTarget would follow this
    // pointer.
    for (const auto& node : tweens_) node->manager = nullptr;
}

void TweenManager::Add(std::shared_ptr<detail::TweenNode> node) {
    node->createdFrame = engine_.timeState().frame;
    node->manager = this;
    node->serial = ++serials_;
    // Needs targetKey to be set already, and must come before the node is moved into the list
    // below.
    if (node->targetKey) byTarget_[node->targetKey].push_back(node);
    tweens_.push_back(std::move(node));
}

void TweenManager::Retarget(const std::shared_ptr<detail::TweenNode>& node, const void* target) {
    if (node->targetKey == target) return;
    // Has to run while the node still carries its old key, which is how Unindex finds its list.
    Unindex(*node);
    node->targetKey = target;
    if (!target) return;
    auto& list = byTarget_[target];
    // In the order the manager got them, as a kill over the whole list would meet them.
    const auto at = std::upper_bound(list.begin(), list.end(), node->serial,
                                     [](std::uint64_t serial, const auto& n) { return serial < n->serial; });
    list.insert(at, node);
}

void TweenManager::Unindex(const detail::TweenNode& node) {
    if (!node.targetKey) return;
    const auto it = byTarget_.find(node.targetKey);
    if (it == byTarget_.end()) return;
    std::erase_if(it->second, [&node](const auto& n) { return n.get() == &node; });
    // Empty lists are dropped, or the map would grow with the address of each target ever tweened.
    if (it->second.empty()) byTarget_.erase(it);
}

void TweenManager::Update() {
    const auto& time = engine_.timeState();
    updating_ = true;
    // By index: callbacks may add tweens (they wait for the next frame). A node stays listed, and
    // so alive, until the sweep below, whatever its callbacks kill or add.
    for (std::size_t i = 0; i < tweens_.size(); ++i) {
        // Refers to the node itself, not to the slot in the list, so it stays good when a
        // callback's new tween makes the list grow.
        TweenNode& node = *tweens_[i];
        if (node.killed || node.nested || node.createdFrame == time.frame) continue;
        node.Tick(node.ignoreTimeScale ? time.unscaledDelta : time.delta);
    }
    updating_ = false;
    // Removal waits until after the loop, so indices stay valid. Nested nodes live on in their
    // sequence; ones whose target died leave without OnKill.
    std::erase_if(tweens_, [this](const auto& node) {
        if (!node->killed && !node->nested && !node->targetGone()) return false;
        Unindex(*node);
        node->manager = nullptr;
        return true;
    });
}

template <class F>
int TweenManager::ForTargets(F&& match, bool complete) {
    // Callbacks only append to the list and removal is left to Update, so the first n places stay
    // valid throughout.
    int count = 0;
    // Only the tweens there now: ones made by OnKill callbacks are left alone.
    const std::size_t n = tweens_.size();
    for (std::size_t i = 0; i < n; ++i)
        if (match(*tweens_[i]) && KillListed(tweens_[i], complete)) ++count;
    return count;
}

bool TweenManager::KillListed(std::shared_ptr<TweenNode> node, bool complete) {
    // Held by value: its callbacks may add tweens and so move the list it came from.
    if (node->killed || node->nested) return false;
    if (node->targetGone()) {
        node->KillSilently();
        return false;
    }
    node->KillNow(complete);
    return true;
}

int TweenManager::Kill(const void* target, bool complete) {
    // Null matches nothing, so tweens made without a target can't be killed together by passing
    // null.
    const auto it = target ? byTarget_.find(target) : byTarget_.end();
    if (it == byTarget_.end()) return 0;
    // Only the tweens there now; callbacks may retarget some of them away meanwhile.
    const std::vector<std::shared_ptr<TweenNode>> listed = it->second;
    int count = 0;
    for (const auto& node : listed)
        if (node->targetKey == target && KillListed(node, complete)) ++count;
    return count;
}

int TweenManager::KillById(std::string_view id, bool complete) {
    // Ids have no index, so this looks through the whole list, unlike Kill by target.
    return ForTargets([id](const TweenNode& n) { return n.id == id; }, complete);
}

int TweenManager::KillAll(bool complete) {
    return ForTargets([](const TweenNode&) { return true; }, complete);
}

int TweenManager::CompleteAll() {
    int count = 0;
    const std::size_t n = tweens_.size();
    for (std::size_t i = 0; i < n; ++i) {
        // A copy that keeps hold of the node, since completing it runs callbacks that may make the
        // list grow.
        std::shared_ptr<TweenNode> node = tweens_[i];
        if (node->gone() || node->nested || node->complete || node->infinite()) continue;
        node->CompleteNow();
        ++count;
    }
    return count;
}

int TweenManager::PauseAll() {
    int count = 0;
    // No callbacks run here, so a plain loop over the list is enough. Tweens made afterwards are
    // not paused.
    for (const auto& node : tweens_)
        if (!node->gone() && !node->nested && !node->paused) {
            node->paused = true;
            ++count;
        }
    return count;
}

int TweenManager::PlayAll() {
    int count = 0;
    for (const auto& node : tweens_)
        if (!node->gone() && !node->nested && node->paused) {
            node->paused = false;
            ++count;
        }
    return count;
}

bool TweenManager::IsTweening(const void* target) const {
    const auto it = target ? byTarget_.find(target) : byTarget_.end();
    // A paused or delayed tween counts; one that is complete but kept alive does not, though
    // ActiveCount does include it.
    return it != byTarget_.end() && std::any_of(it->second.begin(), it->second.end(),
                                                [](const auto& n) { return !n->nested && !n->gone() && !n->complete; });
}

int TweenManager::ActiveCount() const {
    return static_cast<int>(
        std::count_if(tweens_.begin(), tweens_.end(), [](const auto& n) { return !n->nested && !n->gone(); }));
}

// ---- makers ----

namespace {

// Registers `node` for `target`, whose life is `owner`'s.
template <class Node>
Tween Launch(std::shared_ptr<Node> node, float duration, const void* target, const Object* owner) {
    TweenManager* m = TweenManager::Current();
    if (!m) {
        Debug::LogError("[Tween] a tween needs a running engine");
        return {};
    }
    if (owner && owner->destroyed()) {
        Warn("tween target is already destroyed");
        return {};
    }
    node->duration = FloatSecondsToTicks(duration);
    // Set before Add, which files the node under this key.
    node->targetKey = target;
    // Without an owner the tween runs until it ends or is killed, whatever happens to the things
    // its functions touch.
    if (owner) {
        node->life = owner->lifeToken();
        node->hasLife = true;
    }
    m->Add(node);
    return Tween(node);
}

// Makes the node for a single value. `target` is the key used to find and kill it, `owner` the
// object whose end stops it; for a transform these are two different objects.
template <class T>
Tween Value(std::function<T()> get, std::function<void(T)> set, T end, float duration, const void* target,
            const Object* owner) {
    auto node = std::make_shared<detail::ValueTweener<T>>();
    node->get = std::move(get);
    node->set = std::move(set);
    node->endValue = end;
    return Launch(std::move(node), duration, target, owner);
}

// A transform tween lives as long as its game object. The setters keep a bare Transform pointer,
// and Goto checks this life before it uses them.
const Object* OwnerOf(const Transform& t) { return &t.gameObject(); }
// Passing through const Object* gives one address per object. A derived pointer cast straight to
// void* could differ from the key that setTarget or DOKill uses.
const void* KeyOf(const Object* o) { return static_cast<const void*>(o); }

bool NeedsRect(Transform& t, const char* what) {
    if (t.isRect()) return true;
    Warn(std::string(what) + " needs a UI object: '" + t.gameObject().name() + "' has no rect");
    return false;
}

template <class C>
bool NeedsTarget(C* c, const char* what) {
    if (c) return true;
    Warn(std::string(what) + " has no target");
    return false;
}

Tween Shake(Transform& t, bool scale, float duration, Vector3 strength, int vibrato, float randomness, bool fadeOut) {
    TweenManager* m = TweenManager::Current();
    // Launch meets the same missing engine and reports it, so the empty node is dropped without
    // being rendered.
    if (!m) return Launch(std::make_shared<detail::WaypointTweener>(), duration, &t, OwnerOf(t));
    // Each swing turns round from the last, give or take `randomness` degrees.
    std::mt19937 rng(0x5eed1234u ^ (m->NextSeed() * 0x9e3779b9u));
    // Keeps the top 24 bits, which a float holds exactly, and scales them to 0 up to but not
    // including 1.
    auto unit = [&rng] { return static_cast<float>(rng() >> 8) * (1.f / 16777216.f); };
    // vibrato counts swings per second: 10 over 0.5 s makes 5 segments. At least 2 are needed for
    // one offset between the zeros.
    const int swings = std::max(2, static_cast<int>(static_cast<float>(vibrato) * duration));
    randomness = Mathf::Clamp(randomness, 0.f, 180.f);
    auto node = std::make_shared<detail::WaypointTweener>();
    node->ease = Ease::OutQuad;
    node->offsets.push_back(Vector3::zero());
    float angle = unit() * 360.f;
    for (int k = 1; k < swings; ++k) {
        // With 5 swings the sizes are 1, 0.8, 0.6 and 0.4, and the closing zero makes the fifth
        // segment.
        const float amount = fadeOut ? 1.f - static_cast<float>(k - 1) / static_cast<float>(swings) : 1.f;
        const float rad = angle * Mathf::Deg2Rad;
        // The shake stays in the plane, so strength.z has no effect.
        node->offsets.push_back(Vector3(std::cos(rad) * strength.x, std::sin(rad) * strength.y, 0.f) * amount);
        angle += 180.f + (unit() * 2.f - 1.f) * randomness;
    }
    node->offsets.push_back(Vector3::zero());
    Transform* tp = &t;
    if (scale) {
        node->get = [tp] { return tp->localScale; };
        node->set = [tp](Vector3 v) { tp->localScale = v; };
    } else {
        node->get = [tp] { return tp->localPosition; };
        node->set = [tp](Vector3 v) { tp->localPosition = v; };
    }
    return Launch(std::move(node), duration, &t, OwnerOf(t));
}

Tween Punch(Transform& t, bool scale, Vector3 punch, float duration, int vibrato, float elasticity) {
    // Out to the full punch, then ever smaller swings back through the start.
    const int swings = std::max(2, static_cast<int>(static_cast<float>(vibrato) * duration));
    elasticity = Mathf::Clamp01(elasticity);
    auto node = std::make_shared<detail::WaypointTweener>();
    node->ease = Ease::OutQuad;
    node->offsets.push_back(Vector3::zero());
    for (int k = 1; k < swings; ++k) {
        const float amount = 1.f - static_cast<float>(k - 1) / static_cast<float>(swings);
        // Odd swings go the full way and even ones go back, reduced by elasticity. With 5 swings
        // and 0.5 the factors are 1, -0.4, 0.6 and -0.2; with 0 nothing passes the start.
        node->offsets.push_back(punch * (k % 2 == 1 ? amount : -amount * elasticity));
    }
    node->offsets.push_back(Vector3::zero());
    Transform* tp = &t;
    if (scale) {
        node->get = [tp] { return tp->localScale; };
        node->set = [tp](Vector3 v) { tp->localScale = v; };
    } else {
        node->get = [tp] { return tp->localPosition; };
        node->set = [tp](Vector3 v) { tp->localPosition = v; };
    }
    return Launch(std::move(node), duration, &t, OwnerOf(t));
}

Tween Jump(std::function<Vector3()> get, std::function<void(Vector3)> set, Transform& t, Vector3 end, float power,
           int count, float duration) {
    auto node = std::make_shared<detail::JumpTweener>();
    // Linear makes all hops last equally long; an ease set on the handle bends the hops and the
    // path together.
    node->ease = Ease::Linear;
    node->get = std::move(get);
    node->set = std::move(set);
    node->endValue = end;
    node->power = power;
    node->count = std::max(1, count);
    return Launch(std::move(node), duration, &t, OwnerOf(t));
}

Tween Rotate(std::function<float()> get, std::function<void(float)> set, Transform& t, float end, float duration,
             RotateMode mode) {
    auto node = std::make_shared<detail::RotateTweener>();
    node->get = std::move(get);
    node->set = std::move(set);
    node->endValue = end;
    node->mode = mode;
    return Launch(std::move(node), duration, &t, OwnerOf(t));
}

// One axis of the world position; the other two stay where they are each frame.
Tween MoveWorldAxis(Transform& t, float Vector3::*axis, float end, float duration) {
    Transform* tp = &t;
    // Reading the whole position anew on each write lets an x and a y tween of different lengths
    // run side by side.
    return Value<float>([tp, axis] { return tp->position().*axis; },
                        [tp, axis](float v) {
                            Vector3 p = tp->position();
                            p.*axis = v;
                            tp->setPosition(p);
                        },
                        end, duration, &t, OwnerOf(t));
}

} // namespace

namespace detail {
template <class T>
Tween MakeTo(std::function<T()> getter, std::function<void(T)> setter, T end, float duration) {
    if (!getter || !setter) {
        Warn("To() needs a getter and a setter");
        return {};
    }
    // There is no key and no owner, so DOKill can't find it unless a target is set later. The
    // caller must keep alive whatever the two functions use.
    return Value<T>(std::move(getter), std::move(setter), end, duration, nullptr, nullptr);
}
// The template body is visible only here, so each value type needs its own line, as well as Plus,
// Minus and Times.
template Tween MakeTo<float>(std::function<float()>, std::function<void(float)>, float, float);
template Tween MakeTo<Vector2>(std::function<Vector2()>, std::function<void(Vector2)>, Vector2, float);
template Tween MakeTo<Vector3>(std::function<Vector3()>, std::function<void(Vector3)>, Vector3, float);
template Tween MakeTo<Color>(std::function<Color()>, std::function<void(Color)>, Color, float);
} // namespace detail

namespace tween {

Tween DOMove(Transform& t, Vector3 end, float duration) {
    Transform* tp = &t;
    return Value<Vector3>([tp] { return tp->position(); }, [tp](Vector3 v) { tp->setPosition(v); }, end, duration,
                          &t, OwnerOf(t));
}

// The world-space forms go through position() and setPosition(), while the local ones write the
// field directly.
Tween DOMoveX(Transform& t, float end, float duration) { return MoveWorldAxis(t, &Vector3::x, end, duration); }

Tween DOMoveY(Transform& t, float end, float duration) { return MoveWorldAxis(t, &Vector3::y, end, duration); }

Tween DOLocalMove(Transform& t, Vector3 end, float duration) {
    Transform* tp = &t;
    return Value<Vector3>([tp] { return tp->localPosition; }, [tp](Vector3 v) { tp->localPosition = v; }, end,
                          duration, &t, OwnerOf(t));
}

Tween DOLocalMoveX(Transform& t, float end, float duration) {
    Transform* tp = &t;
    return Value<float>([tp] { return tp->localPosition.x; }, [tp](float v) { tp->localPosition.x = v; }, end,
                        duration, &t, OwnerOf(t));
}

Tween DOLocalMoveY(Transform& t, float end, float duration) {
    Transform* tp = &t;
    return Value<float>([tp] { return tp->localPosition.y; }, [tp](float v) { tp->localPosition.y = v; }, end,
                        duration, &t, OwnerOf(t));
}

Tween DOAnchorPos(Transform& t, Vector2 end, float duration) {
    // Tested before rectData() is touched; a failed test gives an empty handle, on which the
    // setters do nothing.
    if (!NeedsRect(t, "DOAnchorPos")) return {};
    Transform* tp = &t;
    return Value<Vector2>([tp] { return tp->rectData().anchoredPosition; },
                          [tp](Vector2 v) { tp->rectData().anchoredPosition = v; }, end, duration, &t, OwnerOf(t));
}

Tween DOAnchorPosX(Transform& t, float end, float duration) {
    if (!NeedsRect(t, "DOAnchorPosX")) return {};
    Transform* tp = &t;
    return Value<float>([tp] { return tp->rectData().anchoredPosition.x; },
                        [tp](float v) { tp->rectData().anchoredPosition.x = v; }, end, duration, &t, OwnerOf(t));
}

Tween DOAnchorPosY(Transform& t, float end, float duration) {
    if (!NeedsRect(t, "DOAnchorPosY")) return {};
    Transform* tp = &t;
    return Value<float>([tp] { return tp->rectData().anchoredPosition.y; },
                        [tp](float v) { tp->rectData().anchoredPosition.y = v; }, end, duration, &t, OwnerOf(t));
}

Tween DOScale(Transform& t, float end, float duration) { return DOScale(t, Vector3(end, end, end), duration); }

Tween DOScale(Transform& t, Vector3 end, float duration) {
    Transform* tp = &t;
    return Value<Vector3>([tp] { return tp->localScale; }, [tp](Vector3 v) { tp->localScale = v; }, end, duration,
                          &t, OwnerOf(t));
}

Tween DOScaleX(Transform& t, float end, float duration) {
    Transform* tp = &t;
    return Value<float>([tp] { return tp->localScale.x; }, [tp](float v) { tp->localScale.x = v; }, end, duration,
                        &t, OwnerOf(t));
}

Tween DOScaleY(Transform& t, float end, float duration) {
    Transform* tp = &t;
    return Value<float>([tp] { return tp->localScale.y; }, [tp](float v) { tp->localScale.y = v; }, end, duration,
                        &t, OwnerOf(t));
}

Tween DORotate(Transform& t, float endZ, float duration, RotateMode mode) {
    Transform* tp = &t;
    return Rotate([tp] { return tp->rotationZ(); }, [tp](float v) { tp->setRotationZ(v); }, t, endZ, duration, mode);
}

Tween DOLocalRotate(Transform& t, float endZ, float duration, RotateMode mode) {
    Transform* tp = &t;
    return Rotate([tp] { return tp->localRotationZ; }, [tp](float v) { tp->localRotationZ = v; }, t, endZ, duration,
                  mode);
}

Tween DOJump(Transform& t, Vector3 end, float power, int count, float duration) {
    Transform* tp = &t;
    return Jump([tp] { return tp->position(); }, [tp](Vector3 v) { tp->setPosition(v); }, t, end, power, count,
                duration);
}

Tween DOLocalJump(Transform& t, Vector3 end, float power, int count, float duration) {
    Transform* tp = &t;
    return Jump([tp] { return tp->localPosition; }, [tp](Vector3 v) { tp->localPosition = v; }, t, end, power, count,
                duration);
}

Tween DOJumpAnchorPos(Transform& t, Vector2 end, float power, int count, float duration) {
    if (!NeedsRect(t, "DOJumpAnchorPos")) return {};
    Transform* tp = &t;
    // The anchored position travels as a Vector3 so the same jump code serves it; only x and y are
    // written back.
    return Jump([tp] { return Vector3(tp->rectData().anchoredPosition); },
                [tp](Vector3 v) { tp->rectData().anchoredPosition = v.xy(); }, t, end, power, count, duration);
}

Tween DOShakePosition(Transform& t, float duration, Vector3 strength, int vibrato, float randomness, bool fadeOut) {
    return Shake(t, false, duration, strength, vibrato, randomness, fadeOut);
}

Tween DOShakePosition(Transform& t, float duration, float strength, int vibrato, float randomness, bool fadeOut) {
    return Shake(t, false, duration, Vector3(strength, strength, strength), vibrato, randomness, fadeOut);
}

Tween DOShakeScale(Transform& t, float duration, Vector3 strength, int vibrato, float randomness, bool fadeOut) {
    return Shake(t, true, duration, strength, vibrato, randomness, fadeOut);
}

Tween DOShakeScale(Transform& t, float duration, float strength, int vibrato, float randomness, bool fadeOut) {
    return Shake(t, true, duration, Vector3(strength, strength, strength), vibrato, randomness, fadeOut);
}

Tween DOPunchPosition(Transform& t, Vector3 punch, float duration, int vibrato, float elasticity) {
    return Punch(t, false, punch, duration, vibrato, elasticity);
}

Tween DOPunchScale(Transform& t, Vector3 punch, float duration, int vibrato, float elasticity) {
    return Punch(t, true, punch, duration, vibrato, elasticity);
}

Tween DOFade(SpriteRenderer* r, float endAlpha, float duration) {
    if (!NeedsTarget(r, "DOFade")) return {};
    // The key is the renderer itself, not its game object, so killing by game object or transform
    // leaves this fade running.
    return Value<float>([r] { return r->color.a; }, [r](float v) { r->color.a = v; }, endAlpha, duration, KeyOf(r),
                        r);
}

Tween DOFade(Graphic* g, float endAlpha, float duration) {
    if (!NeedsTarget(g, "DOFade")) return {};
    return Value<float>([g] { return g->color.a; }, [g](float v) { g->color.a = v; }, endAlpha, duration, KeyOf(g),
                        g);
}

Tween DOFade(CanvasGroup* g, float endAlpha, float duration) {
    if (!NeedsTarget(g, "DOFade")) return {};
    return Value<float>([g] { return g->alpha; }, [g](float v) { g->alpha = v; }, endAlpha, duration, KeyOf(g), g);
}

Tween DOColor(SpriteRenderer* r, Color end, float duration) {
    if (!NeedsTarget(r, "DOColor")) return {};
    // Writes alpha along with the colour, so a DOFade on the same renderer at the same time would
    // compete with it.
    return Value<Color>([r] { return r->color; }, [r](Color v) { r->color = v; }, end, duration, KeyOf(r), r);
}

Tween DOColor(Graphic* g, Color end, float duration) {
    if (!NeedsTarget(g, "DOColor")) return {};
    return Value<Color>([g] { return g->color; }, [g](Color v) { g->color = v; }, end, duration, KeyOf(g), g);
}

Tween DOFillAmount(Image* image, float end, float duration) {
    if (!NeedsTarget(image, "DOFillAmount")) return {};
    return Value<float>([image] { return image->fillAmount; }, [image](float v) { image->fillAmount = v; },
                        Mathf::Clamp01(end), duration, KeyOf(image), image);
}

int DOKill(const Transform& target, bool complete) {
    TweenManager* m = TweenManager::Current();
    return m ? m->Kill(&target, complete) : 0;
}

int DOKill(const Object* target, bool complete) {
    TweenManager* m = TweenManager::Current();
    if (!m || !target) return 0;
    int count = m->Kill(KeyOf(target), complete);
    // Transform tweens are filed under the transform's address, so a game object needs this second
    // lookup; both counts are added.
    if (auto* go = dynamic_cast<const GameObject*>(target)) count += m->Kill(&go->transform(), complete);
    return count;
}

int KillById(std::string_view id, bool complete) {
    TweenManager* m = TweenManager::Current();
    return m ? m->KillById(id, complete) : 0;
}

int KillAll(bool complete) {
    TweenManager* m = TweenManager::Current();
    return m ? m->KillAll(complete) : 0;
}

bool IsTweening(const Transform& target) {
    TweenManager* m = TweenManager::Current();
    return m && m->IsTweening(&target);
}

bool IsTweening(const Object* target) {
    TweenManager* m = TweenManager::Current();
    if (!m || !target) return false;
    if (m->IsTweening(KeyOf(target))) return true;
    // The same two lookups as DOKill, so both agree on what belongs to a game object.
    auto* go = dynamic_cast<const GameObject*>(target);
    return go && m->IsTweening(&go->transform());
}

} // namespace tween

} // namespace engine
