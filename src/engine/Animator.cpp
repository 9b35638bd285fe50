#include "engine/Animator.h"

#include <algorithm>

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/Time.h"

namespace engine {

namespace {

struct AnimatorRegistry {
    Engine* engine = nullptr;
    PhaseHook hook;
    std::vector<Ref<Animator>> list;
};

void TickAll(Engine* owner);

AnimatorRegistry& Registry() {
    static AnimatorRegistry r;
    Engine* e = &Engine::Current();
    if (r.engine != e || !r.hook.IsActive()) {
        r = AnimatorRegistry{};
        r.engine = e;
        r.hook = e->AddPhaseHook(FramePhase::EveryUpdate, [e] { TickAll(e); });
    }
    return r;
}

void TickAll(Engine* owner) {
    AnimatorRegistry& r = Registry();
    if (r.engine != owner) return;
    std::erase_if(r.list, [](const Ref<Animator>& a) { return !a; });
    const auto snapshot = r.list;
    const float dt = Time::deltaTime();
    for (const auto& a : snapshot)
        if (Animator* anim = a.get(); anim && anim->isActiveAndEnabled()) anim->Step(dt);
}

const std::string& NoState() {
    static const std::string none;
    return none;
}

} // namespace

// ---- building ----

void Animator::AddState(std::string name, float clipLength, bool loop) {
    if (FindState(name)) {
        Debug::LogWarning("Animator: state '" + name + "' added twice on '" + gameObject()->name() + "'");
        return;
    }
    State s;
    s.name = std::move(name);
    s.length = std::max(0.f, clipLength);
    s.loop = loop;
    states_.push_back(std::move(s));
}

void Animator::ClearBoolOnEnd(std::string_view state, std::string param) {
    if (State* s = FindState(state)) {
        ParamFor(param, ParamType::Bool);
        s->clearsBools.push_back(std::move(param));
    }
}

void Animator::ClearTriggerOnEnd(std::string_view state, std::string param) {
    if (State* s = FindState(state)) {
        ParamFor(param, ParamType::Trigger);
        s->clearsTriggers.push_back(std::move(param));
    }
}

void Animator::AddTransition(std::string from, std::string to, std::vector<Condition> conditions) {
    Transition t;
    t.from = std::move(from);
    t.to = std::move(to);
    t.conditions = std::move(conditions);
    t.hasExitTime = t.conditions.empty() || std::any_of(t.conditions.begin(), t.conditions.end(), [](const Condition& c) {
                        return c.mode == Condition::Mode::ExitTime;
                    });
    transitions_.push_back(std::move(t));
}

void Animator::AddEvent(std::string_view state, float time, std::string functionName, std::string stringArg) {
    State* s = FindState(state);
    if (!s) {
        Debug::LogWarning("Animator: no state '" + std::string(state) + "' for event '" + functionName + "'");
        return;
    }
    AnimationEvent e;
    e.functionName = std::move(functionName);
    e.stringParameter = std::move(stringArg);
    e.time = time;
    auto at = std::upper_bound(s->events.begin(), s->events.end(), time,
                               [](float t, const AnimationEvent& x) { return t < x.time; });
    s->events.insert(at, std::move(e));
}

void Animator::AddEvent(std::string_view state, float time, std::string functionName, int intArg) {
    AddEvent(state, time, std::move(functionName), std::string());
    if (State* s = FindState(state)) {
        for (auto it = s->events.rbegin(); it != s->events.rend(); ++it)
            if (it->time == time) {
                it->intParameter = intArg;
                break;
            }
    }
}

void Animator::AddParameter(std::string name, ParamType type) { ParamFor(name, type); }

// ---- parameters ----

Animator::Param& Animator::ParamFor(std::string_view name, ParamType type) {
    auto it = params_.find(name);
    if (it == params_.end()) it = params_.emplace(std::string(name), Param{type, 0.f}).first;
    return it->second;
}

const Animator::Param* Animator::FindParam(std::string_view name) const {
    auto it = params_.find(name);
    return it == params_.end() ? nullptr : &it->second;
}

void Animator::SetBool(std::string_view name, bool value) { ParamFor(name, ParamType::Bool).value = value ? 1.f : 0.f; }
bool Animator::GetBool(std::string_view name) const {
    const Param* p = FindParam(name);
    return p && p->value != 0.f;
}
void Animator::SetTrigger(std::string_view name) { ParamFor(name, ParamType::Trigger).value = 1.f; }
void Animator::ResetTrigger(std::string_view name) { ParamFor(name, ParamType::Trigger).value = 0.f; }
void Animator::SetInteger(std::string_view name, int value) {
    ParamFor(name, ParamType::Int).value = static_cast<float>(value);
}
int Animator::GetInteger(std::string_view name) const {
    const Param* p = FindParam(name);
    return p ? static_cast<int>(p->value) : 0;
}
void Animator::SetFloat(std::string_view name, float value) { ParamFor(name, ParamType::Float).value = value; }
float Animator::GetFloat(std::string_view name) const {
    const Param* p = FindParam(name);
    return p ? p->value : 0.f;
}

// ---- playback ----

Animator::State* Animator::FindState(std::string_view name) {
    for (auto& s : states_)
        if (s.name == name) return &s;
    return nullptr;
}

const Animator::State* Animator::FindState(std::string_view name) const {
    for (const auto& s : states_)
        if (s.name == name) return &s;
    return nullptr;
}

const std::string& Animator::currentStateName() const {
    if (current_ >= 0) return states_[static_cast<std::size_t>(current_)].name;
    return states_.empty() ? NoState() : states_.front().name;
}

float Animator::normalizedTime() const {
    if (current_ < 0) return 0.f;
    const State& s = states_[static_cast<std::size_t>(current_)];
    if (s.length <= 0.f) return static_cast<float>(passes_);
    return static_cast<float>(passes_) + (s.loop || passes_ == 0 ? time_ / s.length : 0.f);
}

void Animator::Enter(State* s, float time) {
    current_ = static_cast<int>(s - states_.data());
    time_ = std::clamp(time, 0.f, s->length);
    passes_ = 0;
    fresh_ = true;
    ++generation_;
}

void Animator::Play(std::string_view state, float normalizedTime) {
    EnsureRegistered();
    State* s = FindState(state);
    if (!s) {
        Debug::LogWarning("Animator: no state '" + std::string(state) + "' to play on '" + gameObject()->name() + "'");
        return;
    }
    if (normalizedTime < 0.f && current_ == static_cast<int>(s - states_.data())) return;
    Enter(s, std::max(0.f, normalizedTime) * s->length);
}

bool Animator::Holds(const Transition& t, bool atEnd) const {
    for (const Condition& c : t.conditions) {
        const Param* p = FindParam(c.param);
        const float v = p ? p->value : 0.f;
        bool ok = false;
        switch (c.mode) {
        case Condition::Mode::If: ok = v != 0.f; break;
        case Condition::Mode::IfNot: ok = v == 0.f; break;
        case Condition::Mode::Equals: ok = v == c.threshold; break;
        case Condition::Mode::NotEqual: ok = v != c.threshold; break;
        case Condition::Mode::Greater: ok = v > c.threshold; break;
        case Condition::Mode::Less: ok = v < c.threshold; break;
        case Condition::Mode::ExitTime: ok = atEnd; break;
        }
        if (!ok) return false;
    }
    return !t.hasExitTime || atEnd;
}

bool Animator::TryTransitions(bool atEnd) {
    const std::string& from = currentStateName();
    for (int pass = 0; pass < 2; ++pass) {
        for (const Transition& t : transitions_) {
            const bool any = t.from == kAnyState;
            if ((pass == 0) != any || (!any && t.from != from)) continue;
            if (!Holds(t, atEnd)) continue;
            State* to = FindState(t.to);
            if (!to) continue;
            for (const Condition& c : t.conditions) {
                auto it = params_.find(c.param);
                if (it != params_.end() && it->second.type == ParamType::Trigger) it->second.value = 0.f;
            }
            Enter(to, 0.f);
            return true;
        }
    }
    return false;
}

void Animator::FireEvents(const State& s, float from, float to, bool includeFrom) {
    std::vector<AnimationEvent> due;
    for (const AnimationEvent& e : s.events)
        if ((e.time > from || (includeFrom && e.time == from)) && e.time <= to) due.push_back(e);
    const int generation = generation_;
    for (const AnimationEvent& e : due) {
        std::vector<Ref<Component>> receivers;
        for (const auto& c : gameObject()->components())
            if (dynamic_cast<IAnimationEventReceiver*>(c.get())) receivers.emplace_back(c.get());
        if (receivers.empty())
            Debug::LogWarning("AnimationEvent '" + e.functionName + "' on '" + gameObject()->name() + "' has no receiver");
        for (auto& r : receivers)
            if (Component* c = r.get()) dynamic_cast<IAnimationEventReceiver*>(c)->OnAnimationEvent(e);
        if (generation != generation_ || destroyed()) return; // a receiver moved the animator on
    }
}

void Animator::EndOfClip(const State& s) {
    for (const auto& p : s.clearsBools) SetBool(p, false);
    for (const auto& p : s.clearsTriggers) ResetTrigger(p);
}

void Animator::Step(float seconds) {
    if (states_.empty()) return;
    if (current_ < 0) Enter(&states_.front(), 0.f);
    {
        const State& s = states_[static_cast<std::size_t>(current_)];
        TryTransitions(!s.loop && passes_ > 0);
    }
    const int generation = generation_;
    const float dt = std::max(0.f, seconds * speed);
    const State& s = states_[static_cast<std::size_t>(current_)];
    const auto moved = [&] { return generation != generation_ || destroyed(); };

    if (s.length <= 0.f || !s.loop) {
        if (passes_ > 0) return; // held on the last frame
        const float to = time_ + dt;
        if (s.length > 0.f && to < s.length) {
            FireEvents(s, time_, to, fresh_);
            fresh_ = false;
            if (!moved()) time_ = to;
            return;
        }
        FireEvents(s, time_, s.length, fresh_);
        fresh_ = false;
        if (moved()) return;
        time_ = s.length;
        passes_ = 1;
        EndOfClip(s);
        TryTransitions(true);
        return;
    }

    float from = time_;
    float to = time_ + dt;
    while (to >= s.length) {
        FireEvents(s, from, s.length, fresh_);
        if (moved()) return;
        fresh_ = true;
        to -= s.length;
        from = 0.f;
        time_ = 0.f;
        ++passes_;
        EndOfClip(s);
        if (TryTransitions(true)) return;
    }
    FireEvents(s, from, to, fresh_);
    if (moved()) return;
    fresh_ = false;
    time_ = to;
}

void Animator::EnsureRegistered() {
    if (registered_ || !Engine::HasCurrent()) return;
    registered_ = true;
    Registry().list.emplace_back(this);
}

void Animator::OnEnable() {
    EnsureRegistered();
    if (!wasDisabled_) return;
    wasDisabled_ = false;
    // Re-enabled: back to the default state with cleared parameters.
    for (auto& [name, p] : params_) p.value = 0.f;
    current_ = -1;
    time_ = 0.f;
    passes_ = 0;
    fresh_ = true;
    ++generation_;
}

void Animator::OnDisable() {
    if (!keepAnimatorStateOnDisable) wasDisabled_ = true;
}

} // namespace engine
