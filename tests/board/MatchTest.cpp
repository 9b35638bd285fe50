// Taps on plain blocks: the lone block, the plain pop with its pass and end of turn, the
// special gates by cluster size and level reached, and the colour offered to an iced
// neighbour instead of its block.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/TurnFixture.h"
#include "core/GameGlobalData.h"

namespace {

class MatchTest : public TurnFixture {};

TEST_F(MatchTest, ALoneBlockIsNoMoveAndItsOfferedNeighboursGoBackToIdle) {
    Layout({
        "GBG",
        "BRr",
        "GBG",
    });
    BlockBase* tapped = map->GetBlock(1, 1);
    BlockBase* iced = map->GetBlock(2, 1);
    const int scoreBefore = state->GetScore();

    EXPECT_FALSE(Tap(1, 1));

    EXPECT_EQ(tapped->GetBlockState(), STATE::IDLE);
    EXPECT_EQ(iced->GetBlockState(), STATE::IDLE); // offered the colour, then taken back
    ASSERT_NE(map->GetBlockCover(2, 1), nullptr);
    EXPECT_EQ(state->GetScore(), scoreBefore);
    EXPECT_EQ(EndOfTurns(), 0);
    EXPECT_EQ(BoardText(3), (std::vector<std::string>{"GBG", "BRr", "GBG"}));
}

TEST_F(MatchTest, APairPopsScores40AndRunsOnePassAndOneEndOfTurn) {
    DropOnly("b5");
    Layout({
        "GYG",
        "YRR",
        "GYY",
    });
    EXPECT_TRUE(Tap(1, 1));

    EXPECT_EQ(state->GetScore(), 40);
    EXPECT_EQ(match->getRemainingPang(), 0);
    EXPECT_EQ(EndOfTurns(), 1);
    // Each column's top block fell by one; a new blue block falls into each top cell.
    EXPECT_EQ(BoardText(3), (std::vector<std::string>{"G**", "Y**", "GYY"}));

    Settle();
    EXPECT_EQ(BoardText(3), (std::vector<std::string>{"GBB", "YYG", "GYY"}));
    EXPECT_EQ(EndOfTurns(), 1);
    EXPECT_EQ(state->GetScore(), 40);
}

// A cluster of `size` red blocks along the bottom rows of a 9-wide board, tapped at (0, 0).
struct GateCase {
    int size;
    int levelReached;
    int ufo, tnt, rocket; // quest counters after the tap; all 0 means a plain pop
};

class SpecialGateTest : public MatchTest, public ::testing::WithParamInterface<GateCase> {};

TEST_P(SpecialGateTest, TheLargestOpenGateTakesTheClusterElseItPops) {
    const GateCase c = GetParam();
    SetLevelReached(c.levelReached);
    DropOnly("b5");
    // Row 0: `size` reds from the left, the rest alternating; no red above them.
    std::string row0 = "GYGYGYGYG";
    const std::string row1 = "YGYGYGYGY";
    std::fill_n(row0.begin(), c.size, 'R');
    Layout({row1, row0});
    std::vector<BlockBase*> cluster;
    for (int x = 0; x < c.size; ++x) cluster.push_back(map->GetBlock(x, 0));

    EXPECT_TRUE(Tap(0, 0));

    EXPECT_EQ(GameGlobalData::quest_ufo_create, c.ufo);
    EXPECT_EQ(GameGlobalData::quest_tnt_create, c.tnt);
    EXPECT_EQ(GameGlobalData::quest_rocket_create, c.rocket);
    const bool special = c.ufo + c.tnt + c.rocket > 0;
    for (int x = 0; x < c.size; ++x) {
        if (special) {
            // Gathered: each flies into the tapped cell.
            EXPECT_EQ(map->GetBlock(x, 0), cluster[static_cast<std::size_t>(x)]);
            EXPECT_EQ(cluster[static_cast<std::size_t>(x)]->GetBlockState(), STATE::ALL_COMBINE);
        } else {
            // Popped: the row above falls into the cell.
            EXPECT_EQ(CellChar(x, 0), '*');
        }
    }
    EXPECT_EQ(state->GetScore(), special ? 0 : 20 * c.size);

    h.RunSeconds(0.2); // the merge and the pass after it
    SPECIAL_BLOCK_TYPE made = map->GetBlock(0, 0)->GetSpecial();
    if (made == SPECIAL_BLOCK_TYPE::ROCKET_VER) made = SPECIAL_BLOCK_TYPE::ROCKET_HOR; // either direction
    const SPECIAL_BLOCK_TYPE expected = c.ufo   ? SPECIAL_BLOCK_TYPE::UFO
                                        : c.tnt ? SPECIAL_BLOCK_TYPE::TNT
                                        : c.rocket ? SPECIAL_BLOCK_TYPE::ROCKET_HOR
                                                   : SPECIAL_BLOCK_TYPE::NONE;
    EXPECT_EQ(made, expected);
}

INSTANTIATE_TEST_SUITE_P(
    ClusterSizesAndLevels, SpecialGateTest,
    ::testing::Values(GateCase{9, 4, 1, 0, 0}, GateCase{9, 3, 0, 1, 0}, GateCase{9, 2, 0, 0, 1}, GateCase{9, 1, 0, 0, 0},
                      GateCase{7, 4, 0, 1, 0}, GateCase{7, 3, 0, 1, 0}, GateCase{7, 2, 0, 0, 1}, GateCase{7, 1, 0, 0, 0},
                      GateCase{5, 4, 0, 0, 1}, GateCase{5, 2, 0, 0, 1}, GateCase{5, 1, 0, 0, 0},
                      GateCase{4, 4, 0, 0, 0}, GateCase{8, 4, 0, 1, 0}, GateCase{6, 3, 0, 0, 1}),
    [](const ::testing::TestParamInfo<GateCase>& param) {
        return "Size" + std::to_string(param.param.size) + "Reached" + std::to_string(param.param.levelReached);
    });

TEST_F(MatchTest, AnIcedNeighbourIsOfferedTheColourInsteadOfItsBlockAndBreaksInThePass) {
    DropOnly("b5");
    Layout({
        "GBG",
        "RRr",
        "GBG",
    });
    BlockBase* iced = map->GetBlock(2, 1);
    BlockCoverBase* ice = map->GetBlockCover(2, 1);

    EXPECT_TRUE(Tap(0, 1));

    // The red under the ice never joined the cluster: it survives in its cell, freed.
    EXPECT_TRUE(pool().IsSpawned(iced->gameObject()));
    EXPECT_EQ(map->GetBlock(2, 1), iced);
    EXPECT_EQ(map->GetBlockCover(2, 1), nullptr);
    EXPECT_FALSE(pool().IsSpawned(ice->gameObject()));
    EXPECT_EQ(state->GetScore(), 40 + 200);
    Settle();
    EXPECT_EQ(BoardText(3), (std::vector<std::string>{"BBG", "GBR", "GBG"}));
    EXPECT_EQ(iced->GetY(), 1);
    EXPECT_EQ(iced->GetBlockState(), STATE::IDLE);
}

TEST_F(MatchTest, GetMatchCountSizesPlainClustersOnlyAndCountsEachBlockOnce) {
    Layout({
        "RRG",
        "RrR",
        "RRR",
    });
    // Seven plain reds around an iced red, which the ice keeps out.
    EXPECT_EQ(match->GetMatchCount(0, 0, COLOR::RED, 5), 7);
    EXPECT_EQ(match->GetMatchCount(0, 0, COLOR::RED, 5), 0); // the same pass id again
    EXPECT_EQ(match->GetMatchCount(0, 0, COLOR::RED, 6), 7);
    EXPECT_EQ(match->GetMatchCount(1, 1, COLOR::RED, 7), 0);
    EXPECT_EQ(match->GetMatchCount(2, 2, COLOR::GREEN, 8), 1);
    EXPECT_TRUE(match->CheckConnectOtherGeneralBlock(1, 1));
    for (BlockBase* bb : {map->GetBlock(0, 0), map->GetBlock(2, 0), map->GetBlock(0, 2)})
        bb->SetBlockState(STATE::DROP); // falling blocks are no part of a cluster
    EXPECT_EQ(match->GetMatchCount(1, 0, COLOR::RED, 9), 1);
}

} // namespace
