#pragma once
// An observable value: a new subscriber gets the current value at once, then every
// change. Setting an equal value again notifies nobody (SetValueAndForceNotify does).
//
// Copies share one value, as model fields the lobby and popups watch expect.
#include <concepts>
#include <cstdint>
#include <memory>
#include <utility>

#include "engine/Observable.h"

namespace engine {

namespace detail {
template <class T>
struct ReactiveState {
    explicit ReactiveState(T initial) : value(std::move(initial)) {}
    T value;
    ObserverList<T> list;
    bool ended = false;

    static Subscription Subscribe(const std::shared_ptr<ReactiveState>& s, Observer<T> o) {
        if (s->ended) {
            o.OnCompleted();
            return {};
        }
        std::shared_ptr<typename ObserverList<T>::Entry> entry;
        Subscription sub = Join(s, s->list, std::move(o), &entry);
        T current = s->value;
        entry->observer.OnNext(current);
        return sub;
    }
    void Leave(const std::shared_ptr<typename ObserverList<T>::Entry>& entry) { list.Remove(entry); }

    // A subscriber may set a newer value while this one goes round: that newer round
    // reaches everybody, so this one stops rather than leave anyone on the old value.
    void Notify() {
        const std::uint64_t round = ++rounds;
        T v = value;
        list.ForEach([&](const Observer<T>& o) {
            if (rounds == round) o.OnNext(v);
        });
    }
    std::uint64_t rounds = 0;
};
} // namespace detail

template <class T>
class ReactiveProperty : public Observable<T> {
public:
    ReactiveProperty() : ReactiveProperty(T{}) {}
    explicit ReactiveProperty(T initial) : ReactiveProperty(Make(std::move(initial))) {}

    const T& Value() const { return state_->value; }

    void SetValue(T value) const {
        if constexpr (std::equality_comparable<T>) {
            if (state_->value == value) return;
        }
        state_->value = std::move(value);
        if (!state_->ended) state_->Notify();
    }
    void SetValueAndForceNotify(T value) const {
        state_->value = std::move(value);
        if (!state_->ended) state_->Notify();
    }
    ReactiveProperty& operator=(const T& value) {
        SetValue(value);
        return *this;
    }

    bool HasObservers() const { return state_->list.Count() > 0; }
    Observable<T> AsObservable() const { return *this; }

    // Completes every subscriber; the value stays readable and settable.
    void Dispose() const {
        if (state_->ended) return;
        state_->ended = true;
        state_->list.ForEach([](const Observer<T>& o) { o.OnCompleted(); });
        state_->list.Clear();
    }

private:
    using State = detail::ReactiveState<T>;
    static std::shared_ptr<State> Make(T initial) {
        return std::make_shared<State>(std::move(initial));
    }
    explicit ReactiveProperty(std::shared_ptr<State> s)
        : Observable<T>([s](Observer<T> o) { return State::Subscribe(s, std::move(o)); }), state_(std::move(s)) {}

    std::shared_ptr<State> state_;
};

} // namespace engine
