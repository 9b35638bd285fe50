#pragma once
// The lobby scene's component: where the title hands over after login and where every level
// returns. It runs the scene-start sequence, collects the start-up popup candidates and orders
// them once a run, pumps the popup queue one popup a frame, answers the back key, starts levels
// from the map and keeps the top bar (lives, coins, medals, countdowns) current every frame.
//
// One lobby per scene load (Singleton<Lobby>); what must outlive a visit lives in
// GameGlobalData, NetworkManager or the device store.
#include <functional>
#include <string>
#include <vector>

#include "core/Singleton.h"
#include "engine/Canvas.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Renderers.h"
#include "engine/Routine.h"
#include "engine/Subscription.h"
#include "engine/Tween.h"
#include "engine/UIControls.h"
#include "core/records/AWSChallengeInfo.h"
#include "core/records/PopupViewCount.h"

class MiniMap;
class UIEventSaleBtn;
class UIOneTryBtn;

class Lobby : public Singleton<Lobby> {
public:
    static constexpr std::string_view kSceneName = "Lobby";

    // The scene's lobby when one stands; never makes one (callers outside the lobby use this).
    static Lobby* Existing();

    // ---- start-up and popup state ----
    std::vector<int> FirstShowPopupList;  // start-up candidates; duplicates allowed
    bool LobbyStartComplete = false;      // the scene-start sequence has run to its end
    bool waitUpdatePopups = false;        // the pump shows nothing while set
    bool isAlreadyShowQuestPopup = false; // the quest check runs once per lobby
    std::vector<std::function<void()>> OnDestroyActions;
    int prevGachaButtonSibilingIndex = 0;
    bool repeatStop = false;
    bool IsActiveGachaTutorial = false;

    // Per-popup views left; counting is off unless the scene turns it on.
    PopupViewCountList listPopupViewCount;
    bool isSessionStartPopup = false;

    // ---- scene objects (set by the scene) ----
    engine::Ref<engine::GameObject> PopupBlocker;
    engine::Ref<engine::GameObject> LoadingBlocker;
    engine::Ref<engine::GameObject> LoadingTextAni;
    engine::Ref<engine::GameObject> PopupRoot;
    engine::Ref<MiniMap> map; // the stage overview (MiniMap::Build); none in a lobby built without it

    // Top bar.
    engine::Ref<engine::Text> textLifeCount;
    engine::Ref<engine::GameObject> infiniteLifeObj;
    engine::Ref<engine::Text> textLifeTime;
    engine::Ref<engine::Text> textLifeTime_FULL;
    engine::Ref<engine::Text> textCoin;
    engine::Ref<engine::Text> textHonor;
    engine::Ref<engine::GameObject> CoinUI;
    engine::Ref<engine::GameObject> LifeUI;
    engine::Ref<engine::GameObject> HonorUI;
    engine::Ref<engine::Canvas> CoinUICanvas;  // the coin bar's own canvas
    engine::Ref<engine::Canvas> CoinCanvas;    // a second canvas of the coin bar
    engine::Ref<engine::Canvas> HonorUICanvas; // the medal bar's canvas
    engine::Ref<engine::GameObject> medalBuffObj;
    engine::Ref<engine::Text> medalBufftimeText;
    engine::Ref<engine::GameObject> messageCountObject;
    engine::Ref<engine::GameObject> SaleTimeObj;
    engine::Ref<engine::Text> SaleTimeText;
    engine::Ref<engine::Text> TboxTimeText;
    engine::Ref<engine::Text> TboxUITimeText;
    engine::Ref<engine::Text> TboxUnlockText;
    engine::Ref<engine::GameObject> HeartPos;
    engine::Ref<engine::GameObject> CoinPos;
    engine::Ref<engine::GameObject> MedalPos;
    engine::Ref<engine::GameObject> EarnParent;
    engine::Ref<engine::Image> imgHeartAlpha;
    engine::Ref<engine::Image> imgCoinAlpha;
    engine::Ref<engine::Image> imgMedalAlpha;
    bool showHeartAlpha = false;
    bool showCoinAlpha = false;
    bool showMedalAlpha = false;
    engine::Ref<engine::GameObject> BunnyAniObject;

