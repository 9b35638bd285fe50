#pragma once
// Push-based streams on the engine loop: timers, per-frame streams, subjects and
// observable values, and the few operators the game uses.
//
//   Observable<>::Timer(0.8).Subscribe([this](auto) { PlayHatOff(); }).AddTo(this);
//   request.Timeout(10).Retry(2).Catch([](const StreamError&) { return Fallback(); }).Share();
//
// One thread: values are delivered synchronously, timers on the routine clock in frame
// order. An Observable is a cheap value wrapping its subscribe function and is cold:
// each Subscribe starts its own run (Share makes one run serve everybody).
// Observable<> (that is, Observable<void>) holds the factories.
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/Subscription.h"
#include "engine/Time.h"

namespace engine {

// The value of streams that only say "now".
struct Unit {
    friend bool operator==(Unit, Unit) { return true; }
    static constexpr Unit Default() { return {}; }
};

// Stream errors are exceptions carried by pointer; nothing is ever thrown out of a frame.
using StreamError = std::exception_ptr;

class TimeoutError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

StreamError MakeError(const std::string& message); // a std::runtime_error
std::string ErrorMessage(const StreamError& error);

// The carried exception as E, or null. The pointer stays valid while `error` lives.
template <class E>
const E* ErrorAs(const StreamError& error) {
    if (!error) return nullptr;
    const E* found = nullptr;
    try {
        std::rethrow_exception(error);
    } catch (const E& e) {
        found = &e;
    } catch (...) {
    }
    return found;
}
template <class E>
bool ErrorIs(const StreamError& error) {
    return ErrorAs<E>(error) != nullptr;
}

enum class TimerClock { Scaled, Unscaled };

namespace detail {
void LogUnhandled(const StreamError& error);
void LogSubscriberThrew(const StreamError& error);
void LogEmptyObservable();
StreamError NoElementsError();
StreamError MakeTimeoutError(double seconds);
// One-shot callback on the routine clock; disposing cancels it. Null without an engine.
Subscription After(Ticks delay, bool unscaled, std::function<void()> fn);
} // namespace detail

template <class T>
struct Observer {
    std::function<void(const T&)> onNext;
    std::function<void(const StreamError&)> onError;
    std::function<void()> onCompleted;

    void OnNext(const T& value) const {
        if (onNext) onNext(value);
    }
    void OnError(const StreamError& error) const {
        if (onError)
            onError(error);
        else
            detail::LogUnhandled(error);
    }
    void OnCompleted() const {
        if (onCompleted) onCompleted();
    }
};

namespace detail {

// Observers of a multicast source. Safe against subscribe and dispose while notifying:
// removal is deferred, and those added meanwhile hear from the next notification on.
template <class T>
class ObserverList {
public:
    struct Entry {
        Observer<T> observer;
        bool active = true;
    };

    std::shared_ptr<Entry> Add(Observer<T> observer) {
        auto e = std::make_shared<Entry>();
        e->observer = std::move(observer);
        entries_.push_back(e);
        ++active_;
        return e;
    }

    void Remove(const std::shared_ptr<Entry>& e) {
        if (!e || !e->active) return;
        e->active = false;
        --active_;
        if (depth_ == 0)
            std::erase(entries_, e);
        else
            dirty_ = true;
    }

    template <class F>
    void ForEach(F&& f) {
        ++depth_;
        const std::size_t n = entries_.size();
        for (std::size_t i = 0; i < n && i < entries_.size(); ++i) {
            std::shared_ptr<Entry> e = entries_[i]; // keeps the observer alive while it runs
            if (e->active) f(e->observer);
        }
        if (--depth_ == 0 && dirty_) {
            dirty_ = false;
            std::erase_if(entries_, [](const std::shared_ptr<Entry>& x) { return !x->active; });
        }
    }

    void Clear() {
        for (auto& e : entries_) e->active = false;
        active_ = 0;
        if (depth_ == 0)
            entries_.clear();
        else
            dirty_ = true;
    }

    std::size_t Count() const { return active_; }

private:
    std::vector<std::shared_ptr<Entry>> entries_;
    std::size_t active_ = 0;
    int depth_ = 0;
    bool dirty_ = false;
};

// An observer removed from its list when the returned subscription is disposed.
template <class T, class State>
Subscription Join(const std::shared_ptr<State>& state, ObserverList<T>& list, Observer<T> observer,
                  std::shared_ptr<typename ObserverList<T>::Entry>* entryOut = nullptr) {
    auto entry = list.Add(std::move(observer));
    if (entryOut) *entryOut = entry;
    return Subscription::Create([weakState = std::weak_ptr<State>(state), weakEntry = std::weak_ptr(entry)] {
        if (auto s = weakState.lock()) s->Leave(weakEntry.lock());
    });
}

enum class End { None, Completed, Failed };

template <class T>
struct ShareState;

} // namespace detail

template <class T = void>
class Observable;

template <class T>
class Observable {
public:
    using value_type = T;
    using SubscribeFn = std::function<Subscription(Observer<T>)>;

