#pragma once
// The in-level tutorial of the early levels: the server's step rows of the frontier level,
// shown one after the other over the board (a guide with a line of text, a dimmed screen with
// some cells, the goals or the moves left visible, a finger or an arrow, an item given for
// free) while taps go only where the step allows. One per play scene.
//
// Rows are server data and checked as they are read: a cell outside the board is skipped, a
// missing step ends the sequence as its last step would, so the start boosters still come.
#include <array>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "board/ITEM_TYPE.h"
#include "core/Singleton.h"
#include "core/records/TutorialRecords.h"
#include "engine/Renderers.h"
#include "engine/Routine.h"

namespace engine {
class GameObject;
}

class IngameTutorialManager : public Singleton<IngameTutorialManager> {
public:
    using Cell = std::pair<int, int>;

    // Local y of the tap hint, and the one it takes when a highlighted cell would sit under it.
    static constexpr float kTabHintY = 42.f;
    static constexpr float kTabHintLowY = -433.f;
    // The board's dimmer sorts above every plain block and under a raised one.
    static constexpr int kDimmerOrder = 0;
    static constexpr int kPointerOrder = 60;

    // ---- the overlay; built by the component when the scene wires none ----
    engine::Ref<engine::GameObject> Switch;
    engine::Ref<engine::GameObject> blocker;      // a board step's dimmer (world, under raised cells)
    engine::Ref<engine::GameObject> blockerHud;   // goes with it over the HUD's bars
    engine::Ref<engine::GameObject> blockerGoal;  // everything dimmed but the goals
    engine::Ref<engine::GameObject> blockerMove;  // everything dimmed but the moves
    engine::Ref<engine::GameObject> frame;
    engine::Ref<engine::GameObject> character0;
    engine::Ref<engine::GameObject> character1;
    engine::Ref<engine::GameObject> character2;
    engine::Ref<engine::Text> textName;
    engine::Ref<engine::Text> textTutorial;
    engine::Ref<engine::GameObject> tabObject;
    engine::Ref<engine::GameObject> finger;
    engine::Ref<engine::GameObject> arrow;
    engine::Ref<engine::GameObject> topPos;
    engine::Ref<engine::GameObject> botPos;
    engine::Ref<engine::GameObject> iconArrow;
    engine::Ref<engine::GameObject> itemPunchGun;
    engine::Ref<engine::GameObject> itemDartHor;
    engine::Ref<engine::GameObject> itemDartVer;
    engine::Ref<engine::GameObject> itemShuffle;

    // ---- the sequence ----
    std::vector<TutorialInfo_Json> current_tutorials;          // the steps of this level
    std::optional<TutorialInfo_Json> current_order_tutorial;   // the current step; none outside a sequence
    int current_index = 0;                                     // 0 while no sequence runs
    std::function<void()> onCompleted;
    std::vector<Cell> touch_positions;                         // the current step's allowed cells
    bool touchLock = false;                                    // the step still waits for its delay
    bool isItemUseStep = false;                                // the free item was picked
    int freeItem = -1;                                         // the item given free in this sequence

    // Steps of the frontier level, placing a start-booster lesson's booster on the way; the
    // argument is not consulted (the level played and the level reached decide).
    int CheckTutorial(int gid);
    // The next step, or the end of the sequence (then onCompleted).
    void ShowNextTutorial(std::function<void()> onCompleted = {});
    bool IsTutorialState() const;
    // A current step that takes a tap anywhere: shown, and not waiting for a tap on a cell.
    bool IsAnyTouchState() const;
    // The current step allows a tap on (x, y).
    bool IsTouchPossible(int x, int y) const;
    bool IsItemTutorial() const;
    // The running tutorial granted `type` for free.
    bool IsItemFreeLevel(ITEM_TYPE type) const;
    void ShowTutorialItem(int item);
    // The highlighted item's button: the item is picked for free and the next step shows.
    void ClickTutorialItem(int item);

    // Whether a sequence runs, whether it is an item step and the cells it lets a tap reach,
    // into the board's rules; after every step and whenever the session hands its own down.
    void HandDownRules() const;

    // The cells of a row's text: each "^" part with two "_" numbers, in order, as written
    // (also off the board: the reader decides). A part without two numbers is left out.
    static std::vector<Cell> ParseCells(std::string_view text);
    // One "x_y" cell; none without two numbers.
    static std::optional<Cell> ParseCell(std::string_view text);
    static bool OnBoard(const Cell& cell);
    // The funnel text of showing step `index` on `level`; empty on a level without one.
    static std::string FunnelText(int level, int index);

    // Builds the overlay under `root` and wires the fields above to it.
    void BuildOverlay(engine::GameObject& root);

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    engine::Routine StepRoutine();
    void ShowStep(const TutorialInfo_Json& step);
    void PlaceTextAnchors(const TutorialInfo_Json& step);
    void SetFingerOrArrowPosition(const TutorialInfo_Json& step);
    void SetCoordination(const TutorialInfo_Json& step);
    void ResetCoordination();
    void SetTouchPositions(const TutorialInfo_Json& step);
    void HideItemHighlights();
    void SendFunnelEvent() const;
    void SetBoardTouchLock(bool isLock) const;
    // The cells of `text` on the board; the others are skipped with a warning.
    static std::vector<Cell> BoardCells(std::string_view text, std::string_view field, const TutorialInfo_Json& row);
    engine::GameObject* ItemHighlight(int item) const;

    engine::RoutineHandle stepRoutine_;
    std::vector<Cell> raisedCells_; // what SetCoordination raised, for the reset
};
