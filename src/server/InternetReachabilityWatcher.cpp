/*
 * Follows the network through a state machine whose enter actions each start one coroutine. That
 * coroutine polls or verifies, makes one ChangeState and ends, which hands control to the next
 * state's coroutine. From OFFLINE the path back to ONLINE leads through ONLINE_PENDING and its
 * page fetch, while losing the network goes straight to OFFLINE.
 */
#include "server/InternetReachabilityWatcher.h"

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/HttpClient.h"
#include "engine/Settings.h"
#include "engine/StringFormat.h"
#include "platform/NetworkReachability.h"
#include "server/NetworkManager.h"

namespace {

bool PlatformReportsNetwork() { return platform::NetworkReachability::Current().IsReachable(); }

} // namespace

std::string_view InternetReachabilityWatcher::ToString(eState state) {
    switch (state) {
    case eState::UNKNOWN: return "UNKNOWN";
    case eState::OFFLINE: return "OFFLINE";
    case eState::ONLINE_PENDING: return "ONLINE_PENDING";
    case eState::ONLINE: return "ONLINE";
    }
    return "UNKNOWN";
}

std::string InternetReachabilityWatcher::VERIFY_URL() { return engine::Settings::Get(kVerifyUrlSetting); }

void InternetReachabilityWatcher::Awake() {
    engine::DontDestroyOnLoad(gameObject());
    // Built once from the duration, so changing reachabilityCheckDuration later does not alter the
    // polling.
    waitForNetworkReachabilityCheckDuration = engine::WaitForSeconds(reachabilityCheckDuration);
    InitStates();
    // Set before Start: the UNKNOWN enter action moves on to ONLINE or OFFLINE, and an assignment
    // afterwards would overwrite that result.
    currentState = eState::UNKNOWN;
    fsm.Start(static_cast<int>(eState::UNKNOWN));
}

void InternetReachabilityWatcher::InitStates() {
    fsm.AddState(StateMachine::State(static_cast<int>(eState::UNKNOWN), [this] {
        // The first look takes the flag as it is, with no page fetch, so a start with the network
        // up begins ONLINE.
        ChangeState(PlatformReportsNetwork() ? eState::ONLINE : eState::OFFLINE);
    }));
    fsm.AddState(StateMachine::State(static_cast<int>(eState::OFFLINE),
                                     [this] { StartCoroutine(WaitingForNetworkIsUp()); }));
    fsm.AddState(StateMachine::State(static_cast<int>(eState::ONLINE_PENDING),
                                     [this] { StartCoroutine(VerifyNetworkReachability()); }));
    fsm.AddState(StateMachine::State(static_cast<int>(eState::ONLINE),
                                     [this] { StartCoroutine(WaitingForNetworkIsDown()); }));
}

void InternetReachabilityWatcher::ChangeState(eState newState) {
    engine::Debug::Log(
        engine::Format("[IRWatcher] Change State {0} -> {1}", ToString(currentState), ToString(newState)));
    // The field changes before the transition so that an enter action sees the new state. If that
    // action changes the state again before returning, both calls announce the last state, because
    // the notifier reads the field afterwards.
    currentState = newState;
    fsm.Transition(static_cast<int>(newState));
    StateNotifier.Invoke(currentState);
}

engine::Routine InternetReachabilityWatcher::WaitingForNetworkIsUp() {
    for (;;) {
        co_await waitForNetworkReachabilityCheckDuration;
        if (PlatformReportsNetwork()) {
            ChangeState(eState::ONLINE_PENDING);
            co_return;
        }
    }
}

engine::Routine InternetReachabilityWatcher::VerifyNetworkReachability() {
    const std::string url = VERIFY_URL();
    if (url.empty()) {
        engine::Debug::LogWarning("[IRWatcher] no verification page is set; the platform flag is trusted");
        ChangeState(eState::ONLINE);
        co_return;
    }
    // The manager's timeouts bound each fetch, so a hanging page cannot hold the watcher in
    // ONLINE_PENDING for ever.
    engine::HttpOptions options;
    if (const NetworkManager* network = NetworkManager::Instance()) {
        options.connectTimeout = network->connectionTimeout;
        options.timeout = network->timeout;
    } else {
        options.connectTimeout = GameConstant::NETWORK_DEFAULT_CONNECTION_TIMEOUT;
        options.timeout = GameConstant::NETWORK_DEFAULT_TIMEOUT;
    }
    options.owner = lifeToken();
    // The attempts follow one another without a pause. With a count of 2, one bad answer is
    // forgiven and the second leads to OFFLINE, whose polling tries the whole verification again
    // while the flag stays up.
    for (int attempt = 0; attempt < RecheckMaximumCount; ++attempt) {
        engine::HttpRequestPtr fetch = engine::Engine::Current().http().Get(url, options);
        co_await engine::WaitForRequest(fetch);
        // A redirect (the usual captive portal) or any text is not the empty page.
        if (fetch->Succeeded() && fetch->Text().empty()) {
            ChangeState(eState::ONLINE);
            co_return;
        }
    }
    ChangeState(eState::OFFLINE);
}

engine::Routine InternetReachabilityWatcher::WaitingForNetworkIsDown() {
    for (;;) {
        co_await waitForNetworkReachabilityCheckDuration;
        // One negative reading is enough to go OFFLINE; no fetch confirms it.
        if (!PlatformReportsNetwork()) {
            ChangeState(eState::OFFLINE);
            co_return;
        }
    }
}
