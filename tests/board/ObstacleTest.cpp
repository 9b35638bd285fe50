// The one-cell obstacles on a played board: hits by the pops beside them and by blasts,
// layers, points and goals, the dome plate closing again, the toaster's toast, failed taps
// that leave no hit behind, pooled obstacles that come back fresh, and levels that hold them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/ChocolateBlock.h"
#include "board/DomePlateBlock.h"
#include "board/ObstacleBlock.h"
#include "board/PieceFixture.h"
#include "board/PopcornBlock.h"
#include "board/ToasterBlock.h"
#include "core/records/LevelRecords.h"
#include "engine/Animator.h"

namespace {

using OBS = OBSTACLE_BLOCK_TYPE;

class ObstacleTest : public PieceFixture {
protected:
    // A second goal slot next to the fixture's far-off colour goal.
    void Goal(const char* code, int count) {
        state->SetGoalNum(2);
        state->SetGoal(1, code, count);
    }
    int GoalLeft() const { return state->goals[1]->count; }

    // One move: the tap, the falls, and time for toasts and breaks to finish.
    bool Move(int x, int y) {
        const bool moved = Tap(x, y);
        Settle();
        h.RunSeconds(1.0);
        Settle();
        return moved;
    }

    // What a blast does to an obstacle cell: the hit, then its delayed effect.
    static bool Blast(BlockBase* bb) {
        const bool taken = bb->TryCollectObstacle(COLOR::NONE);
        if (taken) bb->PangFX();
        return taken;
    }

    bool InPool(const BlockBase* bb) { return !pool().IsSpawned(bb->gameObject()); }

