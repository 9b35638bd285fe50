// The in-level items on the board: the row and column darts hit the blocks at rest along their
// line (a UFO only wobbles, ice takes the hit for its block) with the pang step at 0.5 s; the
// punch gun hits one cell, with its pang step at 0.35 s only when something took the hit.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "board/PopcornBlock.h"
#include "board/TurnFixture.h"
#include "board/UFOBlock.h"

namespace {

// The board is three rows high with its top row written first, so the last string is y = 0. Every
// cell is filled before a test changes it, and refills come from "b5" alone.
class ItemUseTest : public TurnFixture {
protected:
    void SetUp() override {
        TurnFixture::SetUp();
        DropOnly("b5");
        Layout({"ROYGROYGR", "YGROYGRoY", "ROYGROYGR"}); // (7, 1) under ice
    }

    // Swaps the block of one cell for a block of type T. The old block goes back to the pool
    // first, so the cell never has two owners, and SetIdleBlock then registers the new one at rest
    // without a fall. The pooled object called name must carry a T component, because the result
    // of GetComponent is used unchecked.
    template <class T>
    T* Put(const char* name, int x, int y, COLOR color = COLOR::NONE) {
        if (BlockBase* old = map->PopBlock(x, y)) pool().Despawn(old->gameObject());
        auto* block = pool().Spawn(name)->GetComponent<T>();
        block->transform().localPosition = IngameMapManager::CellPosition(x, y);
        block->SetData(color, 1);
        map->SetIdleBlock(x, y, block);
        return block;
    }

    // Searches by Animator, so an effect is found only when its Animator sits on the object that
    // bears the name. The active and spawned checks leave out copies that are back in the pool,
    // which lets an empty result mean that the effect has ended.
    std::vector<engine::GameObject*> Effects(const std::string& name) const {
        std::vector<engine::GameObject*> found;
        for (auto* object : engine::FindObjectsOfType<engine::Animator>())
            if (object->gameObject()->name() == name && object->gameObject()->activeInHierarchy() &&
                pool().IsSpawned(object->gameObject()))
                found.push_back(object->gameObject());
        return found;
    }
};

struct DartCase {
    const char* name;
    bool horizontal;
    int x;
    int y;
};

class DartTest : public ItemUseTest, public ::testing::WithParamInterface<DartCase> {};

TEST_P(DartTest, TheDartHitsTheBlocksAtRestOnItsLineAndThePassRunsAtHalfASecond) {
    const DartCase c = GetParam();
    auto* ufo = Put<UFOBlock>("UFOBlock", 4, 1, COLOR::RED);
    ufo->doingFX = false;
    // The falling block has to lie on the line under test: (2, 1) for the row, (7, 2) for the
    // column.
    BlockBase* falling = map->GetBlock(c.horizontal ? 2 : 7, c.horizontal ? 1 : 2);
    falling->SetBlockState(STATE::DROP); // only blocks at rest take a dart
    BlockBase* iced = map->GetBlock(7, 1);

    // Both directions scan nine cells, but the board has only three rows, so the column case
    // collects 3 cells and the row case 9.
    std::set<std::pair<int, int>> line;
    for (int i = 0; i < 9; ++i) {
        const int x = c.horizontal ? i : c.x;
        const int y = c.horizontal ? c.y : i;
        if (map->GetBlock(x, y)) line.emplace(x, y);
    }
    // The pointers are taken before the dart is used, so the checks follow the blocks themselves
    // and not whatever fills their cells later.
    std::vector<BlockBase*> before;
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 3; ++y) before.push_back(map->GetBlock(x, y));

    c.horizontal ? match->UseItemDartHor(c.x, c.y) : match->UseItemDartVer(c.x, c.y);
    EXPECT_EQ(Effects("FX_Dart").size(), 1u);

    // No frame has run since the dart was used, so the states checked here are set by the call
    // itself.
    for (BlockBase* bb : before) {
        const bool onLine = line.count({bb->GetX(), bb->GetY()}) > 0;
        if (bb == falling) {
            EXPECT_EQ(bb->GetBlockState(), STATE::DROP);
        } else if (bb == ufo) {
            EXPECT_EQ(bb->GetBlockState(), STATE::IDLE) << "a UFO only wobbles";
        } else if (bb == iced && onLine) {
            EXPECT_EQ(bb->GetBlockState(), STATE::COVER_PANG) << "the ice takes the hit";
        } else if (onLine) {
            EXPECT_EQ(bb->GetBlockState(), STATE::PANG) << bb->GetX() << "," << bb->GetY();
        } else {
            EXPECT_EQ(bb->GetBlockState(), STATE::IDLE) << bb->GetX() << "," << bb->GetY();
        }
    }

    // Pooled blocks come back as the refill, so the line is read by its cells.
    const auto poppedOnLine = [&] {
        int n = 0;
        for (const auto& [x, y] : line)
            if (BlockBase* bb = map->GetBlock(x, y); bb && bb->GetBlockState() == STATE::PANG) ++n;
        return n;
    };
    const int hit = poppedOnLine();
    // Row: 9 cells less the UFO, the ice and the falling block leave 6. Column: 3 cells less 2
    // leave 1, since the UFO at (4, 1) is off that line and only the ice and the falling block are
    // taken away.
    EXPECT_EQ(hit, static_cast<int>(line.size()) - 2 - (c.horizontal ? 1 : 0)) << "all but the UFO, the ice, the falling block";
    // At 60 frames a second the step at 0.5 s falls on frame 30. Stopping at 29 and then at 31
    // brackets it without depending on the exact frame.
    h.StepFrames(29);
    EXPECT_EQ(poppedOnLine(), hit) << "nothing leaves before the pang step";
    h.StepFrames(2);
    EXPECT_EQ(poppedOnLine(), 0) << "gone in the pass at 0.5 s";
    EXPECT_EQ(map->GetBlock(4, 1), ufo);
    h.RunSeconds(0.3);
    EXPECT_TRUE(Effects("FX_Dart").empty()) << "back in the pool after 0.7 s";
}

