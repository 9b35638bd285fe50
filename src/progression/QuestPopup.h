#pragma once
// Popup 36: the lobby's quest board. Up to three quest slots built from the quest records
// (goal icon, description, progress and gauge, reward, GO or CLAIM, cancel when allowed), the
// empty-slot views (the countdown to new quests, or a new quest for watching an ad), the
// "Coming Soon!" view, the three steps of the extra box and the hints of the first quests.
//
// GO closes the board and opens the pre-level popup of a level where the quest can progress
// (FindGoalLevel). CLAIM sends the claim; the reward and extra-box sequences that follow the
// server's answers live in QuestPopupReward.cpp.
//
// A quest command that fails in transport calls OnQuestCommandFailed (the command layer's
// failure completion): the board clears busy, closes and queues the connection popup, so a
// claim that never got its answer does not leave the board frozen.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "core/popup/PopupBase.h"
#include "core/records/QuestRecords.h"
#include "engine/Event.h"
#include "engine/Renderers.h"
#include "engine/Routine.h"
#include "engine/Subscription.h"
#include "engine/Tween.h"
#include "engine/UIControls.h"

class AnimEvtHandler;

class QuestPopup final : public PopupBase<QuestPopup> {
public:
    static constexpr int kSlots = 3;
    template <class T>
    using PerSlot = std::array<engine::Ref<T>, kSlots>;

    // ---- views ----
    PerSlot<engine::GameObject> QuestObj;          // slot roots
    PerSlot<engine::GameObject> CompleteQuestObj;  // empty slot: new quests after the countdown
    PerSlot<engine::Image> QuestSlider;            // progress gauges: filled images, 0..1
    PerSlot<engine::GameObject> NewObj;            // new marks
    PerSlot<engine::GameObject> CompletGuageObj;   // the extra box's three lit steps
    PerSlot<engine::Image> QuestInfoImage;         // goal icons
    PerSlot<engine::Image> RewardInfoImage;
    PerSlot<engine::Text> RewardInfoText;
    PerSlot<engine::Text> RewardInfoBuffText;      // medal-buff bonus
    PerSlot<engine::Text> GuageInfoText;           // "p/g"
    PerSlot<engine::Text> QuestDescriptionText;
    PerSlot<engine::Text> RemainTimeText;          // countdowns of the empty-slot views
    PerSlot<engine::Text> QuestButtonText;         // GO or CLAIM
    PerSlot<engine::GameObject> GoButtonObj;
    PerSlot<engine::GameObject> ClaimButtonObj;
    engine::Ref<engine::GameObject> Complete3QuestButtonObj;
    engine::Ref<engine::GameObject> Complete3QuestGaugeAnimation;
    engine::Ref<engine::GameObject> Complete3QuestClaimAnimation;
    PerSlot<engine::GameObject> QuestRewardAni;    // gauge-full animations
    engine::Ref<engine::GameObject> ExtraRewardAni_A;
    engine::Ref<engine::Image> Complete3QuestRewardImage;
    engine::Ref<engine::Text> Complete3QuestRewardText;
    engine::Ref<engine::GameObject> ExtraCaimButtonObj; // the extra box's collect button
    engine::Ref<AnimEvtHandler> animEvt;
    engine::Ref<engine::GameObject> CommingSoonObj;
    engine::Ref<engine::Text> CommingSoonText;
    PerSlot<engine::GameObject> RewardvedioObj;    // empty slot: a new quest for an ad
    PerSlot<engine::Text> RewardvedioTimeText;
    engine::Ref<engine::GameObject> TutorialObj;
    engine::Ref<engine::Text> TutorialText;
    std::array<engine::Ref<engine::GameObject>, 2> tutoImages; // the two speakers
    engine::Ref<engine::Text> tutoText;                        // the speaker's name
    engine::Ref<engine::GameObject> FingerObject;
    PerSlot<engine::GameObject> CancelObject;        // free cancel
    PerSlot<engine::GameObject> CancelRewardObject;  // cancel by ad
    PerSlot<engine::GameObject> BonusTagObject;
    PerSlot<engine::GameObject> effectStartPos;
    engine::Ref<engine::GameObject> rewardPosFrom;
    engine::Ref<engine::GameObject> rewardPosTo;

