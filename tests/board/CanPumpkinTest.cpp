// The can showcase and the large pumpkin on a played board: which pops and blasts hit them
// and how often, the cans' knock-down and its animation flags, the pumpkin's damage sources,
// taps on their quarters, failed taps that leave no hit behind, and pooled pieces that come
// back whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/BringDown2x2Block.h"
#include "board/CanBlock.h"
#include "board/PieceFixture.h"
#include "board/Pumpkin2x2Block.h"
#include "board/RocketBlock.h"
#include "core/records/LevelRecords.h"
#include "engine/Animator.h"

namespace {

class CanPumpkinTest : public PieceFixture {
protected:
    // `hits` blast hits on the can's cells, taken in turn, then one pang pass.
    void HitCan(CanBlock* can, int hits) {
        const std::vector<Cell> cells = Square(can->GetX(), can->GetY());
        for (int i = 0; i < hits; ++i) {
            const auto& [x, y] = cells[static_cast<std::size_t>(i) % cells.size()];
            ASSERT_TRUE(map->GetBlock(x, y)->TryCollectObstacle(COLOR::NONE));
        }
        map->PangBlocks(false);
    }

    static bool Flag(const engine::Ref<engine::Animator>& animator, const std::string& flag) {
        return animator && animator->GetBool(flag);
    }

