#pragma once
// Popup 98: the second offer of a level out of moves, three more moves for a rewarded
// video. The continue offer queues it the first time the player leaves that offer in a
// level load. Leaving it decides between the streak warning (97), the quest warning (37)
// and the failure.
#include "core/popup/PopupBase.h"
#include "engine/Routine.h"
#include "engine/Subscription.h"
#include "session/ComtinuePopup.h"

namespace engine {
class GameObject;
}

class ContinueADPopup final : public PopupBase<ContinueADPopup>, public ContinueOfferParts {
public:
    static constexpr double kShowAdGuardSeconds = 2.0;

    // A video was started less than 2 s ago; a second press meanwhile does nothing.
    bool isShowAd = false;

    static void BuildTemplate(engine::GameObject& root);

    void ShowPopup();
    void TweenComp();
    // The watch button: a rewarded video, or the exhausted popup first when videos are blocked.
    void ContinueButton();
    // The video's outcome: three moves when rewarded; otherwise the offer stays.
    void RewardVideoResult(bool rewarded);
    // The free continue: three moves.
    void ClickFreeMoveButton();
    // The close button: the streak or quest warning, or the failure.
    void Close();
    void OnAdBlocked();
    void Close2();

    void TweenCompClose();
    void TweenCompClose1();
    void TweenCompClose2();

    // What leaving the offer leads to: the popup id queued (97 or 37), or 0 for the failure.
    static int ExitDecision();

    // Waiting for the video's outcome (for tests).
    bool IsWaitingForResult() const { return resultSubscription_.IsLive(); }

private:
    engine::Routine ClearShowAdLater();

    engine::Subscription resultSubscription_;
};