INSTANTIATE_TEST_SUITE_P(Lines, DartTest,
                         ::testing::Values(DartCase{"RowFromTheLeftmostCell", true, 0, 1},
                                           DartCase{"Column", false, 7, 0}),
                         [](const ::testing::TestParamInfo<DartCase>& param) { return std::string(param.param.name); });

// The dart is aimed at the middle row, yet the sweep has to begin at row 2. Block states cannot
// show the order because the hit sets them at once, so the test watches for the frame in which
// each idle sprite is switched off. Each row is noted once, and the loop ends when all three are
// in.
TEST_F(ItemUseTest, TheColumnDartSweepsFromTheTopRowDown) {
    match->UseItemDartVer(3, 1);
    std::vector<int> poppedRows;
    for (int f = 0; f < 30 && poppedRows.size() < 3; ++f) {
        h.StepFrame();
        for (int y = 2; y >= 0; --y) {
            BlockBase* bb = map->GetBlock(3, y);
            const bool hidden = bb && bb->idleSprite && !bb->idleSprite->gameObject()->activeSelf();
            if (hidden && std::find(poppedRows.begin(), poppedRows.end(), y) == poppedRows.end()) poppedRows.push_back(y);
        }
    }
    EXPECT_EQ(poppedRows, (std::vector<int>{2, 1, 0}));
}

// pangStep tells whether a pass must be pending after the shot, and after is the state of the
// target straight after it. For the empty cell there is no target, so after is not compared with
// any block.
struct PunchCase {
    const char* name;
    int x;
    int y;
    bool pangStep;
    BLOCK_STATE_TYPE after;
};

class PunchGunTest : public ItemUseTest, public ::testing::WithParamInterface<PunchCase> {};

TEST_P(PunchGunTest, ThePunchGunHitsItsCellAndRunsThePassOnlyWhenSomethingTookTheHit) {
    const PunchCase c = GetParam();
    // The case name selects the preparation, here and for the empty cell below. Renaming a case in
    // the list without changing these strings would run it on the untouched board.
    if (std::string(c.name) == "PopcornAlreadyHitThisPass") {
        // This first hit puts the popcorn in OBSTACLE_PANG, so the punch finds a block that takes
        // no second hit in the same pass.
        Put<PopcornBlock>("PopcornBlock", c.x, c.y)->TryCollectObstacle(COLOR::RED);
    }
    if (std::string(c.name) == "EmptyCell") {
        BlockBase* old = map->PopBlock(c.x, c.y);
        pool().Despawn(old->gameObject());
    }
    BlockBase* target = map->GetBlock(c.x, c.y);

    match->UseItemPunchGun(c.x, c.y);

    // The effect and the pass are separate: the popcorn case still shows one effect because its
    // cell is occupied, but leaves no pass pending.
    EXPECT_EQ(match->remainingPang, c.pangStep ? 1 : 0);
    EXPECT_EQ(Effects("FX_PunchGun").size(), target ? 1u : 0u);
    if (target) {
        EXPECT_EQ(target->GetBlockState(), c.after);
    }
    // Only its own cell.
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 3; ++y)
            if (BlockBase* bb = map->GetBlock(x, y); bb && bb != target) {
                EXPECT_EQ(bb->GetBlockState(), STATE::IDLE) << x << "," << y;
            }

    // The step at 0.35 s is frame 21, so 20 frames stop just before it and the next 2 go past it.
    h.StepFrames(20);
    if (target) {
        EXPECT_EQ(map->GetBlock(c.x, c.y), target) << "nothing leaves before 0.35 s";
    }
    h.StepFrames(2);
    if (c.after == STATE::PANG) {
        EXPECT_NE(map->GetBlock(c.x, c.y), target);
    }
    if (c.after == STATE::COVER_PANG) {
        EXPECT_EQ(map->GetBlock(c.x, c.y), target);
        EXPECT_FALSE(target->HasHardCover()) << "the ice broke, the block stays";
    }
    h.RunSeconds(1);
    EXPECT_TRUE(Effects("FX_PunchGun").empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cells, PunchGunTest,
    ::testing::Values(PunchCase{"PlainBlock", 2, 1, true, BLOCK_STATE_TYPE::PANG},
                      PunchCase{"IcedBlock", 7, 1, true, BLOCK_STATE_TYPE::COVER_PANG},
                      PunchCase{"PopcornAlreadyHitThisPass", 5, 0, false, BLOCK_STATE_TYPE::OBSTACLE_PANG},
                      PunchCase{"EmptyCell", 5, 2, false, BLOCK_STATE_TYPE::IDLE}),
    [](const ::testing::TestParamInfo<PunchCase>& param) { return std::string(param.param.name); });

} // namespace
