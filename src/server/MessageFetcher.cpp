/*
 * Runs a chain of fetch, reply and timed wait, in which each link starts the next. Start sends the
 * first request, the reply raises the event and starts the timer, and the timer's end sends again.
 * The chain stops when a reply finds the caller gone or the device offline.
 */
#include "server/MessageFetcher.h"

#include <utility>

#include "core/GameConstant.h"
#include "core/GameGlobalData.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "server/NetworkManager.h"

bool MessageFetcher::Online() { return !NetworkManager::IsOffLine(); }

void MessageFetcher::Start() {
    // A lobby entered straight from the title has nothing new to show yet.
    if (GameGlobalData::NowPlayLevel != 0 && Online()) SendGetMessageList();
}

void MessageFetcher::OnDestroy() { StopCoroutine(waiting_); }

void MessageFetcher::SendGetMessageList() {
    NetworkManager* network = NetworkManager::Instance();
    if (!network) return;
    // The reply may come after this component is destroyed, so the callback holds a Ref and checks
    // it instead of using this.
    engine::Ref<MessageFetcher> self(this);
    network->GetMessageList(gameObject(), [self](engine::Ref<engine::GameObject> caller) {
        if (MessageFetcher* live = self.get()) live->OnGetMessageListFinished(std::move(caller));
    });
}

void MessageFetcher::OnGetMessageListFinished(engine::Ref<engine::GameObject> caller) {
    if (!caller) return;   // the lobby has gone
    inboxRefreshed.Invoke();
    if (Online()) FetchMessageList();
}

void MessageFetcher::FetchMessageList() {
    // Stopping the earlier wait keeps one timer at a time; two would double the requests.
    StopCoroutine(waiting_);
    engine::Ref<MessageFetcher> self(this);
    waiting_ = StartCoroutine(getMessageListTimer([self] {
        if (MessageFetcher* live = self.get()) live->SendGetMessageList();
    }));
}

engine::Routine MessageFetcher::getMessageListTimer(std::function<void()> onFinish) {
    float elapsed = 0.f;
    co_await engine::NextFrame{};
    for (;;) {
        co_await engine::NextFrame{};
        elapsed += engine::Time::deltaTime();
        if (elapsed >= GameConstant::MESSAGE_FETCH_TIME) break;
    }
    if (onFinish) onFinish();
}
