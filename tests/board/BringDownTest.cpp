// The bring-down pieces on a played board: nothing pops them, they fall as the cells below
// them clear (their own fall, one row early and then into the cell), and they are collected
// at the bottom of their column, under bottom ice once it breaks, and the 2×2 piece when
// either of its columns ends below it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/BringDown2x2Block.h"
#include "board/BringDownBlock.h"
#include "board/ITEM_TYPE.h"
#include "board/PieceFixture.h"
#include "core/records/LevelRecords.h"
#include "engine/Animator.h"

namespace {

class BringDownTest : public PieceFixture {
protected:
    void SetUp() override {
        PieceFixture::SetUp();
        DropOnly("b3");
        Goal("bd1", 5);
    }

    static bool Flag(const BringDownBlock* piece, const char* flag) {
        return piece->animator && piece->animator->GetBool(flag);
    }
    float Height(const BlockBase* bb) const { return bb->transform().localPosition.y; }
};

TEST_F(BringDownTest, PopsBlastsStateRequestsAndItemsLeaveABringDownWhereItIs) {
    Layout({"R.", "RB"});
    auto* piece = Place<BringDownBlock>(1, 1, "bd1");
    auto* piece2x2 = Place2x2<BringDown2x2Block>(2, 0, "bd2");
    const auto inPlace = [&] {
        EXPECT_EQ(map->GetBlock(1, 1), piece);
        EXPECT_EQ(piece->GetBlockState(), STATE::IDLE);
        for (const auto& [x, y] : Square(2, 0)) EXPECT_EQ(map->GetBlock(x, y)->GetObstacle(), OBS::BRING_DOWN_2X2);
        EXPECT_EQ(piece2x2->GetBlockState(), STATE::IDLE);
        EXPECT_EQ(GoalLeft(), 5);
    };

    ASSERT_TRUE(Tap(0, 0)); // the pair beside it
    Settle();
    inPlace();
    std::vector<Cell> both = Square(2, 0);
    both.emplace_back(1, 1);
    Blast(1, 0, both); // a blast over both pieces
    h.RunSeconds(1.0);
    Settle();
    inPlace();
    for (const STATE request : {STATE::PANG, STATE::OBSTACLE_PANG, STATE::READY_TO_PANG, STATE::PANG_WITHOUT_SCORE}) {
        piece->SetBlockState(request);
        for (const auto& [x, y] : Square(2, 0)) map->GetBlock(x, y)->SetBlockState(request);
    }
    map->PangBlocks(false);
    Settle();
    inPlace();
    for (const ITEM_TYPE item : {ITEM_TYPE::PUNCH_GUN, ITEM_TYPE::DART_HOR, ITEM_TYPE::SHUFFLE}) {
        state->selectedItem = item;
        state->HandDownRules();
        EXPECT_FALSE(Tap(1, 1));
        EXPECT_FALSE(Tap(3, 1));
    }
    state->selectedItem = ITEM_TYPE::NONE;
    state->HandDownRules();
    inPlace();
}

TEST_F(BringDownTest, APieceFallingSeveralRowsSpeedsUpLandsFromARowAboveAndIsCollectedAtTheBottom) {
    Layout({".", "R", "R"});
    auto* piece = Place<BringDownBlock>(0, 2, "bd1");
    ASSERT_TRUE(Tap(0, 0));
    EXPECT_EQ(map->GetBlock(0, 0), piece);
    EXPECT_EQ(piece->GetBlockState(), STATE::DROP);
    EXPECT_TRUE(Flag(piece, "BringDown1"));

    // Every physics step falls 0.02 faster than the last, until the step that puts it in its cell.
    std::vector<float> heights{Height(piece)};
    while (piece->GetBlockState() == STATE::DROP && heights.size() < 200) {
        StepPhysics();
        heights.push_back(Height(piece));
    }
    ASSERT_EQ(piece->GetBlockState(), STATE::IDLE);
    const float cell = IngameMapManager::CellPosition(0, 0).y;
    const float rowAbove = IngameMapManager::CellPosition(0, 1).y;
    EXPECT_FLOAT_EQ(heights.back(), cell);
    ASSERT_GE(heights.size(), 4u);
    for (std::size_t i = 1; i + 1 < heights.size(); ++i)
        EXPECT_NEAR(heights[i - 1] - heights[i], 0.02f * static_cast<float>(i - 1), 1e-4f) << i;
    // The last step: its speed would have taken it to the row above, so it drops into its cell.
    const float lastSpeed = 0.02f * static_cast<float>(heights.size() - 2);
    EXPECT_GT(heights[heights.size() - 2], rowAbove);
    EXPECT_LE(heights[heights.size() - 2] - lastSpeed, rowAbove);
    EXPECT_TRUE(Flag(piece, "BringDown3"));
    EXPECT_EQ(state->GetScore(), 40);

    // 0.2 s after it lands: collected, counted, and its column refilled.
    const double collected = SecondsUntil([&] { return map->GetBlock(0, 0) != piece; }, 1.0);
    EXPECT_NEAR(collected, 0.2, 0.03);
    EXPECT_EQ(state->GetScore(), 40 + 500);
    EXPECT_EQ(GoalLeft(), 4);
    EXPECT_TRUE(InPool(piece));
    Settle();
    for (int y = 0; y < 3; ++y) EXPECT_EQ(map->GetBlock(0, y)->GetColor(), COLOR::YELLOW);
}

TEST_F(BringDownTest, APieceMovedOneRowWaitsATenthOfASecondThenStandsInTheCellBelow) {
    Layout({"..", "RR", "GB"}); // it stands at (0, 2) above the pair's left block
    auto* piece = Place<BringDownBlock>(0, 2, "bd1");
    const float start = Height(piece);
    ASSERT_TRUE(Tap(0, 1));
    EXPECT_EQ(map->GetBlock(0, 1), piece);
    EXPECT_TRUE(piece->moveOneRow);

    bool heldInPlace = true;
    const double landed = SecondsUntil(
        [&] {
            if (piece->GetBlockState() == STATE::IDLE) return true;
            heldInPlace = heldInPlace && Height(piece) == start;
            return false;
        },
        0.5);
    EXPECT_TRUE(heldInPlace);
    EXPECT_GE(landed, 0.1);
    EXPECT_LE(landed, 0.15); // the next physics step after the wait
    EXPECT_FLOAT_EQ(Height(piece), IngameMapManager::CellPosition(0, 1).y);
    EXPECT_FALSE(Flag(piece, "BringDown2")); // no falling pose for one row
    h.RunSeconds(1.0);
    EXPECT_EQ(map->GetBlock(0, 1), piece); // a tile below: not collected
    EXPECT_EQ(GoalLeft(), 5);
}

TEST_F(BringDownTest, APooledPiecePlacedOneRowBelowItsLastCellStartsItsNextFallAsANewOne) {
    auto* used = Place<BringDownBlock>(0, 3, "bd1");
    map->PopBlock(0, 3);
    pool().Despawn(used->gameObject());
    Layout({".", ".", "R", "R"});
    auto* piece = Place<BringDownBlock>(0, 2, "bd1");
    ASSERT_EQ(piece, used);
    EXPECT_FALSE(piece->moveOneRow);
    ASSERT_TRUE(Tap(0, 0)); // two rows down: the falling pose, no one-row hold
    h.RunSeconds(0.12);
    EXPECT_TRUE(Flag(piece, "BringDown2"));
}

TEST_F(BringDownTest, APieceUnderIceIsCollectedOnceTheIceBreaksAndOnlyAtTheBottom) {
    const struct {
        const char* name;
        int row;
        bool collected;
    } cases[] = {{"bottom row", 0, true}, {"above a block", 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        map->StartLevel(GameInfo_Json{});
        Goal("bd1", 5);
        Layout({"..", ".R", ".R"}); // the pair at (1, 0), (1, 1) touches both rows of column 0
        if (c.row == 1) AddBlock(0, 0, COLOR::BLUE);
        auto* piece = Place<BringDownBlock>(0, c.row, "bd1");
        AddCover(0, c.row, "IceCube");
        map->PangBlocks(false); // a pass that leaves the ice whole
        h.RunSeconds(1.0);
        EXPECT_EQ(map->GetBlock(0, c.row), piece);

        const int score = state->GetScore();
        ASSERT_TRUE(Tap(1, 0));
        EXPECT_EQ(map->GetBlockCover(0, c.row), nullptr);
        h.RunSeconds(0.3);
        EXPECT_EQ(map->GetBlock(0, c.row) != piece, c.collected);
        EXPECT_EQ(GoalLeft(), c.collected ? 4 : 5);
        EXPECT_EQ(state->GetScore(), score + 40 + 200 + (c.collected ? 500 : 0));
        Settle();
    }
}

TEST_F(BringDownTest, ATwoByTwoPieceSinksAsOneAndIsCollectedOnceForTwoThousand) {
    Layout({"..", "..", "YY", "YY"});
    auto* piece = Place2x2<BringDown2x2Block>(0, 2, "bd2");
    std::vector<BlockBase*> quarters;
    for (const auto& [x, y] : Square(0, 2)) quarters.push_back(map->GetBlock(x, y));

    ASSERT_TRUE(Tap(0, 0));
    for (std::size_t i = 0; i < quarters.size(); ++i)
        EXPECT_EQ(map->GetBlock(Square(0, 0)[i].first, Square(0, 0)[i].second), quarters[i]) << i;
    EXPECT_EQ(piece->GetBlockState(), STATE::DROP);
    EXPECT_EQ(quarters[1]->GetBlockState(), STATE::IDLE); // quarters never fall themselves

    const double landed = SecondsUntil([&] { return piece->GetBlockState() == STATE::IDLE; }, 2.0);
    ASSERT_GT(landed, 0.0);
    const engine::Vector3 at = piece->transform().localPosition;
    EXPECT_FLOAT_EQ(at.x, IngameMapManager::CellPosition(0.5f, 0.6f).x);
    EXPECT_FLOAT_EQ(at.y, IngameMapManager::CellPosition(0.5f, 0.6f).y);
    h.RunSeconds(0.3);
    EXPECT_EQ(state->GetScore(), 4 * 20 + 2000);
    EXPECT_EQ(GoalLeft(), 4);
    for (BlockBase* quarter : quarters) EXPECT_TRUE(InPool(quarter));
    Settle();
    for (const auto& [x, y] : Square(0, 0)) EXPECT_EQ(map->GetBlock(x, y)->GetObstacle(), OBS::NONE);
}

TEST_F(BringDownTest, ATwoByTwoPieceIsCollectedWhenEitherOfItsColumnsEndsBelowIt) {
    const struct {
        const char* name;
        std::vector<std::string> rows; // the piece goes on the top two rows
        bool collected;
    } cases[] = {
        {"left column ends", {"..", "..", "YY", "YY", "#G", "#R"}, true},
        {"right column ends", {"..", "..", "YY", "YY", "G#", "R#"}, true},
        {"both go on", {"..", "..", "YY", "YY", "GB", "RP"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        map->StartLevel(GameInfo_Json{});
        Goal("bd1", 5);
        Layout(c.rows);
        auto* piece = Place2x2<BringDown2x2Block>(0, 4, "bd2");
        const int score = state->GetScore();
        ASSERT_TRUE(Tap(0, 2));
        EXPECT_EQ(map->GetBlock(0, 2), piece);
        h.RunSeconds(1.0);
        EXPECT_EQ(map->GetBlock(0, 2) != piece, c.collected);
        EXPECT_EQ(GoalLeft(), c.collected ? 4 : 5);
        EXPECT_EQ(state->GetScore(), score + 80 + (c.collected ? 2000 : 0));
        Settle();
    }
}

TEST_F(BringDownTest, ABlockUnderIceAboveASinkingPieceStaysUnderItsIce) {
    Layout({"..", "g.", "..", "..", "YY", "YY"});
    auto* piece = Place2x2<BringDown2x2Block>(0, 2, "bd2");
    BlockBase* iced = map->GetBlock(0, 4);
    ASSERT_TRUE(Tap(0, 0));
    EXPECT_EQ(map->GetBlock(0, 0), piece);
    EXPECT_EQ(map->GetBlock(0, 4), iced);
    EXPECT_TRUE(iced->HasHardCover());
    EXPECT_EQ(map->GetBlock(0, 2), nullptr); // held empty under the ice, like any barrier
    Settle();
    h.RunSeconds(0.5);
}

TEST_F(BringDownTest, TheSinkingCrossesAGapOnlyOntoTwoEmptyTilesInBothColumns) {
    const struct {
        const char* name;
        std::vector<std::string> below; // rows 0..2 under a two-row gap, top row first
        int lands;
    } cases[] = {
        {"three empty tiles", {"..", "..", ".."}, 0},
        {"one empty tile before a block", {"..", ".R", ".R"}, 5},
        {"two empty tiles before a block", {"..", "..", "GR"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        map->StartLevel(GameInfo_Json{});
        std::vector<std::string> rows = {"..", "..", "##", "##"};
        rows.insert(rows.end(), c.below.begin(), c.below.end());
        Layout(rows);
        auto* piece = Place2x2<BringDown2x2Block>(0, 5, "bd2");
        EXPECT_EQ(map->GetDestinationYBringDown2x2(0, 5), c.lands);
        map->PangBlocks(false); // a pass meets it as a barrier and sinks it
        EXPECT_EQ(map->GetBlock(0, c.lands), piece);
        Settle();
        h.RunSeconds(0.5);
    }
}

} // namespace
