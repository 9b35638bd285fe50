#pragma once
// Popup 65: the reward of a player back after four to six days away, one or two rewards
// claimed with one button. The claim goes to the server first; the rewards are applied once
// it says yes. A refusal or a lost request grants nothing and shows the connection popup; the
// offer stays with the server for a later run.
#include <functional>

#include "core/popup/PopupBase.h"
#include "core/records/ReplyRecords.h"
#include "engine/Subscription.h"

class UIWelcomebackPopup;

class WelcomeBackPopup final : public PopupBase<WelcomeBackPopup> {
public:
    static void BuildTemplate(engine::GameObject& root);

    engine::Ref<UIWelcomebackPopup> ui;   // created on the first show
    float closeDelay = 2.f;               // not used by this popup

    void ShowPopup();
    // The view, its artwork for the offer and the claim binding; false (closed) without a view.
    bool InitPopup();
    bool CreatePopup();
    void OnClickClaim();
    void Close();
    void OnCloseTweenCompleted();

    // What the server said about the claim: applies the offer's rewards and reports them, or
    // hands over to the connection popup.
    void OnClaimResult(bool ok);
    // Sends the welcome-back claim with the network wait display up; `onResult` hears whether
    // the server accepted it (false at once without a network manager).
    static engine::Subscription SendClaim(std::function<void(bool)> onResult);
    // One reward of the 4-6-day offer: 17 the turtle buff, 10 unlimited lives (seconds); any
    // other id is not this offer's and is ignored.
    static void ApplyReward(int itemId, int amount);

private:
    void OnOpened();
    engine::Subscription claim_;
};
