// Covers: the ice locks its block, the bubble does not; a broken cover shows its effect and
// counts its 200 points once; a cover taken again from the pool is whole again.
#include <gtest/gtest.h>

#include "board/BlockCoverBase.h"
#include "board/BlockTypes.h"
#include "board/BoardFixture.h"
#include "board/GenericBlock.h"
#include "board/IngameMapManager.h"
#include "board/TileBase.h"
#include "engine/GameObject.h"
#include "session/IngameStateManager.h"

namespace {

using COLOR = BLOCK_COLOR_TYPE;
using STATE = BLOCK_STATE_TYPE;
using OBS = OBSTACLE_BLOCK_TYPE;

class CoverTest : public BoardFixture {
protected:
    int EffectsNamed(const char* name) {
        int count = 0;
        for (const auto& child : pool().root()->children())
            if (child->name() == name && pool().IsSpawned(child.get())) ++count;
        return count;
    }
    static bool Shown(BlockCoverBase* cover) { return cover->idleSprite->gameObject()->activeSelf(); }
};

TEST_F(CoverTest, IceLocksItsBlockAgainstTapsAndClustersWhileABubbleDoesNot) {
    GenericBlock* iced = AddBlock(0, 0);
    AddCover(0, 0, "IceCube");
    GenericBlock* bubbled = AddBlock(1, 0);
    AddCover(1, 0, "Bubble");
    GenericBlock* bare = AddBlock(2, 0);

    EXPECT_TRUE(iced->HasHardCover());
    EXPECT_FALSE(bubbled->HasHardCover());
    EXPECT_FALSE(bare->HasHardCover());

    // A tap on the iced block does nothing at all, not even the wobble.
    EXPECT_FALSE(map->GetTile(0, 0)->TryMove());
    StepPhysics(2);
    EXPECT_FLOAT_EQ(iced->transform().localRotationZ, 0.f);
    EXPECT_EQ(iced->GetBlockState(), STATE::IDLE);

    // A neighbouring pop offers its colour to the ice, which cracks; a bubble or a bare block
    // is not a cover to crack.
    EXPECT_TRUE(iced->TryCollectHardCover(COLOR::BLUE));
    EXPECT_EQ(iced->GetBlockState(), STATE::COVER_PANG);
    EXPECT_FALSE(bubbled->TryCollectHardCover(COLOR::BLUE));
    EXPECT_FALSE(bare->TryCollectHardCover(COLOR::BLUE));
    EXPECT_EQ(bubbled->GetBlockState(), STATE::IDLE);
}

// The pang pass on cracked ice: the block is free again and the ice plays its break.
TEST_F(CoverTest, CoverPangFreesTheBlockAndPlaysTheBreakOnce) {
    GenericBlock* iced = AddBlock(3, 4);
    BlockCoverBase* ice = AddCover(3, 4, "IceCube");
    ASSERT_TRUE(iced->TryCollectHardCover(COLOR::NONE));

    EXPECT_TRUE(iced->TryCoverPang());
    EXPECT_EQ(iced->GetBlockState(), STATE::IDLE);
    EXPECT_FALSE(Shown(ice));
    EXPECT_FALSE(ice->isNeedPangFX);
    EXPECT_EQ(EffectsNamed("FX_IceCube"), 1);
    ice->PangBlockCoverFX(); // a blast that already showed it: nothing more
    EXPECT_EQ(EffectsNamed("FX_IceCube"), 1);
    h.RunSeconds(0.8);
    EXPECT_EQ(EffectsNamed("FX_IceCube"), 0);

    EXPECT_FALSE(AddBlock(5, 5)->TryCoverPang()); // no cover in that cell
}

TEST_F(CoverTest, ABrokenCoverCountsItsPointsAndGoalOnceHoweverManyBreakersReachIt) {
    state->SetGoalNum(2);
    state->SetGoal(0, "oic", 2);
    state->SetGoal(1, "obu", 1);
    AddBlock(0, 0);
    BlockCoverBase* ice = AddCover(0, 0, "IceCube");
    AddBlock(1, 0);
    BlockCoverBase* bubble = AddCover(1, 0, "Bubble");

    ice->Break();
    ice->Break(); // a rocket and a TNT in the same turn
    EXPECT_FALSE(pool().IsSpawned(ice->gameObject()));
    EXPECT_EQ(state->GetScore(), 200);
    EXPECT_EQ(state->GetGoalCode(0)->count, 1);
    EXPECT_EQ(EffectsNamed("FX_IceCube"), 1);

    bubble->Break();
    EXPECT_EQ(state->GetScore(), 400);
    EXPECT_EQ(state->GetGoalCode(1)->count, 0);
    EXPECT_EQ(state->remainGoalNum, 1);
    EXPECT_EQ(EffectsNamed("FX_Bubble"), 1);
}

// Covers reset only when first started, so a cover reused from the pool came back broken:
// hidden, with no effect to show, and (a bubble) still raised if it went back raised.
TEST_F(CoverTest, ACoverReusedFromThePoolHidesRaisesAndBreaksLikeANewOne) {
    AddBlock(0, 0);
    BlockCoverBase* ice = AddCover(0, 0, "IceCube");
    ice->Break();
    map->PopBlockCover(0, 0);
    AddBlock(4, 6);
    BlockCoverBase* again = AddCover(4, 6, "IceCube");
    ASSERT_EQ(again, ice);
    EXPECT_TRUE(Shown(again));
    EXPECT_TRUE(again->isNeedPangFX);
    EXPECT_EQ(again->GetSortingOrder(), -21);
    again->Break();
    EXPECT_EQ(state->GetScore(), 400);
    EXPECT_EQ(EffectsNamed("FX_IceCube"), 2);

    AddBlock(1, 0);
    BlockCoverBase* bubble = AddCover(1, 0, "Bubble");
    bubble->SetBlockCoverOrderUp();
    bubble->Break();
    map->PopBlockCover(1, 0);
    BlockCoverBase* bubbleAgain = AddCover(4, 6, "Bubble");
    ASSERT_EQ(bubbleAgain, bubble);
    EXPECT_EQ(bubbleAgain->GetSortingOrder(), -10);
    EXPECT_TRUE(Shown(bubbleAgain));
}

} // namespace
