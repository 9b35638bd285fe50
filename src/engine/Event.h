#pragma once
// Multicast events with the delegate rules the game code was written against:
//
//   engine::Event<int> scoreChanged;
//   scoreChanged.Add(this, &ScoreLabel::OnScore);     // member of an Object-derived owner
//   scoreChanged.Remove(this, &ScoreLabel::OnScore);  // takes out one entry, the last added
//   scoreChanged.Invoke(120);
//
// A handler added twice runs twice. Invoke runs the list as it was when the call began:
// handlers added or removed meanwhile count from the next call on, so a handler may
// remove itself while it runs. Handlers whose owner was destroyed never run.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/Object.h"

namespace engine {

namespace detail {
void LogEventHandlerFailure(const char* what);
} // namespace detail

// Returned by the lambda forms of Add; hand it back to Remove.
using EventHandlerId = std::uint64_t;

template <class... Args>
class Event {
public:
    using Function = std::function<void(Args...)>;

    // A member function of an owner that lives in the scene. `O` may be derived from `C`.
    template <class O, class C>
    void Add(O* owner, void (C::*method)(Args...)) {
        AddMember(owner, method);
    }
    template <class O, class C>
    void Add(O* owner, void (C::*method)(Args...) const) {
        AddMember(owner, method);
    }
    template <class O, class C>
    bool Remove(O* owner, void (C::*method)(Args...)) {
        return RemoveMember(owner, method);
    }
    template <class O, class C>
    bool Remove(O* owner, void (C::*method)(Args...) const) {
        return RemoveMember(owner, method);
    }

    // A free function (its address is its identity, so Remove(&Fn) finds it) or a lambda.
    template <class F>
    EventHandlerId Add(F&& fn) {
        using D = std::decay_t<F>;
        if constexpr (std::is_pointer_v<D> && std::is_convertible_v<D, void (*)(Args...)>) {
            void (*function)(Args...) = fn;
            if (!function) return 0;
            auto h = NewHandler(Function(function), {}, false);
            h->method.Set(function);
            const EventHandlerId id = h->id;
            Append(std::move(h));
            return id;
        } else {
            return AddFunction(Function(std::forward<F>(fn)), {}, false);
        }
    }
    bool Remove(void (*function)(Args...)) {
        return function && RemoveLast([&](const Handler& h) { return !h.object && h.method.Equals(function); });
    }

    // A lambda bound to an owner whose destruction ends it.
    EventHandlerId Add(const Object* owner, Function fn) {
        if (!owner) return AddFunction(std::move(fn), {}, false);
        return AddFunction(std::move(fn), owner->lifeToken(), true);
    }
    EventHandlerId Add(std::weak_ptr<const void> ownerToken, Function fn) {
        return AddFunction(std::move(fn), std::move(ownerToken), true);
    }
    bool Remove(EventHandlerId id) {
        return id != 0 && RemoveLast([id](const Handler& h) { return h.id == id; });
    }

    Event& operator+=(Function fn) {
        Add(std::move(fn));
        return *this;
    }

    // Runs a snapshot of the list. A handler that throws is logged; the rest still run.
    void Invoke(Args... args) {
        if (!list_) return;
        Prune();
        const std::shared_ptr<const List> snapshot = list_; // outlives changes made by the handlers
        if (!snapshot) return;
        for (const auto& h : *snapshot) {
            if (h->hasOwner && h->owner.expired()) continue;
            try {
                h->fn(args...);
            } catch (const std::exception& e) {
                detail::LogEventHandlerFailure(e.what());
            } catch (...) {
                detail::LogEventHandlerFailure("unknown exception");
            }
        }
    }
    void operator()(Args... args) { Invoke(args...); }

    // The entries now in the list, to run later only those that are still there (a
    // result promised to the handlers present at one moment).
    std::vector<EventHandlerId> HandlerIds() const {
        std::vector<EventHandlerId> ids;
        if (list_)
            for (const auto& h : *list_)
                if (!h->hasOwner || !h->owner.expired()) ids.push_back(h->id);
        return ids;
    }
    // Invoke, for the entries among `ids` that are still in the list.
    void InvokeOnly(const std::vector<EventHandlerId>& ids, Args... args) {
        if (!list_) return;
        Prune();
        const std::shared_ptr<const List> snapshot = list_;
        if (!snapshot) return;
        for (const auto& h : *snapshot) {
            if (h->hasOwner && h->owner.expired()) continue;
            if (std::find(ids.begin(), ids.end(), h->id) == ids.end()) continue;
            try {
                h->fn(args...);
            } catch (const std::exception& e) {
                detail::LogEventHandlerFailure(e.what());
            } catch (...) {
                detail::LogEventHandlerFailure("unknown exception");
            }
        }
    }

