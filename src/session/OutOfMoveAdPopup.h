#pragma once
// Popup 96: a self-contained offer of a rewarded video when the moves run out, reporting how
// it ended through the caller's two callbacks. Nothing in the level session opens it (the
// continue offers 16 and 98 serve that flow); it stays ready for any out-of-moves decision.
// The back key closes it.
#include <functional>
#include <vector>

#include "core/popup/PopupBase.h"
#include "engine/Subscription.h"

namespace engine {
class GameObject;
}
class UIGoalIcon;

class OutOfMoveAdPopup final : public PopupBase<OutOfMoveAdPopup> {
public:
    static constexpr int kGoalIcons = 4;
    static constexpr float kGoalSpacing = 130.f; // between the goal icons' centres

    std::vector<engine::Ref<UIGoalIcon>> listGoalIcons;
    std::function<void()> OnSuccessWatchAD; // after a rewarded video
    std::function<void()> OnFailWatchAD;    // after anything else
    bool isWatchAddSuccess = false;
    bool isShowAd = false;

    static void BuildTemplate(engine::GameObject& root);

    // Opens the offer, or ends at once through onFail when videos are blocked.
    void ShowPopup(std::function<void()> onContinue, std::function<void()> onFail);
    void TweenComp();
    // The watch button.
    void OnClickAD();
    // The video's outcome: rewarded closes the popup towards the success callback.
    void RewardVideoResult(bool rewarded);
    // The close button and the back key.
    void OnClickClose();
    void TweenCompClose();

    // How many goal icons the level's mode shows; −1 leaves them as they are.
    static int GoalIconCount();

private:
    void InitPopup();
    engine::Subscription resultSubscription_;
};