    // An empty observable: subscribing to it logs a warning and gets nothing.
    Observable() = default;
    explicit Observable(SubscribeFn subscribe) : subscribe_(std::move(subscribe)) {}

    bool valid() const { return static_cast<bool>(subscribe_); }

    // ---- subscribing ----

    // Nothing reaches the observer after the subscription is disposed, after its owner is
    // gone, or after an error or completion (which also dispose it). An error with no
    // handler is logged.
    Subscription Subscribe(Observer<T> observer) const {
        Subscription self = Subscription::Create();
        Observer<T> gated{
            [self, next = std::move(observer.onNext)](const T& value) {
                if (!self.IsLive() || !next) return;
                try {
                    next(value);
                } catch (...) {
                    detail::LogSubscriberThrew(std::current_exception());
                }
            },
            [self, fail = std::move(observer.onError)](const StreamError& error) {
                if (!self.IsLive()) return;
                self.Dispose();
                if (!fail) {
                    detail::LogUnhandled(error);
                    return;
                }
                try {
                    fail(error);
                } catch (...) {
                    detail::LogSubscriberThrew(std::current_exception());
                }
            },
            [self, done = std::move(observer.onCompleted)] {
                if (!self.IsLive()) return;
                self.Dispose();
                if (!done) return;
                try {
                    done();
                } catch (...) {
                    detail::LogSubscriberThrew(std::current_exception());
                }
            }};
        self.Add(SubscribeRaw(std::move(gated)));
        return self;
    }

    Subscription Subscribe(std::function<void(const T&)> onNext = {}, std::function<void(const StreamError&)> onError = {},
                           std::function<void()> onCompleted = {}) const {
        return Subscribe(Observer<T>{std::move(onNext), std::move(onError), std::move(onCompleted)});
    }
    Subscription Subscribe(std::function<void(const T&)> onNext, std::function<void()> onCompleted) const {
        return Subscribe(Observer<T>{std::move(onNext), {}, std::move(onCompleted)});
    }

    // Straight to the subscribe function, for operators: no gating, no auto-dispose.
    Subscription SubscribeRaw(Observer<T> observer) const {
        if (!subscribe_) {
            detail::LogEmptyObservable();
            return {};
        }
        try {
            return subscribe_(observer);
        } catch (...) {
            observer.OnError(std::current_exception());
            return {};
        }
    }

    // ---- operators ----

    template <class P>
    Observable Where(P predicate) const {
        return Lift<T>([predicate](const Subscription& self, const Observer<T>& down) {
            return [self, down, predicate](const T& value) {
                if (self.IsDisposed()) return;
                bool pass = false;
                try {
                    pass = static_cast<bool>(predicate(value));
                } catch (...) {
                    Fail(self, down, std::current_exception());
                    return;
                }
                if (pass) down.OnNext(value);
            };
        });
    }

    template <class F, class U = std::decay_t<std::invoke_result_t<const F&, const T&>>>
    Observable<U> Select(F selector) const {
        return Lift<U>([selector](const Subscription& self, const Observer<U>& down) {
            return [self, down, selector](const T& value) {
                if (self.IsDisposed()) return;
                std::optional<U> mapped;
                try {
                    mapped.emplace(selector(value));
                } catch (...) {
                    Fail(self, down, std::current_exception());
                    return;
                }
                down.OnNext(*mapped);
            };
        });
    }

    Observable<Unit> AsUnitObservable() const {
        return Select([](const T&) { return Unit{}; });
    }

    // The first value, then completion; an error if the stream completes without one.
    Observable First() const {
        return First([](const T&) { return true; });
    }
    template <class P>
    Observable First(P predicate) const {
        auto src = *this;
        return Observable([src, predicate](Observer<T> down) -> Subscription {
            Subscription self = Subscription::Create();
            self.Add(src.SubscribeRaw(Observer<T>{
                [self, down, predicate](const T& value) {
                    if (self.IsDisposed()) return;
                    bool pass = false;
                    try {
                        pass = static_cast<bool>(predicate(value));
                    } catch (...) {
                        Fail(self, down, std::current_exception());
                        return;
                    }
                    if (!pass) return;
                    self.Dispose();
                    down.OnNext(value);
                    down.OnCompleted();
                },
                [self, down](const StreamError& e) { Fail(self, down, e); },
                [self, down] { Fail(self, down, detail::NoElementsError()); }}));
            return self;
        });
    }