    // The board emptied for the next case (a refused record clears it).
    void Clear() {
        map->StartLevel(GameInfo_Json{});
        engine::Debug::ClearCapturedLines();
    }
};

// ---- the can ----

TEST_F(CanPumpkinTest, EachClusterCellTouchingTheCanKnocksOneCanAndACornerCellNone) {
    DropOnly("b3");
    Goal("oca", 10);
    // (0, 1), (0, 2) along its left side and (1, 0) below it touch it; (0, 0) only at a corner.
    Layout({"R..", "R..", "RRG"});
    auto* can = Place2x2<CanBlock>(1, 1, "oca");

    ASSERT_TRUE(Tap(0, 0));
    EXPECT_EQ(can->remainCount, 6);
    EXPECT_EQ(can->hitCount, 0);
    EXPECT_EQ(GoalLeft(), 7);
    EXPECT_EQ(state->GetScore(), 4 * 20 + 3 * 100);
    EXPECT_EQ(can->GetBlockState(), STATE::IDLE);
    for (const auto& [x, y] : Square(1, 1)) EXPECT_EQ(map->GetBlock(x, y)->GetObstacle(), OBS::CAN);
    // The highest three fall, the six left shake, and so does the stand.
    for (int i = 0; i < CanBlock::kCans; ++i) {
        SCOPED_TRACE("can " + std::to_string(i));
        const std::string side = CanBlock::SideOf(i);
        EXPECT_EQ(Flag(can->animatorCan[static_cast<std::size_t>(i)], "CanDrop" + side), i >= 6);
        EXPECT_EQ(Flag(can->animatorCan[static_cast<std::size_t>(i)], "CanShake" + side), i < 6);
    }
    EXPECT_TRUE(Flag(can->animatorShowcase, "CanShowcaseShake"));
}

TEST_F(CanPumpkinTest, ATNTOverAllFourCellsKnocksFourCansJustAfterItsEffect) {
    DropOnly("b3");
    Goal("oca", 10);
    Layout({"G...", "G...", "BBY."});
    auto* can = Place2x2<CanBlock>(1, 1, "oca");

    Blast(1, 1, TNTArea(1, 1), 0.1, 1.0);
    h.RunSeconds(0.2); // the effects at 0.1 s, the knock-down 0.13 s later
    EXPECT_EQ(can->remainCount, 9);
    h.RunSeconds(0.05);
    EXPECT_EQ(can->remainCount, 5);
    EXPECT_EQ(GoalLeft(), 6);
    EXPECT_EQ(state->GetScore(), 400);

    h.RunSeconds(1.0); // the blast's pass finds nothing left to knock
    EXPECT_EQ(can->remainCount, 5);
    EXPECT_EQ(GoalLeft(), 6);
    EXPECT_EQ(state->GetScore(), 400 + 5 * 20);
    EXPECT_EQ(map->GetBlock(1, 1), can);
    EXPECT_EQ(can->GetBlockState(), STATE::IDLE);
}

TEST_F(CanPumpkinTest, TheLastCansFallAfterTheirShakeAndTheCanLeavesWithHitsToSpareLost) {
    DropOnly("b3");
    Goal("oca", 10);
    Layout({"..", ".."});
    auto* can = Place2x2<CanBlock>(0, 0, "oca");
    std::vector<BlockBase*> quarters;
    for (const auto& [x, y] : Square(0, 0)) quarters.push_back(map->GetBlock(x, y));

    HitCan(can, 7);
    EXPECT_EQ(can->remainCount, 2);
    // Hit again before the shakes end: the falls wait for them.
    HitCan(can, 3);
    EXPECT_EQ(GoalLeft(), 1); // nine cans, each counted once
    EXPECT_EQ(state->GetScore(), 900);
    for (const auto& [x, y] : Square(0, 0)) EXPECT_EQ(map->GetBlock(x, y)->GetObstacle(), OBS::NONE);
    EXPECT_FALSE(Flag(can->animatorShowcase, "CanShowcaseDrop"));
    EXPECT_FALSE(Flag(can->animatorCan[0], "CanDropR"));

    const double canFalls = SecondsUntil([&] { return Flag(can->animatorCan[0], "CanDropR"); }, 1.0);
    EXPECT_GT(canFalls, 0.3);
    EXPECT_LT(canFalls, 0.5); // the shake's clip
    EXPECT_TRUE(Flag(can->animatorCan[1], "CanDropL"));
    const double standFalls = SecondsUntil([&] { return Flag(can->animatorShowcase, "CanShowcaseDrop"); }, 1.0);
    EXPECT_GE(standFalls, 0.0);
    h.RunSeconds(1.0);
    for (BlockBase* quarter : quarters) EXPECT_TRUE(InPool(quarter));
}

TEST_F(CanPumpkinTest, ACanWhoseShakeNeverEndsStillFallsAfterTheWaitWithALogLine) {
    Layout({"..", ".."});
    auto* can = Place2x2<CanBlock>(0, 0, "oca");
    HitCan(can, 2);
    // A controller without the shake's clip: nothing ever clears its flag.
    engine::GameObject* bare = engine::GameObject::Create("bare");
    can->animatorCan[6] = bare->AddComponent<engine::Animator>();
    can->animatorCan[6]->SetBool("CanShakeL", true);
    HitCan(can, 1);

    const double falls = SecondsUntil([&] { return Flag(can->animatorCan[6], "CanDropL"); }, 3.0);
    EXPECT_NEAR(falls, CanBlock::kMaxShakeWaitSeconds, 0.1);
    EXPECT_EQ(LinesWith("[CanBlock] \"CanShakeL\" still set"), 1);
    EXPECT_EQ(map->GetBlock(0, 0), can);
}

TEST_F(CanPumpkinTest, ALoneBlockTapBesideTheCanKnocksNothingThenOrLater) {
    // Beside the anchor, and beside the right-top quarter, whose offer goes to the anchor.
    for (const Cell& lone : {Cell{0, 1}, Cell{3, 2}}) {
        SCOPED_TRACE(std::to_string(lone.first) + ", " + std::to_string(lone.second));
        Clear();
        DropOnly("b3");
        Goal("oca", 10);
        Layout({".....", ".....", "...GG"});
        auto* can = Place2x2<CanBlock>(1, 1, "oca");
        AddBlock(lone.first, lone.second, COLOR::RED);
        const int score = state->GetScore();

        EXPECT_FALSE(Tap(lone.first, lone.second));
        EXPECT_EQ(can->hitCount, 0);
        EXPECT_EQ(can->GetBlockState(), STATE::IDLE);
        ASSERT_TRUE(Tap(3, 0)); // a real move away from it: its pass finds no hit left over
        EXPECT_EQ(can->remainCount, 9);
        EXPECT_EQ(GoalLeft(), 10);
        EXPECT_EQ(state->GetScore(), score + 40);
        Settle();
    }
}

// ---- the large pumpkin ----

TEST_F(CanPumpkinTest, ALargePumpkinBesideAPoppedClusterTakesNothing) {
    DropOnly("b3");
    Layout({"R..", "R.."});
    auto* pumpkin = Place2x2<Pumpkin2x2Block>(1, 0, "opu2");
    ASSERT_TRUE(Tap(0, 0));
    EXPECT_EQ(pumpkin->remainCount, 3);
    EXPECT_EQ(pumpkin->GetBlockState(), STATE::IDLE);
    EXPECT_EQ(pumpkin->idleSprite->sprite, "Pumpkin2x2Block_2");
    EXPECT_EQ(state->GetScore(), 40);
}

TEST_F(CanPumpkinTest, EachDistinctSourceBeforeAPassTakesOneHitOfTheLargePumpkin) {
    const struct {
        const char* name;
        std::vector<Cell> origins; // one blast over all four cells from each
        int left;
        const char* look;
    } cases[] = {
        {"one TNT", {{0, 0}}, 2, "Pumpkin2x2Block_1"},
        {"two blasts from one cell", {{0, 0}, {0, 0}}, 2, "Pumpkin2x2Block_1"},
        {"two rockets from two cells", {{0, 1}, {2, 0}}, 1, "Pumpkin2x2Block_0"},
        {"three sources", {{0, 1}, {2, 0}, {3, 3}}, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Clear();
        DropOnly("b3");
        Goal("opu", 5);
        Layout({"...", "...", "..."});
        auto* pumpkin = Place2x2<Pumpkin2x2Block>(1, 1, "opu2");
        const int scoreBefore = state->GetScore();
        for (const auto& [x, y] : c.origins) Blast(x, y, Square(1, 1), 0.1, 0.5);

        h.RunSeconds(0.2); // the effects at 0.1 s, the damage 0.15 s later
        EXPECT_EQ(pumpkin->remainCount, 3);
        h.RunSeconds(0.1);
        EXPECT_EQ(pumpkin->remainCount, c.left);
        EXPECT_TRUE(pumpkin->damageBases.empty());
        h.RunSeconds(0.5); // the blasts' passes
        if (c.look) {
            EXPECT_EQ(map->GetBlock(1, 1), pumpkin);
            EXPECT_EQ(pumpkin->GetBlockState(), STATE::IDLE);
            EXPECT_EQ(pumpkin->idleSprite->sprite, c.look);
            EXPECT_EQ(state->GetScore(), scoreBefore);
            EXPECT_EQ(GoalLeft(), 5);
        } else {
            for (const auto& [x, y] : Square(1, 1)) EXPECT_EQ(map->GetBlock(x, y)->GetObstacle(), OBS::NONE);
            EXPECT_EQ(state->GetScore(), scoreBefore + 800);
            EXPECT_EQ(GoalLeft(), 4);
            h.RunSeconds(2.0);
            EXPECT_TRUE(InPool(pumpkin));
        }
        Settle();
    }
}

// A real rocket through the pumpkin's two cells of a row is one source, so one hit.
TEST_F(CanPumpkinTest, ARocketFiredAcrossTheLargePumpkinTakesOneHit) {
    DropOnly("b3");
    Layout({".....", "....."});
    auto* pumpkin = Place2x2<Pumpkin2x2Block>(1, 0, "opu2");
    auto* rocket = pool().Spawn("RocketBlock")->GetComponent<RocketBlock>();
    rocket->transform().localPosition = IngameMapManager::CellPosition(4, 0);
    rocket->SetData(COLOR::NONE, 1); // horizontal
    rocket->doingFX = false;
    map->SetIdleBlock(4, 0, rocket);

    ASSERT_TRUE(Tap(4, 0));
    h.RunSeconds(2.0);
    EXPECT_EQ(pumpkin->remainCount, 2);
    EXPECT_EQ(map->GetBlock(1, 0), pumpkin);
}

// ---- both 2×2 kinds ----

TEST_F(CanPumpkinTest, ATapOnAnyCellOfATwoByTwoPieceShakesItsAnchorAndIsNoMove) {
    for (const char* code : {"oca", "opu2", "bd2"}) {
        for (const auto& [x, y] : Square(0, 0)) {
            SCOPED_TRACE(std::string(code) + " at " + std::to_string(x) + ", " + std::to_string(y));
            Clear();
            Layout({"..", ".."});
            BlockBase* anchor = nullptr;
            if (std::string(code) == "oca") anchor = Place2x2<CanBlock>(0, 0, code);
            if (std::string(code) == "opu2") anchor = Place2x2<Pumpkin2x2Block>(0, 0, code);
            if (std::string(code) == "bd2") anchor = Place2x2<BringDown2x2Block>(0, 0, code);
            BlockBase* tapped = map->GetBlock(x, y);
            const int moves = state->GetMoveCount();

            EXPECT_FALSE(Tap(x, y));
            h.StepFrames(2);
            EXPECT_NE(anchor->transform().localRotationZ, 0.f);
            if (tapped != anchor) {
                EXPECT_EQ(tapped->transform().localRotationZ, 0.f);
            }
            EXPECT_EQ(state->GetMoveCount(), moves);
            h.RunSeconds(0.5);
        }
    }
}

TEST_F(CanPumpkinTest, TwoByTwoPiecesFromThePoolComeBackWhole) {
    DropOnly("b3");
    Goal("oca", 20);
    Layout({"....", "...."});
    auto* can = Place2x2<CanBlock>(0, 0, "oca");
    HitCan(can, 9);
    h.RunSeconds(1.1);
    ASSERT_TRUE(InPool(can));
    Clear();

    // The same objects again, whichever of them is the anchor now.
    Goal("oca", 20);
    Layout({"..", ".."});
    auto* again = Place2x2<CanBlock>(0, 0, "oca");
    bool fromPool = false;
    for (const auto& [x, y] : Square(0, 0)) fromPool = fromPool || map->GetBlock(x, y) == can;
    ASSERT_TRUE(fromPool);
    const int score = state->GetScore();
    EXPECT_EQ(again->remainCount, 9);
    EXPECT_EQ(again->fxRemainCount, 9);
    EXPECT_EQ(again->hitCount, 0);
    EXPECT_TRUE(again->fxCanShowcase->activeSelf());
    for (const auto& one : again->fxCan) EXPECT_TRUE(one->activeSelf());
    HitCan(again, 1);
    EXPECT_EQ(again->remainCount, 8);
    EXPECT_EQ(map->GetBlock(0, 0), again);
    EXPECT_EQ(state->GetScore(), score + 100);
    EXPECT_EQ(GoalLeft(), 19);

    Clear();
    Layout({"..", ".."});
    auto* pumpkin = Place2x2<Pumpkin2x2Block>(0, 0, "opu2");
    for (const Cell& origin : {Cell{5, 5}, Cell{6, 6}, Cell{7, 7}}) Blast(origin.first, origin.second, Square(0, 0));
    h.RunSeconds(3.0);
    ASSERT_TRUE(InPool(pumpkin));
    Clear();
    Layout({"..", ".."});
    auto* whole = Place2x2<Pumpkin2x2Block>(0, 0, "opu2");
    fromPool = false;
    for (const auto& [x, y] : Square(0, 0)) fromPool = fromPool || map->GetBlock(x, y) == pumpkin;
    ASSERT_TRUE(fromPool);
    EXPECT_EQ(whole->remainCount, 3);
    EXPECT_EQ(whole->idleSprite->sprite, "Pumpkin2x2Block_2");
    EXPECT_TRUE(whole->idleSprite->gameObject()->activeSelf());
    Blast(5, 5, Square(0, 0));
    h.RunSeconds(1.0);
    EXPECT_EQ(whole->remainCount, 2);
    EXPECT_EQ(map->GetBlock(0, 0), whole);
}

} // namespace
