// The clear of a level on the manual clock: the banner, the final score with its 3000 points a
// move left, the life given back, the result and the local progress, then the finale and the
// clear popup's call, or for a new player's first levels the next level at once.
#include "session/LevelEndTestFixture.h"

#include <algorithm>
#include <string>

#include "engine/GameObject.h"
#include "engine/Renderers.h"
#include "board/IngameMapManager.h"
#include "core/locale/LocaleManager.h"
#include "engine/UIControls.h"
#include "engine/Canvas.h"
#include "engine/Camera.h"
#include "engine/Scene.h"
#include "session/ComtinuePopup.h"
#include "session/IngameUIManager.h"
#include "session/LevelClearText.h"

namespace {

// Each test puts a running level into the state of a clear, calls GameClear and steps the manual
// clock through what follows. The banner comes first; after it the life, the result and the local
// progress are settled. Then the finale counts the remaining moves into the score and calls the
// clear popup, unless the next level starts directly. The tests look at the state's phase, the
// requests queued for the server and the log lines, and they count those lines and requests to
// show that a step ran exactly once.
class LevelClearTest : public LevelEndFixture {
protected:
    // Clears with `score` points and `moves` left, as the end check would.
    void Clear(IngameStateManager& state, int score, int moves) {
        // Score and moves must be in place before GameClear, since the final score is worked out
        // from both: 1200 points and 7 moves give 1200 + 7 * 3000 = 22200.
        state.score = score;
        state.moveCount = moves;
        state.remainGoalNum = -1;
        state.GameClear();
    }
    // The clear routine's banner and waits: 1 s, the banner 1.6 s, out 0.8 s, and a frame.
    void RunBanner() { h.RunSeconds(1.0 + 1.6 + 0.8 + 0.05); }
};

TEST_F(LevelClearTest, TheClearRoutineScoresReportsAndEndsByTheLevelAndTheLevelReached) {
    struct Case {
        const char* name;
        int level, reached, storedStars;
        int score, moves;
        int finalScore, trophy, goldQuest;
        bool straightOn; // the next level at once: no finale, no clear popup
    };
    // A score right on a threshold wins its trophy: 1500 is gold, 999 stays bronze. The gold quest
    // counts a gold clear only if the level had fewer than 3 trophies before, so the replay with 3
    // stored gives 0 and the one with 2 gives 1. Level 3 goes straight on only while 3 is also the
    // level reached; with 10 reached the same clear gets its finale and popup.
    const Case cases[] = {
        {"7 moves left", 12, 12, 0, 1200, 7, 1200 + 21000, 3, 1, false},
        {"exactly at gold, no moves", 12, 12, 0, 1500, 0, 1500, 3, 1, false},
        {"just below silver", 12, 12, 0, 999, 0, 999, 1, 0, false},
        {"a replay at 3 trophies", 5, 10, 3, 1500, 0, 1500, 3, 0, false},
        {"a replay at 2 trophies", 5, 10, 2, 1500, 0, 1500, 3, 1, false},
        {"level 3 at reached 3", 3, 3, 0, 600, 2, 600 + 6000, 3, 1, true},
        {"level 3 at reached 10", 3, 10, 0, 600, 2, 600 + 6000, 3, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::ResetPlayScene();
        testing_support::PreparePlayer();
        IngameStateManager& state = Play(c.level, c.reached, c.storedStars);
        // The lives start at 3 so that the one given back can be seen as 4.
        LifeManager::Instance()->life = 3;
        Clear(state, c.score, c.moves);
        // These three change within GameClear itself, before any frame has run.
        EXPECT_EQ(state.GetGameState(), GAME_STATE::CLEAR);
        EXPECT_TRUE(G::isAfterClearLevel);
        EXPECT_EQ(G::playCountForAd, 1);

        // The banner flies in over the blocker after 1 s and is gone again 2.4 s later.
        h.RunSeconds(1.5);
        // At 1.5 s the banner has been out for half a second. The result must not be queued yet.
        LevelClearText* banner = state.levelClearObject.get();
        ASSERT_TRUE(banner);
        EXPECT_TRUE(banner->gameObject()->activeSelf());
        EXPECT_TRUE(banner->NormalClear->activeSelf());
        EXPECT_FALSE(banner->SuperClear->activeSelf());
        EXPECT_TRUE(state.popUpBlocker->activeSelf());
        EXPECT_TRUE(Queued("game_end").empty()) << "the result waits for the banner";
        const engine::Ref<LevelClearText> bannerRef(banner);
        // Takes off the 1.5 s already run, so the clock stands 0.05 s past the end of the banner
        // at 3.4 s.
        h.RunSeconds(1.0 + 1.6 + 0.8 - 1.5 + 0.05);
        EXPECT_EQ(LifeManager::Instance()->life, 4) << "the life is given back";
        EXPECT_EQ(Lines("final score " + std::to_string(c.finalScore) + ", trophy " + std::to_string(c.trophy)), 1);
        if (!c.straightOn) { // the straight-on case has left the scene by now
            EXPECT_FALSE(bannerRef->gameObject()->activeSelf());
            EXPECT_EQ(state.finalScore, c.finalScore);
            EXPECT_EQ(G::quest_gold_trophy, c.goldQuest);
        }
        const engine::Json ends = Queued("game_end");
        ASSERT_EQ(ends.size(), 1u);
        // The result carries the score with the move points included, but the moves as they were
        // at the clear: 22200 and 7 in the first case.
        EXPECT_EQ(ends[0].value("score", -1), c.finalScore);
        EXPECT_EQ(ends[0].value("gid", -1), c.level);
        EXPECT_EQ(ends[0].value("resultreason", -1), 0);
        EXPECT_EQ(ends[0].value("moves", -1), c.moves);
        // Levels count from 1 and the ranking records from 0, so level 12 is found at 11. A clear
        // can only raise the stored trophies: 2 stored and 3 won leave 3.
        const GameRank_Json* progress = GameDataManager::LevelRnakingManager()->GetLevelRankingData(c.level - 1);
        ASSERT_TRUE(progress);
        EXPECT_EQ(progress->nBestScore, c.finalScore);
        EXPECT_EQ(progress->star_point, std::max(c.trophy, c.storedStars));

        if (c.straightOn) {
            // The HUD shows what was won for a while before the next level replaces it.
            h.RunSeconds(IngameStateManager::kShowWonSeconds - 0.2);
            // The clock is now about 0.15 s short of the end of the wait; the next run goes about
            // 0.1 s past it. Together they pin the change of level to the constant.
            ASSERT_EQ(IngameStateManager::Instance(), &state) << "still this level's scene";
            const IngameUIManager* hud = IngameUIManager::Instance();
            ASSERT_TRUE(hud);
            EXPECT_EQ(hud->textScore->text, std::to_string(c.finalScore));
            for (int t = 0; t < c.trophy; ++t)
                EXPECT_TRUE(hud->objTrophys[static_cast<std::size_t>(t)]->activeSelf()) << t;
            h.RunSeconds(0.2 + 0.05);
            // Level 4 becomes both the level played and the level reached, and the popup has not
            // been called on the way.
            EXPECT_EQ(G::NowPlayLevel, c.level + 1);
            EXPECT_EQ(NetworkManager::Instance()->userInfo()->game_level, c.reached + 1);
            EXPECT_EQ(Lines("[LevelClearPopup] ShowPopup"), 0);
            // The start is queued offline, so the play scene loads again at once, for level 4.
            h.StepFrames(3);
            EXPECT_EQ(Queued("game_start").size(), 1u);
            EXPECT_EQ(Queued("game_start")[0].value("gid", -1), c.level + 1);
            IngameStateManager* next = IngameStateManager::Instance();
            ASSERT_TRUE(next);
            EXPECT_EQ(next->playedLevel, c.level + 1);
            EXPECT_NE(next->GetGameState(), GAME_STATE::FINALE);
            continue;
        }
        // The other cases go on to the finale, which is left to run to its end here. Eight seconds
        // cover the countdown and the board, and the score must reach the final value without a
        // skip.
        EXPECT_EQ(state.GetGameState(), GAME_STATE::FINALE);
        EXPECT_TRUE(IngameUIManager::Instance()->btnSkip->activeSelf());
        h.RunSeconds(8.0); // the countdown and the board's rockets
        EXPECT_EQ(state.GetGameState(), GAME_STATE::AFTER_FINALE);
        EXPECT_EQ(state.GetScore(), c.finalScore) << "the unskipped finale reaches the final score";
        EXPECT_EQ(Lines("[LevelClearPopup] ShowPopup"), 1);
        EXPECT_FALSE(IngameUIManager::Instance()->btnSkip->activeSelf());
        EXPECT_EQ(Queued("game_end").size(), 1u) << "the result is sent once";
    }
}

TEST_F(LevelClearTest, TheFinaleCountsAMoveEvery015sWithForcedPoints) {
    IngameStateManager& state = Play(12, 12);
    Clear(state, 800, 4);
    RunBanner();
    ASSERT_EQ(state.GetGameState(), GAME_STATE::FINALE);
    // The score is read before the first step. Nine frames at 60 a second are 0.15 s, one move's
    // turn, so four moves take 36 frames and add 12000 to the 800. The last 18 frames leave room
    // for two more steps, which must not come.
    const int start = state.GetScore();
    // Points a board rocket scores in the finale are ignored; only the countdown's forced ones count.
    h.StepFrames(9); // 0.15 s
    EXPECT_EQ(state.GetScore(), start + 3000);
    h.StepFrames(9);
    EXPECT_EQ(state.GetScore(), start + 6000);
    h.StepFrames(18);
    EXPECT_EQ(state.GetScore(), start + 12000);
    EXPECT_EQ(state.GetScore(), state.finalScore);
    h.StepFrames(18);
    EXPECT_EQ(state.GetScore(), state.finalScore) << "four moves, four steps";
}

TEST_F(LevelClearTest, ATapOrTheSkipButtonShowsTheFinalScoreAndCallsThePopupOnce) {
    // Both ways of skipping have to end the same, so each gets the whole run in a scene of its
    // own.
    for (const bool viaButton : {false, true}) {
        SCOPED_TRACE(viaButton ? "skip button" : "tap");
        testing_support::ResetPlayScene();
        testing_support::PreparePlayer();
        IngameStateManager& state = Play(12, 12);
        Clear(state, 800, 6);
        RunBanner();
        // Six moves need 0.9 s to count. Ten frames in, most of them are still open and the score
        // is well below the final 18800, so the skip has something to make up for.
        h.StepFrames(10);
        ASSERT_EQ(state.GetGameState(), GAME_STATE::FINALE);
        ASSERT_LT(state.GetScore(), state.finalScore);
        if (viaButton) {
            ASSERT_TRUE(h.PressButton(PathOf(IngameUIManager::Instance()->btnSkip.get())));
        } else {
            ASSERT_TRUE(h.TapWorld({0.f, 0.f}));
        }
        EXPECT_EQ(state.GetScore(), state.finalScore);
        EXPECT_EQ(state.GetGameState(), GAME_STATE::AFTER_FINALE);
        EXPECT_EQ(Lines("[LevelClearPopup] ShowPopup"), 1);
        // A second skip, and then the board's own finish during the 8 s, both arrive after the
        // popup has been called. Neither may call it again or change the score.
        state.SkipFinale();
        h.RunSeconds(8.0);
        EXPECT_EQ(Lines("[LevelClearPopup] ShowPopup"), 1) << "the board does not open it a second time";
        EXPECT_EQ(state.GetScore(), state.finalScore);
    }
}

TEST_F(LevelClearTest, TheFinalesSkipButtonIsLabelledOnTheScreenAndClearOfTheBoard) {
    IngameStateManager& state = Play(12, 12);
    Clear(state, 800, 6);
    RunBanner();
    ASSERT_EQ(state.GetGameState(), GAME_STATE::FINALE);
    engine::GameObject* skip = IngameUIManager::Instance()->btnSkip.get();
    ASSERT_TRUE(skip && skip->activeInHierarchy());
    const engine::Text* label = skip->GetComponentInChildren<engine::Text>();
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text, LocaleManager::Instance()->GetStr("Ingame_Button_Skip"));
    // The rectangle is in screen pixels while the minimum size is in canvas units, so the canvas
    // scale converts 300 by 100 to the screen in use.
    const auto rect = engine::RectLayout::ScreenRect(*skip);
    ASSERT_TRUE(rect);
    const float unit = engine::Canvas::ScreenScaleFactor();
    EXPECT_GE(rect->width, 300.f * unit);
    EXPECT_GE(rect->height, 100.f * unit);
    EXPECT_GE(rect->y, 0.f);
    // The board's lowest row of tiles, in screen pixels (y up).
    const engine::Camera* camera = engine::Camera::main();
    ASSERT_TRUE(camera);
    const IngameMapManager* map = IngameMapManager::Instance();
    // Starts above every row and comes down to the lowest one that has a tile, since a layout need
    // not fill the whole board.
    int bottomRow = IngameMapManager::kBoardSize;
    for (int y = 0; y < IngameMapManager::kBoardSize; ++y)
        for (int x = 0; x < IngameMapManager::kBoardSize; ++x)
            if (map->IsTileExist(x, y)) bottomRow = std::min(bottomRow, y);
    // CellPosition gives the centre of a cell, so half a cell is taken off to get the lower edge
    // of that row. With y pointing up, the button's top is its y plus its height, and that must
    // not pass the edge.
    const float boardBottom =
        camera->WorldToScreenPoint(IngameMapManager::CellPosition(4.f, static_cast<float>(bottomRow) - 0.5f)).y;
    EXPECT_LE(rect->y + rect->height, boardBottom);
}

TEST_F(LevelClearTest, ZeroMovesLeftFiresTheBoardsSpecialsAndTheCountdownDoesNothing) {
    IngameStateManager& state = Play(12, 12);
    Clear(state, 900, 0);
    RunBanner();
    ASSERT_EQ(state.GetGameState(), GAME_STATE::FINALE);
    // In 0.6 s a countdown would have made four steps, so a score still at 900 shows that none was
    // made.
    h.RunSeconds(0.6);
    EXPECT_EQ(state.GetScore(), 900);
    // With nothing to count, the finale's end depends on the board alone. What its specials score
    // on the way is not added.
    h.RunSeconds(6.0);
    EXPECT_EQ(state.GetGameState(), GAME_STATE::AFTER_FINALE);
    EXPECT_EQ(Lines("[LevelClearPopup] ShowPopup"), 1);
    EXPECT_EQ(state.GetScore(), 900);
}

TEST_F(LevelClearTest, TheScoreEventRoundsTheScoreAndLeavesTheTrophyOutBelowBronze) {
    IngameStateManager& state = Play(12, 12);
    struct Case {
        int finalScore;
        int roundedScore;
        int trophy; // 0: no key
    };
    // The score is rounded down to whole thousands, 12345 to 12000 and 999 to 0, while the trophy
    // comes from the exact score: 1500 is reported as 1000 and still as gold. Below 500 the trophy
    // key is absent rather than 0.
    for (const Case& c : {Case{12345, 12000, 3}, Case{1500, 1000, 3}, Case{999, 0, 1}, Case{499, 0, 0}}) {
        SCOPED_TRACE(c.finalScore);
        // ClearScoreParameters reads only what the state holds, so the final score can be set by
        // hand and no clear has to run.
        state.finalScore = c.finalScore;
        const platform::EventParameters parameters = state.ClearScoreParameters();
        const auto* score = parameters.Find("GAME_RESULT_SCORE");
        ASSERT_TRUE(score);
        EXPECT_EQ(std::get<int>(*score), c.roundedScore);
        const auto* trophy = parameters.Find("GAME_RESULT_TROPHY");
        if (c.trophy == 0) {
            EXPECT_FALSE(trophy);
        } else {
            ASSERT_TRUE(trophy);
            EXPECT_EQ(std::get<int>(*trophy), c.trophy);
        }
        ASSERT_TRUE(parameters.Find("IS_FIRST_CLEAR"));
        EXPECT_EQ(std::get<std::string>(*parameters.Find("IS_FIRST_CLEAR")), "YES");
    }
    // Each level has its own step name. A level without one, such as 21, gives an empty string.
    EXPECT_EQ(IngameStateManager::ClearedFunnelStep(1), "04-4. Level 1 : Cleared");
    EXPECT_EQ(IngameStateManager::ClearedFunnelStep(8), "11-2. Level 8 : Cleared");
    EXPECT_EQ(IngameStateManager::ClearedFunnelStep(18), "21-5. Level 18 : Cleared");
    EXPECT_EQ(IngameStateManager::ClearedFunnelStep(21), "");
}

TEST_F(LevelClearTest, TheDeveloperButtonsDecideTheLevel) {
    IngameStateManager& state = Play(12, 12);
    IngameUIManager* ui = IngameUIManager::Instance();
    ui->SetTempClearButton();   // what a developer build's level start shows
    ui->SetTempFailButton();
    ASSERT_TRUE(h.PressButton(PathOf(ui->btnTempFail.get())));
    EXPECT_EQ(state.GetGameState(), GAME_STATE::FAIL);
    // The offer must not appear together with the failure: at least 40 frames, two thirds of a
    // second, have to pass first.
    EXPECT_GE(FramesUntilLine("ComtinuePopup::ShowPopup"), 40);
    h.RunSeconds(0.6);
    // Taking the free moves puts the level back into play. The clear button needs that, because it
    // does nothing once a level is decided.
    ComtinuePopup::Instance()->ClickFreeMoveButton(); // the offer closes before play resumes
    h.RunSeconds(0.6);
    ASSERT_TRUE(h.PressButton(PathOf(ui->btnTempClear.front().get())));
    EXPECT_EQ(state.GetGameState(), GAME_STATE::CLEAR);
    EXPECT_EQ(state.GetScore(), 1500) << "the gold threshold";
}

TEST_F(LevelClearTest, TheDeveloperClearButtonClearsWithTheThresholdAsked) {
    IngameStateManager& state = Play(12, 12);
    // The argument picks the threshold: 2 stands for silver, 1000 points at this level. The moves
    // drop to 0 as well, so nothing is added later and the final score stays at 1000.
    state.ClickTempClear(2);
    EXPECT_EQ(state.GetGameState(), GAME_STATE::CLEAR);
    EXPECT_EQ(state.GetScore(), 1000);
    EXPECT_EQ(state.GetMoveCount(), 0);
    // If this second call were taken, the score would rise to the gold threshold of 1500 or a
    // second result would be queued.
    state.ClickTempClear(3); // once decided, the button does nothing
    RunBanner();
    EXPECT_EQ(state.finalScore, 1000);
    EXPECT_EQ(Queued("game_end").size(), 1u);
}

} // namespace