    Observable Take(int count) const {
        auto src = *this;
        return Observable([src, count](Observer<T> down) -> Subscription {
            if (count <= 0) {
                down.OnCompleted();
                return {};
            }
            Subscription self = Subscription::Create();
            auto left = std::make_shared<int>(count);
            self.Add(src.SubscribeRaw(Observer<T>{
                [self, down, left](const T& value) {
                    if (self.IsDisposed()) return;
                    if (--*left == 0) {
                        self.Dispose();
                        down.OnNext(value);
                        down.OnCompleted();
                        return;
                    }
                    down.OnNext(value);
                },
                [self, down](const StreamError& e) { Fail(self, down, e); },
                [self, down] { Complete(self, down); }}));
            return self;
        });
    }

    // Fails with TimeoutError when no value arrives within `seconds` of subscribing or of
    // the previous value.
    Observable Timeout(double seconds, TimerClock clock = TimerClock::Scaled) const {
        auto src = *this;
        const Ticks ticks = SecondsToTicks(seconds < 0 ? 0 : seconds);
        const bool unscaled = clock == TimerClock::Unscaled;
        return Observable([src, ticks, unscaled, seconds](Observer<T> down) -> Subscription {
            Subscription self = Subscription::Create();
            auto arm = [self, down, ticks, unscaled, seconds] {
                self.SetInner(detail::After(ticks, unscaled, [self, down, seconds] {
                    Fail(self, down, detail::MakeTimeoutError(seconds));
                }));
            };
            arm();
            self.Add(src.SubscribeRaw(Observer<T>{
                [self, down, arm](const T& value) {
                    if (self.IsDisposed()) return;
                    arm();
                    down.OnNext(value);
                },
                [self, down](const StreamError& e) { Fail(self, down, e); },
                [self, down] { Complete(self, down); }}));
            return self;
        });
    }

    // On error, subscribes to the source again, up to `retries` times (forever when
    // negative), then passes the last error on.
    Observable Retry(int retries = -1) const {
        auto src = *this;
        return Observable([src, retries](Observer<T> down) -> Subscription {
            Subscription self = Subscription::Create();
            auto link = std::make_shared<RetryLink>();
            link->left = retries;
            RetryAttempt(src, self, down, link);
            return self;
        });
    }

    // On error, switches to what the handler returns: an observable, or a value that is
    // sent before completing. Catch<E>(handler) takes only errors carrying an E (the
    // handler gets the E); other errors pass on.
    template <class E = void, class F>
    Observable Catch(F handler) const {
        auto src = *this;
        return Observable([src, handler](Observer<T> down) -> Subscription {
            Subscription self = Subscription::Create();
            auto switched = std::make_shared<bool>(false);
            Subscription up = src.SubscribeRaw(Observer<T>{
                [self, down, switched](const T& value) {
                    if (!self.IsDisposed() && !*switched) down.OnNext(value);
                },
                [self, down, switched, handler](const StreamError& error) {
                    if (self.IsDisposed() || *switched) return;
                    *switched = true;
                    SwitchOnError<E>(self, down, handler, error);
                },
                [self, down, switched] {
                    if (!*switched) Complete(self, down);
                }});
            if (*switched)
                up.Dispose(); // it failed while subscribing; the fallback is in place
            else
                self.SetInner(up);
            return self;
        });
    }

    // Runs `fn` on error, then passes the error on.
    template <class F>
    Observable DoOnError(F fn) const {
        auto src = *this;
        return Observable([src, fn](Observer<T> down) -> Subscription {
            Subscription self = Subscription::Create();
            self.Add(src.SubscribeRaw(Observer<T>{[self, down](const T& v) {
                                                       if (!self.IsDisposed()) down.OnNext(v);
                                                   },
                                                   [self, down, fn](const StreamError& e) {
                                                       if (self.IsDisposed()) return;
                                                       try {
                                                           fn(e);
                                                       } catch (...) {
                                                           detail::LogSubscriberThrew(std::current_exception());
                                                       }
                                                       Fail(self, down, e);
                                                   },
                                                   [self, down] { Complete(self, down); }}));
            return self;
        });
    }

