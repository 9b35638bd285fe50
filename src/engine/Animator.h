#pragma once
// Animation state machine: named states with clip lengths, parameters, transitions
// and timed events. There are no curves here; the point is the timing the game sees.
//
// Animators advance after Update (scaled time) in creation order. Each step: the
// transitions out of the current state are tried (any-state ones first, then in the
// order added; a trigger is consumed by the transition that uses it), then the clip
// time moves on. Events whose time the clip passes fire once per pass; when a clip
// reaches its end, the parameters its state clears are cleared and exit-time
// transitions are tried. A state's clip time starts at 0 when it is entered.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"

namespace engine {

struct AnimationEvent {
    std::string functionName;
    std::string stringParameter;
    int intParameter = 0;
    float floatParameter = 0.f;
    float time = 0.f;
};

// Components on the animator's object implement this to receive its events.
class IAnimationEventReceiver {
public:
    virtual ~IAnimationEventReceiver() = default;
    virtual void OnAnimationEvent(const AnimationEvent& e) = 0;
};

class Animator : public Component {
public:
    enum class ParamType { Bool, Trigger, Int, Float };

    // What a transition waits for. `ExitTime` waits for the clip's end; the others test
    // one parameter.
    struct Condition {
        enum class Mode { If, IfNot, Equals, NotEqual, Greater, Less, ExitTime };
        Mode mode = Mode::If;
        std::string param;
        float threshold = 0.f;

        static Condition Trigger(std::string p) { return {Mode::If, std::move(p), 0.f}; }
        static Condition BoolIs(std::string p, bool v) { return {v ? Mode::If : Mode::IfNot, std::move(p), 0.f}; }
        static Condition IntEquals(std::string p, int v) { return {Mode::Equals, std::move(p), static_cast<float>(v)}; }
        static Condition IntNotEqual(std::string p, int v) { return {Mode::NotEqual, std::move(p), static_cast<float>(v)}; }
        static Condition Greater(std::string p, float v) { return {Mode::Greater, std::move(p), v}; }
        static Condition Less(std::string p, float v) { return {Mode::Less, std::move(p), v}; }
        static Condition AtEnd() { return {Mode::ExitTime, {}, 0.f}; }
    };

    static constexpr std::string_view kAnyState = "*";

    float speed = 1.f;
    bool keepAnimatorStateOnDisable = false;

    // ---- building ----
    // The first state added is the default one.
    void AddState(std::string name, float clipLength, bool loop = false);
    void ClearBoolOnEnd(std::string_view state, std::string param);
    void ClearTriggerOnEnd(std::string_view state, std::string param);
    // From a state (or kAnyState) to a state when every condition holds.
    void AddTransition(std::string from, std::string to, std::vector<Condition> conditions);
    void AddEvent(std::string_view state, float time, std::string functionName, std::string stringArg = {});
    void AddEvent(std::string_view state, float time, std::string functionName, int intArg);
    void AddParameter(std::string name, ParamType type);
    bool HasState(std::string_view name) const { return FindState(name) != nullptr; }

    // ---- parameters (set on an unknown name creates it) ----
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool IsTriggerSet(std::string_view name) const { return GetBool(name); }
    void SetInteger(std::string_view name, int value);
    int GetInteger(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;

    // ---- playback ----
    // Negative time: from the start, unless that state is already playing.
    void Play(std::string_view state, float normalizedTime = -1.f);
    const std::string& currentStateName() const;
    bool IsInState(std::string_view name) const { return currentStateName() == name; }
    float stateTime() const { return time_; }          // seconds into the current clip pass
    float normalizedTime() const;                       // passes so far, with the fraction
    // Advances by `seconds` of animation time (times speed); the engine calls this each frame.
    void Step(float seconds);

    ~Animator() override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    struct State {
        std::string name;
        float length = 0.f;
        bool loop = false;
        std::vector<int> clearsBools;    // parameter indices
        std::vector<int> clearsTriggers; // parameter indices
        std::vector<AnimationEvent> events; // by time
        std::vector<int> transitions;       // out of this state, in the order added
    };
    struct Transition {
        std::string from;
        std::string to;
        std::vector<Condition> conditions;
        bool hasExitTime = false;
        bool fromAny = false;
        // Resolved from the names when states or parameters were added since the last step:
        int fromState = -1;           // -1: no such state
        int toState = -1;             // -1: no such state
        std::vector<int> conditionParams; // per condition; -1: no such parameter (reads 0)
    };
    struct Param {
        std::string name;
        std::uint32_t hash = 0;
        ParamType type = ParamType::Bool;
        float value = 0.f;
    };

    State* FindState(std::string_view name);
    const State* FindState(std::string_view name) const;
    int StateIndex(std::string_view name) const;
    int ParamIndex(std::string_view name) const;
    Param& ParamFor(std::string_view name, ParamType type);
    const Param* FindParam(std::string_view name) const;
    void Resolve();
    bool Holds(const Transition& t, bool atEnd) const;
    bool TryTransitions(bool atEnd);
    void Enter(State* s, float time);
    void FireEvents(const State& s, float from, float to, bool includeFrom);
    void EndOfClip(const State& s);
    void EnsureRegistered();
    void JoinFrameList();

    std::vector<State> states_;
    std::vector<Transition> transitions_;
    std::vector<Param> params_; // by first use; indices stay put
    std::vector<int> anyStateTransitions_;
    bool resolved_ = true;      // every transition's indices match the names
    // Bumped on every write of a parameter: transitions that did not hold in a state still
    // do not while neither it nor the state changed, so the step need not test them again.
    std::uint32_t paramWrites_ = 0;
    std::uint32_t quietWrites_ = 0;
    int quietGeneration_ = -1;
    bool quietAtEnd_ = false;
    int current_ = -1;
    float time_ = 0.f;
    int passes_ = 0;
    bool fresh_ = true; // the current pass has not fired its time-0 events yet
    int generation_ = 0; // bumped on every state entry
    bool wasDisabled_ = false;
    bool registered_ = false;
    std::uint64_t serial_ = 0; // the order animators step in: that of their first registration
};

} // namespace engine
