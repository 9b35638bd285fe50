// The specials themselves: what the decoder builds from their codes, the rocket's turning and
// its angle, the creation time in which taps are refused, the sorting orders of their
// effects, hints, the open UFO's colour, removal, the TNT's own fall, the conversions of the
// UFO combinations and the combine motions.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "board/GVSortingGroup.h"
#include "board/RocketBlock.h"
#include "board/TNTBlock.h"
#include "board/TurnFixture.h"
#include "board/UFOBlock.h"
#include "core/GameGlobalData.h"
#include "core/records/LevelRecords.h"

namespace {

// Puts rockets, TNTs and UFOs on the fixture's board and checks their state right after a call or
// after an exact number of frames. A special comes from StartLevel's level record, from
// AddSpecial, or from the map's ChangeTo calls, and the tests then read its fields directly. A
// removal takes two steps: SetBlockState marks the block, and the next PangBlocks pass takes it
// off the board. Blocks come from a shared pool, so a removed object can return in a later spawn
// with whatever its set-up does not reset. Game time moves only when the test steps or runs the
// harness h.
class SpecialBlockTest : public TurnFixture {
protected:
    // A special of pool object `name` at rest in its cell, set up with SetData(color, level).
    template <class T>
    T* AddSpecial(const char* name, int x, int y, COLOR color = COLOR::NONE, int level = 1) {
        // Lets a test use a cell outside its Layout, or use no Layout at all: the tile must be
        // there before a block can rest on it.
        if (!map->IsTileExist(x, y)) AddTile(x, y);
        auto* special = pool().Spawn(name)->GetComponent<T>();
        special->transform().localPosition = IngameMapManager::CellPosition(x, y);
        // Colour and level are set before the block joins the map, so the map never holds a
        // special with data left from an earlier use. For a rocket the level picks the starting
        // axis: 1 starts horizontal, -2 vertical.
        special->SetData(color, level);
        map->SetIdleBlock(x, y, special);
        return special;
    }

