// The in-level tutorial on the manual clock: which rows become steps, their order, the delay
// during which no tap lands, the finger and the arrow, the allowed cells, the free item, the
// funnel texts, and the rows that do not fit (a missing step, cells off the board).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "analytics/events/InitialLaunchFunnelManager.h"
#include "board/TileBase.h"
#include "board/TurnFixture.h"
#include "core/GameDataManager.h"
#include "core/locale/LocaleManager.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "session/IngameTouchManager.h"
#include "session/IngameTutorialManager.h"
#include "session/IngameUIManager.h"
#include "social/FacebookManager.h"

namespace {

using G = GameGlobalData;
using GAME_STATE = IngameStateManager::GAME_STATE;

// Builds one tutorial row that belongs to the board itself (location 0). The same cell list serves
// as both the highlighted cells and the cells that accept a tap, so a test that needs them to
// differ overwrites a field afterwards. The text key names level 1 whatever gid is passed, and the
// half-second start delay is the one PastDelay waits out.
TutorialInfo_Json Step(int gid, int order, int isAction, std::string cells = {}, std::string finger = {}) {
    TutorialInfo_Json row;
    row.location = 0;
    row.gid = gid;
    row.order = order;
    row.text_key = "Tutorial_Level1_Step" + std::to_string(order);
    row.is_action = isAction;
    row.coordination = cells;
    row.touch_position = cells;
    row.finger_position = std::move(finger);
    row.start_delay = 0.5;
    return row;
}

// Fixture for driving the tutorial by hand. SetUp lays out a small board with level 1 as both the
// reached and the played level. A test then fills Rows, calls Start, waits with PastDelay, taps
// cells and reads the manager's public state. The rows must be in place before Start, because that
// is when they are counted into steps.
class TutorialTest : public TurnFixture {
protected:
    void SetUp() override {
        TurnFixture::SetUp();
        // The text frame test looks up the main camera and converts board rows to screen pixels
        // through it, so the fixture has to provide one.
        engine::GameObject::Create("Main Camera")->AddComponent<engine::Camera>()->orthographicSize = 8.f;
        touch = IngameTouchManager::Instance();
        tutorial = IngameTutorialManager::Instance();
        touch->Unlock();
        // Twenty is the baseline for the move checks: a refused tap leaves 20, an accepted one
        // leaves 19.
        state->SetMoveCount(20, false);
        // Three reds on the left of the bottom row, then greens, a blue; more rows above.
        Layout({"BBGGRR", "GGBBYY", "RRRGGB"});
        h.StepFrame();
        // Reached and played level must agree, since CheckTutorial finds no steps for a replayed
        // level.
        Reach(1, 1);
        InitialLaunchFunnelManager::ResetForTest();
    }
    void TearDown() override {
        FacebookManager::ResetStaticsForTest();
        InitialLaunchFunnelManager::ResetForTest();
        TurnFixture::TearDown();
    }

    // Sets the two levels that decide whether a tutorial runs: the one the player has reached and
    // the one being played. With reached 5 and played 4 the level is a replay and gets no steps.
    static void Reach(int reached, int played) {
        GameDataManager::GameData()->userInfo.game_level = reached;
        G::NowPlayLevel = played;
    }
    // Hands out the live list by reference, so assigning to it replaces the rows the next
    // CheckTutorial call reads.
    static std::vector<TutorialInfo_Json>& Rows() { return GameDataManager::GameData()->tutorialList; }

    // The level session's start of a sequence: the steps, the first one, the board free.
    int Start() {
        const int steps = tutorial->CheckTutorial(G::NowPlayLevel);
        // Without steps the sequence is never started, so the completion is not registered and the
        // touch lock stays as it was.
        if (steps > 0) {
            // The callback given here is held for the whole sequence and runs when it ends,
            // whether after the last step or at a missing one. Later calls to ShowNextTutorial
            // need no argument.
            tutorial->ShowNextTutorial([this] { ++completed; });
            touch->Unlock();
        }
        return steps;
    }
    void Tap(int x, int y) { h.TapWorld(IngameMapManager::CellPosition(x, y).xy()); }
    // A popped block leaves the IDLE state at once, so this tells an accepted tap from a refused
    // one without waiting for the animation. The cell must hold a block.
    bool Idle(int x, int y) const { return map->GetBlock(x, y)->GetBlockState() == STATE::IDLE; }
    // Waits exactly the delay set by Step, then one more frame so that a step due right on the
    // boundary has been shown.
    void PastDelay() { h.RunSeconds(0.5); h.StepFrame(); }

