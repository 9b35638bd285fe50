#pragma once
// The lobby's inbox poller: keeps the inbox (and so the lobby's badge) fresh while the player
// stays in the lobby. It fetches once when the lobby starts after a level has been played in
// this run, then again 120 s of game time after each reply, failed ones too. A fetch that
// completes while the device is offline ends the chain for this lobby visit; leaving the lobby
// ends it as well. Each reply that finds its caller still there raises inboxRefreshed, which the
// lobby answers with its badge.
#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Routine.h"

#include <functional>

class MessageFetcher : public engine::Component {
public:
    void OnGetMessageListFinished(engine::Ref<engine::GameObject> caller);
    void FetchMessageList();
    // Waits 120 s of summed frame time (the first frame uncounted), then runs onFinish once.
    engine::Routine getMessageListTimer(std::function<void()> onFinish);

    bool IsWaiting() const { return waiting_.IsRunning(); }

    engine::Event<> inboxRefreshed;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void SendGetMessageList();
    static bool Online();

    engine::RoutineHandle waiting_;
};
