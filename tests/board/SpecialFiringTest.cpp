// A special going off: the tap's entry points, the hit rule on each kind of cell, the blast
// timing of the rocket, the TNT and the UFO on the manual clock, and the taps refused while
// specials form or blocks fall.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/SpecialFixture.h"

namespace {

class SpecialFiringTest : public SpecialFixture {};

struct RocketCase {
    bool horizontal;
    int at;           // the rocket's column (horizontal) or row (vertical)
    int near, far;    // two cells along its line
    double nearPop, farPop, pass;
};

class RocketTimingTest : public SpecialFixture, public ::testing::WithParamInterface<RocketCase> {};

TEST_P(RocketTimingTest, TheLinePopsOutwardsAndThePassFollowsByTheRocketsPlace) {
    const RocketCase c = GetParam();
    FillBoard();
    const int other = 2; // the row (horizontal) or column (vertical) the rocket stands in
    const auto cell = [&c, other](int along) { return c.horizontal ? std::pair{along, other} : std::pair{other, along}; };
    auto [rx, ry] = cell(c.at);
    RocketBlock* rocket = PutSpecial<RocketBlock>("RocketBlock", rx, ry, COLOR::NONE, c.horizontal ? 1 : 2);
    auto [nx, ny] = cell(c.near);
    auto [fx, fy] = cell(c.far);
    auto watches = WatchCells({{nx, ny}, {fx, fy}, c.horizontal ? std::pair{rx, ry + 1} : std::pair{rx + 1, ry}});

    ASSERT_TRUE(Tap(rx, ry));
    EXPECT_EQ(rocket->GetBlockState(), STATE::PANG);
    EXPECT_GT(match->getRemainingPang(), 0);
    Run(watches, 40);
    EXPECT_EQ(At(watches, nx, ny).popped, FramesOf(c.nearPop));
    EXPECT_EQ(At(watches, fx, fy).popped, FramesOf(c.farPop));
    EXPECT_EQ(At(watches, nx, ny).removed, FramesOf(c.pass));
    EXPECT_EQ(At(watches, fx, fy).removed, FramesOf(c.pass));
    const Watch& beside = At(watches, c.horizontal ? rx : rx + 1, c.horizontal ? ry + 1 : ry);
    EXPECT_EQ(beside.popped, -1); // off the line nothing is hit
    Settle();
    EXPECT_EQ(match->getRemainingPang(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, RocketTimingTest,
    ::testing::Values(RocketCase{true, 4, 3, 0, 0.13, 0.22, 0.24}, RocketCase{true, 4, 5, 8, 0.13, 0.22, 0.24},
                      RocketCase{true, 0, 1, 8, 0.13, 0.34, 0.40}, RocketCase{false, 8, 7, 0, 0.13, 0.34, 0.40},
                      RocketCase{false, 4, 3, 8, 0.13, 0.22, 0.24}));

TEST_F(SpecialFiringTest, ALoneTNTBlowsTwiceOneSecondApartAndTheSecondTimeWhereItHasFallen) {
    FillBoard();
    TNTBlock* tnt = PutSpecial<TNTBlock>("TNTBlock", 4, 1);
    auto first = WatchCells({{3, 0}, {5, 2}, {4, 2}});
    ASSERT_TRUE(Tap(4, 1));
    EXPECT_EQ(tnt->clickResult, 1);

    // The first 3×3 pops at 0.1 s and is removed at 0.3 s; the TNT stays, falls a row and
    // lands still MATCHED; taps are refused and the count stays open until the second pass.
    int minPending = 99;
    for (int f = 1; f <= FramesOf(0.9); ++f) {
        Run(first, 1);
        minPending = std::min(minPending, match->getRemainingPang());
    }
    EXPECT_EQ(At(first, 3, 0).popped, FramesOf(0.1));
    EXPECT_EQ(At(first, 3, 0).removed, FramesOf(0.3));
    EXPECT_EQ(At(first, 4, 2).removed, FramesOf(0.3));
    EXPECT_GE(minPending, 1);
    ASSERT_EQ(map->GetBlock(4, 0), tnt);
    EXPECT_EQ(tnt->GetBlockState(), STATE::MATCHED);
    EXPECT_FALSE(Tap(4, 0));

    // The second blast, 1 s after the tap, around the cell it rests in now.
    auto second = WatchCells({{3, 0}, {5, 1}, {4, 1}, {3, 2}});
    Run(second, FramesOf(1.5) - FramesOf(0.9));
    EXPECT_EQ(At(second, 5, 1).popped, FramesOf(1.1));
    EXPECT_EQ(At(second, 3, 0).removed, FramesOf(1.3));
    EXPECT_EQ(At(second, 3, 2).popped, -1); // two rows above its new cell
    EXPECT_FALSE(pool().IsSpawned(tnt->gameObject()) && map->GetBlock(4, 0) == tnt);
    EXPECT_EQ(match->getRemainingPang(), 0);
    EXPECT_EQ(match->tntRemainingPang, 0);
}

TEST_F(SpecialFiringTest, ATNTInACornerHitsTheCellsThatExist) {
    FillBoard();
    PutSpecial<TNTBlock>("TNTBlock", 0, 0);
    auto cells = WatchCells({{1, 0}, {0, 1}, {1, 1}, {2, 0}});
    ASSERT_TRUE(Tap(0, 0));
    Run(cells, FramesOf(0.35));
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{1, 0}, {0, 1}, {1, 1}})
        EXPECT_EQ(At(cells, x, y).popped, FramesOf(0.1)) << x << "," << y;
    EXPECT_EQ(At(cells, 2, 0).popped, -1);
    h.RunSeconds(2.0);
    EXPECT_EQ(match->getRemainingPang(), 0);
}

class UFOTimingTest : public SpecialFixture, public ::testing::WithParamInterface<int> {};

TEST_P(UFOTimingTest, TheTargetsOfItsColourPopTogetherAtATenthPerTargetPlusOne) {
    const int targets = GetParam();
    FillBoard(); // no blue on it
    const std::pair<int, int> cells[] = {{0, 0}, {8, 8}, {2, 6}, {6, 1}, {7, 5}};
    std::vector<std::pair<int, int>> blue(cells, cells + targets);
    for (const auto& [x, y] : blue) {
        map->PopBlock(x, y)->gameObject()->SetActive(false);
        AddBlock(x, y, COLOR::BLUE);
    }
    UFOBlock* ufo = PutSpecial<UFOBlock>("UFOBlock", 4, 4, COLOR::BLUE);
    blue.emplace_back(3, 4); // a red neighbour, not a target
    auto watches = WatchCells(blue);

    ASSERT_TRUE(Tap(4, 4));
    EXPECT_EQ(ufo->GetBlockState(), STATE::PANG);
    const double pop = targets == 0 ? 0.4 : 0.1 * (targets + 1);
    int pendingUntil = 0;
    for (int f = 1; f <= FramesOf(pop + 1.0); ++f) {
        Run(watches, 1);
        if (match->getRemainingPang() > 0) pendingUntil = f;
        if (f == FramesOf(pop) - 1) {
            EXPECT_EQ(static_cast<int>(match->ufoLines.size()), targets);
        }
    }
    for (int k = 0; k < targets; ++k) {
        const auto [x, y] = blue[static_cast<std::size_t>(k)];
        EXPECT_EQ(At(watches, x, y).removed, FramesOf(pop)) << x << "," << y;
    }
    EXPECT_EQ(At(watches, 3, 4).popped, -1);
    EXPECT_TRUE(match->ufoLines.empty()); // the shake took every line away
    EXPECT_EQ(pendingUntil, FramesOf(pop + 0.5) - 1); // the UFO pang holds the count 0.5 s more
}

INSTANTIATE_TEST_SUITE_P(Targets, UFOTimingTest, ::testing::Values(0, 1, 3, 5));

TEST_F(SpecialFiringTest, AUFOWaitsForFallingTargetsAndGivesUpOnOneThatNeverLands) {
    FillBoard();
    // A blue block still falling into (2, 6): it lands after a few physics steps.
    map->PopBlock(2, 6)->gameObject()->SetActive(false);
    GenericBlock* falling = SpawnBlock(COLOR::BLUE);
    falling->transform().localPosition = IngameMapManager::CellPosition(2, 8);
    map->SetNewBlock(2, 6, falling, true);
    // A blue block in (6, 1) that never lands: its object sleeps, so it never takes a step.
    map->PopBlock(6, 1)->gameObject()->SetActive(false);
    GenericBlock* stuck = SpawnBlock(COLOR::BLUE);
    map->SetNewBlock(6, 1, stuck, true);
    stuck->gameObject()->SetActive(false);

    UFOBlock* ufo = PutSpecial<UFOBlock>("UFOBlock", 4, 4, COLOR::BLUE);
    ufo->SetBlockState(STATE::READY_TO_PANG); // set off by a blast
    ufo->PangCombo();
    EXPECT_GT(match->getRemainingPang(), 0); // held open while it waits
    h.RunSeconds(0.5);
    EXPECT_EQ(falling->GetBlockState(), STATE::IDLE); // landed, and will be taken
    EXPECT_EQ(LinesWith("still falling"), 0);
    EXPECT_GT(match->getRemainingPang(), 0);

    h.StepFrames(IngameMatchManager::kMaxTargetWaitFrames);
    EXPECT_EQ(LinesWith("[IngameMatchManager] the block at (6, 1) is still falling after 600 frames"), 1);
    EXPECT_EQ(stuck->GetBlockState(), STATE::DROP); // not taken
    h.RunSeconds(2.0);
    EXPECT_EQ(match->getRemainingPang(), 0);
    EXPECT_NE(map->GetBlock(2, 6), falling); // taken once it had landed
    EXPECT_EQ(map->GetBlock(6, 1), stuck);
}

TEST_F(SpecialFiringTest, ABlastChainsTNTsAndRocketsWobblesUFOsAndCracksIceSparingItsBlock) {
    FillBoard();
    PutSpecial<RocketBlock>("RocketBlock", 0, 4, COLOR::NONE, 1);
    UFOBlock* ufo = PutSpecial<UFOBlock>("UFOBlock", 2, 4, COLOR::PURPLE);
    TNTBlock* tnt = PutSpecial<TNTBlock>("TNTBlock", 5, 4);
    RocketBlock* vertical = PutSpecial<RocketBlock>("RocketBlock", 3, 4, COLOR::NONE, 2);
    BlockBase* iced = map->GetBlock(7, 4);
    AddCover(7, 4, "IceCube");
    auto column = WatchCells({{3, 0}, {3, 8}});

    ASSERT_TRUE(Tap(0, 4));
    EXPECT_EQ(tnt->GetBlockState(), STATE::READY_TO_PANG);
    EXPECT_EQ(vertical->GetBlockState(), STATE::READY_TO_PANG);
    EXPECT_EQ(ufo->GetBlockState(), STATE::IDLE);
    EXPECT_EQ(iced->GetBlockState(), STATE::COVER_PANG);

    // The vertical rocket goes off at its cell's delay (0.19 s) and clears its column from there.
    Run(column, FramesOf(0.19));
    EXPECT_EQ(vertical->GetBlockState(), STATE::PANG);
    EXPECT_NE(ufo->transform().localRotationZ, 0.f); // the wobble, from 0.16 s

    // The TNT fires its first blast at 0.25 s, and stays for the second.
    Run(column, FramesOf(0.25) - FramesOf(0.19));
    EXPECT_EQ(tnt->GetBlockState(), STATE::MATCHED);
    EXPECT_EQ(tnt->clickResult, 1);
    EXPECT_EQ(match->tntRemainingPang, 1);
    Run(column, FramesOf(0.5) - FramesOf(0.25));
    EXPECT_EQ(At(column, 3, 8).popped, FramesOf(0.19) + FramesOf(0.1 + 0.03 * 4));
    EXPECT_EQ(At(column, 3, 0).popped, FramesOf(0.19) + FramesOf(0.1 + 0.03 * 4));
    h.RunSeconds(1.2);
    EXPECT_EQ(match->tntRemainingPang, 0);
    h.RunSeconds(1.0);
    Settle();

    EXPECT_EQ(map->GetBlock(2, 4), ufo); // it only wobbled
    EXPECT_EQ(ufo->GetBlockState(), STATE::IDLE);
    EXPECT_FLOAT_EQ(ufo->transform().localRotationZ, 0.f);
    EXPECT_EQ(map->GetBlockCover(7, 4), nullptr);
    EXPECT_EQ(map->GetBlock(7, 4), iced); // spared
    EXPECT_EQ(iced->GetBlockState(), STATE::IDLE);
    EXPECT_EQ(match->getRemainingPang(), 0);
}

TEST_F(SpecialFiringTest, TapsAreRefusedWhileASpecialFormsOrBlocksFall) {
    FillBoard();
    const struct {
        const char* name;
        double creation;
    } kinds[] = {{"RocketBlock", 0.75}, {"TNTBlock", 0.7}, {"UFOBlock", 0.75}};
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        if (BlockBase* old = map->PopBlock(4, 4)) old->gameObject()->SetActive(false);
        auto* special = pool().Spawn(kind.name)->GetComponent<SpecialBlock>();
        special->transform().localPosition = IngameMapManager::CellPosition(4, 4);
        special->SetData(COLOR::RED, 1);
        map->SetIdleBlock(4, 4, special);
        h.StepFrames(FramesOf(kind.creation) - 1);
        EXPECT_FALSE(Tap(4, 4));
        EXPECT_EQ(special->GetBlockState(), STATE::IDLE);

        // Past its creation, but a block somewhere still falls.
        h.StepFrame();
        BlockBase* other = map->GetBlock(8, 8);
        other->SetBlockState(STATE::DROP);
        EXPECT_FALSE(Tap(4, 4));
        other->SetBlockState(STATE::IDLE);

        ASSERT_TRUE(Tap(4, 4));
        EXPECT_NE(special->GetBlockState(), STATE::IDLE);
        h.RunSeconds(3.0);
        Settle();
        EXPECT_EQ(match->getRemainingPang(), 0);
    }
}

} // namespace
