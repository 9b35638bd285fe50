#pragma once
// A stream the code pushes into by hand; every subscriber hears every value.
//
// Copies share one subject. After OnError or OnCompleted it is ended for good: further
// values are ignored and a new subscriber hears the end at once. Subscribers may
// subscribe and dispose while a value is being delivered.
#include <memory>
#include <type_traits>
#include <utility>

#include "engine/Observable.h"

namespace engine {

namespace detail {
template <class T>
struct SubjectState {
    ObserverList<T> list;
    End end = End::None;
    StreamError error;

    static Subscription Subscribe(const std::shared_ptr<SubjectState>& s, Observer<T> o) {
        if (s->end == End::Failed) {
            o.OnError(s->error);
            return {};
        }
        if (s->end == End::Completed) {
            o.OnCompleted();
            return {};
        }
        return Join(s, s->list, std::move(o));
    }
    void Leave(const std::shared_ptr<typename ObserverList<T>::Entry>& entry) { list.Remove(entry); }
};
} // namespace detail

template <class T>
class Subject : public Observable<T> {
public:
    Subject() : Subject(std::make_shared<detail::SubjectState<T>>()) {}

    void OnNext(const T& value) const {
        if (state_->end != detail::End::None) return;
        state_->list.ForEach([&value](const Observer<T>& o) { o.OnNext(value); });
    }
    void OnNext() const
        requires std::is_same_v<T, Unit>
    {
        OnNext(Unit{});
    }
    void OnError(const StreamError& error) const {
        if (state_->end != detail::End::None) return;
        state_->end = detail::End::Failed;
        state_->error = error;
        state_->list.ForEach([&error](const Observer<T>& o) { o.OnError(error); });
        state_->list.Clear();
    }
    void OnCompleted() const {
        if (state_->end != detail::End::None) return;
        state_->end = detail::End::Completed;
        state_->list.ForEach([](const Observer<T>& o) { o.OnCompleted(); });
        state_->list.Clear();
    }

    bool HasObservers() const { return state_->list.Count() > 0; }
    bool IsEnded() const { return state_->end != detail::End::None; }
    Observable<T> AsObservable() const { return *this; }

private:
    explicit Subject(std::shared_ptr<detail::SubjectState<T>> s)
        : Observable<T>([s](Observer<T> o) { return detail::SubjectState<T>::Subscribe(s, std::move(o)); }),
          state_(std::move(s)) {}

    std::shared_ptr<detail::SubjectState<T>> state_;
};

} // namespace engine