    // Runs `fn` once when the stream ends: completion, error or dispose.
    template <class F>
    Observable Finally(F fn) const {
        auto src = *this;
        return Observable([src, fn](Observer<T> down) -> Subscription {
            Subscription self = Subscription::Create([fn] { fn(); });
            self.Add(src.SubscribeRaw(Observer<T>{[self, down](const T& v) {
                                                       if (!self.IsDisposed()) down.OnNext(v);
                                                   },
                                                   [self, down](const StreamError& e) { Fail(self, down, e); },
                                                   [self, down] { Complete(self, down); }}));
            return self;
        });
    }

    // One subscription to the source for every subscriber: connects with the first,
    // replays the last value to each later one, forwards completion and error (also to
    // subscribers that come after). When every subscriber has left before the end, the
    // source subscription is dropped; the next subscriber connects again.
    Observable Share() const {
        auto state = std::make_shared<detail::ShareState<T>>();
        state->source = *this;
        return Observable([state](Observer<T> down) { return detail::ShareState<T>::Subscribe(state, std::move(down)); });
    }

    // ---- for operators ----

    // StreamError and completion end `self` and go down; values go where `makeNext` says.
    template <class U, class MakeNext>
    Observable<U> Lift(MakeNext makeNext) const {
        auto src = *this;
        return Observable<U>([src, makeNext](Observer<U> down) -> Subscription {
            Subscription self = Subscription::Create();
            self.Add(src.SubscribeRaw(Observer<T>{makeNext(self, down),
                                                   [self, down](const StreamError& e) { Fail(self, down, e); },
                                                   [self, down] { Complete(self, down); }}));
            return self;
        });
    }

    template <class U>
    static void Fail(const Subscription& self, const Observer<U>& down, const StreamError& error) {
        if (self.IsDisposed()) return;
        self.Dispose();
        down.OnError(error);
    }
    template <class U>
    static void Complete(const Subscription& self, const Observer<U>& down) {
        if (self.IsDisposed()) return;
        self.Dispose();
        down.OnCompleted();
    }

private:
    struct RetryLink {
        int left = 0;
        std::uint64_t attempt = 0;
        bool subscribing = false;
        bool again = false;
    };

    // A source that fails while being subscribed is retried in a loop, not by recursion.
    static void RetryAttempt(const Observable& src, const Subscription& self, const Observer<T>& down,
                             const std::shared_ptr<RetryLink>& link) {
        if (link->subscribing) {
            link->again = true;
            return;
        }
        do {
            link->again = false;
            if (self.IsDisposed()) return;
            const std::uint64_t attempt = ++link->attempt;
            link->subscribing = true;
            Subscription up = src.SubscribeRaw(Observer<T>{
                [self, down, link, attempt](const T& value) {
                    if (!self.IsDisposed() && link->attempt == attempt) down.OnNext(value);
                },
                [src, self, down, link, attempt](const StreamError& error) {
                    if (self.IsDisposed() || link->attempt != attempt) return;
                    if (link->left == 0) {
                        Fail(self, down, error);
                        return;
                    }
                    if (link->left > 0) --link->left;
                    ++link->attempt; // this run is over
                    RetryAttempt(src, self, down, link);
                },
                [self, down, link, attempt] {
                    if (link->attempt == attempt) Complete(self, down);
                }});
            link->subscribing = false;
            if (link->attempt == attempt)
                self.SetInner(up);
            else
                up.Dispose();
        } while (link->again);
    }

    template <class E, class F>
    static void SwitchOnError(const Subscription& self, const Observer<T>& down, const F& handler, const StreamError& error) {
        using Arg = std::conditional_t<std::is_void_v<E>, StreamError, E>;
        const Arg* arg = nullptr;
        if constexpr (std::is_void_v<E>)
            arg = &error;
        else
            arg = ErrorAs<E>(error);
        if (!arg) {
            Fail(self, down, error);
            return;
        }
        using R = std::decay_t<std::invoke_result_t<const F&, const Arg&>>;
        try {
            if constexpr (std::is_convertible_v<R, Observable<T>>) {
                Observable<T> next = handler(*arg);
                self.SetInner(next.SubscribeRaw(Observer<T>{
                    [self, down](const T& v) {
                        if (!self.IsDisposed()) down.OnNext(v);
                    },
                    [self, down](const StreamError& e) { Fail(self, down, e); }, [self, down] { Complete(self, down); }}));
            } else {
                static_assert(std::is_convertible_v<R, T>, "a Catch handler returns an observable or a value");
                T fallback = handler(*arg);
                self.Dispose();
                down.OnNext(fallback);
                down.OnCompleted();
            }
        } catch (...) {
            Fail(self, down, std::current_exception());
        }
    }

