/*
 * Ends subscriptions exactly once, whether by a direct call, through a parent or because an owner
 * object has died. Copies of a handle share one state, and each of these routes leads to
 * DisposeState, which ends the inner child, then the children, then runs the state's own action.
 * Binding to an owner stores a weak token and registers the state with a sweep that runs from a
 * frame hook, while IsLive makes the same owner check on demand. A group is a subscription with no
 * action whose child list holds its members.
 */
#include "engine/Subscription.h"

#include <algorithm>
#include <exception>
#include <string>
#include <utility>

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/Object.h"

namespace engine {

namespace {

using StatePtr = std::shared_ptr<detail::SubscriptionState>;

bool OwnerGone(const detail::SubscriptionState& s) {
    // With no owners this is false, so an unbound subscription never ends this way.
    return std::any_of(s.owners.begin(), s.owners.end(), [](const auto& o) { return o.expired(); });
}

void DisposeState(StatePtr s) { // by value: the caller's handle may live in what the action releases
    if (!s || s->disposed) return;
    // Marked and emptied before anything else runs, so an action or child that disposes this state
    // again returns at the check above, and cycles of handles are broken.
    s->disposed = true;
    auto action = std::exchange(s->action, nullptr);
    auto children = std::exchange(s->children, {});
    auto inner = std::exchange(s->inner, nullptr);
    s->owners.clear();
    if (inner) DisposeState(std::move(inner));
    for (auto& c : children) DisposeState(std::move(c));
    if (action) {
        // An exception stops here, so the remaining siblings in a caller's loop are still
        // disposed.
        try {
            action();
        } catch (const std::exception& e) {
            Debug::LogError(std::string("[Observable] dispose action threw: ") + e.what());
        } catch (...) {
            Debug::LogError("[Observable] dispose action threw");
        }
    }
}

// Owner-bound subscriptions of the running engine. Once a frame, after the destroys,
// those whose owner is gone are disposed, so their timers and hooks go with the owner
// instead of waiting to find out at their next delivery.
struct OwnerSweep {
    std::vector<std::weak_ptr<detail::SubscriptionState>> bound;

    void Run() {
        std::vector<std::weak_ptr<detail::SubscriptionState>> current;
        current.swap(bound); // disposing may bind new subscriptions
        for (auto& weak : current) {
            StatePtr s = weak.lock();
            // A state bound to two owners is listed twice; once the first entry disposes it, the
            // second is dropped here.
            if (!s || s->disposed) continue;
            if (OwnerGone(*s))
                DisposeState(std::move(s));
            else
                bound.push_back(std::move(weak));
        }
    }
};

struct SweepSlot {
    Engine* engine = nullptr;
    PhaseHook hook;
    std::shared_ptr<OwnerSweep> sweep;
};

SweepSlot& Slot() {
    static SweepSlot slot;
    return slot;
}

void Track(const StatePtr& s) {
    if (!Engine::HasCurrent()) return; // still checked at every delivery
    Engine& engine = Engine::Current();
    SweepSlot& slot = Slot();
    // A different engine or an inactive hook needs a fresh hook and list. States in the old list
    // are not carried over.
    if (slot.engine != &engine || !slot.hook.IsActive()) {
        slot.engine = &engine;
        slot.sweep = std::make_shared<OwnerSweep>();
        slot.hook = engine.AddPhaseHook(FramePhase::Network, [sweep = slot.sweep] { sweep->Run(); });
    }
    slot.sweep->bound.push_back(s);
}

} // namespace

Subscription Subscription::Create(std::function<void()> onDispose) {
    auto s = std::make_shared<detail::SubscriptionState>();
    s->action = std::move(onDispose);
    return Subscription(std::move(s));
}

void Subscription::Dispose() const { DisposeState(state_); }

bool Subscription::IsDisposed() const { return !state_ || state_->disposed; }

bool Subscription::IsLive() const {
    if (IsDisposed()) return false;
    if (OwnerGone(*state_)) {
        Dispose();
        return false;
    }
    return true;
}

void Subscription::Add(const Subscription& child) const {
    // Count and the pruning below dereference entries unchecked, so a null state must never enter
    // the list.
    if (!child.state_ || child.state_ == state_) return;
    if (IsDisposed()) {
        child.Dispose();
        return;
    }
    auto& list = state_->children;
    // Long-lived groups see many short members come and go; drop the finished ones.
    if (list.size() >= 16 && list.size() == list.capacity())
        std::erase_if(list, [](const StatePtr& c) { return c->disposed; });
    list.push_back(child.state_);
}

void Subscription::SetInner(const Subscription& child) const {
    if (IsDisposed()) {
        child.Dispose();
        return;
    }
    if (child.state_ == state_) return;
    // The new child is in place before the old one's action runs. An empty handle just ends the
    // old child, and passing the current child again leaves it running.
    StatePtr old = std::exchange(state_->inner, child.state_);
    if (old && old != child.state_) DisposeState(std::move(old));
}

Subscription Subscription::AddTo(const Object* owner) const {
    if (IsDisposed()) return *this;
    if (!owner) {
        Debug::LogWarning("[Observable] AddTo with no owner: the subscription ends now");
        Dispose();
        return *this;
    }
    auto token = owner->lifeToken();
    if (token.expired()) {
        Dispose();
        return *this;
    }
    state_->owners.push_back(std::move(token));
    Track(state_);
    return *this;
}

Subscription Subscription::AddTo(CompositeSubscription& group) const {
    group.Add(*this);
    return *this;
}

// ---- CompositeSubscription ----

CompositeSubscription::CompositeSubscription() : group_(Subscription::Create()) {}

void CompositeSubscription::Add(const Subscription& s) { group_.Add(s); }

void CompositeSubscription::Dispose() { group_.Dispose(); }

void CompositeSubscription::Clear() {
    if (group_.IsDisposed()) return;
    // Taken out first because a dispose action may add to this group; such additions land in the
    // new list and survive the clear.
    auto children = std::exchange(group_.state_->children, {});
    for (auto& c : children) DisposeState(std::move(c));
}

std::size_t CompositeSubscription::Count() const {
    if (group_.IsDisposed()) return 0;
    const auto& list = group_.state_->children;
    // Finished members can linger in the list: five entries with two disposed count as 3.
    return static_cast<std::size_t>(std::count_if(list.begin(), list.end(), [](const StatePtr& c) { return !c->disposed; }));
}

} // namespace engine