    std::string strID_Button_Go = "Popup_Button_GO";
    std::string strID_Mirel = "Tutorial_Name_Mirel";
    std::string strID_Bunny = "Tutorial_Name_Bunny";
    std::string strID_Punch = "Item_Name_PunchGun";
    std::string strID_Shovel = "Item_Name_SandShovel";
    std::string strID_Dart = "Item_Name_CrossDart";
    std::string strID_NetGun = "Item_Name_NetGun";
    std::string strID_Move = "Item_Name_Move3";
    std::string strID_UFO = "Item_Name_UFO";
    std::string strID_TURTLE = "Item_Name_Turtle";

    // ---- state ----
    bool isTutorial = false;            // the claim hint shows; the final hint follows the claim
    int questTutorialIdx = -1;          // -1 none, 0 claim hint, 1 final hint, 2 first-quest hint
    std::vector<std::string> prevQuestIDs; // before a new-quest ad, to find the added one
    bool isAfterGotReward = false;      // the extra box reward was collected since the last rebuild
    bool isRewardAD = false;            // the running ad is for a new quest (false: a cancel)
    std::string af_scene;               // the running ad's scene label
    float AUDIO_DELAY_OPEN_QUEST_PRESENT = 0.72f;
    int currentIdx = 0;                 // slot being claimed
    bool isCoinReward = false;
    int honorPoint = 0;
    int deferentHonorPoint = 0;
    int coinPoint = 0;
    int deferentcoinPoint = 0;
    bool isShowGaugeAni = false;        // the first build after opening has started its gauges
    int cacelIdx = 0;                   // 1-based slot being cancelled by ad; 0 none
    bool isExtaraPopup = false;         // the extra box's reveal panel shows: the back key waits

    // Anchored positions of the slot roots.
    static constexpr std::array<engine::Vector2, kSlots> kSlotPositions = {
        engine::Vector2{27.f, 213.f}, engine::Vector2{27.f, -20.f}, engine::Vector2{27.f, -253.f}};
    // Goal kinds the level search answers with the current level.
    static bool IsObstacleKind(int goalKind);

    static void BuildTemplate(engine::GameObject& root);

    // ---- the board ----
    void ShowPopup();
    void InitPopup();
    void GoButton(int idx);
    void CancleQuestClick(int idx);         // idx counted from 1
    void CancleQuestRewardAdClick(int idx); // idx counted from 1
    void ShowADVideo();
    void Close();
    void Close1();
    void GetMedal(bool isDouble);

    // The level search behind GO: queues the pre-level popup of a level where the quest in
    // slot idx can progress, or nothing.
    void FindGoalLevel(int idx);
    static bool CheckGoal(int goalKind, int level);
    static void GotoNowLevel();

    void SetQuestTutorial(int idx);
    void RewardVideoResult(bool rewarded);
    void CallBackNetworkAdView();
    void ActionCancelQuest();

    // A quest command of the board failed in transport: clear busy, close, connection popup.
    void OnQuestCommandFailed();

    // ---- the reward and extra-box sequences (QuestPopupReward.cpp) ----
    void showClaimAnimation();          // completion of every claim
    engine::Routine ShowRewardAni();    // the reward sequence: goods fly, counters, league row
    void ExtraClaimButton();            // claims the extra box
    void showExtraAnimation();          // completion of the extra claim
    void SetExtraRewardView(int itemId); // label and picture of the box's item
    engine::Routine ExtraRewardRoutine(); // the reveal
    void CloseExtraAni();               // the collect button
    // Flying goods for a reward difference: a tenth, at least one.
    static int FlyingGoodsCount(int difference);

protected:
    void OnPopupAwake() override;
    void Update() override;
    void OnDestroy() override;

private:
    bool DoubleOfferOpen(const QuestInfo_Json& quest) const;
    void SendClaim(bool isDouble);
    std::function<void()> FailureCallback();
    void SubscribeAdResult();
    void TweenComp();
    void TweenCompClose();
    void BuildSlot(int slot, const QuestInfo_Json& quest, int count);
    void ResetViews();
    void HideForLevel();
    engine::Routine GaugeRoutine(int slot, float value);
    engine::Routine ShowNewMarkLater(int slot);
    void StartFinger();
    void StopFinger();
    void SubscribeSounds();
    void UnsubscribeSounds();
    int levelReached() const;
    engine::Tween fingerTween_;
    std::array<engine::Tween, kSlots> slideTweens_;
    std::array<engine::Tween, kSlots> gaugeTweens_;
    std::array<engine::RoutineHandle, kSlots> gaugeRoutines_;
    std::array<engine::RoutineHandle, kSlots> newMarkRoutines_;
    engine::Subscription adResultSubscription_;
    engine::EventHandlerId soundSubscription_ = 0;
    bool soundSubscribed_ = false;
    bool cancelImpressionSent_ = false;
};
