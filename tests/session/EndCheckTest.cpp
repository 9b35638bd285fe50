// The end of a level on the manual clock: the decision the end check takes after a turn
// (clear, continue offer, game over), when it takes it, and that it takes it once.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "board/TurnFixture.h"

namespace {

using GAME_STATE = IngameStateManager::GAME_STATE;

class EndCheckTest : public TurnFixture {
protected:
    static int Decisions() { return LinesWith("level decided:"); }
    static int Decided(const char* what) { return LinesWith(std::string("level decided: ") + what); }

    // Frames until the first decision, at most `limit` of them; none when none came.
    std::optional<int> FramesUntilDecision(int limit = 300) {
        for (int frames = 0; frames <= limit; ++frames) {
            if (Decisions() > 0) return frames;
            h.StepFrame();
        }
        return std::nullopt;
    }

    // A tall board where every tap pops a pair and the column above falls.
    void TallBoard() {
        Layout({"BRBRB", "GYGYG", "BRBRB", "GYGYG", "BRBRB", "GYGYG", "RRBRB"});
        DropOnly("b1");
    }
};

// The last move pops a pair: the blocks above fall, the final-move check polls every 0.3 s
// while they do, and the continue is offered 0.8 s after the board has settled.
TEST_F(EndCheckTest, NoMovesLeftWithAPossibleMoveOffersTheContinueAbout08sAfterTheBoardSettles) {
    TallBoard();
    state->moveCount = 1;
    ASSERT_TRUE(Tap(0, 0));
    state->Move();
    EXPECT_EQ(state->GetMoveCount(), 0);
    const int settled = Settle();
    ASSERT_TRUE(map->CanMove());
    const std::optional<int> after = FramesUntilDecision();
    ASSERT_TRUE(after.has_value());
    // The blocks fell for longer than the first 0.3 s poll, so the check ran at the first poll
    // that found them landed: 0.8 s (48 frames) from the settled board, plus at most one poll.
    ASSERT_GT(settled, 18);
    EXPECT_GE(*after, 48 - 1);
    EXPECT_LE(*after, 48 + 18 + 1) << "settled after " << settled << " frames";
    EXPECT_EQ(Decided("continue offer"), 1);
    EXPECT_EQ(state->GetGameState(), GAME_STATE::FAIL);

    // Every routine still running ends without a second decision.
    h.RunSeconds(3.0);
    EXPECT_EQ(Decisions(), 1);
}

TEST_F(EndCheckTest, TheEndCheckDecidesByGoalsMovesAndTheBoard) {
    struct Case {
        const char* name;
        bool goalsMet;
        int moves;
        bool deadBoard;
        const char* decision; // nullptr: play goes on
        GAME_STATE after;
    };
    const Case cases[] = {
        {"goals met", true, 3, false, "clear", GAME_STATE::CLEAR},
        {"goals met with the last move", true, 0, false, "clear", GAME_STATE::CLEAR},
        {"goals met on a dead board", true, 0, true, "clear", GAME_STATE::CLEAR},
        {"moves left and a move", false, 3, false, nullptr, GAME_STATE::PLAY},
        {"no moves left", false, 0, false, "continue offer", GAME_STATE::FAIL},
        {"dead board with moves left", false, 3, true, "game over", GAME_STATE::FAIL},
        {"dead board without moves", false, 0, true, "game over", GAME_STATE::FAIL},
    };
    Layout({"RRGB"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Debug::ClearCapturedLines();
        state->StopAllCoroutines(); // the previous case's clear or failure goes no further
        state->gameState = GAME_STATE::PLAY;
        state->SetGoalNum(1);
        state->SetGoal(0, "b4", c.goalsMet ? 1 : 5);
        state->CollectBlock(map->GetBlock(2, 0), false);
        state->moveCount = c.moves;
        map->canMove = !c.deadBoard;

        state->CheckGameEnd();
        h.RunSeconds(2.0);
        EXPECT_EQ(Decisions(), c.decision ? 1 : 0);
        if (c.decision) {
            EXPECT_EQ(Decided(c.decision), 1);
        }
        EXPECT_EQ(state->GetGameState(), c.after);
        if (c.goalsMet) {
            EXPECT_EQ(state->remainGoalNum, -1);
        }
    }
}

// A dead board fails at once, 0.8 s on, with no continue offered whatever the moves.
TEST_F(EndCheckTest, ADeadBoardFailsWithoutAContinueOffer) {
    Layout({"R#R#R", "#G#G#"});
    state->moveCount = 5;
    map->UpdateBlockImage(true);
    ASSERT_FALSE(map->CanMove());
    h.RunSeconds(0.7);
    EXPECT_EQ(Decisions(), 0);
    h.RunSeconds(0.2);
    EXPECT_EQ(Decided("game over"), 1);
    EXPECT_EQ(Decided("continue offer"), 0);
}

// While pops are pending nothing is decided; the check keeps waiting in 0.8 s steps.
TEST_F(EndCheckTest, APendingCascadeDefersTheDecision) {
    Layout({"RRGB"});
    state->moveCount = 0;
    match->AddRemainingPang(1);
    state->CheckGameEnd(); // pending: nothing at all
    state->moveCount = 0;
    state->StartCoroutine(state->TryGameOver());
    h.RunSeconds(4.0);
    EXPECT_EQ(Decisions(), 0);
    EXPECT_EQ(state->GetGameState(), GAME_STATE::PLAY);

    match->remainingPang = 0;
    h.RunSeconds(0.8);
    EXPECT_EQ(Decided("continue offer"), 1);
}

// Each turn end without moves starts a check; the first to act decides, the rest end.
TEST_F(EndCheckTest, OverlappingEndChecksActOnce) {
    Layout({"RRGB"});
    state->moveCount = 0;
    for (int i = 0; i < 3; ++i) {
        state->CheckGameEnd();
        h.RunSeconds(0.2);
    }
    state->Move(); // at 0: stays 0 and starts the final-move check once more
    EXPECT_EQ(state->GetMoveCount(), 0);
    h.RunSeconds(3.0);
    EXPECT_EQ(Decisions(), 1);

    // Once the clear is decided, later checks change nothing either.
    engine::Debug::ClearCapturedLines();
    state->gameState = GAME_STATE::PLAY;
    state->SetGoalNum(1);
    state->SetGoal(0, "b1", 1);
    state->CollectBlock(map->GetBlock(0, 0), false);
    state->moveCount = 0;
    state->CheckGameEnd();
    state->CheckGameEnd();
    state->StartCoroutine(state->TryGameOver());
    h.RunSeconds(2.0);
    EXPECT_EQ(Decided("clear"), 1);
    EXPECT_EQ(Decisions(), 1);
}

TEST_F(EndCheckTest, ThePlayOnlyEndCheckRoutineEndsOutsidePlay) {
    Layout({"RRGB"});
    state->moveCount = 0;
    state->gameState = GAME_STATE::START;
    state->StartCoroutine(state->TryGameOver());
    h.RunSeconds(2.0);
    EXPECT_EQ(Decisions(), 0);
}

} // namespace
