// Plain blocks: the fall, the landing, the failed-tap shake, colours and faces, the pop,
// and the sorting orders of the cells an item raises.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/BlockCoverBase.h"
#include "board/BlockTypes.h"
#include "board/BoardFixture.h"
#include "board/GenericBlock.h"
#include "board/ITEM_TYPE.h"
#include "board/IngameMapManager.h"
#include "board/TileBase.h"
#include "core/GameGlobalData.h"
#include "engine/Animator.h"
#include "engine/Debug.h"

namespace {

using COLOR = BLOCK_COLOR_TYPE;
using STATE = BLOCK_STATE_TYPE;

class BlockTest : public BoardFixture {
protected:
    // Exactly `seconds` of game time in one frame.
    void Advance(double seconds) {
        h.clock().AdvanceSeconds(seconds);
        h.engine().Step();
    }

    static engine::Animator* Controller(GenericBlock* block) {
        return block->fxBlock->GetComponent<engine::Animator>();
    }

    static float CellY(int row) { return IngameMapManager::CellPosition(0.f, static_cast<float>(row)).y; }
};

// Step n of a fall covers 0.02·(n − 1) units: the first step does not move the block at all.
TEST_F(BlockTest, FallsFasterEveryPhysicsStepAndLandsExactlyOnItsCell) {
    GAME_STATIC_VARS::MAP_WIDTH_GAP = 0.5f; // the column's x is where the block is snapped to
    AddTile(2, 0);
    GenericBlock* block = SpawnBlock(COLOR::BLUE);
    block->transform().localPosition = IngameMapManager::CellPosition(1.7f, 3.f);
    map->SetNewBlock(2, 0, block, true);
    ASSERT_EQ(block->GetBlockState(), STATE::DROP);
    EXPECT_TRUE(map->isAnyDropState());

    const float start = CellY(3);
    std::vector<float> heights;
    for (int step = 1; step <= 3; ++step) {
        StepPhysics();
        heights.push_back(block->transform().localPosition.y);
    }
    EXPECT_FLOAT_EQ(heights[0], start);
    EXPECT_NEAR(heights[1], start - 0.02f, 1e-5f);
    EXPECT_NEAR(heights[2], start - 0.06f, 1e-5f);
    EXPECT_FLOAT_EQ(block->transform().localPosition.x, IngameMapManager::CellPosition(2.f, 0.f).x);
    EXPECT_EQ(block->GetBlockState(), STATE::DROP);

    // Step n would bring the fall to 0.01·n·(n − 1) units; that first reaches the 3 units to
    // the cell at n = 18, where the block lands instead.
    StepPhysics(14);
    EXPECT_EQ(block->GetBlockState(), STATE::DROP);
    StepPhysics();
    EXPECT_EQ(block->GetBlockState(), STATE::IDLE);
    EXPECT_FLOAT_EQ(block->transform().localPosition.y, CellY(0));
    EXPECT_FLOAT_EQ(block->GetAccel(), 0.f);
    EXPECT_FALSE(map->isAnyDropState());
    EXPECT_TRUE(Controller(block)->GetBool("BlockDrop"));
}

TEST_F(BlockTest, ABlockAlreadyAtOrBelowItsCellLandsOnTheNextStep) {
    AddTile(0, 4);
    GenericBlock* block = SpawnBlock(COLOR::RED);
    block->transform().localPosition = IngameMapManager::CellPosition(0.f, 3.5f);
    map->SetNewBlock(0, 4, block, false);
    StepPhysics();
    EXPECT_EQ(block->GetBlockState(), STATE::IDLE);
    EXPECT_FLOAT_EQ(block->transform().localPosition.y, CellY(4));
}

TEST_F(BlockTest, TwoLandingsWithinFourTenthsOfASecondPlayTheLandingEffectOnce) {
    GenericBlock* block = AddBlock(0, 0);
    engine::Animator* controller = Controller(block);
    const auto land = [&] {
        map->SetNewBlock(0, 0, block, false);
        StepPhysics();
        ASSERT_EQ(block->GetBlockState(), STATE::IDLE);
    };

    land();
    EXPECT_TRUE(controller->GetBool("BlockDrop"));
    controller->SetBool("BlockDrop", false);
    StepPhysics(5); // 0.12 s after the first landing
    land();
    EXPECT_FALSE(controller->GetBool("BlockDrop"));
    StepPhysics(15);
    land();
    EXPECT_TRUE(controller->GetBool("BlockDrop"));
}

// A block despawned during its landing effect used to stay marked as landing for good, so
// it never showed the effect again in any later use.
TEST_F(BlockTest, AReusedBlockShowsItsLandingEffectAgain) {
    GenericBlock* block = AddBlock(0, 0);
    map->SetNewBlock(0, 0, block, false);
    StepPhysics();
    ASSERT_TRUE(block->doingDropFX);
    map->PopBlock(0, 0);
    pool().Despawn(block->gameObject());

    GenericBlock* reused = AddBlock(0, 1);
    ASSERT_EQ(reused, block);
    Controller(reused)->SetBool("BlockDrop", false);
    map->SetNewBlock(0, 1, reused, false);
    StepPhysics();
    EXPECT_TRUE(Controller(reused)->GetBool("BlockDrop"));
}

// −10°, +10°, −10°, +10°, 0° over 0.24 s; a later failed tap plays it again from the start.
TEST_F(BlockTest, AFailedTapShakesTheBlockAndTheNextOneRestartsTheShake) {
    GenericBlock* block = AddBlock(3, 3);
    TileBase* tile = map->GetTile(3, 3);
    const auto angle = [&] { return block->transform().localRotationZ; };

    EXPECT_FALSE(tile->TryMove());
    EXPECT_EQ(block->GetBlockState(), STATE::IDLE);
    const std::vector<std::pair<double, float>> keys = {{0.03, -10.f}, {0.06, 10.f}, {0.06, -10.f}, {0.06, 10.f},
                                                        {0.03, 0.f}};
    for (const auto& [seconds, expected] : keys) {
        Advance(seconds);
        EXPECT_NEAR(angle(), expected, 1e-3f);
    }

    EXPECT_FALSE(tile->TryMove());
    Advance(0.03);
    EXPECT_NEAR(angle(), -10.f, 1e-3f);
    Advance(0.06);
    EXPECT_NEAR(angle(), 10.f, 1e-3f);
    EXPECT_FALSE(tile->TryMove()); // mid-shake: back to the first key
    Advance(0.03);
    EXPECT_NEAR(angle(), -10.f, 1e-3f);
    Advance(0.21);
    EXPECT_NEAR(angle(), 0.f, 1e-3f);
}

TEST_F(BlockTest, TapsOnAnEmptyCellOrABlockNotAtRestAreIgnoredWithoutAShake) {
    AddTile(0, 0);
    EXPECT_FALSE(map->GetTile(0, 0)->TryMove());

    GenericBlock* block = AddBlock(1, 0);
    block->SetBlockState(STATE::PANG);
    EXPECT_FALSE(map->GetTile(1, 0)->TryMove());
    EXPECT_FALSE(block->ClickBlock());
    Advance(0.03);
    EXPECT_FLOAT_EQ(block->transform().localRotationZ, 0.f);
    EXPECT_EQ(block->GetBlockState(), STATE::PANG);
}

// With an item chosen the tap goes to the item: never a move, never the block's own tap.
TEST_F(BlockTest, ATapWithAnItemChosenIsNoMoveAndNoWobble) {
    GenericBlock* block = AddBlock(0, 0);
    state->selectedItem = ITEM_TYPE::PUNCH_GUN;
    state->HandDownRules();
    EXPECT_FALSE(map->GetTile(0, 0)->TryMove());
    Advance(0.03);
    EXPECT_FLOAT_EQ(block->transform().localRotationZ, 0.f);
}

TEST_F(BlockTest, SetDataGivesColourFaceAndCrushEffectAndDrawsRandomColoursFromTheDropRates) {
    GenericBlock* block = SpawnBlock(COLOR::GREEN);
    EXPECT_EQ(block->GetColor(), COLOR::GREEN);
    EXPECT_EQ(block->idleSprite->sprite, "GenericBlock_12");
    EXPECT_EQ(block->fxName, "FX_BlockCrushG");
    EXPECT_FALSE(block->isNeedClusterColorSet());

    // NONE keeps what the block shows.
    block->SetData(COLOR::NONE, 1);
    EXPECT_EQ(block->GetColor(), COLOR::GREEN);
    EXPECT_EQ(block->idleSprite->sprite, "GenericBlock_12");
    EXPECT_EQ(block->fxName, "FX_BlockCrushG");

    // Only yellow drops in this level.
    for (int c = 0; c < 6; ++c) {
        map->colorCode[c] = "b" + std::to_string(c + 1);
        map->randCodeDic[map->colorCode[c]] = IngameMapCode("GenericBlock", static_cast<COLOR>(c), c == 2 ? 1 : 0);
    }
    for (int i = 0; i < 5; ++i) {
        block->SetData(COLOR::RANDOM, -1);
        EXPECT_EQ(block->GetColor(), COLOR::YELLOW);
    }
    EXPECT_EQ(block->idleSprite->sprite, "GenericBlock_8");
    EXPECT_EQ(block->fxName, "FX_BlockCrushY");
    EXPECT_TRUE(block->isNeedClusterColorSet());
    EXPECT_TRUE(block->idleSprite->gameObject()->activeSelf());
}

TEST_F(BlockTest, ARandomColourInALevelThatDropsNoColourIsAnErrorNotAnEndlessDraw) {
    const COLOR drawn = map->GetRandomDropRates();
    EXPECT_GE(static_cast<int>(drawn), 0);
    EXPECT_LT(static_cast<int>(drawn), 6);
    EXPECT_TRUE(engine::Debug::HasLine("no colour drops in this level"));
}

// The hint face is that of the largest special the cluster may make at the player's level.
TEST_F(BlockTest, TheClusterFaceFollowsTheClusterSizeAndTheUnlockedSpecials) {
    struct Case {
        int count;
        int levelReached;
        int tier;
    };
    const Case cases[] = {{9, 4, 3}, {9, 3, 2}, {9, 2, 1}, {9, 1, 0}, {7, 4, 2}, {6, 2, 1},
                          {5, 2, 1}, {5, 1, 0}, {4, 4, 0}, {12, 4, 3}};
    GenericBlock* block = SpawnBlock(COLOR::BLUE);
    for (const Case& c : cases) {
        SetLevelReached(c.levelReached);
        block->ChangeClusterImage(c.count);
        EXPECT_EQ(block->idleSprite->sprite, "GenericBlock_" + std::to_string(16 + c.tier))
            << c.count << " blocks at level " << c.levelReached;
    }
}

TEST_F(BlockTest, APoppedBlockGoesBackToThePoolOnceWithItsCrushEffectAndQuestCount) {
    GenericBlock* block = AddBlock(4, 2, COLOR::PURPLE);
    block->SetBlockState(STATE::PANG);
    block->Pang();
    EXPECT_FALSE(pool().IsSpawned(block->gameObject()));
    EXPECT_EQ(GameGlobalData::quest_purple_block_remove, 1);
    EXPECT_FALSE(block->idleSprite->gameObject()->activeSelf());
    engine::GameObject* crush = pool().root()->FindChild("FX_BlockCrushV");
    ASSERT_NE(crush, nullptr);
    EXPECT_TRUE(pool().IsSpawned(crush));
    EXPECT_EQ(crush->transform().position().x, IngameMapManager::CellPosition(4.f, 2.f).x);

    block->Pang(); // already back: no second effect
    EXPECT_EQ(pool().spawnedCount(), 2); // the tile and the one crush effect
    h.RunSeconds(0.5);
    EXPECT_FALSE(pool().IsSpawned(crush));
}

TEST_F(BlockTest, ABlockRemovedWithoutScoreCountsForItsQuestButShowsNoCrush) {
    GenericBlock* block = AddBlock(0, 0, COLOR::ORANGE);
    block->SetBlockState(STATE::PANG_WITHOUT_SCORE);
    block->Pang();
    EXPECT_FALSE(pool().IsSpawned(block->gameObject()));
    EXPECT_EQ(GameGlobalData::quest_orange_block_remove, 1);
    EXPECT_EQ(pool().root()->FindChild("FX_BlockCrushO"), nullptr);
}

TEST_F(BlockTest, PangOnABlockThatWasNotPoppedIsLoggedAndLeavesItInPlace) {
    GenericBlock* block = AddBlock(0, 0);
    block->Pang();
    EXPECT_TRUE(engine::Debug::HasLine("PANG:IDLE"));
    EXPECT_TRUE(pool().IsSpawned(block->gameObject()));
    EXPECT_EQ(GameGlobalData::quest_red_block_remove, 0);
}

// Rows draw over the rows below; raised cells draw over every normal order, covers one above
// their block, the bubble at its own fixed orders.
TEST_F(BlockTest, TheCellsAnItemCanHitAreRaisedAndRestoredWithTheirCovers) {
    GenericBlock* plain = AddBlock(0, 0);
    GenericBlock* iced = AddBlock(1, 3);
    BlockCoverBase* ice = AddCover(1, 3, "IceCube");
    GenericBlock* bubbled = AddBlock(2, 8);
    BlockCoverBase* bubble = AddCover(2, 8, "Bubble");
    EXPECT_EQ(plain->GetSortingOrder(), -34);
    EXPECT_EQ(iced->GetSortingOrder(), -28);
    EXPECT_EQ(ice->GetSortingOrder(), -27);
    EXPECT_EQ(bubbled->GetSortingOrder(), -18);
    EXPECT_EQ(bubble->GetSortingOrder(), -10);

    map->SetBlocksOrderUp(ITEM_TYPE::PUNCH_GUN);
    EXPECT_EQ(plain->GetSortingOrder(), 1);
    EXPECT_EQ(iced->GetSortingOrder(), 7);
    EXPECT_EQ(ice->GetSortingOrder(), 8);
    EXPECT_EQ(bubbled->GetSortingOrder(), 17);
    EXPECT_EQ(bubble->GetSortingOrder(), 20);

    map->SetBlocksOrderOriginal();
    EXPECT_EQ(plain->GetSortingOrder(), -34);
    EXPECT_EQ(iced->GetSortingOrder(), -28);
    EXPECT_EQ(ice->GetSortingOrder(), -27);
    EXPECT_EQ(bubbled->GetSortingOrder(), -18);
    EXPECT_EQ(bubble->GetSortingOrder(), -10);

    // The shuffle moves only uncovered plain blocks.
    map->SetBlocksOrderUp(ITEM_TYPE::SHUFFLE);
    EXPECT_EQ(plain->GetSortingOrder(), 1);
    EXPECT_EQ(iced->GetSortingOrder(), -28);
    EXPECT_EQ(bubble->GetSortingOrder(), 20);
}

} // namespace