    // Buttons and marks of the lobby (their behaviour comes with the feature buttons).
    engine::Ref<engine::GameObject> topBar;
    engine::Ref<engine::GameObject> bottomBar;
    engine::Ref<engine::Canvas> bottomBarCanvas;
    engine::Ref<engine::GameObject> leagueButton;
    std::vector<engine::Ref<engine::GameObject>> leagueGradeIcons; // four
    engine::Ref<engine::GameObject> questButton;
    engine::Ref<engine::GameObject> questButtonAni; // the quest button's attention animation
    engine::Ref<engine::GameObject> gachaButton;
    engine::Ref<engine::GameObject> gachaFreeMark;
    engine::Ref<engine::GameObject> gachaFreeAni;
    engine::Ref<engine::GameObject> gachaNormalAni;
    engine::Ref<engine::GameObject> gachaTutorialOverlay;
    engine::Ref<UIOneTryBtn> uiOneTryBtn; // the one-clear streak's button
    engine::Ref<engine::GameObject> UINoticeBtn;
    engine::Ref<UIEventSaleBtn> uiSaleBtn; // the event-sale button's view
    engine::Ref<engine::GameObject> fanPageButton;
    engine::Ref<engine::GameObject> crossPromotionButton;
    engine::Ref<engine::Image> crossPromotionIcon;
    engine::Ref<engine::GameObject> treasureButton;
    engine::Ref<engine::GameObject> treasureLock;
    engine::Ref<engine::GameObject> challengeButton;
    engine::Ref<engine::GameObject> miniMapButton;
    engine::Ref<engine::GameObject> miniMapFrame;
    engine::Ref<engine::GameObject> devLabel;
    engine::Ref<engine::Text> devLabelText;
    engine::Ref<engine::GameObject> CheatGameObj; // the developer panel
    engine::Ref<engine::GameObject> CheatListObj; // its list of test buttons
    engine::Ref<engine::GameObject> popupTestObj; // the panel's page of popup tests
    engine::Ref<engine::Toggle> toggleQuestReward2;
    engine::Ref<engine::Toggle> toggleForcePurchaseFail;
    engine::Ref<engine::GameObject> levelMapLight;
    engine::Ref<engine::GameObject> treasureLight;
    engine::Ref<engine::GameObject> levelMap;    // the map area ("Lobby II" fills it)
    engine::Ref<engine::GameObject> treasureMap; // the treasure map's area

    // ---- scene start (the order is the documented one) ----
    void InitPopupManagement(); // the per-day session count, once a run
    void SyncLocalFlagData();
    void SyncMirelDailyTutorialLocalData();
    // The daily mission's driver (LobbyDailyMission.cpp): its check at each scene start and
    // when the network is back, the end of its start effect, and gifts once the screen is free.
    void StartDailyMission();
    void UpdateDailyMission();
    void InitOptimoveTargeting();
    void CheckOptimoveTargetingPlayCount();
    void CheckEventSale();
    void CheckEventSalePopups();   // start-up step 36: the sale, its reward or the starter pack
    void CheckWelcomebackEvent();
    void CheckWelcomeBackOver7Days();
    void OnGetWelcomebackOver7DaysInfo();
    void FailGetWelcombackOver7DaysInfo();
    void InitOneClear();
    void SetOncClearButtonLock(bool bLocked);
    void OnOneClearEventFinished();
    void CheckOneClearOneDay();
    void InitNotice();
    void CheckNotice();
    // The notice button: the notices open at once while no popup is on screen.
    void OnClickNotice();
    void CheckFanPage();
    void InitCrossPromotion();
    void CheckCrossObj(bool isActive);
    void CheckReviewPopup();
    void ShowSendHeartPopup();
    void ShowFBInducementPopup();
    void ShowFacebookLoginSuccessPopup();
    void CheckQuestPopup();
    void CheckOneDayQuestPopup();
    void CheckCompleteQuestForLobby();
    void CheckQuestTutorial();
    void Set3QuestsComplete();
    void ShowBunnyQuestPopup();
    void StageProgress();
    void CheckClosetStatus();
    void CheckTresureButton();
    void SetTreasureButtonLock(bool bLocked);
    void CheckTbox();
    void CheckCoinSaleForLobby();
    void ShowStarterPackPopup();
    void CheckGachaTutorial();
    void CheckGachaStatus();
    void SetActiveGachaTutorial(bool bActive);
    bool IsAcceptedGDPR() const;
    void SaveAceptedPP();
    void InitLeague();
    void SetLeagueUI();
    void SetQuestButton(bool isActive);
    bool IsQuestActive() const;
    // A locked feature's press answers with a note naming the level that unlocks it.
    static void NoteUnlockLevel(int level);
    void ActiveTreasureMap(bool isActive);
    void SetUITreasure(bool isTreasure);
    void CilckTreasureBoxButton();
    void LeagueTimeAndTextShow();

