#pragma once
// A small state machine: states keyed by integer id, each with optional enter, exit and
// in-state callbacks. The machine runs enter and exit on a change; the owner calls the
// current state's OnState() whenever it wants that state's ongoing work done.
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace StateMachine {

class State {
public:
    using Action = std::function<void()>;

    explicit State(int stateID, Action onEnter = {}, Action onExit = {}, Action onState = {});

    int ID() const { return id; }

    void OnEnter() const { Run(actionOnEnter); }
    void OnExit() const { Run(actionOnExit); }
    void OnState() const { Run(actionOnState); }

    Action actionOnEnter;
    Action actionOnExit;
    Action actionOnState;

private:
    // Runs a copy, so a callback may replace itself (or its state) while it runs.
    static void Run(const Action& action) {
        if (!action) return;
        const Action running = action;
        running();
    }

    int id = -1;
};

class FSM {
public:
    std::string chrName; // for the owner's logs; the machine never reads it

    // Stores the state under its id, replacing one stored under the same id. A state
    // that is current when replaced stays current until the next change.
    void AddState(State newState);

    void Start(int stateID) { changeState(stateID); }
    void Transition(int nextStateID) { changeState(nextStateID); }

    // None until the first Start; valid until the next change.
    State* CurrentState() const { return currentState.get(); }

private:
    void changeState(int stateID);

    std::shared_ptr<State> currentState;
    std::map<int, std::shared_ptr<State>> dicStates;
};

} // namespace StateMachine
