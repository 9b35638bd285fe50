// The end of turn: cluster hints, the colour fix, the board without a move, the shuffle
// (automatic and by item) and the bounded waits for falling blocks.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "board/TurnFixture.h"

namespace {

class EndOfTurnTest : public TurnFixture {
protected:
    // Cell → block, for the blocks the shuffle must leave where they are.
    std::map<int, BlockBase*> Snapshot() const {
        std::map<int, BlockBase*> cells;
        for (int x = 0; x < 9; ++x)
            for (int y = 0; y < 9; ++y)
                if (BlockBase* bb = map->GetBlock(x, y)) cells[IngameMapManager::CellKey(x, y)] = bb;
        return cells;
    }

    bool HasPlainPair() {
        for (int x = 0; x < 9; ++x)
            for (int y = 0; y < 9; ++y)
                if (BlockBase* bb = map->GetBlock(x, y); bb && !bb->HasHardCover() &&
                                                          match->GetMatchCount(x, y, bb->GetColor(), 500 + x * 9 + y) > 1)
                    return true;
        return false;
    }

    static int Shuffles() { return LinesWith("shuffles; the last one stays"); }
};

TEST_F(EndOfTurnTest, EveryPlainBlockShowsTheHintOfItsClusterSize) {
    SetLevelReached(4);
    Layout({
        "BBBBB#",
        "RRRRRG",
        "YYYYYY",
        "YYYGGG",
    });
    map->UpdateBlockImage(false);
    const auto sprite = [this](int x, int y) { return map->GetBlock(x, y)->idleSprite->sprite; };
    // Colour × 4 + hint: 9 yellows a UFO hint, 5 reds and 5 blues a rocket hint, greens plain.
    EXPECT_EQ(sprite(0, 0), "GenericBlock_11");
    EXPECT_EQ(sprite(0, 2), "GenericBlock_1");
    EXPECT_EQ(sprite(4, 3), "GenericBlock_17");
    EXPECT_EQ(sprite(5, 2), "GenericBlock_12");
    // The same board scanned again gives the same hints.
    map->UpdateBlockImage(false);
    EXPECT_EQ(sprite(5, 1), "GenericBlock_11");
    EXPECT_EQ(sprite(4, 2), "GenericBlock_1");
    EXPECT_EQ(sprite(4, 3), "GenericBlock_17");
    EXPECT_TRUE(map->CanMove());
}

TEST_F(EndOfTurnTest, SixColoursOnceEachGetAPairAndTheShuffleBringsItTogether) {
    Layout({"ROYGBP"});
    map->UpdateBlockImage(true);
    // The last plain block in scan order took the first one's colour.
    EXPECT_EQ(BoardText(1), (std::vector<std::string>{"ROYGBR"}));
    EXPECT_TRUE(map->CanMove());

    h.RunSeconds(1.0);
    EXPECT_TRUE(HasPlainPair());
    const std::string row = BoardText(1)[0];
    EXPECT_NE(row.find("RR"), std::string::npos) << row;
}

TEST_F(EndOfTurnTest, ABoardWithoutTouchingPlainBlocksHasNoMoveAndFailsWithoutAShuffle) {
    Layout({"R#R#R", "#G#G#"});
    const auto before = Snapshot();
    map->UpdateBlockImage(true);
    EXPECT_FALSE(map->CanMove());
    h.RunSeconds(1.0);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_EQ(LinesWith("no move left on the board: the level is failed"), 1);
}

TEST_F(EndOfTurnTest, TheShuffleMovesOnlyUncoveredPlainBlocksAndLeavesAMove) {
    // No two neighbours share a colour; ice at three cells; a bubble over one plain block.
    std::vector<std::string> rows;
    for (int y = 8; y >= 0; --y) {
        std::string row;
        for (int x = 0; x < 9; ++x) row += "RGB"[(x + 2 * y) % 3];
        rows.push_back(row);
    }
    rows[0][0] = 'r';
    rows[4][4] = 'g';
    rows[8][8] = 'b';
    Layout(rows);
    BlockCoverBase* bubble = AddCover(3, 3, "Bubble");
    ASSERT_FALSE(HasPlainPair());
    const auto before = Snapshot();

    map->UpdateBlockImage(true);
    h.RunSeconds(1.0);

    EXPECT_TRUE(HasPlainPair());
    const auto after = Snapshot();
    ASSERT_EQ(after.size(), before.size());
    for (int key : {IngameMapManager::CellKey(0, 8), IngameMapManager::CellKey(4, 4), IngameMapManager::CellKey(8, 0)})
        EXPECT_EQ(after.at(key), before.at(key)) << key;
    EXPECT_EQ(map->GetBlockCover(3, 3), bubble); // covers stay on their cells
    int moved = 0;
    std::map<BLOCK_COLOR_TYPE, int> colours;
    for (const auto& [key, bb] : after) {
        moved += bb != before.at(key);
        ++colours[bb->GetColor()];
        EXPECT_EQ(bb->GetBlockState(), STATE::IDLE);
    }
    EXPECT_GT(moved, 0);
    EXPECT_EQ(colours.size(), 3u);
    EXPECT_EQ(Shuffles(), 0);
}

TEST_F(EndOfTurnTest, TheShuffleItemGivesUpAfterItsAttemptsAndKeepsTheLastArrangement) {
    // Two colours, two blocks, one pair of cells: no arrangement has a cluster. The queued
    // start booster counts as a move, so the board unlocks all the same.
    Layout({"RG"});
    map->remain_start_item_rocket = 1;
    state->selectedItem = ITEM_TYPE::SHUFFLE;
    state->HandDownRules();
    map->DoShuffleItem();
    EXPECT_EQ(state->GetSelectedItem(), ITEM_TYPE::NONE);
    const int turnsBefore = EndOfTurns();
    h.RunSeconds(0.4);
    EXPECT_EQ(Shuffles(), 1);
    EXPECT_EQ(EndOfTurns(), turnsBefore + 1); // the move test ran after the last attempt
    const std::string row = BoardText(1)[0];
    EXPECT_TRUE(row == "RG" || row == "GR") << row;
}

TEST_F(EndOfTurnTest, ABlockThatNeverLandsHoldsTheMoveTestForABoundedNumberOfFrames) {
    Layout({"RG", "GR"});
    // A falling block whose object is switched off never takes a physics step.
    BlockBase* stuck = map->GetBlock(0, 0);
    stuck->SetBlockState(STATE::DROP);
    stuck->gameObject()->SetActive(false);
    map->UpdateClusterImages();

    h.StepFrames(IngameMapManager::kMaxFallWaitFrames - 10);
    EXPECT_EQ(LinesWith("is still falling after"), 0);
    h.StepFrames(20);
    EXPECT_EQ(LinesWith("is still falling after"), 1);
    // The board went on to the shuffle, which put the block at rest.
    h.RunSeconds(1.0);
    EXPECT_EQ(stuck->GetBlockState(), STATE::IDLE);
    EXPECT_TRUE(HasPlainPair());
}

TEST_F(EndOfTurnTest, AMoveMadeWithAnItemChosenClearsTheChoice) {
    Layout({"RR"});
    state->selectedItem = ITEM_TYPE::PUNCH_GUN;
    state->HandDownRules();
    map->isJellyLevel = true;
    map->removeJellyThisTurn = true;
    map->UpdateBlockImage(true);
    EXPECT_EQ(state->GetSelectedItem(), ITEM_TYPE::NONE);
    EXPECT_FALSE(map->removeJellyThisTurn);
    EXPECT_EQ(EndOfTurns(), 1);
}

TEST_F(EndOfTurnTest, OnlyThePlayingAndStartingStatesSettleATurn) {
    Layout({"RR"});
    state->gameState = IngameStateManager::GAME_STATE::CLEAR;
    state->HandDownRules();
    map->UpdateBlockImage(true);
    state->gameState = IngameStateManager::GAME_STATE::START;
    state->HandDownRules();
    map->UpdateBlockImage(true);
    EXPECT_EQ(EndOfTurns(), 1);
}

TEST_F(EndOfTurnTest, JellySpreadRaisesEveryJellyGoalByOne) {
    state->SetGoalNum(2);
    state->SetGoal(0, "ojl", 3);
    state->SetGoal(1, "b1", 5);
    state->AddJellyGoal();
    EXPECT_EQ(state->GetGoalCode(0)->count, 4);
    EXPECT_EQ(state->GetGoalCode(1)->count, 5);
    EXPECT_EQ(state->remainGoalNum, 2);
}

} // namespace
