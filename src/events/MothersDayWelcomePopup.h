#pragma once
// The seasonal event's welcome popup: a coin reward shown with the welcome-back view. It has
// no popup id of its own and nothing opens it yet. The claim goes to the server first (the
// welcome-back claim command); only a yes flies the coins and adds them, 2 s later.
#include "core/popup/PopupBase.h"
#include "engine/Subscription.h"

class UIWelcomebackPopup;

class MothersDayWelcomePopup final : public PopupBase<MothersDayWelcomePopup> {
public:
    // The popup's asset: the welcome-back view under Switch, its animation as `tween`.
    static void BuildTemplate(engine::GameObject& root);

    engine::Ref<PopupTween> tween;
    engine::Ref<UIWelcomebackPopup> ui;
    float closeDelay = 2.f;

    void ShowPopup();
    void OnClickClaim();
    void OnClaimResult(bool ok);
    void Close();

private:
    void OnOpened();
    void OnCloseTweenCompleted();
    engine::Subscription claim_;
    engine::Subscription delay_;
};
