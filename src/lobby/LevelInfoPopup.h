#pragma once
// Popup 1, the pre-level popup: the only way into a level. It shows the level number, the
// kind of level (normal, hard or crown), the goals and the three start boosters; its play
// button takes a life and hands over to the loading popup. One class serves the lobby and the
// play scene and branches on GameGlobalData::CURRENT_SCENE: in the play scene it comes back
// after a failed level, and a plain close there leaves the level for the lobby.
//
// The start boosters' choice lives in GameGlobalData (use3Moves, useUFO, useTurtles) so that
// it survives the popup stepping aside for a shop or a notice; only a plain close clears it.
//
// The advertised slot and the one-clear hat live in LevelInfoPopupAD.cpp, the tutorials and
// the costume effect in LevelInfoPopupTutorial.cpp: InitPopup and the open completion call
// into them at the steps named below.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/popup/PopupBase.h"
#include "core/records/CostumeRecords.h"
#include "core/records/HardLevelRecords.h"
#include "core/records/TutorialRecords.h"
#include "engine/Animator.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Renderers.h"
#include "engine/Routine.h"
#include "engine/Subscription.h"
#include "engine/Tween.h"
#include "engine/UIControls.h"

class AdManager;

class UILevelInfoBooster;
class UILevelInfoAD;

// One goal view: the goal's icon and count.
class UILevelInfoGoal final : public engine::Component {
public:
    engine::Ref<engine::Image> imgIcon;
    engine::Ref<engine::Text> txtCount;

    void SetActive(bool active);
    void SetIcon(const std::string& sprite);
    void SetCount(int count);
};

// The popup's view: plain setters over its scene objects.
class UILevelInfo final : public engine::Component {
public:
    engine::Ref<engine::Text> txtTitle;
    engine::Ref<engine::Text> txtTitleHardLevel;
    engine::Ref<engine::Text> txtTitleChampLevel;
    engine::Ref<engine::GameObject> goNormalLevelPivot;
    engine::Ref<engine::GameObject> goHardLevelPivot;
    engine::Ref<engine::GameObject> goCrownLevelPivot;
    std::vector<engine::Ref<UILevelInfoGoal>> listGoals;
    engine::Ref<engine::Text> txtGoalScore;
    engine::Ref<UILevelInfoBooster> uiBoosterMove3;
    engine::Ref<UILevelInfoBooster> uiBoosterUFO;
    engine::Ref<UILevelInfoBooster> uiBoosterTurtle;
    engine::Ref<engine::GameObject> goRocketBuff;
    engine::Ref<engine::Text> txtRocketBuffReaminTime;
    engine::Ref<engine::GameObject> goTurtleBuff;
    engine::Ref<engine::Text> txtTurtleBuffReaminTime;
    engine::Ref<engine::GameObject> goUFOBuff;
    engine::Ref<engine::Text> txtUFOBuffReaminTime;
    // The tutorial overlay.
    engine::Ref<engine::GameObject> goTutorial;
    engine::Ref<engine::GameObject> rtArrow;
    engine::Ref<engine::Image> imgCharacter;
    engine::Ref<engine::Text> txtCharacterName;
    engine::Ref<engine::Text> txtTutorialDesc;
    std::vector<std::string> charImage; // guide pictures
    engine::Ref<UILevelInfoAD> uiAD;    // the advertised slot; none until it is built
    engine::Ref<engine::GameObject> defaultButtonFrame;
    engine::Ref<engine::GameObject> challengeButtonFrame;
    engine::Ref<engine::Animator> animatorPlayButton;
    // The one-clear hat.
    engine::Ref<engine::GameObject> goHatPivot;
    engine::Ref<engine::GameObject> goHatPivot2;
    engine::Ref<engine::GameObject> goHatFX;
    engine::Ref<engine::GameObject> goHatFX2;
    float hatFXLenght = 2.5f;
    float hatSoundDelay = 0.3f;
    bool isChallengeMode = false;
    std::function<void()> OnCloseClicked;
    std::function<void()> OnPlayClicked;
    std::function<void()> OnPlayChallengeClicked;

    engine::GameObject* NormalLevelPivot() const { return goNormalLevelPivot.get(); }
    engine::GameObject* HardLevelPivot() const { return goHardLevelPivot.get(); }
    engine::GameObject* CrownLevelPivot() const { return goCrownLevelPivot.get(); }
    engine::GameObject* RocketBuff() const { return goRocketBuff.get(); }
    engine::GameObject* TurtleBuff() const { return goTurtleBuff.get(); }
    engine::GameObject* UFOBuff() const { return goUFOBuff.get(); }