    // Reads whether the hint object itself is switched on, not the isActiveHint flag; the hint
    // test checks that flag separately after a removal.
    static bool HintShown(const SpecialBlock* special) { return special->fxHint->activeSelf(); }
};

TEST_F(SpecialBlockTest, TheDecoderBuildsEverySpecialCodeWithItsData) {
    std::vector<std::string> cells(81, "b5");
    // Cells are stored column by column with y counting up inside a column, so (5, 0) is index 5 *
    // 9 + 0 = 45, not 5.
    const auto set = [&cells](int x, int y, const char* code) { cells[static_cast<std::size_t>(x * 9 + y)] = code; };
    set(0, 0, "srh");
    set(1, 0, "srv");
    set(2, 0, "srr");
    set(3, 0, "st");
    set(4, 0, "su3");
    set(5, 0, "sur");
    GameInfo_Json record;
    record.gid = 3;
    // Every cell code ends with a slash, the last one included, which gives 81 terminated codes.
    for (const std::string& cell : cells) record.block_data += cell + "/";
    record.goal_data = "b1_10/";
    // Nine drop lists, one per column, with the bar only between them: x = 0 adds none, so there
    // are eight bars. Blue is the only plain colour in the cells, whatever colours the drops hold.
    for (int x = 0; x < 9; ++x) record.drop_rate += std::string(x ? "|" : "") + "b1_1/b2_1/";
    record.move = 20;
    ASSERT_TRUE(map->StartLevel(record));

    auto* horizontal = dynamic_cast<RocketBlock*>(map->GetBlock(0, 0));
    auto* vertical = dynamic_cast<RocketBlock*>(map->GetBlock(1, 0));
    auto* either = dynamic_cast<RocketBlock*>(map->GetBlock(2, 0));
    auto* tnt = dynamic_cast<TNTBlock*>(map->GetBlock(3, 0));
    auto* yellow = dynamic_cast<UFOBlock*>(map->GetBlock(4, 0));
    auto* open = dynamic_cast<UFOBlock*>(map->GetBlock(5, 0));
    // dynamic_cast gives null for a block of another kind, so this stops the test before a wrong
    // decode is dereferenced below.
    ASSERT_TRUE(horizontal && vertical && either && tnt && yellow && open);
    EXPECT_EQ(horizontal->GetSpecial(), SPECIAL_BLOCK_TYPE::ROCKET_HOR);
    EXPECT_EQ(vertical->GetSpecial(), SPECIAL_BLOCK_TYPE::ROCKET_VER);
    for (RocketBlock* rocket : {horizontal, vertical, either}) EXPECT_TRUE(rocket->needChangeDirection);
    EXPECT_EQ(tnt->GetSpecial(), SPECIAL_BLOCK_TYPE::TNT);
    EXPECT_EQ(tnt->idleSprite->sprite, "TNTBlock_0");
    EXPECT_EQ(yellow->GetColor(), COLOR::YELLOW);
    EXPECT_EQ(yellow->idleSprite->sprite, "UFOBlock_2");
    EXPECT_EQ(open->GetColor(), COLOR::BLUE); // the only plain colour on the board
    EXPECT_EQ(map->GetBlock(6, 0)->GetSpecial(), SPECIAL_BLOCK_TYPE::NONE);

    // Rockets of the initial board turn at the first end of move.
    const bool eitherWasHorizontal = either->IsHorizontal();
    // The two fixed rockets must swap axes. The third one's starting axis is not asserted, so it
    // is compared with its own state from just before the call.
    map->UpdateBlockImage(true);
    EXPECT_EQ(horizontal->GetSpecial(), SPECIAL_BLOCK_TYPE::ROCKET_VER);
    EXPECT_EQ(vertical->GetSpecial(), SPECIAL_BLOCK_TYPE::ROCKET_HOR);
    EXPECT_NE(either->IsHorizontal(), eitherWasHorizontal);
}

TEST_F(SpecialBlockTest, ARocketTurnsAQuarterClockwiseAfterEachMoveAndStartsAgainAtZeroFromThePool) {
    auto* rocket = AddSpecial<RocketBlock>("RocketBlock", 2, 2, COLOR::NONE, 1);
    engine::Transform& sprite = rocket->idleSprite->transform();
    // Five turns rather than four, to cover the wrap: the fourth ends at 0, not -360, and the
    // fifth starts the circle again at -90. The comparisons are exact, so the motion has to finish
    // on the precise angle.
    const float angles[] = {-90.f, -180.f, -270.f, 0.f, -90.f};
    bool horizontal = true;
    for (const float angle : angles) {
        rocket->ChangeDirection();
        horizontal = !horizontal;
        // Gives the turning motion time to end before the sprite's angle is read.
        h.RunSeconds(0.5);
        EXPECT_EQ(rocket->rotateDegree, angle);
        EXPECT_EQ(sprite.localRotationZ, angle);
        EXPECT_EQ(rocket->IsHorizontal(), horizontal);
        EXPECT_EQ(rocket->idleSprite->sprite, "RocketBlock_0"); // the image only turns
    }

    // The rocket goes back to the pool standing at -90 after its fifth turn, so the zeros checked
    // below can only come from a reset.
    rocket->SetBlockState(STATE::PANG);
    map->PangBlocks(false);
    auto* again = AddSpecial<RocketBlock>("RocketBlock", 2, 2, COLOR::NONE, -2);
    // The pool must hand out the same object again; with a fresh one, the angle checks would say
    // nothing about clearing old state.
    ASSERT_EQ(again, rocket);
    EXPECT_EQ(again->rotateDegree, 0.f);
    EXPECT_EQ(sprite.localRotationZ, 0.f);
    EXPECT_EQ(again->idleSprite->sprite, "RocketBlock_1");
    // Placed to skip its first turn: the first end of move leaves it, the second turns it.
    again->ChangeDirection();
    EXPECT_FALSE(again->IsHorizontal());
    again->ChangeDirection();
    EXPECT_TRUE(again->IsHorizontal());
}

TEST_F(SpecialBlockTest, ANewSpecialRefusesTapsForItsCreationTime) {
    const struct {
        const char* name;
        // At 60 frames a second, 45 / 60 = 0.75 s and 42 / 60 = 0.7 s.
        int frames; // 0.75 s, 0.7 s, 0.75 s
    } cases[] = {{"RocketBlock", 45}, {"TNTBlock", 42}, {"UFOBlock", 45}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* special = AddSpecial<SpecialBlock>(c.name, 1, 1, COLOR::GREEN, 1);
        EXPECT_FALSE(Tap(1, 1));
        EXPECT_EQ(special->GetBlockState(), STATE::IDLE);
        EXPECT_EQ(special->transform().localRotationZ, 0.f); // refused without a shake
        // Stops one frame short, then steps the last one, which pins the end to a single frame: a
        // rocket still refuses after 44 frames and is free after 45.
        h.StepFrames(c.frames - 1);
        EXPECT_TRUE(special->doingFX);
        h.StepFrame();
        EXPECT_FALSE(special->doingFX);
        // Takes this special off (1, 1) before the next kind is placed there.
        special->SetBlockState(STATE::PANG);
        map->PangBlocks(false);
    }
}

TEST_F(SpecialBlockTest, EffectOrdersFollowTheRowAndRiseAsEachKindSays) {
    auto* rocket = AddSpecial<RocketBlock>("RocketBlock", 0, 3);
    auto* tnt = AddSpecial<TNTBlock>("TNTBlock", 1, 3);
    auto* ufo = AddSpecial<UFOBlock>("UFOBlock", 2, 3, COLOR::RED);
    const auto group = [](const engine::Ref<engine::GameObject>& fx) {
        return fx->GetComponent<GVSortingGroup>()->orderInLayer;
    };
    // For row 3 the resting order is -34 + 6 = -28 and the raised one 6 + 1 = 7. The three
    // specials stand in different columns but share these values, so only the row counts.
    constexpr int kRow = -34 + 2 * 3;
    constexpr int kRaised = 2 * 3 + 1;
    EXPECT_EQ(rocket->idleSprite->sortingOrder, kRow);
    EXPECT_EQ(group(rocket->fxRocket), kRow);
    EXPECT_EQ(tnt->idleSprite->sortingOrder, BlockBase::baseSortOrder); // the template's
    EXPECT_EQ(group(tnt->fxTNT), kRow);
    EXPECT_EQ(ufo->idleSprite->sortingOrder, kRow);
    EXPECT_EQ(ufo->fxUFOSprite->sortingOrder, kRow); // pushed down by the body's group

    // The casts give the list one element type; three different pointer types would not deduce.
    for (BlockBase* bb : {static_cast<BlockBase*>(rocket), static_cast<BlockBase*>(tnt), static_cast<BlockBase*>(ufo)})
        bb->SetBlockOrderUp();
    EXPECT_EQ(rocket->idleSprite->sortingOrder, kRaised);
    EXPECT_EQ(group(rocket->fxRocket), kRaised);
    EXPECT_EQ(tnt->idleSprite->sortingOrder, BlockBase::baseSortOrder);
    EXPECT_EQ(group(tnt->fxTNT), kRaised);
    // A raised UFO lifts only its effect sprite to 7 while the idle sprite stays at -28; a rocket
    // lifts both its sprite and its effect group.
    EXPECT_EQ(ufo->idleSprite->sortingOrder, kRow);
    EXPECT_EQ(ufo->fxUFOSprite->sortingOrder, kRaised);

    for (BlockBase* bb : {static_cast<BlockBase*>(rocket), static_cast<BlockBase*>(tnt), static_cast<BlockBase*>(ufo)})
        bb->SetBlockOrderOriginal();
    EXPECT_EQ(rocket->idleSprite->sortingOrder, kRow);
    EXPECT_EQ(group(tnt->fxTNT), kRow);
    EXPECT_EQ(ufo->fxUFOSprite->sortingOrder, kRow);
}

TEST_F(SpecialBlockTest, HintsShowOnUncoveredSpecialsSideBySideAndGoWhenRemoved) {
    Layout({
        "RGBRGB",
        "GBRGBR",
        "RGBRGB",
        "GBRGBR",
    });
    // Takes the plain block out first, so that the special is the cell's only block. The result is
    // the base type, which is enough for reading hints.
    const auto replace = [&](const char* name, int x, int y) {
        map->PopBlock(x, y);
        return AddSpecial<SpecialBlock>(name, x, y, COLOR::RED);
    };
    SpecialBlock* columnLow = replace("RocketBlock", 0, 0);
    SpecialBlock* columnHigh = replace("TNTBlock", 0, 1);
    SpecialBlock* rowLeft = replace("UFOBlock", 2, 3);
    SpecialBlock* rowMiddle = replace("RocketBlock", 3, 3);
    SpecialBlock* rowRight = replace("TNTBlock", 4, 3);
    SpecialBlock* alone = replace("UFOBlock", 3, 0);
    SpecialBlock* besideIce = replace("RocketBlock", 5, 0);
    // Ice works both ways: the covered TNT shows no hint, and it does not count as a neighbour for
    // the rocket below it at (5, 0).
    SpecialBlock* iced = replace("TNTBlock", 5, 1);
    AddCover(5, 1, "IceCube");

    map->UpdateSpecialHint();
    for (SpecialBlock* shown : {columnLow, columnHigh, rowLeft, rowMiddle, rowRight}) EXPECT_TRUE(HintShown(shown));
    for (SpecialBlock* hidden : {alone, besideIce, iced}) EXPECT_FALSE(HintShown(hidden));

    map->PopBlock(0, 1); // the pair breaks up: the hint goes at the next update
    map->UpdateSpecialHint();
    EXPECT_FALSE(HintShown(columnLow));

    // The three in the row still stand side by side, so their hints go because of this call and
    // not because a neighbour is missing.
    map->RemoveAllSpecialHint();
    for (SpecialBlock* special : {rowLeft, rowMiddle, rowRight}) {
        EXPECT_FALSE(HintShown(special));
        EXPECT_FALSE(special->isActiveHint);
    }
}

TEST_F(SpecialBlockTest, AnOpenUFOTakesAColourOfThePlainUncoveredBlocks) {
    Layout({
        "RBRb",
        "BRBy",
    });
    std::set<COLOR> seen;
    // The colour is drawn at random, so one call proves little; sixty draws gathered in a set show
    // that both open colours turn up and that no other does.
    for (int i = 0; i < 60; ++i) seen.insert(map->GetUsedColorInMap());
    EXPECT_EQ(seen, (std::set<COLOR>{COLOR::RED, COLOR::BLUE})); // never the iced yellow

    auto* ufo = AddSpecial<UFOBlock>("UFOBlock", 4, 0, COLOR::RANDOM);
    EXPECT_TRUE(ufo->GetColor() == COLOR::RED || ufo->GetColor() == COLOR::BLUE);
    ufo->SetData(COLOR::NONE, 1); // keeps its colour
    EXPECT_TRUE(ufo->GetColor() == COLOR::RED || ufo->GetColor() == COLOR::BLUE);

    // No plain block left: a colour the level drops.
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 2; ++y) map->PopBlock(x, y);
    DropColours({COLOR::GREEN});
    // The UFO placed at (4, 0) is still on the board with its red or blue, yet green comes back: a
    // special's colour does not count as a plain block's.
    EXPECT_EQ(map->GetUsedColorInMap(), COLOR::GREEN);
}

