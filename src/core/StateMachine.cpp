/*
 * Keeps states in a map by id and moves between them: a change looks up its target, runs the
 * current state's exit, switches, then runs the target's enter.
 */
#include "core/StateMachine.h"

#include <utility>

#include "engine/Debug.h"
#include "engine/StringFormat.h"

namespace StateMachine {

State::State(int stateID, Action onEnter, Action onExit, Action onState)
    : actionOnEnter(std::move(onEnter)),
      actionOnExit(std::move(onExit)),
      actionOnState(std::move(onState)),
      id(stateID) {}

void FSM::AddState(State newState) {
    const int id = newState.ID();
    dicStates[id] = std::make_shared<State>(std::move(newState));
}

void FSM::changeState(int stateID) {
    const auto found = dicStates.find(stateID);
    // An unknown id leaves the current state in place, its exit not run.
    if (found == dicStates.end()) {
        engine::Debug::LogError(engine::Format("[FSM] : 상태 [ID:{0}]이 존재 하지 않습니다. ", stateID));
        return;
    }
    // Held here, so callbacks that replace states or change again cannot pull them away mid-call.
    const std::shared_ptr<State> next = found->second;
    if (const std::shared_ptr<State> leaving = currentState) leaving->OnExit();
    // Switched before the enter callback, so a Transition made inside it exits this state.
    currentState = next;
    next->OnEnter();
}

} // namespace StateMachine
