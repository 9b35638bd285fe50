#pragma once
// Popup 74: today's box of the 7-day welcome-back series. A tap opens the box and shows its
// five or seven rewards; the claim goes to the server, and only its yes grants them. Opens
// without an animation; the back key leaves it alone.
#include "core/popup/PopupBase.h"
#include "core/records/WelcomebackRecords.h"
#include "engine/Animator.h"
#include "engine/Routine.h"

class UIWelcomeback7DaysBox;

class WelcomeBackOver7DaysRewardPopup final : public PopupBase<WelcomeBackOver7DaysRewardPopup> {
public:
    static constexpr int popupID = 74;

    static void BuildTemplate(engine::GameObject& root);

    WelcomebackRewardInfo* rewardInfo = nullptr;   // NetworkManager's record, shared
    int nowRewardDay = -1;
    RewardInfo nowRewardInfo;
    engine::Ref<UIWelcomeback7DaysBox> uiBox;
    float playTime_FX_WelcomeBoxIdle = 1.5f;       // not used
    float playTime_FX_WelcomeBoxOpened = 1.f;      // from the box opening to the claim button
    engine::Ref<engine::Animator> animatorBox;
    engine::Ref<engine::GameObject> goBoxOpenFX;

    void ShowPopup();
    bool InitPopup();
    void InitRewardBoxUI();
    void OnTapToOpenClick();
    void OnClaimClick();
    void OnClaimResult(bool ok);
    void Close();
    void OnCloseTweenCompleted();

private:
    void OnOpened();
    engine::Routine OpenBox();
    engine::RoutineHandle opening_;
    bool claiming_ = false;   // a claim waits for the server
};
