// Taps on the board through the real input path: the cross-cell slip rule, the gates, the
// tutorial's tap-anywhere step, the finale skip, and a tap costing one move.
#include <gtest/gtest.h>

#include <string>

#include "board/TurnFixture.h"
#include "engine/Camera.h"
#include "session/IngameTouchManager.h"
#include "session/IngameTutorialManager.h"
#include "session/IngameUIManager.h"

namespace {

using GAME_STATE = IngameStateManager::GAME_STATE;

class TouchTest : public TurnFixture {
protected:
    void SetUp() override {
        TurnFixture::SetUp();
        // The play scene's view: the board's 9 cells across the 720-unit width.
        engine::GameObject::Create("Main Camera")->AddComponent<engine::Camera>()->orthographicSize = 8.f;
        touch = IngameTouchManager::Instance();
        tutorial = IngameTutorialManager::Instance();
        touch->Unlock(); // the session locks touch until play starts
        state->SetMoveCount(20, false);
        // Two reds on the left, two greens to their right, and a lone blue.
        Layout({"RRGGB"});
        h.StepFrame();
    }

    engine::Vector2 Screen(int x, int y) const {
        return engine::Camera::main()->WorldToScreenPoint(IngameMapManager::CellPosition(x, y)).xy();
    }
    // Press on one cell, `framesHeld` frames later release on another.
    void PressAndRelease(engine::Vector2 press, engine::Vector2 release, int framesHeld) {
        h.PointerDown(press);
        h.StepFrames(framesHeld - 1);
        h.PointerUp(release);
    }
    void Tap(int x, int y) { h.TapWorld(IngameMapManager::CellPosition(x, y).xy()); }
    bool Idle(int x, int y) const { return map->GetBlock(x, y)->GetBlockState() == STATE::IDLE; }

