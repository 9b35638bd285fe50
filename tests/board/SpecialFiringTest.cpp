// A special going off: the tap's entry points, the hit rule on each kind of cell, the blast
// timing of the rocket, the TNT and the UFO on the manual clock, and the taps refused while
// specials form or blocks fall.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "board/RocketBlock.h"
#include "board/TNTBlock.h"
#include "board/TurnFixture.h"
#include "board/UFOBlock.h"

namespace {

class SpecialFiringTest : public TurnFixture {
protected:
    void SetUp() override {
        TurnFixture::SetUp();
        DropOnly("b5");
    }

    // A special of pool object `name`, at rest in its cell and past its creation effect.
    template <class T>
    T* AddSpecial(const char* name, int x, int y, COLOR color = COLOR::NONE, int level = 1) {
        if (!map->IsTileExist(x, y)) AddTile(x, y);
        auto* special = pool().Spawn(name)->GetComponent<T>();
        special->transform().localPosition = IngameMapManager::CellPosition(x, y);
        special->SetData(color, level);
        special->doingFX = false;
        map->SetIdleBlock(x, y, special);
        return special;
    }
    RocketBlock* AddRocket(int x, int y, bool horizontal) {
        return AddSpecial<RocketBlock>("RocketBlock", x, y, COLOR::NONE, horizontal ? 1 : 2);
    }

    // A full board of plain blocks in four colours that never make a pair with their
    // neighbours' colour... except where a test lays its own blocks over them.
    void FillBoard() {
        std::vector<std::string> rows;
        for (int r = 0; r < 9; ++r) {
            std::string row;
            for (int x = 0; x < 9; ++x) row += "ROYG"[(x + 2 * r) % 4];
            rows.push_back(row);
        }
        Layout(rows);
    }

    // Replaces the block of a cell with a special.
    template <class T>
    T* PutSpecial(const char* name, int x, int y, COLOR color = COLOR::NONE, int level = 1) {
        if (BlockBase* old = map->PopBlock(x, y)) pool().Despawn(old->gameObject());
        return AddSpecial<T>(name, x, y, color, level);
    }

    static int FramesOf(double seconds) { return static_cast<int>(std::ceil(seconds * 60.0 - 1e-6)); }

    // For each watched plain block: the frame its pop showed and the frame it left the board.
    struct Watch {
        engine::Ref<GenericBlock> block;
        int popped = -1;
        int removed = -1;
        bool wasPang = false;
    };
    std::map<int, Watch> WatchCells(const std::vector<std::pair<int, int>>& cells) {
        std::map<int, Watch> watches;
        for (const auto& [x, y] : cells)
            watches[IngameMapManager::CellKey(x, y)].block = dynamic_cast<GenericBlock*>(map->GetBlock(x, y));
        return watches;
    }
    void Run(std::map<int, Watch>& watches, int frames) {
        for (int f = 1; f <= frames; ++f) {
            h.StepFrame();
            for (auto& [key, w] : watches) {
                if (!w.block) continue;
                if (w.popped < 0 && !w.block->needShowPangFX) w.popped = f;
                // The pool hands a removed block straight to the refill: it stops being PANG.
                if (w.block->GetBlockState() == STATE::PANG) w.wasPang = true;
                if (w.removed < 0 && w.wasPang && w.block->GetBlockState() != STATE::PANG) w.removed = f;
            }
        }
    }
    const Watch& At(std::map<int, Watch>& watches, int x, int y) { return watches[IngameMapManager::CellKey(x, y)]; }
};

struct RocketCase {
    bool horizontal;
    int at;           // the rocket's column (horizontal) or row (vertical)
    int near, far;    // two cells along its line
    double nearPop, farPop, pass;
};

class RocketTimingTest : public SpecialFiringTest, public ::testing::WithParamInterface<RocketCase> {};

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

} // namespace