TEST_F(SpecialBlockTest, RemovedSpecialsCountAndGoBackAtOnceButTheUFOLingers) {
    DropOnly("b5");
    auto* rocket = AddSpecial<RocketBlock>("RocketBlock", 0, 0);
    auto* tnt = AddSpecial<TNTBlock>("TNTBlock", 1, 0);
    auto* ufo = AddSpecial<UFOBlock>("UFOBlock", 2, 0, COLOR::RED);
    for (BlockBase* bb : {static_cast<BlockBase*>(rocket), static_cast<BlockBase*>(tnt), static_cast<BlockBase*>(ufo)})
        bb->SetBlockState(STATE::PANG);
    map->PangBlocks(false);

    EXPECT_EQ(GameGlobalData::quest_rocket_remove, 1);
    EXPECT_EQ(GameGlobalData::quest_tnt_remove, 1);
    EXPECT_EQ(GameGlobalData::quest_ufo_remove, 1);
    EXPECT_FALSE(pool().IsSpawned(rocket->gameObject()));
    EXPECT_FALSE(pool().IsSpawned(tnt->gameObject()));
    EXPECT_TRUE(pool().IsSpawned(ufo->gameObject()));
    // The map lets go of the UFO in the same pass, although its object stays spawned for another
    // 90 frames, so the cell is not held up by the lingering effect.
    EXPECT_NE(map->GetBlock(2, 0), ufo);
    h.StepFrames(89);
    EXPECT_TRUE(pool().IsSpawned(ufo->gameObject()));
    h.StepFrame(); // 1.5 s
    EXPECT_FALSE(pool().IsSpawned(ufo->gameObject()));
}