    IngameTouchManager* touch = nullptr;
    IngameTutorialManager* tutorial = nullptr;
};

TEST_F(TouchTest, ATapOnAClusterPopsItAndCostsOneMoveShownOnTheHud) {
    Tap(0, 0);
    EXPECT_EQ(state->GetMoveCount(), 19);
    EXPECT_FALSE(Idle(0, 0));
    EXPECT_TRUE(Idle(2, 0));
    EXPECT_EQ(IngameUIManager::Instance()->textMove->text, "19");
}

struct SlipCase {
    const char* name;
    int releaseX;
    int framesHeld; // 6 frames = 0.1 s
    bool tapsRed;
    bool tapsGreen;
};

class SlipTest : public TouchTest, public ::testing::WithParamInterface<SlipCase> {};

TEST_P(SlipTest, TheReleasedCellIsTappedUnlessItIsAnotherCellWithinATenthOfASecond) {
    const SlipCase& c = GetParam();
    PressAndRelease(Screen(0, 0), Screen(c.releaseX, 0), c.framesHeld);
    EXPECT_EQ(Idle(0, 0), !c.tapsRed);
    EXPECT_EQ(Idle(2, 0), !c.tapsGreen);
    EXPECT_EQ(state->GetMoveCount(), c.tapsRed || c.tapsGreen ? 19 : 20);
}

INSTANTIATE_TEST_SUITE_P(Releases, SlipTest,
                         ::testing::Values(SlipCase{"SameCellAtOnce", 0, 1, true, false},
                                           SlipCase{"SameCellHeldTwoSeconds", 0, 120, true, false},
                                           SlipCase{"OtherCellAfterFiveFrames", 2, 5, false, false},
                                           SlipCase{"OtherCellAfterATenth", 2, 6, false, true},
                                           SlipCase{"OtherCellAfterASecond", 2, 60, false, true}),
                         [](const auto& p) { return std::string(p.param.name); });

// The slip window runs on the monotonic clock: a wall-clock change between press and release
// neither turns a slip into a tap nor a late release into nothing.
TEST_F(TouchTest, AWallClockJumpBetweenPressAndReleaseDoesNotChangeTheSlipRule) {
    constexpr std::int64_t kHourMicros = 3'600'000'000;
    const std::int64_t now = h.clock().UtcMicros();

    h.PointerDown(Screen(0, 0));
    h.clock().SetUtcMicros(now + kHourMicros); // a time sync an hour ahead
    h.PointerUp(Screen(2, 0));                 // one frame later
    EXPECT_TRUE(Idle(2, 0));
    EXPECT_EQ(state->GetMoveCount(), 20);

    h.PointerDown(Screen(0, 0));
    h.clock().SetUtcMicros(now - kHourMicros); // daylight saving ends
    h.StepFrames(10);
    h.PointerUp(Screen(2, 0));
    EXPECT_FALSE(Idle(2, 0));
    EXPECT_EQ(state->GetMoveCount(), 19);
}

TEST_F(TouchTest, APressOffTheBoardKeepsThePreviousPressSoTheFirstReleaseCounts) {
    const engine::Vector2 offBoard = Screen(8, 8); // a cell without a tile
    EXPECT_EQ(touch->lastX, -1);
    PressAndRelease(offBoard, Screen(2, 0), 1);
    EXPECT_EQ(touch->lastX, -1);
    EXPECT_FALSE(Idle(2, 0));
    EXPECT_EQ(state->GetMoveCount(), 19);
}

// Each gate closes the board on its own.
class GateTest : public TouchTest, public ::testing::WithParamInterface<const char*> {
protected:
    void Close(const std::string& gate) {
        if (gate == "CascadePending") match->remainingPang = 1;
        if (gate == "NoMovesLeft") state->moveCount = 0;
        if (gate == "JellySpreading") map->SetJellyFxTime(true);
        if (gate == "StartBoostersBeingPlaced") map->IsSettingStartItem = true;
        if (gate == "TouchLocked") touch->Lock();
        if (gate == "LevelStarting") state->gameState = GAME_STATE::START;
        if (gate == "LevelFailed") state->gameState = GAME_STATE::FAIL;
    }
};

TEST_P(GateTest, TheBoardRefusesTapsWhileBusyLockedOutOfPlayOrOutOfMoves) {
    Close(GetParam());
    const int moves = state->GetMoveCount();
    Tap(0, 0);
    EXPECT_TRUE(Idle(0, 0));
    EXPECT_EQ(state->GetMoveCount(), moves);
}

INSTANTIATE_TEST_SUITE_P(Gates, GateTest,
                         ::testing::Values("CascadePending", "NoMovesLeft", "JellySpreading",
                                           "StartBoostersBeingPlaced", "TouchLocked", "LevelStarting",
                                           "LevelFailed"),
                         [](const auto& p) { return std::string(p.param); });

TEST_F(TouchTest, TheTouchLockFollowsTheSessionOnlyWhilePlaying) {
    state->TouchLock(true);
    EXPECT_TRUE(touch->IsLock());
    state->TouchLock(false);
    EXPECT_FALSE(touch->IsLock());
    state->gameState = GAME_STATE::START;
    state->TouchLock(true);
    EXPECT_FALSE(touch->IsLock());
}

TEST_F(TouchTest, ATapAnywhereTutorialStepTakesAnyReleaseEvenLockedOverTheHudOrOutOfMoves) {
    TutorialInfo_Json step;
    step.order = 1;
    step.is_action = 0;
    tutorial->current_tutorials = {step, step};
    tutorial->current_tutorials[1].order = 2;
    tutorial->ShowNextTutorial(); // step 1 shown
    touch->Lock();
    state->moveCount = 0;

    Tap(0, 0);
    EXPECT_EQ(tutorial->current_index, 2);
    EXPECT_TRUE(Idle(0, 0)); // the board is never tapped

    h.PointerDown({360.f, 1200.f}); // over the HUD's top bar
    h.PointerUp({360.f, 1200.f});
    EXPECT_EQ(tutorial->current_index, 0); // past the last step: the sequence ended
    EXPECT_TRUE(Idle(0, 0));
}

TEST_F(TouchTest, DuringAnActionStepATapOnTheBoardMovesAndAdvancesTheTutorial) {
    TutorialInfo_Json step;
    step.order = 1;
    step.is_action = 1;
    step.touch_position = "0_0";
    tutorial->current_tutorials = {step};
    tutorial->ShowNextTutorial();
    h.StepFrame(); // a step without delay shows on the next frame
    state->gameState = GAME_STATE::START; // the tutorial runs before play starts

    Tap(0, 0);
    EXPECT_FALSE(Idle(0, 0));
    EXPECT_EQ(state->GetMoveCount(), 19);
    EXPECT_EQ(tutorial->current_index, 0);
}

TEST_F(TouchTest, AReleaseDuringTheFinaleSkipsItAndTapsNothing) {
    state->gameState = GAME_STATE::FINALE;
    state->finalScore = 48000;
    Tap(0, 0);
    EXPECT_TRUE(state->IsSkipFinale());
    EXPECT_EQ(state->GetGameState(), GAME_STATE::AFTER_FINALE);
    EXPECT_EQ(state->GetScore(), 48000);
    EXPECT_TRUE(Idle(0, 0));
    EXPECT_EQ(state->GetMoveCount(), 20);
}

TEST_F(TouchTest, AReleaseOverTheHudTapsNothingUnlessAnItemIsSelectedAndAnItemTapCostsNoMove) {
    h.PointerDown(Screen(0, 0));
    h.PointerUp({360.f, 60.f}); // the item bar
    EXPECT_TRUE(Idle(0, 0));
    EXPECT_EQ(state->GetMoveCount(), 20);

    state->selectedItem = ITEM_TYPE::PUNCH_GUN;
    state->HandDownRules();
    Tap(0, 0);
    EXPECT_EQ(state->GetMoveCount(), 20);
}

TEST_F(TouchTest, TheLastMoveRunsTheEndCheckAfterTheBoardSettles) {
    state->SetMoveCount(1, false);
    Tap(0, 0);
    EXPECT_EQ(state->GetMoveCount(), 0);
    EXPECT_TRUE(IngameUIManager::Instance()->text5Move->gameObject()->activeSelf());
    h.RunSeconds(3.0);
    EXPECT_TRUE(engine::Debug::HasLine("no moves left: the continue is offered"));
}

} // namespace