    IngameTouchManager* touch = nullptr;
    IngameTutorialManager* tutorial = nullptr;
    int completed = 0;
};

// Five rows go in and only two count at level 5. The gid 4 row belongs to another level, the
// location 3 row is not a step, and the location 2 lesson only hands its item and cell to the map:
// "3_6" becomes x 3, y 6.
TEST_F(TutorialTest, OnlyTheFrontierLevelsStepRowsCountAndABoosterLessonPlacesItsBoosterWithoutAStep) {
    TutorialInfo_Json lesson;
    lesson.location = 2;
    lesson.gid = 5;
    lesson.item_id = 7;
    lesson.booster_position = "3_6";
    TutorialInfo_Json ignored = Step(5, 1, 0);
    ignored.location = 3;
    Rows() = {Step(4, 1, 0), lesson, ignored, Step(5, 1, 0), Step(5, 2, 1, "0_0^1_0")};

    Reach(5, 4); // replaying an earlier level
    // Level 4 does have a step row of its own, so the zero comes from the reached level being 5,
    // not from a lack of rows.
    EXPECT_EQ(tutorial->CheckTutorial(4), 0);
    EXPECT_EQ(map->startItemPosX, -1);

    Reach(5, 5);
    EXPECT_EQ(tutorial->CheckTutorial(5), 2);
    EXPECT_EQ(map->startItemPosX, 3);
    EXPECT_EQ(map->startItemPosY, 6);
    EXPECT_EQ(map->startItemId, 7);

    Rows() = {lesson};
    EXPECT_EQ(tutorial->CheckTutorial(5), 0) << "a lesson row alone is no sequence";
}

// The rows are listed with order 2 first, which shows that the order field, not the position in
// the list, picks the first step.
TEST_F(TutorialTest, StepsShowByTheirOrderAfterTheirDelayAndNoTapLandsMeanwhile) {
    Rows() = {Step(1, 2, 0), Step(1, 1, 1, "0_0^1_0^2_0", "1_0")};
    ASSERT_EQ(Start(), 2);
    EXPECT_EQ(tutorial->current_order_tutorial->order, 1);
    EXPECT_TRUE(tutorial->touchLock);
    EXPECT_FALSE(tutorial->Switch->activeSelf());

    // The delay: the allowed cell takes no tap.
    h.RunSeconds(0.25);
    Tap(1, 0);
    EXPECT_TRUE(Idle(1, 0));
    EXPECT_EQ(state->GetMoveCount(), 20);
    // Cell 1_0 is on the step's allowed list, yet it is refused until the delay has passed.
    EXPECT_FALSE(tutorial->IsTouchPossible(1, 0));

    // Brings the total to 0.55 s, just past the 0.5 s delay.
    h.RunSeconds(0.3);
    EXPECT_FALSE(tutorial->touchLock);
    EXPECT_TRUE(tutorial->Switch->activeSelf());
    EXPECT_TRUE(tutorial->blocker->activeSelf());
    EXPECT_FALSE(tutorial->tabObject->activeSelf()) << "an action step has no tap-anywhere hint";
    EXPECT_TRUE(tutorial->finger->activeSelf());
    EXPECT_EQ(tutorial->finger->transform().parent(), &map->GetTile(1, 0)->transform());
    // The highlighted reds are raised above the dimmer.
    EXPECT_GT(map->GetBlock(1, 0)->GetSortingOrder(), IngameTutorialManager::kDimmerOrder);
    // Cell 4_0 is not in the step's list, so its block stays under the dimmer while the reds at
    // 0_0 to 2_0 are lifted over it.
    EXPECT_LT(map->GetBlock(4, 0)->GetSortingOrder(), IngameTutorialManager::kDimmerOrder);

    // Only the allowed cell: the greens are refused, the reds pop and the next step comes.
    Tap(3, 0);
    EXPECT_TRUE(Idle(3, 0));
    EXPECT_EQ(state->GetMoveCount(), 20);
    Tap(1, 0);
    EXPECT_FALSE(Idle(1, 0));
    EXPECT_EQ(state->GetMoveCount(), 19);
    // The accepted tap moves the sequence on by itself; the test never calls ShowNextTutorial for
    // this step.
    EXPECT_EQ(tutorial->current_index, 2);
    EXPECT_LT(map->GetBlock(4, 0)->GetSortingOrder(), IngameTutorialManager::kDimmerOrder);

    // Step 2 takes a tap anywhere once shown, and that ends the sequence once.
    PastDelay();
    EXPECT_TRUE(tutorial->tabObject->activeSelf());
    EXPECT_TRUE(tutorial->IsAnyTouchState());
    h.PointerDown({360.f, 1200.f});
    h.PointerUp({360.f, 1200.f});
    // Index 0 means that no sequence is running; steps count from 1.
    EXPECT_EQ(tutorial->current_index, 0);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(tutorial->Switch->activeSelf());
    EXPECT_FALSE(tutorial->IsTutorialState());
    // An extra call after the end must not run the completion again, so the callback has to be let
    // go once it has been used.
    tutorial->ShowNextTutorial();
    EXPECT_EQ(completed, 1) << "the completion runs once";
}

// The board's dimmer covers the screen: with the item bar hidden, a dim of the bar's own would
// darken its empty place a second time, edged hard against the board's.
TEST_F(TutorialTest, ABarsDimShowsOnlyWhileItsBarShows) {
    IngameUIManager* ui = IngameUIManager::Instance();
    ASSERT_NE(ui, nullptr);
    // Builds the HUD only when it is not there yet, so that its objects are not created twice.
    if (!ui->textLevel) ui->BuildHud(*ui->gameObject());
    ui->ShowBotUI(false);
    Rows() = {Step(1, 1, 0)};
    ASSERT_EQ(Start(), 1);
    PastDelay();
    ASSERT_TRUE(tutorial->blocker->activeSelf());
    ASSERT_TRUE(tutorial->blockerHud->activeSelf());
    // The HUD dimmer as a whole is on, but its top and bottom parts each follow their own bar.
    // Only the bottom bar was hidden, so only that part stays off.
    EXPECT_TRUE(tutorial->blockerHud->FindChild("Top")->activeSelf());
    EXPECT_FALSE(tutorial->blockerHud->FindChild("Bottom")->activeSelf());
}

// Location 4 dims the goal area and location 5 the move counter, in place of the board's own
// dimmer. The second row is a copy of the first, so it differs only in order and location and also
// has no delay.
TEST_F(TutorialTest, AStepWithoutDelayShowsOnTheNextFrameAndDimsTheAreaOfItsLocation) {
    TutorialInfo_Json goal = Step(1, 1, 0);
    goal.location = 4;
    goal.start_delay = 0;
    goal.text_location = 1;
    goal.character_index = 7;
    TutorialInfo_Json moves = goal;
    moves.order = 2;
    moves.location = 5;
    Rows() = {goal, moves};
    Start();
    h.StepFrame();
    EXPECT_TRUE(tutorial->blockerGoal->activeSelf());
    EXPECT_FALSE(tutorial->blocker->activeSelf());
    EXPECT_EQ(tutorial->frame->transform().parent(), &tutorial->botPos->transform());
    EXPECT_TRUE(tutorial->character2->activeSelf());
    EXPECT_FALSE(tutorial->character0->activeSelf());
    const LocaleManager* locale = LocaleManager::Instance();
    EXPECT_EQ(tutorial->textName->text, locale->GetStr("Common_Character_Name_Tobrun"));
    EXPECT_EQ(tutorial->textTutorial->text, locale->GetStr("Tutorial_Level1_Step1"));

    tutorial->ShowNextTutorial();
    h.StepFrame();
    EXPECT_TRUE(tutorial->blockerMove->activeSelf());
    EXPECT_FALSE(tutorial->blockerGoal->activeSelf());
}

struct PointerCase {
    const char* name;
    const char* finger;
    bool finger_shown;
    bool arrow_shown;
    int x, y; // the cell it hangs on
};

class TutorialPointerTest : public TutorialTest, public ::testing::WithParamInterface<PointerCase> {};

// The row has no cells and takes a tap anywhere, so the pointer text is the only thing that
// varies. Small numbers place the finger on that cell. Numbers from ten up ask for the arrow, ten
// less on each axis: "12_11" hangs it on 2_1, while "19_11" means 9_1, which is off the board.
TEST_P(TutorialPointerTest, TheFingerOrTheArrowHangsOnItsCellAndAnythingElseShowsNeither) {
    const PointerCase& c = GetParam();
    Rows() = {Step(1, 1, 0, "", c.finger)};
    Start();
    PastDelay();
    EXPECT_EQ(tutorial->finger->activeSelf(), c.finger_shown);
    EXPECT_EQ(tutorial->arrow->activeSelf(), c.arrow_shown);
    if (c.finger_shown) {
        EXPECT_EQ(tutorial->finger->transform().parent(), &map->GetTile(c.x, c.y)->transform());
    }
    if (c.arrow_shown) {
        EXPECT_EQ(tutorial->arrow->transform().parent(), &map->GetTile(c.x, c.y)->transform());
        // The arrow is a child of the tile, so this offset is measured from the tile and stays the
        // same for every cell.
        EXPECT_EQ(tutorial->arrow->transform().localPosition, (engine::Vector3{-0.27f, -1.25f, 0.f}));
    }
}

INSTANTIATE_TEST_SUITE_P(Cells, TutorialPointerTest,
                         ::testing::Values(PointerCase{"Finger", "2_1", true, false, 2, 1},
                                           PointerCase{"Arrow", "12_11", false, true, 2, 1},
                                           PointerCase{"OneNumber", "3", false, false, 0, 0},
                                           PointerCase{"FingerOffTheBoard", "9_2", false, false, 0, 0},
                                           PointerCase{"ArrowOffTheBoard", "19_11", false, false, 0, 0},
                                           PointerCase{"NotNumbers", "a_b", false, false, 0, 0}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(TutorialTest, CellsOffTheBoardAreSkippedAndTheTapHintMovesDownForACellUnderIt) {
    TutorialInfo_Json step = Step(1, 1, 1);
    step.touch_position = "1_0^9_0^-1_2^x^2_0_5";
    step.coordination = "0_0^12_3^1_0";
    Rows() = {step};
    Start();
    PastDelay();
    // Of the five entries two survive. 9_0 and -1_2 lie off the board, "x" is no cell, and "2_0_5"
    // is read by its first two numbers as 2_0.
    EXPECT_EQ(tutorial->touch_positions, (std::vector<IngameTutorialManager::Cell>{{1, 0}, {2, 0}}));
    EXPECT_TRUE(engine::Debug::HasLine("[Tutorial] level 1 step 1: touch_position cell 9_0 is off the board and skipped"));
    EXPECT_TRUE(engine::Debug::HasLine("[Tutorial] level 1 step 1: coordination cell 12_3 is off the board and skipped"));
    EXPECT_TRUE(map->rules.IsTouchPossible(1, 0));
    // Cell 0_0 is highlighted but missing from touch_position. Highlighting alone does not permit
    // a tap.
    EXPECT_FALSE(map->rules.IsTouchPossible(0, 0));

    // A line of text over a cell of row 5 in columns 2..6: the hint goes low.
    TutorialInfo_Json text = Step(1, 1, 0);
    text.coordination = "4_5";
    Rows() = {text};
    tutorial->ShowNextTutorial(); // ends the first sequence
    Start();
    PastDelay();
    EXPECT_EQ(tutorial->tabObject->transform().rect->anchoredPosition.y, IngameTutorialManager::kTabHintLowY);
}

TEST_F(TutorialTest, TheTextFrameKeepsOffTheBoardsRowsAndTheTapHintStaysOnTheScreen) {
    const engine::Camera* camera = engine::Camera::main();
    ASSERT_TRUE(camera);
    // Both start outside the board, so the first tile found replaces them. If topRow is still -1
    // afterwards, the board has no tiles and the comparisons below would mean nothing.
    int topRow = -1;
    int bottomRow = IngameMapManager::kBoardSize;
    for (int y = 0; y < IngameMapManager::kBoardSize; ++y)
        for (int x = 0; x < IngameMapManager::kBoardSize; ++x)
            if (map->IsTileExist(x, y)) {
                topRow = std::max(topRow, y);
                bottomRow = std::min(bottomRow, y);
            }
    ASSERT_GE(topRow, 0);
    // Screen pixels, y up.
    const auto edge = [camera](float row) {
        return camera->WorldToScreenPoint(IngameMapManager::CellPosition(4.f, row)).y;
    };
    // Half a row is added to get from the centre of the top row to its outer edge; the bottom edge
    // subtracts the same.
    const float boardTop = edge(static_cast<float>(topRow) + 0.5f);
    const float boardBottom = edge(static_cast<float>(bottomRow) - 0.5f);

    TutorialInfo_Json above = Step(1, 1, 0, "4_5");
    above.start_delay = 0;
    TutorialInfo_Json below = above;
    below.order = 2;
    below.text_location = 1;
    below.coordination.clear();
    Rows() = {above, below};
    Start();
    PastDelay();
    const auto frame = engine::RectLayout::ScreenRect(*tutorial->frame);
    ASSERT_TRUE(frame);
    // With y pointing up, the rectangle's y is its lower edge and y plus height its upper one. The
    // upper frame is therefore checked by y and the lower frame by the sum.
    EXPECT_GE(frame->y, boardTop) << "the frame above the board ends above its top row";
    // The hint's low place, for a text over row 5, lies below the board and on the screen.
    const auto hint = engine::RectLayout::ScreenRect(*tutorial->tabObject);
    ASSERT_TRUE(hint);
    EXPECT_GE(hint->y, 0.f);
    EXPECT_LE(hint->y + hint->height, boardBottom);

    tutorial->ShowNextTutorial();
    PastDelay();
    const auto low = engine::RectLayout::ScreenRect(*tutorial->frame);
    ASSERT_TRUE(low);
    EXPECT_LE(low->y + low->height, boardBottom) << "the frame below the board starts below its bottom row";
    EXPECT_GE(low->y, 0.f);
}

// CheckTutorial counts rows without checking that their orders run on from one another, so orders
// 1 and 3 give two steps. The gap is noticed only when step 2 is asked for.
TEST_F(TutorialTest, AMissingStepEndsTheSequenceAsItsEndWithAWarningAndTheBoardFree) {
    Rows() = {Step(1, 1, 0), Step(1, 3, 0)};
    ASSERT_EQ(Start(), 2);
    PastDelay();
    // Locked on purpose, so that the unlocked state checked below can only come from the sequence
    // ending.
    touch->Lock();
    tutorial->ShowNextTutorial(); // step 2 has no row
    EXPECT_EQ(completed, 1) << "the start boosters are still placed";
    EXPECT_EQ(tutorial->current_index, 0);
    EXPECT_FALSE(touch->IsLock());
    EXPECT_FALSE(tutorial->touchLock);
    EXPECT_FALSE(map->rules.tutorialRuns);
    EXPECT_TRUE(engine::Debug::HasLine("[Tutorial] level 1 has no step 2 among its 2 steps; the tutorial ends here"));
}

// The sequence runs in three parts: item 2 is offered through its button, the chosen item is used
// on cell 4_0, and a closing text ends it. The item becomes free when its button is pressed, not
// while it is merely being pointed out, and stops being free when the sequence ends.
TEST_F(TutorialTest, TheHighlightedItemIsFreeForTheSequenceAndItsTapCostsAMove) {
    TutorialInfo_Json give = Step(1, 1, 1);
    give.item_id = 2;
    Rows() = {give, Step(1, 2, 1, "4_0"), Step(1, 3, 0)};
    Start();
    PastDelay();
    EXPECT_TRUE(tutorial->itemPunchGun->activeSelf());
    EXPECT_TRUE(tutorial->iconArrow->activeSelf());
    EXPECT_TRUE(IngameUIManager::Instance()->uiBottomItems[0].objBtnFree->activeSelf());
    EXPECT_FALSE(tutorial->IsItemFreeLevel(ITEM_TYPE::PUNCH_GUN));
    // Nothing on the board passes this step: only the item's button.
    Tap(4, 0);
    EXPECT_EQ(tutorial->current_index, 1);

    ASSERT_TRUE(h.PressButton(tutorial->itemPunchGun->Path()));
    EXPECT_EQ(tutorial->current_index, 2);
    EXPECT_FALSE(tutorial->itemPunchGun->activeSelf());
    EXPECT_TRUE(tutorial->IsItemTutorial());
    EXPECT_TRUE(tutorial->IsItemFreeLevel(ITEM_TYPE::PUNCH_GUN));
    EXPECT_FALSE(tutorial->IsItemFreeLevel(ITEM_TYPE::SHUFFLE));
    EXPECT_EQ(state->GetSelectedItem(), ITEM_TYPE::PUNCH_GUN);
    EXPECT_TRUE(map->rules.itemTutorial);

    PastDelay();
    Tap(3, 0);
    EXPECT_EQ(state->GetMoveCount(), 20) << "only the item's cell";
    Tap(4, 0);
    EXPECT_EQ(state->GetMoveCount(), 19) << "the free item's tap uses a move";
    EXPECT_EQ(tutorial->current_index, 3);

    tutorial->ShowNextTutorial();
    EXPECT_FALSE(tutorial->IsItemTutorial());
    EXPECT_FALSE(tutorial->IsItemFreeLevel(ITEM_TYPE::PUNCH_GUN)) << "free for the sequence, not the level";
}

// Covers the text lookup by level and step, where a level without a text gives an empty string,
// and then the recording itself.
TEST_F(TutorialTest, TheFunnelTextsNameTheStepShownOnTheFirstRunOnly) {
    EXPECT_EQ(IngameTutorialManager::FunnelText(1, 1), "04-2. Level 1 : Tutorial_2match 1");
    EXPECT_EQ(IngameTutorialManager::FunnelText(18, 1), "21-3. Level 18 : Tutorial_VerticalDart_1");
    EXPECT_EQ(IngameTutorialManager::FunnelText(13, 2), "16-3. Level 13 : Tutorial_PunchGun_2");
    EXPECT_EQ(IngameTutorialManager::FunnelText(7, 1), "");

    Rows() = {Step(1, 1, 0), Step(1, 2, 0)};
    FacebookManager::Instance()->isFirstAppEvent = false;
    Start();
    EXPECT_TRUE(InitialLaunchFunnelManager::listSentAppEventHash.empty()) << "not the first run";
    tutorial->ShowNextTutorial();
    // Runs past the second step to end this sequence, so that the Start below begins again from
    // step 1.
    tutorial->ShowNextTutorial();

    FacebookManager::Instance()->isFirstAppEvent = true;
    Start();
    // No frame is stepped between Start and the checks, so each text is recorded as its step
    // begins, ahead of the start delay.
    tutorial->ShowNextTutorial();
    const auto& sent = InitialLaunchFunnelManager::listSentAppEventHash;
    EXPECT_TRUE(sent.contains("04-2. Level 1 : Tutorial_2match 1"));
    EXPECT_TRUE(sent.contains("04-3. Level 1 : Tutorial_2match 2"));
}

} // namespace
