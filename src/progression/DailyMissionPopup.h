#pragma once
// Popup 93: the mascot in its mood, a three-step gauge with a mark for each gift given, a
// description and the mission's time left. Opened by the daily mission (STMManger) for a
// reward, it claims each gift the player has reached from the server, one after the other,
// and plays the gift-box sequence for each: the gauge fills, the mood rises, and a reward
// panel shows the box, which the player opens and continues. The close and "present"
// buttons come back once every reached gift has been claimed and shown.
//
// The gift is granted on the device as soon as the server has counted its claim, before the
// panel shows it, and committed at once: the server will not offer that gift again, so a
// player who leaves the game at the panel still has it. Opening the box only shows it.
//
// No dispatcher or back-key row: the back key does nothing while it is shown.
#include <functional>
#include <string>
#include <vector>

#include "core/popup/PopupBase.h"
#include "core/ui/DoSequencer.h"
#include "core/ui/UIImageTextPair.h"
#include "engine/Animator.h"
#include "engine/Renderers.h"
#include "progression/STMManger.h"

class DailyMissionPopup final : public PopupBase<DailyMissionPopup> {
public:
    engine::Ref<engine::GameObject> goCloseBtn;
    engine::Ref<engine::GameObject> goGiftBtn;
    engine::Ref<engine::Text> txtDesc;
    engine::Ref<engine::Text> txtRemainTime;
    engine::Ref<engine::GameObject> pivotMirelFX;
    engine::Ref<engine::Animator> fxAnimator;   // the gauge-fill effect
    engine::Ref<DoSequencer> sequencer;
    engine::Ref<engine::GameObject> pivotComplete[3];
    engine::Ref<engine::GameObject> goComplete[3];
    engine::Ref<engine::GameObject> goGage[3];
    engine::Ref<engine::GameObject> goReward;
    engine::Ref<engine::Text> txtRewardDesc;
    engine::Ref<engine::GameObject> goBtnRewardOpen;
    engine::Ref<engine::GameObject> goBtnRewardContinue;
    engine::Ref<engine::Animator> animatorRewardFX;   // the gift box
    std::vector<UIImageTextPair> listRewardImgTxt;
    engine::Ref<engine::GameObject> fxMirel;
    engine::Ref<engine::GameObject> fxMirelFadeIn;
    engine::Ref<engine::GameObject> fxMark;
    std::string remainTimePrefix;
    std::string remainTimePostfix;
    engine::Ref<STMManger> stm;
    bool setResult = false;   // the latest claim's
    engine::Ref<engine::GameObject> goInfoPopup;
    engine::Ref<engine::GameObject> trPivotLoadingFX;
    engine::Ref<engine::GameObject> fxLoading;
    engine::Ref<engine::GameObject> goLoadingBlocker;
    engine::Ref<engine::GameObject> goConnectionLost;
    bool isReward = false;
    std::optional<STMManger::STMRewardInfo> rewardInfo;   // the gift on the panel
    std::function<void()> OnRewardPopupClose;

    // Seconds of the sequence and of the box opening.
    static constexpr float kGageWait = 0.6f;
    static constexpr float kMarkWait = 0.5f;
    static constexpr float kMoodWait = 1.0f;
    static constexpr float kPanelWait = 0.5f;
    static constexpr float kOpenSoundDelay = 0.5f;
    static constexpr float kContinueDelay = 2.5f;

    static void BuildTemplate(engine::GameObject& root);
    // The mascot's effects, marks and the loading effect, in their pools.
    static void RegisterEffectTemplates();

    void ShowPopup(bool reward);
    void InitPopup();
    void ClosePopup();
    void OnClosePopupCompleted();

    void OnClickInfo();
    void OnClickInfoClose();
    void OnClickPresent();
    void OnClickClose();
    void OnClickConnectionLostClose();
    void OnClickRewardOpen();
    void OnClickRewardContinue();
    void UpdateRemainTime(int seconds);

    void SetRewardToServer();
    void OnSetRewardResult(bool ok);
    void ShowGiftEarned();
    void ShowRewardPopoup(std::function<void()> done);

    // Pool names and the effect names by mood.
    static constexpr std::string_view kMirelPool = "PoolManager_Mirel";
    static constexpr std::string_view kStagePool = "PoolManager_Stage";
    static constexpr std::string_view kNetworkPool = "NetWorkPool";
    static std::string MirelIdleName(int mood);   // "FX_Lobby_Mirel0{4 - mood}iDle"
    static std::string MirelChangeName(int mood); // "FX_Lobby_Mirel0{4 - mood}"

protected:
    void OnDestroy() override;

private:
    void TweenComp();
    void SpawnMirel();
    void DespawnMirel(engine::Ref<engine::GameObject>& effect);
    void UpdateGauge();
    void UpdateDesc();
    void SetButtons(bool shown);
    void GrantClaimedGift();
    void OnSequenceEnd();
    int Mood() const;
    engine::EventHandlerId remainSubscription_ = 0;
    bool remainSubscribed_ = false;
    void StopListening();
    bool claimedAll_ = false;   // every claim of this showing succeeded
};

// The one-line text of the time left: "23:59:59" below a day, else "2 Days".
std::string DailyMissionRemainText(int seconds);
