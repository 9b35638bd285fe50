#pragma once
// The level's heads-up display: level number, moves with the few-moves style and pulse,
// score with its gauge and trophy marks, goal icons with counts and checks, the item bar,
// the option and finale-skip buttons, the shuffle banner and the crystal-mode intro. It
// holds no rules: the level session decides every value and calls it. One per play scene.
//
// Without a HUD wired by the scene, the component builds its own on a screen canvas of the
// 720 × 1280 design resolution: the HUD on top, the item bar at the bottom and the board's
// 720 × 720 band between them (a world camera of orthographic size 8 centred on the board).
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "core/Singleton.h"
#include "engine/Math.h"
#include "engine/Renderers.h"
#include "engine/Routine.h"
#include "engine/Tween.h"

struct IngameGoalCode;

// The parts of one item slot, bound by name each time the bar is set up.
struct UIBottomItem {
    engine::Ref<engine::GameObject> objUnlock;     // lock overlay
    engine::Ref<engine::Text> textUnlock;          // its level label
    engine::Ref<engine::GameObject> objBtnAdd;     // buy more, at count 0
    engine::Ref<engine::GameObject> objBtnItemCnt; // count badge
    engine::Ref<engine::Text> textItemCnt;
    engine::Ref<engine::GameObject> objBtnFree;    // the tutorial's free mark
};

class IngameUIManager : public Singleton<IngameUIManager> {
public:
    static constexpr float GAUGE_X_START = 326.9f; // local x of the gauge's two ends
    static constexpr float GAUGE_X_END = 469.9f;
    static constexpr float kGaugeStepPerFrame = 0.005f; // the gauge rises per frame, not per second
    static constexpr int kFewMoves = 5;
    static constexpr int kItemSlots = 4;

    std::array<engine::Ref<engine::GameObject>, 4> objGoals; // layout of n goals at n − 1
    int goalNum = 0;
    std::array<engine::Ref<engine::Text>, 4> goalCounts;
    std::array<engine::Ref<engine::GameObject>, 4> goalChecks;
    engine::Ref<engine::Text> textLevel;
    engine::Ref<engine::Text> textMove;  // more than 5 moves
    engine::Ref<engine::Text> text5Move; // 5 or fewer
    engine::Ref<engine::Text> textScore;
    engine::Ref<engine::Image> imageScoreGauge;
    std::array<engine::Ref<engine::GameObject>, 3> objScoreIcons; // marks on the gauge
    std::array<engine::Ref<engine::GameObject>, 3> objTrophys;
    std::array<engine::Ref<engine::GameObject>, 3> fxMedals;
    engine::Ref<engine::GameObject> fxTrophy;
    int getTrophy = -1;                  // highest trophy reached, 0..2
    std::array<int, 3> goalScores{};     // bronze, silver, gold
    float fillGauge = 0.f;
    bool fillScore = false;
    std::array<engine::Ref<engine::GameObject>, kItemSlots> objItems;
    std::array<UIBottomItem, kItemSlots> uiBottomItems;
    engine::Ref<engine::GameObject> objShuffleText;
    bool isShuffleTextMoving = false;
    engine::Ref<engine::GameObject> uiBot;
    engine::Ref<engine::GameObject> uiOption;
    engine::Ref<engine::GameObject> objMapNote; // why a new player's first levels have no way out
    engine::Ref<engine::GameObject> btnSkip;
    engine::Sequence sText5Move;
    engine::Ref<engine::GameObject> scoreDefaultMode;
    engine::Ref<engine::GameObject> scoreCrystalMode;
    engine::Ref<engine::GameObject> crystalIntroFX;
    std::array<engine::Ref<engine::Text>, 3> questText;
    std::vector<engine::Ref<engine::GameObject>> btnTempClear;
    engine::Ref<engine::GameObject> btnTempFail;

    void SetLevel(int level);
    void SetMove(int move, bool isAdd);
    void Stop5MoveTween();
    void SetScore(int score);
    void SetGoalIcon(int bronze, int silver, int gold);
    void SetScoreMode();
    void SetGoalNum(int num);
    void SetGoal(int slot, const IngameGoalCode& goal);
    void SetGoalCount(int slot, int count);
    void InitBottomItems();
    void SetBottomItems();
    void UpdateItemCount(int iid);
    // World position of item slot `index`; slot 0 for an index outside 0..3.
    engine::Vector3 GetItemButtonTransform(int index) const;
    void ShowTutorialItem(int iid);
    void ShowBotUI(bool isShow);
    void ShowOptionBtn(bool isShow);
    // Says for a few seconds that the map opens after the first levels, which have no options menu.
    void ShowMapNote();
    static constexpr double kMapNoteSeconds = 3.0;
    void ShowBtnSkip(bool isShow);
    void DoShuffle();
    // Crystal-challenge levels only: the intro, the level music, then onFinish.
    void ShowChallengeFX(std::function<void()> onFinish);
    void SetQuestText(int slot, int qid, int count);
    void SetTempClearButton();
    void SetTempFailButton();

    // The item slot of an in-level item id (2..5), −1 for any other.
    static int SlotOfItem(int iid);

    // Builds the default HUD under `root` and wires this component's fields to it.
    void BuildHud(engine::GameObject& root);

protected:
    void Awake() override;
    void Update() override;

private:
    engine::Routine ShuffleText();
    engine::Routine BlinkTrophyFX();
    engine::Routine HideMapNote();
    engine::RoutineHandle mapNoteRoutine;
    void RefreshSlot(int slot, int count);
    // Where a UI object stands in the world, through the main camera; none off canvas or without one.
    static bool WorldPositionOf(const engine::GameObject& ui, engine::Vector3& out);
};