    void Clear() { list_.reset(); }
    // Live handlers: those of destroyed owners do not count.
    std::size_t Count() const {
        if (!list_) return 0;
        std::size_t n = 0;
        for (const auto& h : *list_)
            if (!h->hasOwner || !h->owner.expired()) ++n;
        return n;
    }
    bool IsEmpty() const { return Count() == 0; }

private:
    // Exact identity of a member or free function pointer, without knowing its type here.
    struct MethodKey {
        static constexpr std::size_t kSize = 2 * sizeof(void*);
        alignas(std::max_align_t) unsigned char bytes[kSize] = {};
        bool (*same)(const unsigned char*, const unsigned char*) = nullptr;

        template <class M>
        void Set(M m) {
            static_assert(sizeof(M) <= kSize && std::is_trivially_copyable_v<M>);
            std::memcpy(bytes, &m, sizeof(M));
            same = &Same<M>;
        }
        template <class M>
        bool Equals(M m) const {
            MethodKey probe;
            probe.Set(m);
            return same == probe.same && same(bytes, probe.bytes);
        }
        template <class M>
        static bool Same(const unsigned char* a, const unsigned char* b) {
            M ma, mb;
            std::memcpy(&ma, a, sizeof(M));
            std::memcpy(&mb, b, sizeof(M));
            return ma == mb;
        }
    };

    struct Handler {
        Function fn;
        std::weak_ptr<const void> owner;
        bool hasOwner = false;
        const Object* object = nullptr; // owner of a member handler, for Remove
        MethodKey method;
        EventHandlerId id = 0;
    };
    using List = std::vector<std::shared_ptr<const Handler>>;

    template <class O, class M>
    void AddMember(O* owner, M method) {
        static_assert(std::is_base_of_v<Object, O>, "the owner of a member handler must be an engine Object");
        if (!owner || !method) return;
        auto h = NewHandler([owner, method](Args... a) { (owner->*method)(a...); }, owner->lifeToken(), true);
        h->object = static_cast<const Object*>(owner);
        h->method.Set(method);
        Append(std::move(h));
    }

    template <class O, class M>
    bool RemoveMember(O* owner, M method) {
        const Object* object = owner;
        return RemoveLast([&](const Handler& h) { return h.object == object && h.method.Equals(method); });
    }

    EventHandlerId AddFunction(Function fn, std::weak_ptr<const void> token, bool hasOwner) {
        if (!fn) return 0;
        auto h = NewHandler(std::move(fn), std::move(token), hasOwner);
        const EventHandlerId id = h->id;
        Append(std::move(h));
        return id;
    }

    std::shared_ptr<Handler> NewHandler(Function fn, std::weak_ptr<const void> token, bool hasOwner) {
        auto h = std::make_shared<Handler>();
        h->fn = std::move(fn);
        h->owner = std::move(token);
        h->hasOwner = hasOwner;
        h->id = ++nextId_;
        return h;
    }

    // Copy on write: a running Invoke holds the old list.
    List& Writable() {
        if (!list_)
            list_ = std::make_shared<List>();
        else if (list_.use_count() > 1)
            list_ = std::make_shared<List>(*list_);
        return *list_;
    }

    void Append(std::shared_ptr<const Handler> h) { Writable().push_back(std::move(h)); }

    template <class Match>
    bool RemoveLast(Match&& match) {
        if (!list_) return false;
        for (std::size_t i = list_->size(); i-- > 0;) {
            const Handler& h = *(*list_)[i];
            if (h.hasOwner && h.owner.expired()) continue;
            if (!match(h)) continue;
            List& list = Writable();
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            if (list.empty()) list_.reset();
            return true;
        }
        return false;
    }

    void Prune() {
        bool any = false;
        for (const auto& h : *list_)
            if (h->hasOwner && h->owner.expired()) any = true;
        if (!any) return;
        List& list = Writable();
        std::erase_if(list, [](const auto& h) { return h->hasOwner && h->owner.expired(); });
        if (list.empty()) list_.reset();
    }

    std::shared_ptr<List> list_;
    EventHandlerId nextId_ = 0;
};

// The game's name for a parameterised callback list.
template <class... Args>
using Action = Event<Args...>;

} // namespace engine