    // ---- popup queue (per-frame pump, orderings) ----
    void CheckStartUpPopupList();
    void OrderingStartUpPopups();
    static void PushLastPopup(const std::vector<int>& listOrderTable, int popupID);
    void StartLevelEndPopupSequence();
    bool CanProceedEndPopupSequence() const;
    void OrderingLevelEndPopups();
    void AddFirstShowPopupList(int popupID);
    void CheckLeaguePopup(int popupID, bool isImediatlyShow);
    bool IsReadyForStartUpPopupSequence() const { return true; }
    // The start-up offer rule: a candidate before the first frame's ordering, queued after it.
    void OfferPopup(int popupID);

    // ---- shop and menu buttons (LobbyShopButtons.cpp) ----
    // Each press is dropped while the map walks, the pre-level popup animates or the
    // first-quest intro animates. The two shop buttons also work over the pre-level popup and
    // the other shops: the popup under them closes and is queued to come back after the shop.
    void ShowLifeShop();
    void ShowCoinShopPopup();
    void ShowOption();
    void ShowMessage();
    void ShowRanking();
    void ShowQuest();
    void ShowAskLife();

    // ---- the developer cheat panel (LobbyCheat.cpp) ----
    // The panel is in every build; developer builds show it from the options button, release
    // builds only after the staff path. Its test buttons check nothing and act at once.
    void ShowCheatList();
    void UpdateCheatToggles();
    void CloseAll();
    void CheatOnValueChangeQuestX2(bool value);
    void CheatOnValueChangePurchaseFail(bool value);
    void SetCoinRVSetting();
    void SetLifeRVSetting();
    void SetItemRVSetting();
    void SetInterstitialSetting();
    void ClickTestTNT();
    void ClickTestboomerang();
    void ClickTestRocket();
    void ClictMirelTurtle();
    void ClictUFO();
    void minusLife();
    void HeartButtonTest();
    void failneeew();
    void RefreshQuestButton();
    void pureButton();
    void CehcekUser();
    void refreshButton(int idx);
    void ClickResetFanPage();
    void ShowPopupTest();
    void ClosePopupTest();
    void ClickUnlockPopupTest(int idx);
    void TestClickLevel();
    void TestClickItemShop(int idx);
    void TestClickADRewardItem();
    void TestClickAdRewardHeart();
    void TestClickStarterPack();
    void TestClickConnetionLost();
    void TestClickFacebookLogin();
    void TestClickSuccessLogin();
    void TestClickLeagueStart();
    void TestClickLeagueReward();
    void TestClickLeagueInfo();
    void TestClickFreeLife();
    void TestClickMessageAlert();
    void TestClickReview();
    void TestClickAdExhaust();
    void TestClickLoading(int idx);
    void ClickTestAD();
    void ClickTestVideo();
    void TestFBAD();
    void RewardVideoResult(bool result);
    void testBuuton();
    void testLevel(int idx);
    void awsTest();
    void ClictAdTest1();
    void ClictAdTest2();
    void ClictAdTest3();
    void ClictAdTest4();
    void TestClickResetMirel();
    // The staff path of release builds (the options popup's test control): the panel on, with
    // the debug console started, or off again.
    void ToggleStaffCheatPanel();
    // Builds the hidden panel, its list, its popup page and both toggles under `canvas`.
    void BuildCheatPanel(engine::GameObject& canvas);

    // The map button: the mini-map event with the player's stage, the click, the overview opened.
    void OnMapShowButtonClick();

    // ---- level start ----
    void GameStart(int level, bool isShowFBLogin, bool moveOnNextLevel);
    void CheckStarterpackPopup();
    void CheckSharePopup();

    // ---- view counts ----
    void DecreseViewCount(int popupName);

    // ---- top bar and counters ----
    void SetTopUI();
    void UpdateCoinUI();
    void UpdateMessageCount();
    void RemainSaleTimeCal(int time);
    void RemainTBoxTimeCal(int time);
    void SetTopUIDepth(int idx);
    void HeartAlphaInEffect(float toAlpha);
    void CoinAlphaInEffect(float toAlpha);
    void MedalAlphaInEffect(float toAlpha);
    void HeartAlphaOutEffect();
    void CoinAlphaOutEffect();
    void MedalAlphaOutEffect();
    void AlphaInEffect(engine::Image* image, float toAlpha);
    void AlphaOutEffect(engine::Image* image);
    engine::Routine timer(float time, std::function<void()> OnFinish);
    void BunnyAniMation();

    // The countdown texts, also used by the league button.
    static std::string SaleTimeText_(int seconds);
    static std::string TBoxTimeText_(int seconds);

