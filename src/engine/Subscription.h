#pragma once
// Disposable handles for streams.
//
// A Subscription ends its stream when disposed (idempotent): timers are cancelled,
// frame hooks removed, subject entries dropped. Bound to an owner with AddTo, it also
// ends when the owner is destroyed. Dropping the handle does not end anything.
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

class Object;
class CompositeSubscription;

namespace detail {
struct SubscriptionState {
    bool disposed = false;
    std::function<void()> action;                             // runs once, on dispose
    std::vector<std::shared_ptr<SubscriptionState>> children; // disposed with this one
    std::shared_ptr<SubscriptionState> inner;                 // replaceable child
    std::vector<std::weak_ptr<const void>> owners;            // any of them gone ends it
};
} // namespace detail

class Subscription {
public:
    // An empty handle: nothing to end, reads as disposed.
    Subscription() = default;

    static Subscription Create(std::function<void()> onDispose = {});
    static Subscription Empty() { return {}; }

    void Dispose() const;
    bool IsDisposed() const;
    // False once disposed or once an owner is gone (which disposes it on the spot).
    bool IsLive() const;

    // The child is disposed with this one (at once if this one is already disposed).
    void Add(const Subscription& child) const;
    // Replaces the one inner child, disposing the previous one.
    void SetInner(const Subscription& child) const;

    // Ends when the owner is destroyed. A null or already destroyed owner ends it now.
    Subscription AddTo(const Object* owner) const;
    Subscription AddTo(const Object& owner) const { return AddTo(&owner); }
    Subscription AddTo(CompositeSubscription& group) const;

    explicit operator bool() const { return !IsDisposed(); }

private:
    friend class CompositeSubscription;
    explicit Subscription(std::shared_ptr<detail::SubscriptionState> s) : state_(std::move(s)) {}
    std::shared_ptr<detail::SubscriptionState> state_;
};

// A group disposed together. After Dispose, whatever is added is disposed at once;
// Clear disposes the members but keeps the group open.
class CompositeSubscription {
public:
    CompositeSubscription();

    void Add(const Subscription& s);
    void Dispose();
    void Clear();
    bool IsDisposed() const { return group_.IsDisposed(); }
    std::size_t Count() const; // members not yet disposed

private:
    Subscription group_;
};

} // namespace engine
