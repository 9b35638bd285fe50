// The pang pass: columns falling through holes and stopping at barriers, new blocks entering
// above the board, scripted drops before rolled ones, the drop caps, and the roll itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/TurnFixture.h"

namespace {

class GravityTest : public TurnFixture {};

struct FallCase {
    const char* name;
    std::vector<std::string> before;
    int tapX, tapY;
    std::vector<std::string> after; // at rest, every column refilled with blue
};

class FallTest : public GravityTest, public ::testing::WithParamInterface<FallCase> {};

TEST_P(FallTest, ColumnsFallIntoTheFreeTilesAndRefillFromAbove) {
    const FallCase& c = GetParam();
    DropOnly("b5");
    Layout(c.before);
    ASSERT_TRUE(Tap(c.tapX, c.tapY));
    Settle();
    EXPECT_EQ(BoardText(static_cast<int>(c.before.size())), c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Columns, FallTest,
    ::testing::Values(
        // Rows 4 and 5 of column 0 have no tiles: the blocks above cross them.
        FallCase{"HolesAreCrossed",
                 {"G#", "Y#", "O#", "#", "#", "P#", "G#", "RR", "Y#"}, 0, 1,
                 {"B", "G", "Y", "", "", "O", "P", "GB", "Y"}},
        // The iced block holds its cell: the tile freed below it stays empty, nothing refills.
        FallCase{"ABarrierLeavesTheFreeTilesBelowItEmpty",
                 {"O", "y", "G", "RR", "YY"}, 0, 1,
                 {"O", "y", ".", "GB", "YY"}},
        // Offered the colour, the ice breaks in the same pass and its block falls.
        FallCase{"AnIcedBlockHitByThePopFallsInTheSamePass",
                 {"O", "y", "R", "RG", "PY"}, 0, 1,
                 {"B", "B", "O", "YG", "PY"}},
        FallCase{"ThreeRemovedInOneColumnRefillThree",
                 {"G", "R", "R", "RY", "PY"}, 0, 1,
                 {"B", "B", "B", "GY", "PY"}}),
    [](const ::testing::TestParamInfo<FallCase>& param) { return std::string(param.param.name); });

TEST_F(GravityTest, NewBlocksStartAtRows11UpAndTheLowestFillsTheLowestFreeCell) {
    DropOnly("b5");
    Layout({"G", "R", "R", "RY"});
    ASSERT_TRUE(Tap(0, 0));
    // Column 0: G fell to row 0; three new blocks for rows 1..3.
    for (int k = 0; k < 3; ++k) {
        BlockBase* bb = map->GetBlock(0, 1 + k);
        ASSERT_NE(bb, nullptr);
        EXPECT_EQ(bb->GetBlockState(), STATE::DROP);
        EXPECT_FLOAT_EQ(bb->transform().localPosition.y, IngameMapManager::CellPosition(0, 11 + k).y) << k;
        EXPECT_EQ(bb->GetColor(), COLOR::BLUE);
    }
}

TEST_F(GravityTest, ScriptedDropsComeFirstLowestNewBlockFirstAndTheRestIsRolled) {
    DropOnly("b5");
    map->dropBlocks[0] = {"b2", "b3"};
    Layout({"G", "R", "R", "RY"});
    ASSERT_TRUE(Tap(0, 0));
    Settle();
    EXPECT_EQ(BoardText(4), (std::vector<std::string>{"B", "Y", "O", "GY"}));
    EXPECT_TRUE(map->dropBlocks[0].empty());
}

TEST_F(GravityTest, TheCapsStopRolledCodesOfTheirFamilyButNotScriptedOnes) {
    // "ojb3" is of the jam family "ojb1"; here it stands for a green block.
    map->codeDic["ojb3"] = IngameMapCode("GenericBlock", COLOR::GREEN, 1);
    for (int x = 0; x < 9; ++x) SetRates(x, {{"ojb3", 50}, {"b1", 50}});
    map->SetDropableGoalCount("ojb1", 0);
    map->dropBlocks[1] = {"ojb3"};
    Layout({"OPOPOPOPO", "YYYYYYYYY"});
    ASSERT_TRUE(Tap(0, 0));
    Settle();
    // Nine rolled refills, all red but for the scripted one.
    EXPECT_EQ(BoardText(2), (std::vector<std::string>{"RGRRRRRRR", "OPOPOPOPO"}));
}

TEST_F(GravityTest, ARefillWithNothingToRollFallsBackToAPlainBlockAndSaysSo) {
    DropColours({COLOR::PURPLE});
    map->codeDic["os"] = IngameMapCode("GenericBlock", COLOR::GREEN, 1);
    SetRates(0, {{"os", 10}});       // capped out below
    map->SetDropableGoalCount("os", 0);
    map->dropRates[1].reset();       // no list at all
    Layout({"GY", "RR"});
    ASSERT_TRUE(Tap(0, 0));
    Settle();
    EXPECT_EQ(BoardText(2), (std::vector<std::string>{"PP", "GY"}));
    EXPECT_EQ(LinesWith("the drop caps refuse every code of column 0"), 1);
    EXPECT_EQ(LinesWith("column 1 has no drop rates"), 1);
}

TEST_F(GravityTest, ARollFallsOnTheFirstEntryWhoseCumulativeWeightIsAboveIt) {
    const std::vector<IngameDropRate> rates{{"b1", 10}, {"b2", 40}};
    const struct {
        int roll;
        const char* code;
    } cases[] = {{0, "b1"}, {9, "b1"}, {10, "b2"}, {39, "b2"}, {40, "rand"}};
    for (const auto& c : cases) EXPECT_EQ(IngameMapManager::DropCodeForRoll(rates, c.roll), c.code) << c.roll;
    EXPECT_EQ(IngameMapManager::DropCodeForRoll({}, 0), "rand");
    // A zero-weight entry is never rolled.
    EXPECT_EQ(IngameMapManager::DropCodeForRoll({{"b1", 0}, {"b2", 5}}, 0), "b2");
}

TEST_F(GravityTest, APassWithAPendingBlastLeavesTheEndOfTurnToTheLastPang) {
    DropOnly("b5");
    Layout({"GY", "RR"});
    match->AddRemainingPang(1);
    ASSERT_TRUE(Tap(0, 0));
    EXPECT_EQ(EndOfTurns(), 0);
    match->RemoveRemainingPang();
    EXPECT_EQ(EndOfTurns(), 1);
}

} // namespace