    static std::string Sprite(const BlockBase* bb) { return bb->idleSprite->sprite; }
};

// ---- hits by pops beside them ----

struct PopCase {
    const char* code;
    char pop;              // colour letter of the pair popped beside it
    const char* goal;
    int hits;              // moves until it is collected
    int layerPoints;       // for each hit before the last
    int collectPoints;
    bool collectedEachHit; // the toaster: every hit is collected and it stays
};

class PopHitTest : public ObstacleTest, public ::testing::WithParamInterface<PopCase> {};

TEST_P(PopHitTest, EachMovePeelsOneLayerAndTheLastCollectsItOnce) {
    const PopCase& c = GetParam();
    DropOnly(map->colorCode[static_cast<std::size_t>(ToInt(ColorOf(c.pop)))]);
    const std::string pair(1, c.pop);
    Layout({pair + "#", pair + "."}); // the pair's lower block alone touches the obstacle
    BlockBase* obstacle = Place(1, 0, c.code);
    Goal(c.goal, 10);

    int score = 0;
    for (int move = 1; move <= c.hits; ++move) {
        SCOPED_TRACE("move " + std::to_string(move));
        ASSERT_TRUE(Move(0, 0));
        const bool collected = move == c.hits || c.collectedEachHit;
        score += 40 + (collected ? c.collectPoints : c.layerPoints);
        EXPECT_EQ(state->GetScore(), score);
        EXPECT_EQ(GoalLeft(), 10 - (c.collectedEachHit ? move : (collected ? 1 : 0)));
        const bool gone = move == c.hits && !c.collectedEachHit;
        EXPECT_EQ(map->GetBlock(1, 0) == obstacle, !gone);
        if (!gone) {
            EXPECT_EQ(obstacle->GetBlockState(), STATE::IDLE);
        }
    }
    h.RunSeconds(3.0);
    EXPECT_EQ(InPool(obstacle), !c.collectedEachHit);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PopHitTest,
    ::testing::Values(PopCase{"opc3", 'R', "opc1", 3, 100, 100, false}, PopCase{"oc2", 'G', "oc1", 2, 100, 100, false},
                      PopCase{"oc2b1", 'R', "oc1b1", 2, 100, 100, false},
                      // every jam counts for the jam goal, whatever its colour
                      PopCase{"ojb4", 'G', "ojb1", 1, 0, 300, false}, PopCase{"os", 'B', "os", 1, 0, 100, false},
                      PopCase{"odp", 'Y', "odp", 2, 0, 200, false}, PopCase{"ot", 'P', "ot", 3, 0, 100, true}),
    [](const ::testing::TestParamInfo<PopCase>& param) { return std::string(param.param.code); });

TEST_F(ObstacleTest, PopsOfAnotherColourLeaveJamColouredChocolateAndPumpkinsAlone) {
    const struct {
        const char* code;
        char pop;
    } cases[] = {{"ojb1", 'B'}, {"oc3b1", 'B'}, {"opu", 'R'}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        map->StartLevel(GameInfo_Json{}); // refused: it only clears the board
        DropOnly("b3");
        Layout({std::string(1, c.pop) + "#", std::string(1, c.pop) + "."});
        BlockBase* obstacle = Place(1, 0, c.code);
        const std::string look = Sprite(obstacle);
        const int score = state->GetScore();
        ASSERT_TRUE(Move(0, 0));
        EXPECT_EQ(map->GetBlock(1, 0), obstacle);
        EXPECT_EQ(obstacle->GetBlockState(), STATE::IDLE);
        EXPECT_EQ(Sprite(obstacle), look);
        EXPECT_TRUE(obstacle->idleSprite->gameObject()->activeSelf());
        EXPECT_EQ(state->GetScore(), score + 40);
    }
}

TEST_F(ObstacleTest, AClusterTouchingOneObstacleFromTwoSidesTakesOneLayer) {
    DropOnly("b1");
    Layout({"RR", "R."}); // (0, 0) from the left and (1, 1) from above
    auto* popcorn = Place<PopcornBlock>(1, 0, "opc4");
    ASSERT_TRUE(Tap(0, 0));
    EXPECT_EQ(popcorn->remainCount, 3);
    EXPECT_TRUE(popcorn->animator->GetBool("Popcorn04")); // the count before the hit
    EXPECT_EQ(state->GetScore(), 60 + 100);
    EXPECT_EQ(Sprite(popcorn), "PopcornBlock_2");

    Settle();
    map->StartLevel(GameInfo_Json{});
    Layout({"RR", "R."});
    auto* chocolate = Place<ChocolateBlock>(1, 0, "oc4");
    ASSERT_TRUE(Tap(0, 0));
    EXPECT_EQ(chocolate->remainCount, 3);
    EXPECT_EQ(chocolate->GetBlockState(), STATE::IDLE);
    EXPECT_TRUE(chocolate->animator->GetBool("Chocolate4"));
}

// ---- hits by blasts ----

TEST_F(ObstacleTest, TwoBlastsBeforeOnePassTakeOnePopcornLayerButTwoChocolateLayersInTwoPasses) {
    AddTile(0, 1);
    auto* popcorn = Place<PopcornBlock>(0, 0, "opc4");
    auto* chocolate = Place<ChocolateBlock>(2, 0, "oc5");
    EXPECT_TRUE(Blast(popcorn));
    EXPECT_FALSE(Blast(popcorn)); // one layer per pass
    EXPECT_TRUE(Blast(chocolate));
    EXPECT_TRUE(Blast(chocolate)); // every hit counts

    map->PangBlocks(false);
    EXPECT_EQ(popcorn->remainCount, 3);
    EXPECT_EQ(popcorn->GetBlockState(), STATE::IDLE);
    EXPECT_EQ(chocolate->remainCount, 4);
    EXPECT_EQ(chocolate->GetBlockState(), STATE::OBSTACLE_PANG); // the second hit still waits
    map->PangBlocks(false);
    EXPECT_EQ(popcorn->remainCount, 3);
    EXPECT_EQ(chocolate->remainCount, 3);
    EXPECT_EQ(chocolate->GetBlockState(), STATE::IDLE);
    map->PangBlocks(false);
    EXPECT_EQ(chocolate->remainCount, 3);
    EXPECT_EQ(state->GetScore(), 3 * 100);
}

TEST_F(ObstacleTest, ABlastCollectsAPumpkinAndTwoBlastsCollectAClosedDomePlateAtOnce) {
    Goal("opu", 5);
    BlockBase* pumpkin = Place(0, 0, "opu");
    auto* plate = Place<DomePlateBlock>(2, 0, "odp");
    ASSERT_TRUE(Blast(pumpkin));
    ASSERT_TRUE(Blast(plate));
    EXPECT_EQ(plate->remainCount, 1);
    ASSERT_TRUE(Blast(plate));
    EXPECT_EQ(plate->remainCount, 0);
    EXPECT_TRUE(plate->animator->GetBool("Domeplate_C"));

    DropOnly("b2");
    map->PangBlocks(false);
    EXPECT_NE(map->GetBlock(0, 0), pumpkin); // a refill falls into each cell
    EXPECT_NE(map->GetBlock(2, 0), plate);
    EXPECT_EQ(state->GetScore(), 500 + 200);
    EXPECT_EQ(GoalLeft(), 4);
    h.RunSeconds(3.1);
    EXPECT_TRUE(InPool(pumpkin));
    EXPECT_TRUE(InPool(plate));
}

// ---- the dome plate and the toaster over several moves ----

TEST_F(ObstacleTest, AHalfOpenDomePlateClosesAfterAMoveThatMissesItAndNeedsTwoHitsAgain) {
    DropOnly("b1");
    Goal("odp", 3);
    Layout({"R####", "R.#GG"});
    auto* plate = Place<DomePlateBlock>(1, 0, "odp");

    ASSERT_TRUE(Move(0, 0));
    EXPECT_EQ(plate->remainCount, 1);
    ASSERT_TRUE(Move(3, 0)); // misses it: it closes at the end of the move
    EXPECT_EQ(plate->remainCount, 2);
    ASSERT_TRUE(Move(0, 0));
    EXPECT_EQ(plate->remainCount, 1);
    EXPECT_EQ(map->GetBlock(1, 0), plate);
    ASSERT_TRUE(Move(0, 0));
    EXPECT_EQ(map->GetBlock(1, 0)->GetObstacle(), OBS::NONE);
    EXPECT_EQ(GoalLeft(), 2);
    EXPECT_EQ(state->GetScore(), 4 * 40 + 200);
}

TEST_F(ObstacleTest, AToasterRefusesHitsWhileItsToastIsInTheAirAndShootsNoneInTheFinale) {
    Goal("ot", 10);
    auto* toaster = Place<ToasterBlock>(0, 0, "ot");
    const auto toastsOut = [] { return pool().spawnedCount() - 2; }; // less the tile and the toaster

    const int shown = state->goals_ui_count[1];
    ASSERT_TRUE(toaster->TryCollectObstacle(COLOR::RED));
    map->PangBlocks(false);
    EXPECT_EQ(GoalLeft(), 9);
    EXPECT_EQ(map->GetBlock(0, 0), toaster);
    EXPECT_EQ(toastsOut(), 1);
    h.RunSeconds(0.75);
    EXPECT_EQ(state->goals_ui_count[1], shown) << "the shown count waits for the toast to land";
    EXPECT_FALSE(toaster->TryCollectObstacle(COLOR::NONE));
    h.RunSeconds(0.1);
    EXPECT_TRUE(toaster->TryCollectObstacle(COLOR::NONE));
    toaster->CancelCollectObstacle();
    h.RunSeconds(1.0);
    EXPECT_EQ(toastsOut(), 0);
    EXPECT_EQ(state->goals_ui_count[1], shown - 1) << "the landed toast counts on its goal icon";

    state->gameState = IngameStateManager::GAME_STATE::FINALE;
    state->HandDownRules();
    for (int hit = 0; hit < 2; ++hit) {
        ASSERT_TRUE(toaster->TryCollectObstacle(COLOR::NONE));
        map->PangBlocks(false);
    }
    EXPECT_EQ(GoalLeft(), 7);
    EXPECT_EQ(toastsOut(), 0);
}

// ---- failed taps ----

TEST_F(ObstacleTest, ALoneBlockTapLeavesNoHitBehindOnTheObstaclesItOffered) {
    Layout({"#.#", "...", "#.#"});
    map->GetTile(1, 1)->SetIdleBlock(nullptr);
    AddBlock(1, 1, COLOR::RED);
    auto* chocolate = Place<ChocolateBlock>(1, 2, "oc5");
    auto* plate = Place<DomePlateBlock>(0, 1, "odp");
    auto* popcorn = Place<PopcornBlock>(2, 1, "opc4");
    auto* toaster = Place<ToasterBlock>(1, 0, "ot");

    EXPECT_FALSE(Tap(1, 1));
    for (BlockBase* bb : std::vector<BlockBase*>{chocolate, plate, popcorn, toaster})
        EXPECT_EQ(bb->GetBlockState(), STATE::IDLE);
    map->PangBlocks(false); // a pass after the tap takes nothing
    EXPECT_EQ(chocolate->remainCount, 5);
    EXPECT_EQ(popcorn->remainCount, 4);
    EXPECT_EQ(state->GetScore(), 0);

    // One blast each now takes exactly one hit.
    for (BlockBase* bb : std::vector<BlockBase*>{chocolate, plate, popcorn, toaster}) ASSERT_TRUE(Blast(bb));
    map->PangBlocks(false);
    map->PangBlocks(false);
    EXPECT_EQ(chocolate->remainCount, 4);
    EXPECT_EQ(chocolate->GetBlockState(), STATE::IDLE);
    EXPECT_EQ(plate->remainCount, 1); // half open, not collected
    EXPECT_EQ(map->GetBlock(0, 1), plate);
    EXPECT_EQ(popcorn->remainCount, 3);
    EXPECT_EQ(state->GetScore(), 100 + 100 + 100);
}

TEST_F(ObstacleTest, AFailedTapBesideAChocolateWithAHitPendingLeavesThatHitForTheNextPass) {
    Layout({".R"});
    auto* chocolate = Place<ChocolateBlock>(0, 0, "oc5");
    ASSERT_TRUE(Blast(chocolate));
    ASSERT_TRUE(Blast(chocolate));
    map->PangBlocks(false);
    ASSERT_EQ(chocolate->GetBlockState(), STATE::OBSTACLE_PANG);

    EXPECT_FALSE(Tap(1, 0));
    EXPECT_EQ(chocolate->GetBlockState(), STATE::OBSTACLE_PANG);
    map->PangBlocks(false);
    EXPECT_EQ(chocolate->remainCount, 3);
    EXPECT_EQ(chocolate->GetBlockState(), STATE::IDLE);
}

// ---- pooled obstacles ----

class ReuseTest : public ObstacleTest, public ::testing::WithParamInterface<const char*> {};

// A used-up piece from the pool and a new one take the same hits alike.
TEST_P(ReuseTest, AnObstacleFromThePoolBehavesLikeANewOne) {
    const std::string code = GetParam();
    BlockBase* used = Place(0, 0, code);
    Blast(used); // a hit never settled, its effect played
    map->PopBlock(0, 0);
    pool().Despawn(used->gameObject());
    h.RunSeconds(1.0);
    EXPECT_EQ(pool().spawnedCount(), 1); // the tile alone: a toast went back with its toaster

    BlockBase* reused = Place(0, 0, code);
    ASSERT_EQ(reused, used);
    BlockBase* fresh = Place(4, 0, code);
    ASSERT_NE(fresh, used);
    for (int blast = 0; blast < 2; ++blast) {
        SCOPED_TRACE("blast " + std::to_string(blast));
        EXPECT_EQ(Blast(reused), Blast(fresh));
        map->PangBlocks(false);
        h.RunSeconds(1.0);
        EXPECT_EQ(map->GetBlock(0, 0) == reused, map->GetBlock(4, 0) == fresh);
        EXPECT_EQ(reused->GetBlockState(), fresh->GetBlockState());
        EXPECT_EQ(Sprite(reused), Sprite(fresh));
        EXPECT_EQ(reused->idleSprite->gameObject()->activeSelf(), fresh->idleSprite->gameObject()->activeSelf());
    }
    h.RunSeconds(3.0);
    EXPECT_EQ(InPool(reused), InPool(fresh));
}

INSTANTIATE_TEST_SUITE_P(Kinds, ReuseTest, ::testing::Values("opc2", "oc2", "ojb3", "os", "opu", "ot", "odp"));

// ---- falling ----

TEST_F(ObstacleTest, ChocolateAndToastersHoldTheirCellWhileTheOtherKindsFall) {
    const struct {
        const char* code;
        bool falls;
    } cases[] = {{"opc1", true}, {"opu", true}, {"ojb2", true}, {"os", true},
                 {"odp", true},  {"oc1", false}, {"ot", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        map->StartLevel(GameInfo_Json{});
        DropOnly("b2");
        Layout({".", "R"});
        BlockBase* obstacle = Place(0, 1, c.code);
        map->GetBlock(0, 0)->SetBlockState(STATE::PANG);
        map->PangBlocks(false);
        Settle();
        EXPECT_EQ(map->GetBlock(0, c.falls ? 0 : 1), obstacle);
        // Held up, the cell below stays empty until a later pass.
        if (!c.falls) {
            EXPECT_EQ(map->GetBlock(0, 0), nullptr);
        }
    }
}

// ---- levels ----

TEST_F(ObstacleTest, LevelsWithTheObstacleCodesBuildEachKindWithItsLayersAndLook) {
    const struct {
        const char* code;
        OBS kind;
        const char* sprite;
    } cells[] = {
        {"opc1", OBS::POPCORN, "PopcornBlock_0"},        {"opc4", OBS::POPCORN, "PopcornBlock_3"},
        {"oc5", OBS::CHOCOLATE, "ChocolateBlock_4"},     {"oc3b2", OBS::COLORED_CHOCOLATE, "ChocolateBlock_12"},
        {"oc1b6", OBS::COLORED_CHOCOLATE, "ChocolateBlock_30"}, {"ojb1", OBS::JAM_RED, "SaltJamBlock_0"},
        {"ojb6", OBS::JAM_PURPLE, "SaltJamBlock_5"},     {"os", OBS::SALT, "SaltJamBlock_6"},
        {"ot", OBS::TOASTER, "ToasterBlock_0"},          {"odp", OBS::DOME_PLATE, "DomePlateBlock_1"},
        {"opu", OBS::PUMPKIN, "PumpkinBlock_0"},
    };
    // One code per column on row 0, plain blocks above; the codes past nine make a second level.
    GameInfo_Json record;
    record.gid = 3;
    record.goal_data = "opc1_2/";
    record.drop_rate = "b1_1/";
    record.move = 10;
    for (int level = 0; level < 2; ++level) {
        std::string data;
        for (int x = 0; x < 9; ++x)
            for (int y = 0; y < 9; ++y) {
                const int k = level * 9 + x;
                data += y == 0 && k < static_cast<int>(std::size(cells)) ? cells[k].code : (y == 1 ? "b1" : "0");
                data += "/";
            }
        record.block_data = data;
        ASSERT_TRUE(map->StartLevel(record)) << level;
        for (int x = 0; x < 9 && level * 9 + x < static_cast<int>(std::size(cells)); ++x) {
            const auto& cell = cells[level * 9 + x];
            SCOPED_TRACE(cell.code);
            BlockBase* bb = map->GetBlock(x, 0);
            ASSERT_NE(dynamic_cast<ObstacleBlock*>(bb), nullptr);
            EXPECT_EQ(bb->GetObstacle(), cell.kind);
            EXPECT_EQ(bb->GetBlockState(), STATE::IDLE);
            EXPECT_EQ(Sprite(bb), cell.sprite);
        }
    }
}

} // namespace

namespace {

// TNT x rocket's rows and columns cross over the 3x3 around it: a chocolate there takes two
// hits from one blast with one pass; the move must still peel both and leave it at rest.
TEST_F(ObstacleTest, AChocolateInTheCrossingOfTNTxRocketLosesTwoLayersAndComesToRest) {
    Layout({".........", ".........", "........."});
    auto* left = Place<ChocolateBlock>(3, 0, "oc5");
    auto* right = Place<ChocolateBlock>(5, 0, "oc5");
    auto* far = Place<ChocolateBlock>(8, 0, "oc5");
    match->MatchTNTxRocket(4, 1);
    h.RunSeconds(4.0);
    Settle();
    for (ChocolateBlock* chocolate : {left, right}) {
        EXPECT_EQ(chocolate->remainCount, 3);
        EXPECT_EQ(chocolate->GetBlockState(), STATE::IDLE);
    }
    EXPECT_EQ(far->remainCount, 4); // the row blast only
    EXPECT_EQ(far->GetBlockState(), STATE::IDLE);
    EXPECT_EQ(match->getRemainingPang(), 0);
}

} // namespace