    // The same title on all three headers, each in the current language's font.
    void SetLevelText(const std::string& title);
    void SetRocketBuffTime(const std::string& text);
    void SetTurtleBuffTime(const std::string& text);
    void SetUFOBuffTime(const std::string& text);
    // The idle animation off for good (nothing turns it on again in this scene).
    void StopPlayButtonAnim();
    void PlayPlayButtonAnim() {}
    // The challenge frame instead of the play frame once the level has gold or better and the
    // player has reached the challenge level; a hard level moves both frames down.
    void SetChallengeMode(bool bChallengeMode, bool isHardLevel);
    void SetActiveTutorial(bool active);
    bool IsActiveTutorial() const;
    void SetArrowAnchor(float x, float y);
    // charImage[index] on the guide, at its native size.
    void SetTutorialCharacterImage(int index);
    void SetCharcterName(const std::string& text);
    void SetTutorialDesc(const std::string& text);
    void SetActivePivotHat(bool active);
    // The lobby hat of the one-clear streak: its step, the rise once after a step-up.
    void SetOneClearBooster();
    // Both hat effects on, with the animator flag of the step (or of the lost streak in the
    // play scene); the rise flag is cleared.
    void SetActiveHatFX(int step);
    // The hat's sound after `seconds`, on this view's own timer (it ends with the popup).
    void PlayHatSoundAfter(std::string_view sound, float seconds);

    void CloseClickHandler();
    void PlayClickHandler();
    void PlayChallengeClickHandler();

    static constexpr float kHardLevelFrameY = -69.f;

private:
    engine::Routine HatSound(std::string_view sound, float seconds);
};

class ScrollFriendRankView;

class LevelInfoPopup final : public PopupBase<LevelInfoPopup> {
public:
    static constexpr int MAX_GOAL_COUNT = 4;
    static constexpr int kMove3Item = 8;
    static constexpr int kUFOItem = 6;
    static constexpr int kTurtleItem = 7;

    engine::Ref<UILevelInfo> uiLevelInfo;
    engine::Ref<ScrollFriendRankView> friendStrip;   // the level's friend scores, under the body
    bool isHardLevel = false;
    std::optional<HardLevelInfo> hardLevelInfo;
    // The costume effect display (filled with the costume effect).
    engine::Ref<engine::GameObject> CostumeItemShowObjec;
    engine::Ref<engine::GameObject> CostumeClaimObject;
    engine::Ref<engine::Text> CostumeButtonTimeText;
    engine::Ref<engine::Image> CostumeImage;
    engine::Ref<engine::Image> CostumeItemImage;
    engine::Ref<engine::GameObject> NoneButtonObject;
    bool isZeroCostumeTimeCheck = false;
    int nowCostumeId = 0;
    bool isClickItemClaim = false;
    CostumeInfo costumeInfo; // read at each opening
    float defaultButtonSize_x = 130.f;
    float defaultButtonSize_y = 131.f;
    bool isADFrame = false;
    engine::RoutineHandle freeTurtleEffect; // nothing starts one; the turtle tutorial stops it
    int nowLevel = 0;
    bool isAdEventListened = false;
    bool isShowAd = false;
    float hatOffSoundDelay = 0.8f;
    bool initInGameFinished = false;
    bool isTuto = false;
    bool isTutoMove3 = false;
    bool isTutoUFO = false;
    bool isTutoTurtle = false;
    bool isTutoPlayButton = false;
    TutorialInfo_Json currentTuto;

    static void BuildTemplate(engine::GameObject& root);

    // ---- opening and filling ----
    void ShowPopup(int level);
    bool IsTweening() const { return isTween; }
    void InitPopup(int level);
    // A null text takes the level record's goals; a level without a record shows none.
    void InitGoal(int level, std::optional<std::string_view> newGoalData);
    void InitChallengeMode(int level);
    int GetCurrentLevel() const;
    bool IsLobbyScene() const;
    bool IsInGameScene() const;
    void SubscribeButtonEvents();
    void UnsubButtonEvents();
    void implInitPopupLobby() {}
    void implInitPopupIngame();

    // ---- buttons and the play press ----
    void OnCloseClick();
    void OnPlayClick();
    void OnChallengeClick();
    void Play();
    void GameStartButton_Lobby();
    void GameStartButton_InGame();
    void StartOrStepAside(bool inLobby);
    void FacebookAppEvent();
    // Without a life: the life shop (7) when the first empty-lives gift was had, else the free
    // life (26), queued; the caller queues the popup that comes back after it first.
    static void QueueNoLifeOffer(bool inLobby);
    // The new player's funnel step of the play press; empty outside levels 5 to 20.
    static std::string PlayFunnelStep(int level);

    // ---- the four ways out ----
    void Close();         // the close button, the back key, other subsystems: clears the choice
    void Close2();        // play scene: stepping aside for another popup
    void CloseAfterAD();  // lobby: stepping aside for another popup
    void CloseToPlay();   // the play press

    // ---- start boosters ----
    void AddMoveButton();
    void AddWildButton();
    void AddTurtleButton();

