// Levels 1 to 4 as a new player meets them: the built-in levels with the first-run tutorial
// rows, through the play scene, over several seeds. Each step is passed by tapping its allowed
// cell (or anywhere for a line of text); the special each level teaches lands on its cell and
// the level goes on to play.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>

#include "board/BlockBase.h"
#include "board/IngameMapManager.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "engine/Random.h"
#include "session/GamePlayScene.h"
#include "session/IngameStateManager.h"
#include "session/IngameTutorialManager.h"
#include "support/EngineHarness.h"
#include "support/PlaySceneSetup.h"

namespace {

using G = GameGlobalData;
using GAME_STATE = IngameStateManager::GAME_STATE;

struct RunCase {
    int level;
    int steps;
    SPECIAL_BLOCK_TYPE taught; // NONE: the level teaches the plain tap
};

class TutorialRunTest : public ::testing::TestWithParam<std::tuple<RunCase, int>> {
protected:
    void SetUp() override {
        testing_support::ResetPlayScene();
        GameDataManager* data = GameDataManager::Instance();
        ASSERT_TRUE(data->SetAllGameData(GameDataManager::LoadFirstInitData().value()));
        h.StepFrame();
    }
    void TearDown() override { testing_support::ResetPlayScene(); }

    bool Pump(const std::function<bool()>& done, double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            if (done()) return true;
            h.StepFrame();
        }
        return done();
    }
    static IngameTutorialManager* Tutorial() { return IngameTutorialManager::Instance(); }
    static bool StepShown() {
        const IngameTutorialManager* t = Tutorial();
        return t && t->current_order_tutorial && !t->touchLock;
    }
    static bool Idle() {
        const IngameMapManager* map = IngameMapManager::Instance();
        return map && !map->isAnyDropState();
    }

    testing_support::EngineHarness h;
};

TEST_P(TutorialRunTest, EachStepPassesByTappingItsCellsAndTheLevelGoesOnToPlay) {
    const auto& [c, seed] = GetParam();
    engine::Random::SetGlobalSeed(static_cast<std::uint32_t>(seed));
    GameDataManager::GameData()->userInfo.game_level = c.level;
    G::NowPlayLevel = c.level;
    h.LoadScene(GamePlayScene::kSceneName, GamePlayScene::Build);

    int passed = 0;
    std::pair<int, int> special{-1, -1};
    while (passed < c.steps) {
        ASSERT_TRUE(Pump([] { return StepShown() && Idle(); }, 20.0)) << "step " << passed + 1 << " never showed";
        IngameTutorialManager* t = Tutorial();
        ASSERT_EQ(t->current_index, passed + 1);
        const TutorialInfo_Json step = *t->current_order_tutorial;
        const int moves = IngameStateManager::Instance()->GetMoveCount();
        if (step.is_action == 0) {
            h.PointerDown({360.f, 640.f});
            h.PointerUp({360.f, 640.f});
        } else {
            ASSERT_FALSE(t->touch_positions.empty());
            const auto [x, y] = t->touch_positions.front();
            if (const auto cell = IngameTutorialManager::ParseCell(step.booster_position)) special = *cell;
            ASSERT_TRUE(h.TapWorld(IngameMapManager::CellPosition(x, y).xy()));
            EXPECT_EQ(IngameStateManager::Instance()->GetMoveCount(), moves - 1) << "the tap made a move";
        }
        ++passed;
    }
    ASSERT_TRUE(Pump([] { return IngameStateManager::Instance()->GetGameState() == GAME_STATE::PLAY; }, 20.0));
    EXPECT_FALSE(Tutorial()->IsTutorialState());
    h.RunSeconds(1.0); // the cluster flies into its special
    if (c.taught != SPECIAL_BLOCK_TYPE::NONE) {
        // Made on the step's cell, in its column after the cluster under it fell away.
        const IngameMapManager* map = IngameMapManager::Instance();
        int found = 0;
        for (int y = 0; y <= special.second; ++y) {
            const BlockBase* block = map->GetBlock(special.first, y);
            if (!block) continue;
            const SPECIAL_BLOCK_TYPE made = block->GetSpecial();
            // A rocket made during the tutorial may point either way.
            found += made == c.taught || (c.taught == SPECIAL_BLOCK_TYPE::ROCKET_HOR && made == SPECIAL_BLOCK_TYPE::ROCKET_VER);
        }
        EXPECT_EQ(found, 1) << "the level's special, made on the step's cell";
    }
}

INSTANTIATE_TEST_SUITE_P(
    FirstRun, TutorialRunTest,
    ::testing::Combine(::testing::Values(RunCase{1, 2, SPECIAL_BLOCK_TYPE::NONE},
                                         RunCase{2, 2, SPECIAL_BLOCK_TYPE::ROCKET_HOR},
                                         RunCase{3, 1, SPECIAL_BLOCK_TYPE::TNT},
                                         RunCase{4, 1, SPECIAL_BLOCK_TYPE::UFO}),
                       ::testing::Values(1, 7, 23)),
    [](const auto& p) {
        return "Level" + std::to_string(std::get<0>(p.param).level) + "Seed" + std::to_string(std::get<1>(p.param));
    });

} // namespace
