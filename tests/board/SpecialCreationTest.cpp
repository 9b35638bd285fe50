// A big cluster merges into a special at the tapped cell: the kind by size and level reached,
// its data and points, the removal of the merged blocks 0.05 s after the special stands, and
// the bubble of the tapped cell broken once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/RocketBlock.h"
#include "board/TNTBlock.h"
#include "board/TurnFixture.h"
#include "board/UFOBlock.h"

namespace {

class SpecialCreationTest : public TurnFixture {
protected:
    // Row 0: `size` reds from the left, the rest alternating; no red above them.
    std::vector<BlockBase*> LayCluster(int size) {
        std::string row0 = "GYGYGYGYG";
        std::fill_n(row0.begin(), size, 'R');
        Layout({"YGYGYGYGY", row0});
        std::vector<BlockBase*> cluster;
        for (int x = 0; x < size; ++x) cluster.push_back(map->GetBlock(x, 0));
        return cluster;
    }

    // Frames until the tapped cell holds a special; -1 when none comes within half a second.
    int FramesUntilSpecialAt(int x, int y) {
        for (int frame = 1; frame <= 30; ++frame) {
            h.StepFrame();
            if (BlockBase* bb = map->GetBlock(x, y); bb && bb->GetSpecial() != SPECIAL_BLOCK_TYPE::NONE) return frame;
        }
        return -1;
    }
};

struct MadeCase {
    const char* name;
    int size;
    int levelReached;
    int points;
};

class MadeSpecialTest : public SpecialCreationTest, public ::testing::WithParamInterface<MadeCase> {};

TEST_P(MadeSpecialTest, TheClusterMergesIntoItsSpecialAtTheTappedCellAndIsRemovedAfter) {
    const MadeCase c = GetParam();
    SetLevelReached(c.levelReached);
    DropOnly("b5");
    const std::vector<BlockBase*> cluster = LayCluster(c.size);

    ASSERT_TRUE(Tap(0, 0));
    EXPECT_EQ(FramesUntilSpecialAt(0, 0), 6); // the 0.1 s merge

    BlockBase* made = map->GetBlock(0, 0);
    EXPECT_FALSE(pool().IsSpawned(cluster[0]->gameObject())); // the centre went back at once
    EXPECT_EQ(made->GetBlockState(), STATE::IDLE);
    EXPECT_EQ(state->GetScore(), c.points);
    if (auto* rocket = dynamic_cast<RocketBlock*>(made)) {
        EXPECT_EQ(c.size, 5);
        EXPECT_FALSE(rocket->needChangeDirection); // skips the turn at the end of this move
        EXPECT_EQ(rocket->GetColor(), COLOR::NONE);
        EXPECT_EQ(rocket->idleSprite->sprite, rocket->IsHorizontal() ? "RocketBlock_0" : "RocketBlock_1");
    } else if (auto* tnt = dynamic_cast<TNTBlock*>(made)) {
        EXPECT_EQ(c.size, 7);
        EXPECT_EQ(tnt->clickResult, 0);
        EXPECT_EQ(tnt->GetColor(), COLOR::NONE);
    } else if (auto* ufo = dynamic_cast<UFOBlock*>(made)) {
        EXPECT_EQ(c.size, 9);
        EXPECT_EQ(ufo->GetColor(), COLOR::RED); // the cluster's colour
        EXPECT_EQ(ufo->fxUFOSprite->sprite, "UFOBlock_0");
    } else {
        FAIL() << "no special at the tapped cell";
    }
    // The flyers wait in their cells for the pass, without the plain-block points.
    for (int x = 1; x < c.size; ++x) {
        EXPECT_EQ(map->GetBlock(x, 0), cluster[static_cast<std::size_t>(x)]) << x;
        EXPECT_EQ(cluster[static_cast<std::size_t>(x)]->GetBlockState(), STATE::PANG_WITHOUT_SCORE) << x;
    }
    EXPECT_EQ(EndOfTurns(), 0);

    h.StepFrames(2);
    EXPECT_EQ(map->GetBlock(1, 0), cluster[1]);
    h.StepFrame(); // 0.05 s after the special was placed: removed, the row above falls in
    for (int x = 1; x < c.size; ++x) EXPECT_EQ(CellChar(x, 0), '*') << x;
    EXPECT_EQ(map->GetBlock(0, 0), made);
    EXPECT_EQ(EndOfTurns(), 1);
    EXPECT_EQ(state->GetScore(), c.points);
}

INSTANTIATE_TEST_SUITE_P(Kinds, MadeSpecialTest,
                         ::testing::Values(MadeCase{"Rocket", 5, 2, 150}, MadeCase{"TNT", 7, 3, 200},
                                           MadeCase{"UFO", 9, 4, 300}),
                         [](const ::testing::TestParamInfo<MadeCase>& param) { return std::string(param.param.name); });

TEST_F(SpecialCreationTest, TheBubbleOfTheTappedCellBreaksOnceWhenTheClusterStartsToFly) {
    SetLevelReached(2);
    DropOnly("b5");
    LayCluster(5);
    BlockCoverBase* bubble = AddCover(0, 0, "Bubble");

    ASSERT_TRUE(Tap(0, 0));
    EXPECT_EQ(map->GetBlockCover(0, 0), nullptr);
    EXPECT_FALSE(pool().IsSpawned(bubble->gameObject()));
    EXPECT_EQ(state->GetScore(), 200);

    h.RunSeconds(0.5);
    EXPECT_NE(dynamic_cast<RocketBlock*>(map->GetBlock(0, 0)), nullptr);
    EXPECT_EQ(state->GetScore(), 200 + 150);
}

TEST_F(SpecialCreationTest, AMadeRocketKeepsItsDirectionThroughItsOwnMoveAndTurnsAtTheNext) {
    SetLevelReached(2);
    DropOnly("b5");
    LayCluster(5);
    ASSERT_TRUE(Tap(0, 0));
    ASSERT_GT(FramesUntilSpecialAt(0, 0), 0);
    auto* rocket = dynamic_cast<RocketBlock*>(map->GetBlock(0, 0));
    ASSERT_NE(rocket, nullptr);
    const bool horizontal = rocket->IsHorizontal();

    h.RunSeconds(1.0);
    ASSERT_EQ(EndOfTurns(), 1);
    EXPECT_EQ(rocket->IsHorizontal(), horizontal);

    map->UpdateBlockImage(true); // the end of the next move
    EXPECT_NE(rocket->IsHorizontal(), horizontal);
}

} // namespace
