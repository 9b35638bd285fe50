#pragma once
// Whether the server can be reached. The platform flag only says a network is up; before
// the watcher reports the network as back it fetches a verification page that answers
// with an empty body, so a network that leads nowhere (no route, a captive login page) is
// not taken for a working one. Polls the flag every 0.5 s and raises StateNotifier after
// every change of state.
#include <string>
#include <string_view>

#include "core/Singleton.h"
#include "core/StateMachine.h"
#include "engine/Event.h"
#include "engine/Routine.h"

class InternetReachabilityWatcher : public Singleton<InternetReachabilityWatcher> {
public:
    enum class eState : int {
        UNKNOWN = -1,          // before the first look at the platform flag
        OFFLINE = 0,           // no network, or the verification failed
        ONLINE_PENDING = 1,    // a network again; the verification fetch is running
        ONLINE = 2,            // usable network
    };
    static std::string_view ToString(eState state);

    // The verification page's address: a page that answers a plain GET with an empty body.
    // Without one the platform flag is trusted as it is.
    static constexpr std::string_view kVerifyUrlSetting = "server.reachability-url";
    static std::string VERIFY_URL();

    StateMachine::FSM fsm;
    eState currentState = eState::UNKNOWN;
    float reachabilityCheckDuration = 0.5f;
    engine::WaitForSeconds waitForNetworkReachabilityCheckDuration{0.5};
    int RecheckMaximumCount = 2;
    engine::Event<eState> StateNotifier;

    eState State() const { return currentState; }

protected:
    void Awake() override;

private:
    void InitStates();
    void ChangeState(eState newState);

    engine::Routine WaitingForNetworkIsUp();
    engine::Routine VerifyNetworkReachability();
    engine::Routine WaitingForNetworkIsDown();
};
