#pragma once
// Popup 75: the 7-day welcome-back series at a glance: the three day boxes (claimed, today,
// closed), the next day's rewards and the time to the next box. Opens without an animation;
// the countdown, once started, runs for the rest of the run on the shared record.
#include "core/popup/PopupBase.h"
#include "core/records/WelcomebackRecords.h"

class UIWelcomeback7DaysPopup;

class WelcomeBackOver7DaysInformPopup final : public PopupBase<WelcomeBackOver7DaysInformPopup> {
public:
    static constexpr int popupID = 75;
    enum class eBoxType { CLOSED = 0, OPENED = 1 };

    static void BuildTemplate(engine::GameObject& root);

    WelcomebackRewardInfo* rewardInfo = nullptr;   // NetworkManager's record, shared
    int nowRewardDay = -1;
    RewardInfo nowRewardInfo;
    engine::Ref<UIWelcomeback7DaysPopup> uiPopup;
    engine::Ref<engine::GameObject> goFxCompleted;
    bool bReaminTimer = false;
    float elapsedTime = 0.f;
    int elapsedSec = 0;

    void ShowPopup();
    // The view and the record; false (closed at once) when either is missing.
    bool InitPopup();
    void InitProgressPopupUI();
    void StartRemainTimer();
    void Close();
    void OnCloseTweenCompleted();

protected:
    void Update() override;

private:
    void OnOpened();
    void WriteRemainTime();
};
