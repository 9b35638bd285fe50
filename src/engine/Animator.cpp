/*
 * Plays named clips as a state machine and steps the enabled animators from one per-frame engine
 * hook. Building calls store states, transitions and parameters by name; Resolve turns the names
 * into indices before transitions are tested. A frame runs TickAll, then Step, which tries
 * transitions, moves the clip time, fires the events passed and handles the clip's end. Event
 * receivers run in the middle of a step and may change the animator, so generation_, raised on
 * each entry, tells Step to stop. paramWrites_ must rise with every parameter write, or
 * TryTransitions skips tests that would now succeed.
 */
#include "engine/Animator.h"

#include <algorithm>

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/Time.h"

namespace engine {

namespace {

// The enabled animators, in registration order. An animator joins when it is enabled and
// leaves when it is disabled or destroyed, so a frame walks only the ones that can move.
struct Listed {
    // Sort key of the list; an animator keeps its serial for life, so one that leaves and returns
    // gets its old place back.
    std::uint64_t serial = 0;
    Animator* animator = nullptr; // null: left while the list was walked
};

struct AnimatorRegistry {
    Engine* engine = nullptr;
    PhaseHook hook;
    std::vector<Listed> list;    // by serial
    std::vector<Listed> joining; // joined while the list was walked: they step from the next frame
    bool walking = false;
};

// Declared early because Registry installs it as the hook, while its own body calls Registry.
void TickAll(Engine* owner);

// The registry as it stands, whatever engine runs (or none, at shutdown).
AnimatorRegistry& Storage() {
    static AnimatorRegistry r;
    return r;
}

// Binds the registry to the current engine. When the engine has changed or the hook has lapsed, it
// starts over with an empty list and a new hook.
AnimatorRegistry& Registry() {
    AnimatorRegistry& r = Storage();
    Engine* e = &Engine::Current();
    if (r.engine != e || !r.hook.IsActive()) {
        r = AnimatorRegistry{};
        r.engine = e;
        // The hook carries its engine, not the registry, so TickAll can tell whether the registry
        // still belongs to the engine that calls.
        r.hook = e->AddPhaseHook(FramePhase::EveryUpdate, [e] { TickAll(e); });
    }
    return r;
}

// Binary search for the first entry whose serial is not below the given one: either the animator's
// own entry or the spot to insert it.
std::vector<Listed>::iterator Place(std::vector<Listed>& list, std::uint64_t serial) {
    return std::lower_bound(list.begin(), list.end(), serial,
                            [](const Listed& l, std::uint64_t s) { return l.serial < s; });
}

void Join(AnimatorRegistry& r, std::uint64_t serial, Animator* a) {
    // Inserting during the walk would shift entries under TickAll's index, so newcomers wait in
    // joining, at most once each.
    if (r.walking) {
        for (const Listed& l : r.joining)
            if (l.animator == a) return;
        r.joining.push_back({serial, a});
        return;
    }
    const auto at = Place(r.list, serial);
    // Joining twice is harmless: the entry with that serial is overwritten, not doubled.
    // EnsureRegistered and OnEnable rely on this.
    if (at != r.list.end() && at->serial == serial) {
        at->animator = a;
        return;
    }
    r.list.insert(at, {serial, a});
}

void Leave(AnimatorRegistry& r, std::uint64_t serial, const Animator* a) {
    std::erase_if(r.joining, [a](const Listed& l) { return l.animator == a; });
    // The pointer must match as well as the serial; an animator that is not listed changes nothing
    // here.
    const auto at = Place(r.list, serial);
    if (at == r.list.end() || at->animator != a) return;
    // During the walk the entry is only blanked, which keeps the positions of the others; TickAll
    // erases the blanks afterwards.
    if (r.walking)
        at->animator = nullptr;
    else
        r.list.erase(at);
}

void TickAll(Engine* owner) {
    AnimatorRegistry& r = Registry();
    if (r.engine != owner) return;
    const float dt = Time::deltaTime();
    r.walking = true;
    // Goes by index and reads each entry afresh, since a Step can disable or destroy animators
    // further on and blank their entries.
    for (std::size_t i = 0; i < r.list.size(); ++i)
        if (Animator* anim = r.list[i].animator; anim && anim->isActiveAndEnabled()) anim->Step(dt);
    r.walking = false;
    // Blanks go before the joiners come in: an animator that left and rejoined during the walk is
    // inserted again by its serial.
    std::erase_if(r.list, [](const Listed& l) { return l.animator == nullptr; });
    std::vector<Listed> joining;
    // Taken out by swap, so r.joining is empty for the next walk; with walking false, Join now
    // inserts into the list itself.
    joining.swap(r.joining);
    for (const Listed& l : joining) Join(r, l.serial, l.animator);
}

// FNV-1a: a cheap first test before names are compared.
std::uint32_t NameHash(std::string_view name) {
    std::uint32_t h = 2166136261u;
    for (const char ch : name) {
        h ^= static_cast<unsigned char>(ch);
        h *= 16777619u;
    }
    return h;
}

// Gives currentStateName something that outlives the call to refer to when there are no states.
const std::string& NoState() {
    static const std::string none;
    return none;
}

} // namespace

// ---- building ----

void Animator::AddState(std::string name, float clipLength, bool loop) {
    // The first state of a name wins; a second is dropped with a warning, so a name leads to one
    // index.
    if (FindState(name)) {
        Debug::LogWarning("Animator: state '" + name + "' added twice on '" + gameObject()->name() + "'");
        return;
    }
    State s;
    s.name = std::move(name);
    s.length = std::max(0.f, clipLength);
    s.loop = loop;
    states_.push_back(std::move(s));
    // Transitions may name states that are added later, so each new state calls for another
    // Resolve.
    resolved_ = false;
}

void Animator::ClearBoolOnEnd(std::string_view state, std::string param) {
    if (State* s = FindState(state)) {
        // Creates the parameter if it is new, so the stored index is never -1 and EndOfClip can
        // use it without a check. The state must have been added before; an unknown one is
        // ignored.
        ParamFor(param, ParamType::Bool);
        s->clearsBools.push_back(ParamIndex(param));
    }
}

void Animator::ClearTriggerOnEnd(std::string_view state, std::string param) {
    if (State* s = FindState(state)) {
        ParamFor(param, ParamType::Trigger);
        s->clearsTriggers.push_back(ParamIndex(param));
    }
}

void Animator::AddTransition(std::string from, std::string to, std::vector<Condition> conditions) {
    Transition t;
    t.from = std::move(from);
    t.to = std::move(to);
    t.conditions = std::move(conditions);
    // A transition without conditions waits for the clip's end; otherwise it would be taken on the
    // first test.
    t.hasExitTime = t.conditions.empty() || std::any_of(t.conditions.begin(), t.conditions.end(), [](const Condition& c) {
                        return c.mode == Condition::Mode::ExitTime;
                    });
    t.fromAny = t.from == kAnyState;
    transitions_.push_back(std::move(t));
    resolved_ = false;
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
    // Keeps events sorted by time. upper_bound puts a new event after those with an equal time, so
    // ties fire in the order added.
    auto at = std::upper_bound(s->events.begin(), s->events.end(), time,
                               [](float t, const AnimationEvent& x) { return t < x.time; });
    s->events.insert(at, std::move(e));
}

void Animator::AddEvent(std::string_view state, float time, std::string functionName, int intArg) {
    AddEvent(state, time, std::move(functionName), std::string());
    if (State* s = FindState(state)) {
        // Finds the event just inserted: searching from the back meets the newest of equal times
        // first. With A at 0.5 in place, adding B at 0.5 gives A, B, and the search stops at B.
        for (auto it = s->events.rbegin(); it != s->events.rend(); ++it)
            if (it->time == time) {
                it->intParameter = intArg;
                break;
            }
    }
}

void Animator::AddParameter(std::string name, ParamType type) { ParamFor(name, type); }

// ---- parameters ----

int Animator::ParamIndex(std::string_view name) const {
    const std::uint32_t hash = NameHash(name);
    for (std::size_t i = 0; i < params_.size(); ++i)
        if (params_[i].hash == hash && params_[i].name == name) return static_cast<int>(i);
    return -1;
}

// The type counts only when the parameter is created; a known name keeps its first type. The
// reference holds until another parameter is added, as the vector may move.
Animator::Param& Animator::ParamFor(std::string_view name, ParamType type) {
    ++paramWrites_; // the callers write the value
    const int at = ParamIndex(name);
    if (at >= 0) return params_[static_cast<std::size_t>(at)];
    params_.push_back(Param{std::string(name), NameHash(name), type, 0.f});
    // Conditions naming this parameter resolved to -1 until now and need its index.
    resolved_ = false;
    return params_.back();
}

const Animator::Param* Animator::FindParam(std::string_view name) const {
    const int at = ParamIndex(name);
    return at < 0 ? nullptr : &params_[static_cast<std::size_t>(at)];
}

void Animator::SetBool(std::string_view name, bool value) { ParamFor(name, ParamType::Bool).value = value ? 1.f : 0.f; }
bool Animator::GetBool(std::string_view name) const {
    const Param* p = FindParam(name);
    return p && p->value != 0.f;
}
void Animator::SetTrigger(std::string_view name) { ParamFor(name, ParamType::Trigger).value = 1.f; }
void Animator::ResetTrigger(std::string_view name) { ParamFor(name, ParamType::Trigger).value = 0.f; }
void Animator::SetInteger(std::string_view name, int value) {
    // All types share one float slot; Getters read 0 or false for an unknown name and do not
    // create it.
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

int Animator::StateIndex(std::string_view name) const {
    const State* s = FindState(name);
    return s ? static_cast<int>(s - states_.data()) : -1;
}

// Rebuilds all indices and the per-state lists from the names. Transitions with an unknown target
// or source stay out of the lists, so they are never tested; the others keep the order in which
// they were added.
void Animator::Resolve() {
    anyStateTransitions_.clear();
    for (State& s : states_) s.transitions.clear();
    for (std::size_t index = 0; index < transitions_.size(); ++index) {
        Transition& t = transitions_[index];
        t.fromState = t.fromAny ? -1 : StateIndex(t.from);
        t.toState = StateIndex(t.to);
        t.conditionParams.resize(t.conditions.size());
        for (std::size_t i = 0; i < t.conditions.size(); ++i) t.conditionParams[i] = ParamIndex(t.conditions[i].param);
        if (t.toState < 0) continue; // never taken
        if (t.fromAny)
            anyStateTransitions_.push_back(static_cast<int>(index));
        else if (t.fromState >= 0)
            states_[static_cast<std::size_t>(t.fromState)].transitions.push_back(static_cast<int>(index));
    }
    resolved_ = true;
    ++paramWrites_; // what was tested before no longer tells
}

const std::string& Animator::currentStateName() const {
    if (current_ >= 0) return states_[static_cast<std::size_t>(current_)].name;
    // Before the first step no state has been entered, so the default one, which Step will enter,
    // is reported.
    return states_.empty() ? NoState() : states_.front().name;
}

float Animator::normalizedTime() const {
    if (current_ < 0) return 0.f;
    const State& s = states_[static_cast<std::size_t>(current_)];
    if (s.length <= 0.f) return static_cast<float>(passes_);
    // A looping 2 s clip at 0.5 s after three passes gives 3 + 0.25 = 3.25. A finished clip that
    // does not loop rests with time_ at its length and passes_ at 1; adding the fraction would
    // give 2, so it is left out and the result is 1.
    return static_cast<float>(passes_) + (s.loop || passes_ == 0 ? time_ / s.length : 0.f);
}

void Animator::Enter(State* s, float time) {
    current_ = static_cast<int>(s - states_.data());
    time_ = std::clamp(time, 0.f, s->length);
    passes_ = 0;
    fresh_ = true;
    // Rises even when the same state is entered again, so a restart also counts as a change.
    ++generation_;
}

void Animator::Play(std::string_view state, float normalizedTime) {
    EnsureRegistered();
    State* s = FindState(state);
    if (!s) {
        Debug::LogWarning("Animator: no state '" + std::string(state) + "' to play on '" + gameObject()->name() + "'");
        return;
    }
    // A finished clip held on its last frame is still the current state, so a negative time does
    // not restart it. Pass 0 to force a restart.
    if (normalizedTime < 0.f && current_ == static_cast<int>(s - states_.data())) return;
    // The fraction becomes seconds: 0.5 of a 2 s clip starts at 1 s. Enter limits values above 1
    // to the clip's end.
    Enter(s, std::max(0.f, normalizedTime) * s->length);
}

bool Animator::Holds(const Transition& t, bool atEnd) const {
    for (std::size_t i = 0; i < t.conditions.size(); ++i) {
        const Condition& c = t.conditions[i];
        const int param = t.conditionParams[i];
        // A missing parameter reads 0, so IfNot on an unknown name holds.
        const float v = param >= 0 ? params_[static_cast<std::size_t>(param)].value : 0.f;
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
    // Matters for a transition without conditions: the loop lets it through, and only this makes
    // it wait for the end.
    return !t.hasExitTime || atEnd;
}

// Takes at most one transition and tells whether it did. A state must have been entered already,
// since current_ is used as an index.
bool Animator::TryTransitions(bool atEnd) {
    if (!resolved_) Resolve();
    // Nothing held last time, and state, parameters and end flag are unchanged, so the result
    // would be the same.
    if (quietGeneration_ == generation_ && quietWrites_ == paramWrites_ && quietAtEnd_ == atEnd) return false;
    const std::vector<int>* passes[] = {&anyStateTransitions_,
                                        &states_[static_cast<std::size_t>(current_)].transitions};
    for (const std::vector<int>* pass : passes) {
        for (const int index : *pass) {
            const Transition& t = transitions_[static_cast<std::size_t>(index)];
            if (!Holds(t, atEnd)) continue;
            // Only the transition taken uses up its triggers; those of transitions that failed
            // stay set for later tests.
            for (const int param : t.conditionParams) {
                if (param < 0) continue;
                Param& p = params_[static_cast<std::size_t>(param)];
                if (p.type == ParamType::Trigger) p.value = 0.f;
            }
            ++paramWrites_;
            Enter(&states_[static_cast<std::size_t>(t.toState)], 0.f);
            return true;
        }
    }
    quietGeneration_ = generation_;
    quietWrites_ = paramWrites_;
    quietAtEnd_ = atEnd;
    return false;
}

void Animator::FireEvents(const State& s, float from, float to, bool includeFrom) {
    if (s.events.empty()) return;
    std::vector<AnimationEvent> due;
    // The range excludes from and includes to, so steps that meet at 0.3 fire an event at 0.3
    // once. includeFrom adds the start point for a pass that has just begun.
    for (const AnimationEvent& e : s.events)
        if ((e.time > from || (includeFrom && e.time == from)) && e.time <= to) due.push_back(e);
    const int generation = generation_;
    for (const AnimationEvent& e : due) {
        // Gathered again for each event, because handling the previous one may have added or
        // removed components. The due events are copies, so changes to the state's event list do
        // not disturb the loop.
        std::vector<Ref<Component>> receivers;
        for (const auto& c : gameObject()->components())
            if (dynamic_cast<IAnimationEventReceiver*>(c.get())) receivers.emplace_back(c.get());
        if (receivers.empty())
            Debug::LogWarning("AnimationEvent '" + e.functionName + "' on '" + gameObject()->name() + "' has no receiver");
        for (auto& r : receivers)
            if (Component* c = r.get()) dynamic_cast<IAnimationEventReceiver*>(c)->OnAnimationEvent(e);
        // All receivers get the current event first; after a state change the remaining due events
        // belong to the old state and are dropped.
        if (generation != generation_ || destroyed()) return; // a receiver moved the animator on
    }
}

void Animator::EndOfClip(const State& s) {
    // Runs before the exit transitions are tried, so they see the cleared values: IfNot on a bool
    // cleared here holds at once.
    ++paramWrites_;
    for (const int p : s.clearsBools) params_[static_cast<std::size_t>(p)].value = 0.f;
    for (const int p : s.clearsTriggers) params_[static_cast<std::size_t>(p)].value = 0.f;
}

void Animator::Step(float seconds) {
    if (states_.empty()) return;
    if (current_ < 0) Enter(&states_.front(), 0.f);
    {
        const State& s = states_[static_cast<std::size_t>(current_)];
        // A finished clip that does not loop still counts as at its end in later steps, so an exit
        // transition can wait there for a parameter.
        TryTransitions(!s.loop && passes_ > 0);
    }
    // Read after the transitions, so a state entered just now is not taken for an interruption; it
    // moves on by the full dt in this same step.
    const int generation = generation_;
    // A negative product counts as 0: clips do not run backwards.
    const float dt = std::max(0.f, seconds * speed);
    const State& s = states_[static_cast<std::size_t>(current_)];
    const auto moved = [&] { return generation != generation_ || destroyed(); };

    // A looping state of zero length is handled here too; in the loop below, taking off 0 would
    // never bring the time under the length.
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
        // Time beyond the end is not carried over: the next state starts at 0.
        TryTransitions(true);
        return;
    }

    float from = time_;
    float to = time_ + dt;
    // One round per completed pass. Length 1, time 0.8 and dt 1.5 give 2.3: events run from 0.8 to
    // 1, then over a whole pass, then from 0 to 0.3, and passes_ grows by 2.
    while (to >= s.length) {
        FireEvents(s, from, s.length, fresh_);
        if (moved()) return;
        fresh_ = true;
        to -= s.length;
        from = 0.f;
        time_ = 0.f;
        ++passes_;
        EndOfClip(s);
        // The new state starts at 0 and the rest of this step's time is dropped.
        if (TryTransitions(true)) return;
    }
    FireEvents(s, from, to, fresh_);
    if (moved()) return;
    fresh_ = false;
    time_ = to;
}

void Animator::EnsureRegistered() {
    if (!Engine::HasCurrent()) return;
    // The serial is handed out once, from 1 upwards, and survives disabling. Without an engine
    // nothing happens, and a later call registers.
    if (!registered_) {
        registered_ = true;
        static std::uint64_t serials = 0;
        serial_ = ++serials;
    }
    if (isActiveAndEnabled()) JoinFrameList();
}

void Animator::JoinFrameList() { Join(Registry(), serial_, this); }

Animator::~Animator() {
    // Uses Storage, not Registry, which would ask for the current engine and could bind a new hook
    // during shutdown.
    if (registered_) Leave(Storage(), serial_, this);
}

void Animator::Awake() {
    // The controller is built by now: its names become indices here, not in its first step.
    if (!resolved_) Resolve();
}

void Animator::OnEnable() {
    EnsureRegistered();
    if (Engine::HasCurrent()) JoinFrameList();
    // On the first enable, parameters set and states played beforehand are kept.
    if (!wasDisabled_) return;
    wasDisabled_ = false;
    // Re-enabled: back to the default state with cleared parameters.
    for (Param& p : params_) p.value = 0.f;
    ++paramWrites_;
    // The next Step enters the first state again; raising generation_ also stops a step in
    // progress.
    current_ = -1;
    time_ = 0.f;
    passes_ = 0;
    fresh_ = true;
    ++generation_;
}

void Animator::OnDisable() {
    // Only marks the reset, which waits for OnEnable, so state and parameters can still be read
    // while disabled.
    if (!keepAnimatorStateOnDisable) wasDisabled_ = true;
    if (registered_) Leave(Storage(), serial_, this);
}

} // namespace engine
