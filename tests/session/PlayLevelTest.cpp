// A whole level played headless through the play scene: the goal slide, taps through the touch
// handler on the largest cluster, the moves and the goal counted, and the end decided once.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "board/BlockBase.h"
#include "board/IngameMapManager.h"
#include "core/GameGlobalData.h"
#include "engine/Debug.h"
#include "session/GamePlayScene.h"
#include "session/IngameStateManager.h"
#include "support/EngineHarness.h"
#include "support/PlaySceneSetup.h"

namespace {

using GAME_STATE = IngameStateManager::GAME_STATE;
using G = GameGlobalData;

class PlayLevelTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::ResetPlayScene();
        testing_support::PreparePlayer();
        h.StepFrame();
    }
    void TearDown() override { testing_support::ResetPlayScene(); }

    // The largest group of idle plain blocks of one colour, by its first cell.
    static std::pair<int, int> LargestCluster() {
        const IngameMapManager* map = IngameMapManager::Instance();
        std::array<std::array<bool, 9>, 9> seen{};
        std::pair<int, int> best{-1, -1};
        std::size_t bestSize = 1;
        for (int x = 0; x < 9; ++x)
            for (int y = 0; y < 9; ++y) {
                if (seen[x][y]) continue;
                const BlockBase* start = map->GetBlock(x, y);
                if (!start || start->GetSpecial() != SPECIAL_BLOCK_TYPE::NONE) continue;
                std::vector<std::pair<int, int>> group{{x, y}};
                seen[x][y] = true;
                for (std::size_t i = 0; i < group.size(); ++i) {
                    const auto [cx, cy] = group[i];
                    for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
                        const int nx = cx + dx, ny = cy + dy;
                        if (nx < 0 || nx > 8 || ny < 0 || ny > 8 || seen[nx][ny]) continue;
                        const BlockBase* next = map->GetBlock(nx, ny);
                        if (!next || next->GetColor() != start->GetColor() ||
                            next->GetSpecial() != SPECIAL_BLOCK_TYPE::NONE)
                            continue;
                        seen[nx][ny] = true;
                        group.emplace_back(nx, ny);
                    }
                }
                if (group.size() > bestSize) {
                    bestSize = group.size();
                    best = {x, y};
                }
            }
        return best;
    }

    testing_support::EngineHarness h;
};

TEST_F(PlayLevelTest, ALevelPlayedThroughTheTouchHandlerEndsInOneDecision) {
    // 25 reds in 20 moves.
    GamePlayScene::UseLevelRecord(testing_support::RandomThreeColourLevel("b1_25/", 20));
    G::NowPlayLevel = 1;
    h.LoadScene(GamePlayScene::kSceneName, GamePlayScene::Build);
    h.StepFrame();
    IngameStateManager& state = *IngameStateManager::Instance();
    h.RunSeconds(3.5); // the goal slide
    ASSERT_EQ(state.GetGameState(), GAME_STATE::PLAY);
    ASSERT_EQ(state.GetMoveCount(), 20);

    int taps = 0;
    while (state.GetGameState() == GAME_STATE::PLAY && taps < 40) {
        const auto [x, y] = LargestCluster();
        ASSERT_GE(x, 0) << "the board should reshuffle before it runs out of clusters";
        const int before = state.GetMoveCount();
        h.TapWorld(IngameMapManager::CellPosition(x, y).xy());
        ++taps;
        EXPECT_EQ(state.GetMoveCount(), before - 1) << "tap " << taps << " at (" << x << ", " << y << ")";
        h.RunSeconds(2.0); // the pops, the falls, the refill and any special's blast
    }
    h.RunSeconds(3.0);

    int decisions = 0;
    for (const engine::LogLine& line : engine::Debug::CapturedLinesSnapshot())
        if (line.text.find("[IngameStateManager] level decided:") != std::string::npos) ++decisions;
    EXPECT_EQ(decisions, 1);
    // With the harness's fixed seed the play is the same every run; 25 reds in 20 moves is easy
    // for the largest cluster.
    // After the decision the clear routine runs its banner and then the finale.
    const GAME_STATE after = state.GetGameState();
    const bool cleared = after == GAME_STATE::CLEAR || after == GAME_STATE::FINALE || after == GAME_STATE::AFTER_FINALE;
    EXPECT_TRUE(cleared) << "state " << static_cast<int>(after);
    if (cleared) {
        EXPECT_LE(state.GetGoalCode(0)->count, 0);
        EXPECT_GT(state.GetScore(), 25 * 20);
    } else {
        EXPECT_EQ(state.GetGameState(), GAME_STATE::FAIL);
        EXPECT_EQ(state.GetMoveCount(), 0);
    }
    EXPECT_EQ(taps, 20 - state.GetMoveCount());
}

} // namespace