    // Network-wait display of the lobby (NetworkManager::ShowLoadingAnimation).
    void ShowLoadingAnimation(bool show, bool useLoadingBlocker);

    // ---- timed routines ----
    engine::Routine WaitForLobbyStartComplete(std::function<void()> OnCompleted);
    engine::Routine WaitQuestionPopupClose();
    engine::Routine StartQuit();
    engine::Routine WaitForAllPopupClose();
    engine::Routine showAutoLevelPopup();
    void OnLocaleChange();

    // The tablet layout applies when width / height, rounded to 3 decimals, is 0.75.
    static bool IsTabletRatio(int width, int height);

    // ---- feature, league and treasure buttons ----
    // Where the fan-page button leads (https only); empty keeps the button hidden.
    static constexpr std::string_view kFanPageUrlSetting = "lobby.fan-page-url";
    // The setting's address when it is an https one; empty otherwise (a warning for any other form).
    static std::string FanPageUrl();

    // Quest button: its lock badge, the badge's text and the button's own label.
    engine::Ref<engine::GameObject> questUnlockLVObject;
    engine::Ref<engine::Text> questUnlockText;
    engine::Ref<engine::GameObject> questTextObject;
    engine::Ref<engine::GameObject> costumeButton; // the closet
    engine::Ref<engine::GameObject> costumeNewMark; // its "new" mark (CheckClosetStatus)
    engine::Ref<engine::Text> txtChallengeReaminTime;

    // League button: lock badge and its text, picture, rank, countdown and its frames.
    engine::Ref<engine::GameObject> legueUnlockLVObject;
    engine::Ref<engine::Text> legueUnlockText;
    engine::Ref<engine::Image> leagueImage;
    engine::Ref<engine::Text> leagueRankingText;
    engine::Ref<engine::Text> timeText;
    engine::Ref<engine::GameObject> clockFrame;
    engine::Ref<engine::GameObject> beginnerFrame;
    engine::Ref<engine::GameObject> contestOverFrame;
    engine::Ref<engine::Text> medalAniText; // "+" and the medals of the last clear, over the league button

    // Treasure button's picture and the treasure map's own bar.
    engine::Ref<engine::Image> treauseImage;
    engine::Ref<engine::GameObject> tBoxUIObject;

    int remainTime = 0;            // seconds left of the running league
    bool contestOverFlag = false;  // the league was just found over: the next frame switch shows the over frame
    bool isCheckLeagueForTrasure = false; // the league check ran on leaving the treasure map in this lobby

    // Feature presses.
    void ClickGachButton();
    void ClickCostumeButton();
    void OnEventSaleRemainTimeChange(int secondsLeft);
    void OnClickEventSaleButton();
    void OnClickFanPageButton();
    void ClickCrossPromotion();
    void OnAWSChallengeClick();
    void AwsChallengeOnStart();
    void CheckAWSChallenge();
    void SetupChallengeButton();
    void SetupShowChallengePopup();
    bool IsAWSChallengeON() const;
    void GetChallengeRewardURL(MOMENT_TYPE moment);
    void SetDailyButton(bool isActive);

    // League button.
    void RemainLeagueTimeCal(int time);
    void SetLeagueButton(bool isActive);
    void LeagueButton();
    // The level from which the league button shows: the option, never below 16.
    static int LeagueShowLevel();

    // Treasure button: the press that switches maps (CilckTreasureBoxButton above).

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void StartScene();
    void ConnectNetwork();
    void ApplyTabletLayout();
    void HandleKeys();
    engine::Routine BunnyRoutine();
    engine::RoutineHandle heartAlphaWait_;
    engine::RoutineHandle coinAlphaWait_;
    engine::RoutineHandle medalAlphaWait_;
    engine::Tween heartAlphaTween_;
    engine::Tween coinAlphaTween_;
    engine::Tween medalAlphaTween_;
    engine::Tween otherAlphaTween_;
    std::vector<engine::Subscription> oneClearSubscriptions_;
    int oneClearClick_ = 0; // the button's press binding
    std::vector<engine::Subscription> challengeSubscriptions_;
    engine::RoutineHandle leagueCloseWait_;
    engine::Tween& TweenOf(engine::Image* image);
    void AlphaIn(engine::Image* image, engine::Tween& tween, float toAlpha);
    void AlphaOut(engine::Image* image, engine::Tween& tween);
    void AlphaOutAfterWait(engine::Image* image, engine::Tween& tween, engine::RoutineHandle& wait, bool& shown);
};