TEST_F(SpecialBlockTest, ATNTLandsMatchedBetweenItsBlastsAndIdleOtherwise) {
    Layout({".", ".", "."});
    for (const int clickResult : {0, 1, 2}) {
        SCOPED_TRACE(clickResult);
        auto* tnt = AddSpecial<TNTBlock>("TNTBlock", 0, 2);
        tnt->clickResult = clickResult;
        // PopBlock only takes the TNT out of its cell. Giving it to (0, 0) while it still hangs at
        // row 2 makes it fall two cells.
        map->SetNewBlock(0, 0, map->PopBlock(0, 2), false);
        ASSERT_EQ(tnt->GetBlockState(), STATE::DROP);
        EXPECT_GT(Settle(), 1);
        EXPECT_EQ(tnt->GetBlockState(), clickResult != 0 ? STATE::MATCHED : STATE::IDLE);
        EXPECT_FLOAT_EQ(tnt->transform().localPosition.y, IngameMapManager::CellPosition(0, 0).y);
        // Empties the cell and returns the TNT by hand, so the next clickResult starts on a bare
        // column.
        pool().Despawn(map->PopBlock(0, 0)->gameObject());
    }
}

TEST_F(SpecialBlockTest, ConvertedCellsHoldASpecialAboutToFireAndTheOldBlockIsGone) {
    Layout({"RG", "BY"});
    BlockBase* red = map->GetBlock(0, 1);
    BlockBase* blue = map->GetBlock(0, 0);
    BlockBase* falling = map->GetBlock(1, 0);
    // A block in mid-fall must be convertible too, not only one at rest.
    falling->SetBlockState(STATE::DROP);

    map->ChangeToTNT(0, 1);
    map->ChangeToRocket(0, 0, -2);
    map->ChangeToRocket(1, 0, -1);
    map->ChangeToTNT(3, 3); // no block there: nothing

    for (BlockBase* old : {red, blue, falling}) EXPECT_FALSE(pool().IsSpawned(old->gameObject()));
    auto* tnt = dynamic_cast<TNTBlock*>(map->GetBlock(0, 1));
    auto* vertical = dynamic_cast<RocketBlock*>(map->GetBlock(0, 0));
    auto* horizontal = dynamic_cast<RocketBlock*>(map->GetBlock(1, 0));
    ASSERT_TRUE(tnt && vertical && horizontal);
    EXPECT_EQ(vertical->GetSpecial(), SPECIAL_BLOCK_TYPE::ROCKET_VER);
    EXPECT_EQ(horizontal->GetSpecial(), SPECIAL_BLOCK_TYPE::ROCKET_HOR);
    for (BlockBase* special : {static_cast<BlockBase*>(tnt), static_cast<BlockBase*>(vertical)}) {
        EXPECT_EQ(special->GetBlockState(), STATE::READY_TO_PANG);
        EXPECT_EQ(special->GetX(), 0);
    }
    // They hold their cells through a pass.
    map->GetBlock(1, 1)->SetBlockState(STATE::PANG);
    // The pass removes the green block marked at (1, 1), while the TNT, only READY_TO_PANG, has to
    // stay in its cell.
    map->PangBlocks(false);
    EXPECT_EQ(map->GetBlock(0, 1), tnt);
}