    SubscribeFn subscribe_;
};

namespace detail {

template <class T>
struct ShareState {
    Observable<T> source;
    ObserverList<T> list;
    Subscription connection;
    std::uint64_t connectGen = 0;
    bool connected = false;
    std::optional<T> last;
    End end = End::None;
    StreamError error;

    static Subscription Subscribe(const std::shared_ptr<ShareState>& s, Observer<T> down) {
        if (s->end != End::None) {
            if (s->last) down.OnNext(*s->last);
            if (s->end == End::Failed)
                down.OnError(s->error);
            else
                down.OnCompleted();
            return {};
        }
        std::shared_ptr<typename ObserverList<T>::Entry> entry;
        Subscription sub = Join(s, s->list, std::move(down), &entry);
        if (s->last) {
            T replay = *s->last;
            entry->observer.OnNext(replay);
        }
        if (!s->connected && s->end == End::None && entry->active) Connect(s);
        return sub;
    }

    static void Connect(const std::shared_ptr<ShareState>& s) {
        s->connected = true;
        const std::uint64_t gen = ++s->connectGen;
        Subscription up = s->source.SubscribeRaw(Observer<T>{
            [s, gen](const T& value) {
                if (s->connectGen != gen || s->end != End::None) return;
                s->last = value;
                T v = value;
                s->list.ForEach([&v](const Observer<T>& o) { o.OnNext(v); });
            },
            [s, gen](const StreamError& e) {
                if (s->connectGen != gen || s->end != End::None) return;
                s->error = e;
                s->Finish(End::Failed);
            },
            [s, gen] {
                if (s->connectGen != gen || s->end != End::None) return;
                s->Finish(End::Completed);
            }});
        if (s->connected && s->connectGen == gen)
            s->connection = up;
        else
            up.Dispose();
    }

    void Finish(End how) {
        end = how;
        connected = false;
        Subscription c = std::exchange(connection, {});
        const StreamError e = error;
        list.ForEach([how, &e](const Observer<T>& o) {
            if (how == End::Failed)
                o.OnError(e);
            else
                o.OnCompleted();
        });
        list.Clear();
        c.Dispose();
    }

    void Leave(const std::shared_ptr<typename ObserverList<T>::Entry>& entry) {
        list.Remove(entry);
        if (list.Count() == 0 && connected && end == End::None) {
            connected = false;
            ++connectGen;
            std::exchange(connection, {}).Dispose();
        }
    }
};

} // namespace detail

// The factories: Observable<>::Timer(0.5), Observable<>::Return(3), ...
template <>
class Observable<void> {
public:
    // 0 once after `seconds`, then completion.
    static Observable<std::int64_t> Timer(double seconds, TimerClock clock = TimerClock::Scaled);
    // 0 after `dueSeconds`, then 1, 2, ... every `periodSeconds`, re-armed from each due time.
    static Observable<std::int64_t> Timer(double dueSeconds, double periodSeconds,
                                          TimerClock clock = TimerClock::Scaled);
    // 0, 1, 2, ... every `periodSeconds`.
    static Observable<std::int64_t> Interval(double periodSeconds, TimerClock clock = TimerClock::Scaled);
    // 0, 1, 2, ... once a frame after Update, from the next frame on.
    static Observable<std::int64_t> EveryUpdate();
    // 0, 1, 2, ... once per fixed step, from the next fixed step on.
    static Observable<std::int64_t> EveryFixedUpdate();

    template <class T>
    static Observable<T> Create(std::function<Subscription(Observer<T>)> subscribe) {
        return Observable<T>(std::move(subscribe));
    }
    // Calls the factory at each subscribe: a cold source made fresh every time.
    template <class T>
    static Observable<T> Defer(std::function<Observable<T>()> factory) {
        return Observable<T>([factory](Observer<T> o) { return factory().SubscribeRaw(std::move(o)); });
    }
    template <class T>
    static Observable<std::decay_t<T>> Return(T&& value) {
        return Observable<std::decay_t<T>>([v = std::forward<T>(value)](Observer<std::decay_t<T>> o) {
            o.OnNext(v);
            o.OnCompleted();
            return Subscription{};
        });
    }
    template <class T>
    static Observable<T> Empty() {
        return Observable<T>([](Observer<T> o) {
            o.OnCompleted();
            return Subscription{};
        });
    }
    template <class T>
    static Observable<T> Never() {
        return Observable<T>([](Observer<T>) { return Subscription::Create(); });
    }
    template <class T>
    static Observable<T> Throw(StreamError error) {
        return Observable<T>([error](Observer<T> o) {
            o.OnError(error);
            return Subscription{};
        });
    }
};

} // namespace engine