    // ---- tutorials and the costume effect (LevelInfoPopupTutorial.cpp) ----
    bool IsTutorial() const { return isTuto; }
    bool IsMoveTutorial() const { return isTuto && isTutoMove3; }
    bool IsUFOTutorial() const { return isTuto && isTutoUFO; }
    bool IsTurtleTutorial() const { return isTuto && isTutoTurtle; }
    bool IsPlayButtonTutorial() const { return isTuto && isTutoPlayButton; }
    // The end of the lobby half of each opening; the result becomes isTuto.
    bool CheckTutorial();
    void ActiveTutorialObject(bool active);
    // A tutorial row at location 0 for the level being played names the play button.
    bool InGameTutorialCheck() const;
    void CheckCostumeEffect();
    void ClickCostumeClaimButton();
    void CompleteClaimItem(const CostumeReward& reward);
    void FailedClaimItem(int code);
    // The charge time into CostumeButtonTimeText.
    void RemainSaleTimeCal(int seconds);
    // Each frame after the buff countdowns.
    void UpdateCostumeCountdown();

    // ---- the advertised slot and the one-clear hat (LevelInfoPopupAD.cpp) ----
    // Step 2 of InitPopup: the four-slot layout with the advertised booster, or three slots.
    void ChooseSlotLayout();
    void SetADButtonFrame();
    void SetNoADButtonFrame();
    // The four slots are offered for `level`: a player who never paid, ads not blocked, the
    // unlock level reached, this level failed often enough in a row, an allowance (or none
    // needed) and a video loaded.
    static bool IsAdBoosterOffered(int level);
    // What the offer reads of one road (the level road here, the treasure road in popup 51).
    struct AdBoosterRoad {
        int unlockLevel = 0;
        int lastFailedLevel = 0;
        int lastFailedCount = 0;
        int allowance = 0; // the saved count of videos left, read unless they are unlimited
    };
    static bool AdBoosterAllowed(const AdBoosterRoad& road, int level);
    // The attribution event of a video started or watched for an ad booster, from `scene`.
    static void TrackAdVideo(std::string_view name, std::string_view scene);
    // An earned ad booster's start flag: 3 TNT, 2 rocket, 1 boomerang, others none.
    static void SetAdBoosterFlag(int id);
    // The picture of ad reward `id`, and of the reward box an offer shows.
    static std::string AdRewardSprite(int id);
    static std::string AdRewardBoxSprite();
    void OnShowAdButtonClick();
    // The steps both video buttons share: none while animating or watching, the blocked-ads notice,
    // nothing before a video is loaded; else the result goes to `onResult` and the ads come back.
    AdManager* BeginAdWatch(void (LevelInfoPopup::*onResult)(bool));
    // Plays the video with the 2 s guard against a second press.
    void PlayAdWithGuard(AdManager& ads);
    void RewardVideoResult(bool success);
    void OnAdBlocked();
    void AdLoadFailed(const std::string& message);
    void RegisterAdEvent();
    void UnregisterAdEvent();
    void OnReportToServerSuccess();
    void OnReportToServerFail();
    void OnShowAd3MoveButtonClick();
    void Reward3MoveVideoResult(bool success);
    // The hat animators' flag: "LevelInfoHat" and the step (at most 3), "_Idle" unless rising.
    static std::string HatFlag(int step, bool rising);
    // The play-scene hat, once per opening (initInGameFinished).
    void InitOneClearBoosterAtInGame();
    // The open completion's hat; false when no hat applies (the play button's idle runs then).
    bool StartOneClearHat();

protected:
    void OnPopupAwake() override;
    void Update() override;

private:
    struct Booster {
        int itemID;
        engine::Ref<UILevelInfoBooster> UILevelInfo::*view;
        bool* useFlag;
        bool* adviceFlag;
        bool LevelInfoPopup::*tutorialFlag;
        const char* tutorialClicked; // the funnel step's text after the two-digit number
    };
    static const Booster kBoosters[3]; // move+3, UFO, turtle
    static bool BuffOn(int itemID);

    void TweenComp();
    // The item shop of this scene lands its boosters' goods on this popup's three booster views.
    void SetItemShopLandingPoints() const;
    // Queues this popup behind `popupID` and steps aside, keeping the booster choice.
    void StepAsideFor(int popupID);
    engine::Routine ShowAdGuard();
    engine::Subscription adResult_;
    engine::Subscription adLoadFailed_;
    engine::RoutineHandle showAdGuard_;
    engine::Tween adButtonBounce_;
    void BaseClosePopupCompleted();
    void CloseCompleted();
    void Close2Completed();
    void CloseAfterADCompleted();
    void CloseToPlayCompleted();
    void InitBoosters();
    void PressBooster(const Booster& booster);
    void UpdateBuffCountdowns();
    void ShowBestItemHint();
    void ReportStartItemAdvice();
    // The scene's bars and blocker in the play scene.
    void ShowInGameBars(bool show);
    UILevelInfoBooster* ViewOf(const Booster& booster) const;
    bool TutorialOf(const Booster& booster) const { return isTuto && this->*(booster.tutorialFlag); }
};
