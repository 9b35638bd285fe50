// The cell effects a tile plays, the fly-to-goal copy of a removed block, and jelly taking
// a cell whose block is still falling.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>

#include "board/BlockTypes.h"
#include "board/BoardFixture.h"
#include "board/GenericBlock.h"
#include "board/IngameMapManager.h"
#include "board/TileBase.h"
#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/Renderers.h"
#include "engine/Time.h"
#include "session/IngameStateManager.h"

namespace {

using COLOR = BLOCK_COLOR_TYPE;
using STATE = BLOCK_STATE_TYPE;

// Gives the tests one effect clock: MarkStart notes the scaled engine time, RunUntil steps frames
// to an offset from it, and Effect looks up the pooled object that a call put on the board. The
// usual order is MarkStart, play, Effect, then RunUntil with rising offsets.
class TileEffectTest : public BoardFixture {
protected:
    // Frames up to `seconds` after the effect started (each effect is started between frames).
    void RunUntil(double seconds) {
        // The target counts from start_, not from now, so RunUntil(0.68) followed by RunUntil(0.7)
        // moves on by 0.02 s only. A moment already reached steps no frame. The loop stops at the
        // first frame at or after the target, so it can overshoot by less than one frame.
        const engine::Ticks target = start_ + engine::SecondsToTicks(seconds);
        while (h.engine().timeState().scaled < target) h.StepFrame();
    }
    // Call this right before the effect is played. Frames stepped between the two would count
    // towards the effect's time and make every later check look too early.
    void MarkStart() { start_ = h.engine().timeState().scaled; }

    engine::GameObject* Effect(const std::string& name) {
        // Objects that went back can still hang under the pool root, so the name alone is not
        // enough: IsSpawned skips those. With several of one name out at once the first child
        // wins, which is why the tests let one effect return before they play it again.
        for (const auto& child : pool().root()->children())
            if (child->name() == name && pool().IsSpawned(child.get())) return child.get();
        return nullptr;
    }

