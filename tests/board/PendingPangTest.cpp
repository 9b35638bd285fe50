// The count of pending pangs: the end-of-turn update runs once, from the step that empties
// the count; the end check waits while the count is above 0; overlapping steps end in the
// order of their due times.
#include <gtest/gtest.h>

#include "board/TurnFixture.h"

namespace {

class PendingPangTest : public TurnFixture {
protected:
    void SetUp() override {
        TurnFixture::SetUp();
        DropOnly("b5");
        Layout({"GYG", "YRR", "GYY"});
    }
};

TEST_F(PendingPangTest, OverlappingStepsEndInDueTimeOrderAndOnlyTheLastRunsTheEndOfTurn) {
    // Started first but due last.
    match->StartCoroutine(match->TryPang(0.5, false));
    match->StartCoroutine(match->TryPang(0.2, false));
    EXPECT_EQ(match->getRemainingPang(), 2);

    h.RunSeconds(0.25);
    EXPECT_EQ(match->getRemainingPang(), 1);
    EXPECT_EQ(EndOfTurns(), 0);

    // A block the longer step finds popped when it runs its pass.
    map->GetBlock(1, 1)->SetBlockState(STATE::PANG);
    map->GetBlock(2, 1)->SetBlockState(STATE::PANG);
    h.RunSeconds(0.3);
    EXPECT_EQ(match->getRemainingPang(), 0);
    EXPECT_EQ(state->GetScore(), 40);
    EXPECT_EQ(EndOfTurns(), 1);
}

TEST_F(PendingPangTest, ATNTWaitingForItsSecondBlastKeepsTheCountUpUntilItIsReleased) {
    match->AddTNTRemainingPang(1);
    match->StartCoroutine(match->TryPang(0.3, false));
    // Released 0.01 s before the last step, as a TNT's second blast does.
    match->RemoveTNTRemainingPang(0.29);
    EXPECT_EQ(match->getRemainingPang(), 2);
    h.RunSeconds(0.2);
    EXPECT_GE(match->getRemainingPang(), 1);
    h.RunSeconds(0.2);
    EXPECT_EQ(match->getRemainingPang(), 0);
    EXPECT_EQ(EndOfTurns(), 1);
}

TEST_F(PendingPangTest, TheFinaleCountStandsForTheWholeCountWhileAboveZero) {
    match->AddRemainingPang(3);
    match->lastSpecialCount = 1;
    EXPECT_EQ(match->getRemainingPang(), 1);
    match->StartCoroutine(match->DecreaseSpecialCount(0.1));
    h.RunSeconds(0.2);
    EXPECT_EQ(match->GetLastSpecialCount(), 0);
    EXPECT_EQ(match->getRemainingPang(), 3);
    EXPECT_EQ(LinesWith("lastspecialcount:0"), 1);
}

TEST_F(PendingPangTest, CountersNeverGoBelowZero) {
    match->RemoveRemainingPang();
    EXPECT_EQ(match->remainingPang, 0);
    EXPECT_EQ(EndOfTurns(), 1); // an empty count still settles the turn
    match->RemoveTNTRemainingPang(0.0);
    h.StepFrame();
    EXPECT_EQ(match->tntRemainingPang, 0);
}

TEST_F(PendingPangTest, TheEndCheckWaitsWhileACascadeRunsThenOffersTheContinue) {
    state->moveCount = 0;
    match->AddRemainingPang(1);
    state->CheckGameEnd();
    h.RunSeconds(2.0);
    EXPECT_EQ(LinesWith("the continue is offered"), 0);

    // The step that empties the count settles the turn; the end-check routine acts 0.8 s on.
    match->StartCoroutine(match->TryPang(0.1, false));
    match->RemoveRemainingPang();
    h.RunSeconds(0.1);
    EXPECT_EQ(match->getRemainingPang(), 0);
    h.RunSeconds(0.7);
    EXPECT_EQ(LinesWith("the continue is offered"), 0);
    h.RunSeconds(0.2);
    EXPECT_EQ(LinesWith("the continue is offered"), 1);
}

TEST_F(PendingPangTest, ClusterCountsKeepToTheBoardsCells) {
    match->SetClusterCount(80, 4);
    match->SetClusterCount(81, 9);
    match->SetClusterCount(-1, 9);
    EXPECT_EQ(match->GetClusterCount(80), 4);
    EXPECT_EQ(match->GetClusterCount(81), 0);
    EXPECT_EQ(match->GetClusterCount(0), 0);
}

} // namespace