TEST_F(SpecialBlockTest, CombineMotionsHideWhatEachKindHides) {
    auto* leading = AddSpecial<UFOBlock>("UFOBlock", 0, 0, COLOR::RED);
    auto* further = AddSpecial<UFOBlock>("UFOBlock", 1, 0, COLOR::BLUE);
    auto* rocket = AddSpecial<RocketBlock>("RocketBlock", 2, 0);
    auto* joined = AddSpecial<TNTBlock>("TNTBlock", 3, 0);
    auto* centre = AddSpecial<TNTBlock>("TNTBlock", 4, 0);
    // This value makes CombineBlocks leave the TNT alone: it stays IDLE right after the call and
    // after the motion time, and it remains visible.
    centre->clickResult = 2; // made the TNT×TNT centre while it flew

    leading->CombineBlocks(0, 1, false);
    further->CombineBlocks(0, 1, true);
    rocket->CombineBlocks(0, 1, false);
    joined->CombineBlocks(0, 1, false);
    centre->CombineBlocks(0, 1, false);
    // The state changes inside the call itself; PANG_WITHOUT_SCORE follows only when the motion
    // ends, which the 0.2 s run below covers.
    EXPECT_EQ(joined->GetBlockState(), STATE::ALL_COMBINE);
    EXPECT_EQ(centre->GetBlockState(), STATE::IDLE);
    h.RunSeconds(0.2);

    for (BlockBase* bb : {static_cast<BlockBase*>(leading), static_cast<BlockBase*>(further),
                          static_cast<BlockBase*>(rocket), static_cast<BlockBase*>(joined)})
        EXPECT_EQ(bb->GetBlockState(), STATE::PANG_WITHOUT_SCORE);
    EXPECT_FALSE(leading->idleSprite->gameObject()->activeSelf());
    EXPECT_TRUE(leading->fxUFO->activeSelf()); // its body plays on
    // The flag passed as true hides the whole UFO effect, whereas the leading UFO loses only its
    // idle sprite. A rocket hides its sprite and a joined TNT its entire object.
    EXPECT_FALSE(further->fxUFO->activeSelf());
    EXPECT_FALSE(rocket->idleSprite->gameObject()->activeSelf());
    EXPECT_FALSE(joined->gameObject()->activeSelf());
    EXPECT_TRUE(centre->gameObject()->activeSelf());
    EXPECT_EQ(centre->GetBlockState(), STATE::IDLE);
}

} // namespace
