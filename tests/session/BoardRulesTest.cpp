// The session and the tutorial hand the board what it asks about, so the board never reads
// them: the gates of the level reached at the level start, the state and the selected item
// as they change, the tutorial's steps. The play scene's own managers are not made behind
// its back.
#include <gtest/gtest.h>

#include "board/BoardFixture.h"
#include "board/IngameMatchManager.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "session/GamePlayScene.h"
#include "session/IngameStateManager.h"
#include "session/IngameTutorialManager.h"
#include "support/EngineHarness.h"
#include "support/PlaySceneSetup.h"

namespace {

using GAME_STATE = IngameStateManager::GAME_STATE;

class BoardRulesTest : public BoardFixture {};

TEST_F(BoardRulesTest, TheGatesAreTheLevelReachedWhenHandedDownNotAtEachTap) {
    SetLevelReached(1);
    EXPECT_FALSE(map->rules.canMakeRocket || map->rules.canMakeTNT || map->rules.canMakeUFO);
    SetLevelReached(40);
    EXPECT_TRUE(map->rules.canMakeRocket && map->rules.canMakeTNT && map->rules.canMakeUFO);

    // The player's record changing mid-level leaves the level's gates as they were.
    GameDataManager::Instance()->gameDataContainer->userInfo.game_level = 1;
    EXPECT_TRUE(map->rules.canMakeUFO);
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y) AddBlock(x, y, BLOCK_COLOR_TYPE::RED);
    ASSERT_TRUE(map->GetTile(1, 1)->TryMove());
    h.RunSeconds(1.0);
    int ufos = 0;
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 3; ++y)
            if (const BlockBase* bb = map->GetBlock(x, y); bb && bb->GetSpecial() == SPECIAL_BLOCK_TYPE::UFO) ++ufos;
    EXPECT_EQ(ufos, 1);
}

TEST_F(BoardRulesTest, EveryStateChangeOfTheSessionReachesTheBoard) {
    EXPECT_TRUE(map->rules.inPlay); // START
    state->StartGame();
    EXPECT_TRUE(map->rules.inPlay);
    state->GameClear();
    EXPECT_FALSE(map->rules.inPlay);
    EXPECT_FALSE(map->rules.inFinale);
    state->SkipFinale();
    EXPECT_TRUE(map->rules.skipFinale);
    EXPECT_TRUE(map->rules.inFinale); // the clear popup: AFTER_FINALE
    state->StartGame();
    state->GameOver();
    EXPECT_FALSE(map->rules.inPlay);
    state->StartGame();
    state->GameContinue();
    EXPECT_FALSE(map->rules.inPlay);
}

TEST_F(BoardRulesTest, TheBoardGivesUpTheSelectedItemThroughTheSession) {
    state->selectedItem = ITEM_TYPE::PUNCH_GUN;
    state->HandDownRules();
    AddBlock(0, 0);
    EXPECT_FALSE(map->GetTile(0, 0)->TryMove()); // an item tap is not a move
    map->UpdateBlockImage(true);
    EXPECT_EQ(map->rules.selectedItem, ITEM_TYPE::NONE);
    EXPECT_EQ(state->GetSelectedItem(), ITEM_TYPE::NONE);
}

TEST_F(BoardRulesTest, TheToasterGoalAndTheTutorialStepsAreHandedDownAsTheyChange) {
    state->SetGoalNum(2);
    state->SetGoal(0, "b1", 5);
    state->SetGoal(1, "ot", 3);
    state->SetGoalPosition(2, 1, {1.5f, 7.f});
    EXPECT_EQ(map->rules.toasterGoalIndex, 1);
    EXPECT_EQ(map->rules.toasterGoalPosition, (engine::Vector2{1.5f, 7.f}));

    IngameTutorialManager* tutorial = IngameTutorialManager::Instance();
    TutorialInfo_Json step;
    step.order = 1;
    tutorial->current_tutorials = {step};
    tutorial->ShowNextTutorial();
    EXPECT_TRUE(map->rules.tutorialRuns);
    tutorial->ShowNextTutorial();
    EXPECT_FALSE(map->rules.tutorialRuns);
}

// ---- the play scene's managers ----

class PlaySceneManagersTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::ResetPlayScene();
        testing_support::PreparePlayer();
        h.StepFrame();
        GamePlayScene::UseLevelRecord(testing_support::RandomThreeColourLevel("b1_25/", 20));
        GameGlobalData::NowPlayLevel = 1;
        h.LoadScene(GamePlayScene::kSceneName, GamePlayScene::Build);
        h.StepFrame();
    }
    void TearDown() override { testing_support::ResetPlayScene(); }

    testing_support::EngineHarness h;
};

TEST_F(PlaySceneManagersTest, AManagerOfTheSceneThatIsGoneIsAnErrorNotANewOne) {
    IngameTutorialManager* tutorial = IngameTutorialManager::Instance();
    ASSERT_NE(tutorial, nullptr);
    engine::Destroy(tutorial->gameObject());
    h.StepFrame();
    engine::Debug::ClearCapturedLines();

    EXPECT_EQ(IngameTutorialManager::Instance(), nullptr);
    EXPECT_TRUE(engine::Debug::HasLine("[Singleton] IngameTutorialManager is one the scene builds and there is none; "
                                       "none is made - returning null."));
    EXPECT_TRUE(engine::FindObjectsOfType<IngameTutorialManager>().empty());
    // The board plays on: its rules stand as handed down.
    EXPECT_NE(IngameMapManager::Instance(), nullptr);
}

} // namespace
