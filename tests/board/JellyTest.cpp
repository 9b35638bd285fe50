// Jelly on a played board: one removal per cluster however often it touches, the spread after
// a move without a removal (empty tiles first, then plain blocks, then specials), the reach
// that hides the new jelly and holds taps for 0.8 s, the goal growing, pooled jellies that
// come back fresh, and a board cleared in the middle of a spread.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/GVSortingGroup.h"
#include "board/JellyBlock.h"
#include "board/TurnFixture.h"
#include "core/records/LevelRecords.h"
#include "engine/Animator.h"

namespace {

class JellyTest : public TurnFixture {
protected:
    void SetUp() override {
        TurnFixture::SetUp();
        for (const auto& [code, entry] : IngameMapManager::CodeTable()) map->codeDic.insert({code, entry});
        map->isJellyLevel = true;
        DropOnly("b6"); // purple refills, so the boards after a move are known
    }

    // TurnFixture's layout, plus J a jelly, I a jelly under an ice cube, T a TNT, C a chocolate.
    void Board(std::vector<std::string> rows) {
        std::vector<std::string> plain = rows;
        for (std::string& row : plain)
            for (char& c : row)
                if (c == 'J' || c == 'I' || c == 'T' || c == 'C') c = '.';
        Layout(plain);
        const int height = static_cast<int>(rows.size());
        for (int r = 0; r < height; ++r)
            for (int x = 0; x < static_cast<int>(rows[static_cast<std::size_t>(r)].size()); ++x) {
                const int y = height - 1 - r;
                switch (rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(x)]) {
                case 'J': Place(x, y, "ojl"); break;
                case 'I':
                    Place(x, y, "ojl");
                    AddCover(x, y, "IceCube");
                    break;
                case 'T': Place(x, y, "st"); break;
                case 'C': Place(x, y, "oc1"); break;
                default: break;
                }
            }
    }

    BlockBase* Place(int x, int y, const std::string& code) {
        const IngameMapCode& entry = IngameMapManager::CodeTable().at(code);
        auto* block = pool().Spawn(entry.name, map->blockContainer.get())->GetComponent<BlockBase>();
        block->SetData(entry.color, entry.level);
        block->transform().localPosition = IngameMapManager::CellPosition(x, y);
        map->SetIdleBlock(x, y, block);
        return block;
    }

    JellyBlock* JellyAt(int x, int y) const { return dynamic_cast<JellyBlock*>(map->GetBlock(x, y)); }

    int JelliesOnBoard() const {
        int count = 0;
        for (int x = 0; x < 9; ++x)
            for (int y = 0; y < 9; ++y)
                if (JellyAt(x, y)) ++count;
        return count;
    }

    void JellyGoal(int count) {
        state->SetGoalNum(2);
        state->SetGoal(1, "ojl", count);
    }
    int JellyGoalLeft() const { return state->goals[1]->count; }

    static bool Shown(const BlockBase* bb) { return bb->idleSprite->gameObject()->activeSelf(); }
    bool InPool(const BlockBase* bb) { return !pool().IsSpawned(bb->gameObject()); }

    // One whole move: the tap, the falls, the reach of a spread.
    bool Move(int x, int y) {
        const bool moved = Tap(x, y);
        Settle();
        h.RunSeconds(1.0);
        Settle();
        return moved;
    }
};

// ---- removal ----

TEST_F(JellyTest, AClusterTouchingAJellyTwiceRemovesItOnceAndNoJellySpreadsThatMove) {
    Board({
        "OYOOOO",
        "RRGBJB",
        "RJYG.G", // the red cluster touches the jelly at (1, 0) from the left and from above
    });
    JellyGoal(5);
    BlockBase* jelly = map->GetBlock(1, 0);

    ASSERT_TRUE(Move(0, 0));
    EXPECT_EQ(state->GetScore(), 3 * 20 + 200);
    EXPECT_EQ(JellyGoalLeft(), 4);
    EXPECT_NE(map->GetBlock(1, 0), jelly);
    EXPECT_TRUE(InPool(jelly));
    // The jelly at (4, 1) would have spread into the empty tile below it.
    EXPECT_EQ(map->GetBlock(4, 0), nullptr);
    EXPECT_EQ(JelliesOnBoard(), 1);
    EXPECT_FALSE(map->removeJellyThisTurn);

    // The next move removes none, so the jelly spreads, and the goal grows with it; the jelly
    // object comes back from the pool as a fresh one.
    ASSERT_TRUE(Move(0, 2)); // the purple refills at (0..1, 1..2)
    EXPECT_EQ(JelliesOnBoard(), 2);
    JellyBlock* grown = JellyAt(4, 0);
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(grown, jelly);
    EXPECT_EQ(JellyGoalLeft(), 5);
    EXPECT_EQ(grown->GetBlockState(), STATE::IDLE);
    EXPECT_FALSE(grown->needPangFX);
    EXPECT_TRUE(Shown(grown));
    EXPECT_FALSE(map->IsJellyIncreaseFX());
}