    // In scaled ticks. It stays 0 until MarkStart, and RunUntil would then count from time zero.
    engine::Ticks start_ = 0;
};

// One row of the effect table: what to play, which pooled object must appear, which animator flag
// it must raise and when it must be gone again.
struct EffectCase {
    const char* label;
    std::function<void(IngameMapManager&)> play; // on cell (2, 5)
    const char* object;
    const char* flag;    // "" for none
    double flagAt;       // seconds after the start
    // On the same clock as flagAt, also in seconds. The object must still be out 0.02 s earlier
    // and be back in the pool here.
    double returnAt;
};

class TileEffectTable : public TileEffectTest, public ::testing::WithParamInterface<EffectCase> {};

// Runs one row through spawn, flag and return. Each moment is checked from both sides, 0.02 s
// before and at the time itself. That gap is a little more than a frame of 1/60 s, so the
// overshoot of RunUntil cannot carry the early check past the moment.
TEST_P(TileEffectTable, SpawnsAtTheCellFlagsOnTimeAndGoesBack) {
    const EffectCase& c = GetParam();
    AddTile(2, 5);
    // This frame comes before MarkStart, so it is not part of the effect's time.
    h.StepFrame();
    MarkStart();
    c.play(*map);
    engine::GameObject* fx = Effect(c.object);
    // The pointer stays usable after the effect has gone back, because the pool keeps the object.
    // The last check relies on that.
    ASSERT_NE(fx, nullptr);
    EXPECT_FLOAT_EQ(fx->transform().position().x, IngameMapManager::CellPosition(2.f, 5.f).x);
    EXPECT_FLOAT_EQ(fx->transform().position().y, IngameMapManager::CellPosition(2.f, 5.f).y);

    auto* controller = fx->GetComponent<engine::Animator>();
    if (std::string(c.flag).empty()) {
        EXPECT_FALSE(controller->GetBool("Chocolate1")); // the colourless chocolate flag stays off too
    } else {
        // With flagAt 0 there is no earlier moment to look at: RunUntil(0) steps nothing and the
        // flag must be on straight after the call. For the TNT's 0.05 the flag is still off at
        // 0.03 and on at 0.05.
        if (c.flagAt > 0.0) {
            RunUntil(c.flagAt - 0.02);
            EXPECT_FALSE(controller->GetBool(c.flag));
        }
        RunUntil(c.flagAt);
        EXPECT_TRUE(controller->GetBool(c.flag));
    }
    // For the rocket's 1.083 s this looks at 1.063, where frame 64 (1.067 s) is the first to reach
    // it, and then at frame 65 (1.0833 s), where the object must be gone.
    RunUntil(c.returnAt - 0.02);
    EXPECT_TRUE(pool().IsSpawned(fx));
    RunUntil(c.returnAt);
    EXPECT_FALSE(pool().IsSpawned(fx));
}

// The label becomes the test's name, so it has to be unique and made of letters, digits and
// underscores. The chocolate rows show that NONE and RANDOM differ: NONE raises the colourless
// flag, RANDOM raises none. Both TNT types share one object and one timing and differ in the flag.
INSTANTIATE_TEST_SUITE_P(
    Effects, TileEffectTable,
    ::testing::Values(
        EffectCase{"Crush", [](IngameMapManager& m) { m.PangGenericBlockFX(2, 5, "FX_BlockCrushB"); }, "FX_BlockCrushB",
                   "", 0.0, 0.5},
        EffectCase{"RocketHorizontal",
                   [](IngameMapManager& m) { m.PangRocketBlockFX(2, 5, SPECIAL_BLOCK_TYPE::ROCKET_HOR); },
                   "FX_BlockRocket", "BlockRocketActionH", 0.0, 1.083},
        EffectCase{"RocketVertical",
                   [](IngameMapManager& m) { m.PangRocketBlockFX(2, 5, SPECIAL_BLOCK_TYPE::ROCKET_VER); },
                   "FX_BlockRocket", "BlockRocketActionV", 0.0, 1.083},
        EffectCase{"TNT", [](IngameMapManager& m) { m.PangTNTBlockFX(2, 5, 1); }, "FX_BlockTNTBoom", "BlockTNTBoom",
                   0.05, 0.7},
        EffectCase{"TNTxTNT", [](IngameMapManager& m) { m.PangTNTBlockFX(2, 5, 2); }, "FX_BlockTNTBoom",
                   "BlockTNTxTNTBoom", 0.05, 0.7},
        EffectCase{"Jelly", [](IngameMapManager& m) { m.PangJellyBlockFX(2, 5); }, "FX_Jelly", "JellyPop", 0.0, 0.8},
        EffectCase{"ChocolateRed", [](IngameMapManager& m) { m.PangChocolateBlockFX(2, 5, COLOR::RED); },
                   "FX_Chocolate", "Chocolate1_R", 0.0, 0.8},
        EffectCase{"ChocolatePlain", [](IngameMapManager& m) { m.PangChocolateBlockFX(2, 5, COLOR::NONE); },
                   "FX_Chocolate", "Chocolate1", 0.0, 0.8},
        EffectCase{"ChocolateRandom", [](IngameMapManager& m) { m.PangChocolateBlockFX(2, 5, COLOR::RANDOM); },
                   "FX_Chocolate", "", 0.0, 0.8},
        EffectCase{"Popcorn", [](IngameMapManager& m) { m.PangPopcornBlockFX(2, 5); }, "FX_Popcorn", "Popcorn01", 0.0,
                   0.8},
        EffectCase{"Pumpkin", [](IngameMapManager& m) { m.PangPumpkinBlockFX(2, 5); }, "FX_Pumpkin1", "", 0.0, 1.0},
        EffectCase{"Pumpkin2x2Final", [](IngameMapManager& m) { m.PangPumpkin2x2BlockFX(2, 5, true); },
                   "FX_Pumpkin2_2", "", 0.0, 1.0},
        EffectCase{"IceCube", [](IngameMapManager& m) { m.PangBlockCoverFX(OBSTACLE_BLOCK_TYPE::ICECUBE, 2, 5); },
                   "FX_IceCube", "", 0.0, 0.8}),
    [](const ::testing::TestParamInfo<EffectCase>& param) { return std::string(param.param.label); });

// The ice cube has its effect in the table above, while SALT on an existing tile plays nothing.
// The expected count of 1 leaves room for the tile added here and for no effect object.
TEST_F(TileEffectTest, CoverEffectsOfOtherKindsAndCellsWithoutATilePlayNothing) {
    AddTile(0, 0);
    map->PangBlockCoverFX(OBSTACLE_BLOCK_TYPE::SALT, 0, 0);
    map->PangGenericBlockFX(1, 1, "FX_BlockCrushR"); // a hole
    map->PangGenericBlockFX(9, 0, "FX_BlockCrushR"); // off the board
    EXPECT_EQ(pool().spawnedCount(), 1);
}

// The cell holds a plain GenericBlock, so the hiding acts on whatever block stands there and does
// not ask for a rocket. The block's object is switched off, not taken from the cell by this check.
TEST_F(TileEffectTest, TheRocketEffectHidesTheRocketOfItsCell) {
    GenericBlock* block = AddBlock(2, 2);
    map->PangRocketBlockFX(2, 2, SPECIAL_BLOCK_TYPE::ROCKET_VER);
    EXPECT_FALSE(block->gameObject()->activeSelf());
}

// The copy flies to the goal slot; only its landing moves the goal count on the display.
TEST_F(TileEffectTest, APoppedBlockSendsACopyToItsGoalThatLowersTheShownCountWhenItLands) {
    // Maps the code b2 to orange, so the orange block counts for goal 1. Goal 0 starts at the same
    // 5 and must not move.
    map->codeDic["b2"] = IngameMapCode("GenericBlock", COLOR::ORANGE, 1);
    state->SetGoalNum(2);
    state->SetGoal(0, "b1", 5);
    state->SetGoal(1, "b2", 5);
    GenericBlock* block = AddBlock(6, 1, COLOR::ORANGE);
    h.StepFrame();
    MarkStart();

    // The order is that of a real pop: the block is marked, then collected while it still has its
    // colour and place, and only then popped, which sends it back to the pool.
    block->SetBlockState(STATE::PANG);
    state->CollectBlock(block, false);
    block->Pang();
    // Two counts run apart on purpose. The goal's own count drops from 5 to 4 at the collect, and
    // the shown one stays 5 until the copy lands.
    EXPECT_EQ(state->GetGoalCode(1)->count, 4);
    EXPECT_EQ(state->goals_ui_count[1], 5);

    // The popped block went back first, so the copy is the next pool object of that name.
    engine::GameObject* copy = nullptr;
    for (const auto& child : pool().root()->children())
        if (child->name() == "GenericBlock" && pool().IsSpawned(child.get())) copy = child.get();
    ASSERT_NE(copy, nullptr);
    auto* shown = copy->GetComponent<GenericBlock>();
    EXPECT_EQ(shown->GetColor(), COLOR::ORANGE);
    EXPECT_EQ(shown->GetSortingOrder(), 2);
    EXPECT_FLOAT_EQ(copy->transform().position().x, IngameMapManager::CellPosition(6.f, 1.f).x);

    // The flight takes 0.7 s: at 0.68 the copy is still out and the display says 5, and at 0.7 the
    // display says 4 and the copy is back.
    RunUntil(0.68);
    EXPECT_TRUE(pool().IsSpawned(copy));
    EXPECT_EQ(state->goals_ui_count[1], 5);
    RunUntil(0.7);
    EXPECT_EQ(state->goals_ui_count[1], 4);
    EXPECT_EQ(state->goals_ui_count[0], 5);
    EXPECT_FALSE(pool().IsSpawned(copy));
    const engine::Vector2 slot = state->goalPositions[1][1];
    // Read after the copy went back. Its transform still holds the place where the flight ended,
    // which must be the goal slot.
    EXPECT_NEAR(copy->transform().position().x, slot.x, 1e-4f);
    EXPECT_NEAR(copy->transform().position().y, slot.y, 1e-4f);
}

// Jelly waits for the fall, so a cell never holds two blocks in flight.
TEST_F(TileEffectTest, JellyTakesAnEmptyCellAtOnceAndAFallingBlocksCellOnceItLands) {
    // No frame is stepped here: the empty tile takes the jelly within the call.
    TileBase* empty = AddTile(0, 0);
    GenericBlock* jelly = SpawnBlock(COLOR::NONE);
    empty->SetNewJellyBlock(jelly);
    EXPECT_EQ(empty->GetBlock(), jelly);

    TileBase* cell = AddTile(1, 0);
    GenericBlock* falling = SpawnBlock(COLOR::GREEN);
    // Starts the block two rows above its cell, at the height of y = 2, so that it has a fall to
    // finish while the cell at y = 0 already lists it.
    falling->transform().localPosition = IngameMapManager::CellPosition(1.f, 2.f);
    map->SetNewBlock(1, 0, falling, false);
    GenericBlock* spread = SpawnBlock(COLOR::NONE);
    cell->SetNewJellyBlock(spread);
    // The waiting jelly is idle and the cell still belongs to the falling block.
    EXPECT_EQ(spread->GetBlockState(), STATE::IDLE);
    EXPECT_EQ(cell->GetBlock(), falling);
    // A frame is stepped before each look at the state, and in each frame that still shows DROP
    // the cell must keep the falling block. The frame of the landing is left unchecked, since the
    // takeover may come then or a little later.
    for (h.StepFrame(); falling->GetBlockState() == STATE::DROP; h.StepFrame())
        EXPECT_EQ(cell->GetBlock(), falling);
    // Gives the waiting jelly time to notice the landing.
    h.RunSeconds(0.1);
    EXPECT_EQ(cell->GetBlock(), spread);
}

// ---- the effects' motion ----

engine::SpriteRenderer* Part(engine::GameObject& fx, const std::string& name, int nth = 0) {
    // The count goes down only on a name match, because && stops before nth-- on other children.
    // With nth 2 the third child of that name is returned, and with fewer of them the result is
    // null. Only direct children are searched.
    for (const auto& child : fx.children())
        if (child->name() == name && nth-- == 0) return child->GetComponent<engine::SpriteRenderer>();
    return nullptr;
}

TEST_F(TileEffectTest, APopShrinksTheBlockAwayThrowsSparksOutwardAndComesBackFreshFromThePool) {
    AddTile(2, 5);
    h.StepFrame();
    const engine::Vector3 cell = IngameMapManager::CellPosition(2.f, 5.f);
    // The second round is the point of the loop. The first one ends with the piece at scale 0 and
    // the sparks thrown out, so a reused effect that was not reset would fail the scale 1 and
    // offset 0 checks.
    for (int use = 0; use < 2; ++use) {
        MarkStart();
        map->PangGenericBlockFX(2, 5, "FX_BlockCrushB");
        engine::GameObject* fx = Effect("FX_BlockCrushB");
        ASSERT_NE(fx, nullptr);
        engine::SpriteRenderer* piece = Part(*fx, "piece");
        ASSERT_NE(piece, nullptr);
        EXPECT_EQ(piece->sprite, "GenericBlock_16") << "the blue block's own picture";
        EXPECT_FLOAT_EQ(piece->transform().localScale.x, 1.f) << "use " << use;
        for (int i = 0; i < 5; ++i) {
            ASSERT_NE(Part(*fx, "spark", i), nullptr);
            EXPECT_FLOAT_EQ(Part(*fx, "spark", i)->transform().localPosition.x, 0.f) << "use " << use;
        }

        // The piece is gone by 0.3 s, well before the effect returns at 0.5 s.
        RunUntil(0.3);
        EXPECT_NEAR(piece->transform().localScale.x, 0.f, 1e-3f);
        RunUntil(0.48);
        for (int i = 0; i < 5; ++i) {
            const engine::Vector3 at = Part(*fx, "spark", i)->transform().position();
            // The distance from the cell's centre is measured, so each spark may fly in its own
            // direction. At 0.48 s it is almost at the end of its path, hence the tolerance of
            // 0.02.
            EXPECT_NEAR(std::hypot(at.x - cell.x, at.y - cell.y), 0.75f, 0.02f) << "spark " << i;
            EXPECT_NEAR(Part(*fx, "spark", i)->color.a, 0.f, 1e-3f);
        }
        RunUntil(0.5);
        EXPECT_FALSE(pool().IsSpawned(fx));
    }
}

TEST_F(TileEffectTest, ARocketsHeadsRunFromItsCellAlongItsLineToBothEdgesOfTheBoard) {
    AddTile(2, 5);
    h.StepFrame();
    const engine::Vector3 cell = IngameMapManager::CellPosition(2.f, 5.f);
    // Each pass runs to 1.083 s so that the horizontal effect is back before the vertical one is
    // looked up by the same name.
    for (const SPECIAL_BLOCK_TYPE kind : {SPECIAL_BLOCK_TYPE::ROCKET_HOR, SPECIAL_BLOCK_TYPE::ROCKET_VER}) {
        const bool row = kind == SPECIAL_BLOCK_TYPE::ROCKET_HOR;
        MarkStart();
        map->PangRocketBlockFX(2, 5, kind);
        engine::GameObject* fx = Effect("FX_BlockRocket");
        ASSERT_NE(fx, nullptr);
        h.StepFrame();
        float reached[2] = {};
        for (int i = 0; i < 2; ++i) {
            const engine::Vector3 at = Part(*fx, "head", i)->transform().position();
            // A horizontal rocket may move only in x and a vertical one only in y, so the other
            // coordinate must equal the cell's.
            EXPECT_NEAR(row ? at.y : at.x, row ? cell.y : cell.x, 1e-4f) << "on the rocket's line";
        }
        RunUntil(0.45);
        for (int i = 0; i < 2; ++i) {
            const engine::Vector3 at = Part(*fx, "head", i)->transform().position();
            EXPECT_NEAR(row ? at.y : at.x, row ? cell.y : cell.x, 1e-4f);
            reached[i] = row ? at.x : at.y;
        }
        // The larger and the smaller value are compared because the order of the two heads is not
        // part of the rule. The ends are board coordinates, 4.7 and -4.7, not distances from the
        // cell.
        EXPECT_FLOAT_EQ(std::max(reached[0], reached[1]), 4.7f) << (row ? "row" : "column");
        EXPECT_FLOAT_EQ(std::min(reached[0], reached[1]), -4.7f);
        RunUntil(1.083);
        EXPECT_FALSE(pool().IsSpawned(fx));
    }
}

TEST_F(TileEffectTest, ATNTsFlashGrowsOverTheSquareOfCellsItsBlastReaches) {
    AddTile(2, 5);
    h.StepFrame();
    // The second value is the flash's width in cells. For type 1, 3.5 cells reach 1.75 to each
    // side of the centre, past the outer edge of the neighbours at 1.5. For type 2, 5.5 cells
    // reach 2.75, past the second ring's edge at 2.5.
    for (const auto& [type, cells] : {std::pair{1, 3.5f}, std::pair{2, 5.5f}}) {
        MarkStart();
        map->PangTNTBlockFX(2, 5, type);
        engine::GameObject* fx = Effect("FX_BlockTNTBoom");
        ASSERT_NE(fx, nullptr);
        // Close to the return at 0.7 s, when the growth is all but finished.
        RunUntil(0.66);
        // Headless sprites are 100 pixels, one cell, across.
        EXPECT_NEAR(fx->transform().localScale.x, cells, 0.01f) << "TNT boom " << type;
        EXPECT_FLOAT_EQ(fx->transform().position().x, IngameMapManager::CellPosition(2.f, 5.f).x) << "where it fired";
        EXPECT_FLOAT_EQ(fx->transform().position().y, IngameMapManager::CellPosition(2.f, 5.f).y);
        RunUntil(0.7);
        EXPECT_FALSE(pool().IsSpawned(fx));
    }
}

} // namespace
