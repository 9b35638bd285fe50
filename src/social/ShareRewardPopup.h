#pragma once
// Popup 78: claims the one-time coin reward for sharing, granted by the game server
// ("set_claim_hwshare"). Queued after a share that ended well while the reward was unclaimed.
#include "core/popup/PopupBase.h"
#include "engine/Renderers.h"
#include "engine/Routine.h"

namespace engine {
class GameObject;
}

class ShareRewardPopup final : public PopupBase<ShareRewardPopup> {
public:
    static constexpr float kCloseAfterClaim = 2.f;   // seconds the flying coins get

    engine::Ref<engine::Text> textRewardCoinCount;

    static void BuildTemplate(engine::GameObject& root);

    void ShowPopup();
    void TweenComp() { isTween = false; }
    void Close();
    void TweenCompClose();
    // Nothing once the reward was received; otherwise asks the server for it.
    void OnClickClaimButton();

private:
    void OnClaimSuccess(int statusCode);
    void OnClaimFail(int statusCode);
    engine::Routine CloseLater();
};
