#pragma once
// Popup 51, the pre-level popup of the treasure road. It shows the five balls with the one about
// to be played, the three start boosters (three moves, UFO, turtle) and, after repeated fails of
// the same treasure level, a rewarded video that grants one extra booster for that level. Its
// play button takes a life and starts the treasure level through the loading screen.
//
// One class serves the lobby and the play scene (a retry) and branches on
// GameGlobalData::CURRENT_SCENE. Before it hands over to a shop, a video's result or a notice it
// queues itself again, so it comes back afterwards (the queue hands out the last id first). A
// plain close clears the boosters' choice and, in the play scene, leaves the level for the lobby.
#include <array>
#include <string>

#include "core/popup/PopupBase.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Renderers.h"
#include "engine/Routine.h"
#include "engine/Subscription.h"
#include "engine/Tween.h"
#include "engine/UIControls.h"

struct tBoxGameInfo_Json;

class TreasureBoxLevelInfoPopup final : public PopupBase<TreasureBoxLevelInfoPopup> {
public:
    static constexpr int kBalls = 5;
    static constexpr int kMove3Item = 8;
    static constexpr int kUFOItem = 6;
    static constexpr int kTurtleItem = 7;
    static constexpr int kDefaultUnlockLevel = 28;

    // ---- frame ----
    engine::Ref<engine::Text> levelText;
    engine::Ref<engine::Text> GoalText;

    // ---- booster buttons ----
    engine::Ref<engine::GameObject> MoveObject; // the plain booster art
    engine::Ref<engine::GameObject> UFOObject;
    engine::Ref<engine::GameObject> TurtleObject;
    engine::Ref<engine::GameObject> trADButton; // the four button rectangles
    engine::Ref<engine::GameObject> trMoveButton;
    engine::Ref<engine::GameObject> trUFOButton;
    engine::Ref<engine::GameObject> trTuttleButton;
    engine::Ref<engine::GameObject> goADButton_bottom; // the watch part of the ad button
    engine::Ref<engine::Text> MoveText;                // owned counts
    engine::Ref<engine::Text> UfoText;
    engine::Ref<engine::Text> TurtleText;
    engine::Ref<engine::GameObject> MoveObjectPlus; // the plus marks
    engine::Ref<engine::GameObject> UFOObjectPlus;
    engine::Ref<engine::GameObject> TurtleObjectPlus;
    engine::Ref<engine::GameObject> MoveCheck; // the selection marks
    engine::Ref<engine::GameObject> UfoCheck;
    engine::Ref<engine::GameObject> TurtleCheck;

    // ---- goal display, hidden on the treasure road ----
    std::array<engine::Ref<engine::GameObject>, 4> Collect{}; // Collect_1 … Collect_4

    engine::Ref<engine::GameObject> IconMove;
    engine::Ref<engine::GameObject> IconUFO;
    engine::Ref<engine::GameObject> IconTuttle;
    engine::Ref<engine::GameObject> itemUnLock1; // lock overlays: move, UFO, turtle
    engine::Ref<engine::GameObject> itemUnLock2;
    engine::Ref<engine::GameObject> itemUnLock3;
    engine::Ref<engine::Image> moveBackGroundImage; // tinted while chosen
    engine::Ref<engine::Image> ufoBackGroundImage;
    engine::Ref<engine::Image> turtleBackGroundImage;
    engine::Ref<engine::GameObject> SelectFX1;
    engine::Ref<engine::GameObject> SelectFX2;
    engine::Ref<engine::GameObject> SelectFX3;
    // Where the item shops fly bought boosters to.
    engine::Ref<engine::GameObject> move3Pos;
    engine::Ref<engine::GameObject> ufoPos;
    engine::Ref<engine::GameObject> turtlePos;
    std::string strID_LevelID = "Popup_Title_Treasure_Level";

    // ---- the ad booster ----
    engine::Ref<engine::GameObject> adCheck;  // earned mark
    engine::Ref<engine::GameObject> SelectFX0; // earned effect
    engine::Ref<engine::Image> boosterIcon;
    engine::Ref<engine::Image> boosterBG;
    engine::Ref<engine::Button> adButton; // the ad button itself, disabled once a booster is earned
    // The player level from which the ad booster can be offered (the ad list's row of type 9).
    int unlockLevel = kDefaultUnlockLevel;
    float defaultButtonSize_x = 130.f;
    float defaultButtonSize_y = 131.f;

