// The failure of a level and the continues: a dead board reports at once and calls the fail
// popup 0.7 s on; running out of moves calls the continue offer 0.7 s on; a granted continue
// resumes play with exactly its moves.
#include "session/LevelEndTestFixture.h"

#include "session/IngameTouchManager.h"
#include "session/IngameUIManager.h"

namespace {

class LevelFailTest : public LevelEndFixture {};

TEST_F(LevelFailTest, ADeadBoardSendsReasonOneBeforeTheFailPopupsCall) {
    IngameStateManager& state = Play(12, 12);
    // Set by hand to values that can be recognised in the queued result: score 700 and 4 moves
    // left.
    state.score = 700;
    state.moveCount = 4;
    state.GameOver();
    EXPECT_EQ(state.GetGameState(), GAME_STATE::FAIL);
    EXPECT_TRUE(IngameTouchManager::Instance()->isLock);
    const engine::Json ends = Queued("game_end");
    ASSERT_EQ(ends.size(), 1u) << "sent at once";
    EXPECT_EQ(ends[0].value("resultreason", -1), 1);
    EXPECT_EQ(ends[0].value("score", -1), 700);
    EXPECT_EQ(ends[0].value("moves", -1), 4);
    EXPECT_EQ(Lines("ComtinuePopup::ShowPopup"), 0);
    const int frames = FramesUntilLine("[LevelFailPopup] level 12 failed");
    // 0.7 s at 60 frames a second is 42 frames; one frame either way is allowed.
    EXPECT_GE(frames, 41);
    EXPECT_LE(frames, 43);
    // Two more seconds would show a second call of the fail popup or a late continue offer.
    h.RunSeconds(2.0);
    EXPECT_EQ(Lines("[LevelFailPopup] level 12 failed"), 1);
    EXPECT_EQ(Lines("ComtinuePopup::ShowPopup"), 0) << "no continue for a dead board";
}

TEST_F(LevelFailTest, TheContinueOfferComes07sAfterTheDecisionAndSendsNoResult) {
    IngameStateManager& state = Play(12, 12);
    state.moveCount = 0;
    state.GameContinue();
    EXPECT_EQ(state.GetGameState(), GAME_STATE::FAIL);
    const int frames = FramesUntilLine("ComtinuePopup::ShowPopup");
    EXPECT_GE(frames, 41);
    EXPECT_LE(frames, 43);
    EXPECT_TRUE(Queued("game_end").empty()) << "the offer decides the result";
}

TEST_F(LevelFailTest, ContinuesGiveExactlyTheirMovesAndPlayResumes) {
    struct Case {
        const char* name;
        void (IngameStateManager::*grant)();
        int moves;
    };
    const Case cases[] = {
        {"coins", &IngameStateManager::Add5MoveCountUsingCoin, 5},
        {"video", &IngameStateManager::Add3MoveCountWatchAD, 3},
    };
    IngameStateManager& state = Play(12, 12);
    // Both grants run in the same play: the second round starts from the PLAY state the first one
    // restored.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied each round so that the total equals the grant; moves left over would be added to
        // it.
        state.moveCount = 0;
        state.GameContinue();
        // Passes the 0.7 s delay, so the grant comes after the offer was called.
        h.RunSeconds(1.0);
        (state.*c.grant)();
        EXPECT_EQ(state.GetGameState(), GAME_STATE::PLAY);
        EXPECT_FALSE(IngameTouchManager::Instance()->isLock);
        EXPECT_EQ(state.GetMoveCount(), c.moves);
        // Counts the latest grant alone: the second round expects 3, not 5 + 3 = 8.
        EXPECT_EQ(state.GetGivenMoveCount(), c.moves);
        IngameUIManager* ui = IngameUIManager::Instance();
        EXPECT_EQ(ui->text5Move->text, std::to_string(c.moves)) << "the moves shown are the moves granted";
    }
}

TEST_F(LevelFailTest, TheAdvertisedContinueIsOfferedOncePerScene) {
    IngameStateManager& state = Play(12, 12);
    EXPECT_TRUE(G::isPossibleGet3MoveAd) << "each scene start allows it once";
    // The coin offer's decline queues the advertised continue and uses the chance up.
    G::isPossibleGet3MoveAd = false;
    // Puts the level back in play with 5 moves, so the run-out below is a real second one.
    state.Add5MoveCountUsingCoin();
    state.moveCount = 0;
    state.GameContinue();
    h.RunSeconds(1.0);
    // The flag was cleared by hand above; this checks that neither the grant nor the new run-out
    // sets it again.
    EXPECT_FALSE(G::isPossibleGet3MoveAd) << "a second run-out in the same scene does not offer it again";
    EXPECT_EQ(Lines("ComtinuePopup::ShowPopup"), 1);
}

TEST_F(LevelFailTest, TheDeveloperFailButtonLeadsToTheContinueOffer) {
    IngameStateManager& state = Play(12, 12);
    state.ClickTempFail();
    EXPECT_EQ(state.GetMoveCount(), 0);
    // FramesUntilLine returns -1 when the line never comes, so the lower bound alone also catches
    // a missing offer.
    EXPECT_GE(FramesUntilLine("ComtinuePopup::ShowPopup"), 41);
    EXPECT_EQ(Lines("[LevelFailPopup]"), 0);
}

} // namespace