TEST_F(JellyTest, AnyHitRemovesAJellyAndATakenBackOfferLeavesNoHit) {
    Board({"J"});
    auto* jelly = JellyAt(0, 0);
    for (const COLOR color : {COLOR::RED, COLOR::PURPLE, COLOR::NONE}) {
        EXPECT_TRUE(jelly->TryCollectObstacle(color));
        EXPECT_EQ(jelly->GetBlockState(), STATE::OBSTACLE_PANG);
        jelly->CancelCollectObstacle();
        EXPECT_EQ(jelly->GetBlockState(), STATE::IDLE);
        EXPECT_FALSE(jelly->needPangFX);
    }
    ASSERT_TRUE(jelly->TryCollectObstacle(COLOR::NONE));
    EXPECT_TRUE(jelly->TryObstaclePang());
    EXPECT_EQ(jelly->GetBlockState(), STATE::PANG);
    EXPECT_FALSE(Shown(jelly));
    jelly->Pang();
    h.StepFrames(5);
    EXPECT_FALSE(InPool(jelly));
    h.StepFrames(2); // back 0.1 s after its pang
    EXPECT_TRUE(InPool(jelly));
}

// ---- rating the neighbours ----

TEST_F(JellyTest, AJellyRatesItsBestNeighbour) {
    const struct {
        const char* name;
        std::vector<std::string> rows; // the rated jelly at (1, 1)
        int rating;
    } cases[] = {
        {"holes all round", {"###", "#J#", "###"}, -1},
        {"obstacles and covered blocks", {"#C#", "rJJ", "#b#"}, -1},
        {"under ice, whatever lies round it", {"#.#", "RIT", "#.#"}, -1},
        {"an empty tile beats a plain block", {"#R#", "TJ.", "#R#"}, 2},
        {"a plain block beats a special", {"#T#", "TJR", "#C#"}, 1},
        {"a special beats nothing", {"#T#", "#J#", "###"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        map->StartLevel(GameInfo_Json{}); // refused, but the board is cleared
        Board(c.rows);
        ASSERT_NE(JellyAt(1, 1), nullptr);
        EXPECT_EQ(JellyAt(1, 1)->CheckNextBlock(), c.rating);
    }
}

// ---- spreading ----

TEST_F(JellyTest, TheSpreadGoesToAnEmptyTileFirstThenAPlainBlockNeverASpecialOrAnObstacle) {
    // Jellies at (1, 0), (1, 1) and (4, 1); only (4, 0) is an empty tile beside one.
    Board({
        "GTGGOG",
        "OJOYJG",
        "BJRB.C",
    });
    map->TryAddJelly();
    EXPECT_NE(JellyAt(4, 0), nullptr);
    h.RunSeconds(1.0);

    map->TryAddJelly();
    h.RunSeconds(1.0);
    EXPECT_EQ(JelliesOnBoard(), 5);
    EXPECT_EQ(map->GetBlock(1, 2)->GetSpecial(), SPECIAL_BLOCK_TYPE::TNT);
    EXPECT_EQ(map->GetBlock(5, 0)->GetObstacle(), OBSTACLE_BLOCK_TYPE::CHOCOLATE);
}

TEST_F(JellyTest, SpecialsAreEatenOnlyWhenNoPlainBlockTouchesAJelly) {
    Board({
        "CTC",
        "CJT",
        "CCC",
    });
    map->TryAddJelly();
    h.RunSeconds(1.0);
    EXPECT_EQ(JelliesOnBoard(), 2);
    EXPECT_TRUE(JellyAt(1, 2) || JellyAt(2, 1));
}

TEST_F(JellyTest, ASpreadJellyShowsAfterTheReachAndTapsWaitTheWhile) {
    Board({
        "RR#J",
        "BG#.", // the tile under the jelly gets nothing from above
    });
    JellyGoal(1);
    auto* source = JellyAt(3, 1);
    ASSERT_TRUE(Tap(0, 1));

    JellyBlock* grown = JellyAt(3, 0);
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(JellyGoalLeft(), 2);
    EXPECT_TRUE(map->IsJellyIncreaseFX());
    EXPECT_FALSE(Shown(grown));
    // The source sits above the new jelly: it reaches down, one order under its own row.
    EXPECT_TRUE(source->fxJelly->activeSelf());
    EXPECT_TRUE(source->animator->GetBool("JellyDown"));
    EXPECT_EQ(source->fxJelly->GetComponent<GVSortingGroup>()->orderInLayer, BlockBase::baseSortOrder + 2 * 1 - 1);

    h.StepFrames(47);
    EXPECT_FALSE(Shown(grown));
    EXPECT_TRUE(map->IsJellyIncreaseFX());
    h.StepFrame(); // 0.8 s
    EXPECT_TRUE(Shown(grown));
    EXPECT_FALSE(map->IsJellyIncreaseFX());
    EXPECT_FALSE(source->fxJelly->activeSelf());
}

TEST_F(JellyTest, TheEatenBlockStaysInViewUntilTheNewJellyHasGrownIn) {
    Board({"JR"});
    BlockBase* eaten = map->GetBlock(1, 0);
    map->TryAddJelly();
    JellyBlock* grown = JellyAt(1, 0);
    ASSERT_NE(grown, nullptr);
    EXPECT_FALSE(InPool(eaten));
    EXPECT_TRUE(eaten->gameObject()->activeInHierarchy());
    h.StepFrames(47);
    EXPECT_FALSE(InPool(eaten));
    h.StepFrame();
    EXPECT_TRUE(InPool(eaten));
    EXPECT_TRUE(Shown(grown));
}

TEST_F(JellyTest, AJellySpreadingOntoAFallingBlockWaitsForItToLandThenRefreshesTheHints) {
    Board({"J.", "R."});
    GenericBlock* falling = SpawnBlock(COLOR::BLUE);
    falling->transform().localPosition = IngameMapManager::CellPosition(1, 6);
    map->SetNewBlock(1, 1, falling, true);
    const int settledBefore = EndOfTurns();
    ASSERT_TRUE(map->AddJelly(1, 1));
    EXPECT_EQ(map->GetBlock(1, 1), falling);
    Settle();
    h.StepFrames(6); // the tile looks again every 0.1 s
    JellyBlock* grown = JellyAt(1, 1);
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(EndOfTurns(), settledBefore + 1);
    h.RunSeconds(1.0);
    EXPECT_TRUE(InPool(falling));
    EXPECT_TRUE(Shown(grown));
    EXPECT_FALSE(map->IsJellyIncreaseFX());
}

// ---- faults ----

TEST_F(JellyTest, AJellyPutDownWithNoJellyBesideItStillLetsTapsThrough) {
    Board({"R.R"});
    ASSERT_TRUE(map->AddJelly(1, 0));
    EXPECT_TRUE(map->IsJellyIncreaseFX());
    h.RunSeconds(0.8);
    EXPECT_FALSE(map->IsJellyIncreaseFX());
    EXPECT_TRUE(Shown(JellyAt(1, 0)));
}

TEST_F(JellyTest, ANewLevelDuringASpreadHoldsNoTapsAndLeavesNoEatenBlockBehind) {
    Board({"JR"});
    BlockBase* eaten = map->GetBlock(1, 0);
    map->TryAddJelly();
    h.StepFrames(10); // the player leaves the level in the middle of the reach
    ASSERT_TRUE(map->IsJellyIncreaseFX());
    GameInfo_Json record;
    record.gid = 2;
    record.goal_data = "ojl_3/";
    record.drop_rate = "b1_1/";
    record.move = 10;
    std::string blocks;
    for (int k = 0; k < 81; ++k) blocks += k == 0 ? "ojl/" : (k < 3 ? "b1/" : "0/");
    record.block_data = blocks;
    ASSERT_TRUE(map->StartLevel(record));
    EXPECT_FALSE(map->IsJellyIncreaseFX());
    // Back in the pool, or taken out again by the new level's build, but never left lying about.
    bool inACell = false;
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 9; ++y) inACell = inACell || map->GetBlock(x, y) == eaten;
    EXPECT_TRUE(InPool(eaten) || inACell);
    // The level's own jelly is shown at once, and makes the level a jelly level.
    ASSERT_NE(JellyAt(0, 0), nullptr);
    EXPECT_TRUE(Shown(JellyAt(0, 0)));
    EXPECT_EQ(JellyAt(0, 0)->GetObstacle(), OBSTACLE_BLOCK_TYPE::JELLY);
    EXPECT_FALSE(JellyAt(0, 0)->CanDropableType());
    EXPECT_TRUE(map->isJellyLevel);
}

} // namespace