    // ---- free-buff display ----
    engine::Ref<engine::GameObject> FreeItem3Object; // turtle
    engine::Ref<engine::GameObject> FreeTurtleFX;
    engine::Ref<engine::GameObject> FreeTurtleObj;
    engine::Ref<engine::Text> FreeTurtleText;
    engine::Ref<engine::GameObject> FreeItem2Object; // UFO
    engine::Ref<engine::GameObject> FreeUFOObj;
    engine::Ref<engine::Text> FreeUFOText;
    engine::Ref<engine::GameObject> FreeItem1Object; // rocket (three moves)
    engine::Ref<engine::GameObject> FreeRocketObj;
    engine::Ref<engine::Text> FreeRocketText;

    // ---- progress ----
    std::array<engine::Ref<engine::GameObject>, kBalls> ClearBallObject{};
    std::array<engine::Ref<engine::GameObject>, kBalls> NoneClearBallObject{};
    std::array<engine::Ref<engine::GameObject>, kBalls> ClearCheckObject{};

    int nowLevel = 0;     // the treasure level the popup was opened for
    bool isShowAd = false; // a video was started less than 2 s ago

    static void BuildTemplate(engine::GameObject& root);

    // ---- opening and the ways out ----
    void ShowPopup();
    void Close();
    // Steps aside for the popup queued in front of it, keeping the boosters' choice.
    void CloseAfterAD();
    bool IsTweening() const { return isTween; }
    // Prepares the balls, the ad button and the goal display for treasure level `level`.
    void InitPopup(int level);
    void SetADButtonFrame();
    void SetNoADButtonFrame();

    // ---- buttons ----
    void LevelStartButton();
    void ClickMoveItemButton();
    void ClickUFOItemButton();
    void ClickTurtleItemButton();
    void OnShowAdButtonClick();
    void RewardVideoResult(bool success);

    // ---- rules others read ----
    // The earned ad booster of a treasure level, 0 when none.
    static int EarnedBoosterID(int level);
    // The ad booster is offered for treasure level `level` (never paid, ads not blocked, the
    // player at `unlockLevel`, that level failed often enough in a row, an allowance or none
    // needed, a video loaded).
    static bool IsAdBoosterOffered(int level, int unlockLevel);
    // The ad list's unlock level of the ad booster, or 28 without a row of type 9.
    static int UnlockLevelFromAdList();
    // The treasure level record whose gid is `level`, or none.
    static const tBoxGameInfo_Json* FindLevelRecord(int level);

    // The free-turtle highlight; nothing in the game starts it.
    engine::Routine FreeTurtleHighlight();

protected:
    void OnPopupAwake() override;
    void Update() override;

private:
    struct Booster {
        int itemID;
        engine::Ref<engine::GameObject> TreasureBoxLevelInfoPopup::*plain;
        engine::Ref<engine::GameObject> TreasureBoxLevelInfoPopup::*plus;
        engine::Ref<engine::GameObject> TreasureBoxLevelInfoPopup::*check;
        engine::Ref<engine::GameObject> TreasureBoxLevelInfoPopup::*selectFX;
        engine::Ref<engine::GameObject> TreasureBoxLevelInfoPopup::*lock;
        engine::Ref<engine::Image> TreasureBoxLevelInfoPopup::*background;
        engine::Ref<engine::Text> TreasureBoxLevelInfoPopup::*count;
        bool* useFlag;
        bool* itemUseFlag;
    };
    static const Booster kBoosters[3]; // move, UFO, turtle
    static bool BuffOn(int itemID);
    static int OwnedCount(int itemID);

    bool InLobby() const;
    void PressBooster(const Booster& booster);
    void RefreshBoosterCounts();
    void UpdateFreeBuffs();
    void StepAsideFor(int popupID);
    void TweenComp();
    void TweenCompClose();
    void TweenCompCloseToPlay();
    void TweenCompCloseAfterAD();
    void SetItemShopLandingPoints() const;
    engine::Routine ShowAdGuard();

    engine::Subscription adResult_;
    engine::RoutineHandle showAdGuard_;
    engine::Tween adButtonBounce_;
};
