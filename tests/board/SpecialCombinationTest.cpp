// Touching specials merge into one blast: the group code and the combination it picks, with
// its points; the first TNT found carrying a double TNT; diagonal and iced specials left out;
// the code's 32-bit wrap; the timing of the UFO-with-rocket conversions and the UFO pair's sweep.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "board/SpecialCombineCode.h"
#include "board/SpecialFixture.h"
#include "core/GameGlobalData.h"

namespace {

// Each test lays specials on a nine by nine board, taps one and steps a manual clock of 60 frames
// a second. A merge lasts six frames, so later times are written as 6 plus FramesOf of the seconds
// after it. The parameterised cases check how a group is chosen and scored, while the single tests
// follow one combination through its states, pops and removals. Cells are either watched through
// Run, which keeps its own frame count, or polled by hand after StepFrame.
class SpecialCombinationTest : public SpecialFixture {
protected:
    // A board of three colours without pairs: no red on it.
    void FillWithoutRed() {
        std::vector<std::string> rows;
        for (int r = 0; r < 9; ++r) {
            std::string row;
            // The index moves by 1 to the right and by 2 a row up or down, neither a multiple of
            // 3, so neighbours always differ. Row 0 starts O Y G and row 1 starts G O Y. With no
            // red here, the reds a test adds are a UFO's only plain targets.
            for (int x = 0; x < 9; ++x) row += "OYG"[(x + 2 * r) % 3];
            rows.push_back(row);
        }
        Layout(rows);
    }
    void PutPlain(int x, int y, COLOR color) {
        if (BlockBase* old = map->PopBlock(x, y)) old->gameObject()->SetActive(false);
        AddBlock(x, y, color);
    }
    int SpecialsOnBoard() const {
        int n = 0;
        for (int x = 0; x < 9; ++x)
            for (int y = 0; y < 9; ++y)
                if (BlockBase* bb = map->GetBlock(x, y); bb && bb->GetSpecial() != SPECIAL_BLOCK_TYPE::NONE) ++n;
        return n;
    }
};

struct Placed {
    char kind; // 'h' 'v' rocket, 't' TNT, 'u' UFO
    int x, y;
};

struct CombineCase {
    const char* name;
    std::vector<Placed> group; // the first is tapped
    // The expected code is a product with one prime per special: 2 for a horizontal rocket, 3 for
    // a vertical one, 5 for a TNT and 7 for a UFO. A UFO, a TNT and a horizontal rocket give 7 * 5
    // * 2 = 70.
    int code;
    int points;
    // A pointer, so the table can name the counter while the test reads its value before and after
    // the blast.
    int* quest;
    int tntResult; // the tapped TNT's clickResult; −1 when no TNT is tapped
};

class CombinationChoiceTest : public SpecialCombinationTest, public ::testing::WithParamInterface<CombineCase> {};

TEST_P(CombinationChoiceTest, TheGroupCodePicksTheCombinationAndItsPoints) {
    const CombineCase& c = GetParam();
    FillBoard();
    std::vector<BlockBase*> specials;
    for (const Placed& p : c.group) {
        switch (p.kind) {
        case 'h': specials.push_back(PutSpecial<RocketBlock>("RocketBlock", p.x, p.y, COLOR::NONE, 1)); break;
        case 'v': specials.push_back(PutSpecial<RocketBlock>("RocketBlock", p.x, p.y, COLOR::NONE, 2)); break;
        case 't': specials.push_back(PutSpecial<TNTBlock>("TNTBlock", p.x, p.y)); break;
        default: specials.push_back(PutSpecial<UFOBlock>("UFOBlock", p.x, p.y, COLOR::RED)); break;
        }
    }
    // The code alone first, then the states back as they were.
    specials[0]->SetBlockState(STATE::MATCHED);
    EXPECT_EQ(match->GetSpecialCombine(c.group[0].x, c.group[0].y), c.code);
    for (std::size_t k = 1; k < specials.size(); ++k) EXPECT_EQ(specials[k]->GetBlockState(), STATE::SPECIAL_COMBINE);
    // Without this reset the tap would start from the marks left by the direct call instead of
    // from resting specials.
    for (BlockBase* special : specials) special->SetBlockState(STATE::IDLE);

    ASSERT_TRUE(Tap(c.group[0].x, c.group[0].y));
    if (c.tntResult >= 0) {
        EXPECT_EQ(dynamic_cast<TNTBlock*>(specials[0])->clickResult, c.tntResult);
    }
    // Five frames are still inside the six-frame merge, so neither score nor quest may have moved
    // yet.
    h.StepFrames(5);
    EXPECT_EQ(state->GetScore(), 0);
    EXPECT_EQ(*c.quest, 0);
    h.StepFrame(); // the 0.1 s merge ends: the combination fires and scores
    EXPECT_EQ(state->GetScore(), c.points);
    EXPECT_EQ(*c.quest, 1);

    // Long enough for the slowest chain, including rockets or TNTs made by a UFO, so none may be
    // left over.
    h.RunSeconds(10.0);
    Settle();
    EXPECT_EQ(match->getRemainingPang(), 0);
    EXPECT_EQ(SpecialsOnBoard(), 0);
}

// Where a group fits several combinations, the table fixes which one wins. Two TNTs with a rocket
// score 400 as a TNT pair, not 350 as TNT with rocket, and a TNT beside two UFOs scores 600 as a
// UFO pair.
INSTANTIATE_TEST_SUITE_P(
    Groups, CombinationChoiceTest,
    ::testing::Values(
        CombineCase{"RocketRocket", {{'h', 4, 4}, {'v', 5, 4}}, 6, 300, &GameGlobalData::quest_rocket_rocket_create, -1},
        CombineCase{"TNTRocket", {{'t', 4, 4}, {'v', 4, 5}}, 15, 350, &GameGlobalData::quest_rocket_tnt_create, 0},
        CombineCase{"TNTTNTRocket", {{'t', 4, 4}, {'t', 5, 4}, {'h', 6, 4}}, 50, 400,
                    &GameGlobalData::quest_tnt_tnt_create, 2},
        CombineCase{"UFORocket", {{'u', 4, 4}, {'v', 3, 4}}, 21, 450, &GameGlobalData::quest_rocket_ufo_create, -1},
        CombineCase{"UFOTNTRocket", {{'u', 4, 4}, {'t', 5, 4}, {'h', 4, 5}}, 70, 500,
                    &GameGlobalData::quest_tnt_ufo_create, -1},
        CombineCase{"TwoUFOs", {{'u', 4, 4}, {'u', 4, 3}}, 49, 600, &GameGlobalData::quest_ufo_ufo_create, -1},
        CombineCase{"TNTTwoUFOs", {{'t', 4, 4}, {'u', 4, 3}, {'u', 3, 3}}, 245, 600,
                    &GameGlobalData::quest_ufo_ufo_create, 0}),
    [](const ::testing::TestParamInfo<CombineCase>& param) { return std::string(param.param.name); });

TEST_F(SpecialCombinationTest, TheFirstTNTFoundCarriesTheDoubleTNTBlastFromTheTappedCell) {
    FillBoard();
    PutSpecial<RocketBlock>("RocketBlock", 4, 4, COLOR::NONE, 1);
    TNTBlock* first = PutSpecial<TNTBlock>("TNTBlock", 3, 4); // column 3 is scanned before 5
    TNTBlock* second = PutSpecial<TNTBlock>("TNTBlock", 5, 4);
    ASSERT_TRUE(Tap(4, 4));
    // The blast is centred on (4, 4) and reaches two cells each way, columns and rows 2 to 6. So
    // (6, 6) and (2, 2) are opposite corners, and (7, 4) is the first cell beyond the edge.
    auto cells = WatchCells({{6, 6}, {2, 2}, {7, 4}});
    Run(cells, 6);
    // The carrier has moved from (3, 4) into the tapped cell, taking the rocket's place.
    ASSERT_EQ(map->GetBlock(4, 4), first);
    EXPECT_EQ(first->clickResult, 2);
    EXPECT_EQ(first->GetBlockState(), STATE::MATCHED);
    EXPECT_TRUE(first->gameObject()->activeSelf());
    EXPECT_EQ(second->clickResult, 0);
    EXPECT_EQ(state->GetScore(), 400);

    // The 5×5 pops 1.3 s after the merge; the second blast comes 2 s after it and its pass
    // 0.6 s later; the count stays open all along.
    int pendingUntil = 0;
    for (int f = 0; f < FramesOf(3.0); ++f) {
        Run(cells, 1);
        if (match->getRemainingPang() > 0) pendingUntil = ran_;
    }
    EXPECT_EQ(At(cells, 6, 6).popped, 6 + FramesOf(1.3));
    EXPECT_EQ(At(cells, 2, 2).removed, 6 + FramesOf(1.3));
    EXPECT_EQ(At(cells, 7, 4).popped, -1); // outside the square
    // The last open frame is the one before the second pass: 6 + 120 + 36 - 1 = 161.
    EXPECT_EQ(pendingUntil, 6 + FramesOf(2.0) + FramesOf(0.6) - 1);
    EXPECT_EQ(match->tntRemainingPang, 0);
    EXPECT_NE(map->GetBlock(4, 4), first);
}

TEST_F(SpecialCombinationTest, DiagonalAndIcedSpecialsStayOutOfTheGroup) {
    FillBoard();
    RocketBlock* tapped = PutSpecial<RocketBlock>("RocketBlock", 4, 4, COLOR::NONE, 1);
    RocketBlock* diagonal = PutSpecial<RocketBlock>("RocketBlock", 5, 5, COLOR::NONE, 1);
    RocketBlock* iced = PutSpecial<RocketBlock>("RocketBlock", 3, 4, COLOR::NONE, 2);
    AddCover(3, 4, "IceCube");

    ASSERT_TRUE(Tap(4, 4));
    EXPECT_EQ(tapped->GetBlockState(), STATE::PANG); // fired alone, at once
    EXPECT_EQ(diagonal->GetBlockState(), STATE::IDLE);
    EXPECT_EQ(iced->GetBlockState(), STATE::COVER_PANG); // its ice takes the row's blast
    h.RunSeconds(2.0);
    Settle();
    EXPECT_EQ(GameGlobalData::quest_rocket_rocket_create, 0);
    EXPECT_EQ(map->GetBlock(3, 4), iced);
    EXPECT_EQ(map->GetBlockCover(3, 4), nullptr);
    // Looked up by its object, not its cell, because the row blast clears the block below it and
    // it may fall.
    EXPECT_TRUE(pool().IsSpawned(diagonal->gameObject()));
    EXPECT_EQ(diagonal->GetBlockState(), STATE::IDLE);
}

TEST_F(SpecialCombinationTest, TheGroupCodeWrapsAt32BitsAndIsTestedSigned) {
    // The code is computed unsigned and read back signed: 7^12 and 7^13 wrapped.
    const struct {
        int ufos;
        // 7^11 still fits a signed int. 7^12 is 13841287201, which less three times 2^32 leaves
        // 956385313. Seven times that wraps to 2399729895, which reads as -1895237401 when signed.
        int code;
    } cases[] = {{1, 7}, {2, 49}, {11, 1977326743}, {12, 956385313}, {13, -1895237401}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ufos);
        // The board is emptied for each count, so UFOs of the previous round cannot join the
        // group.
        for (int x = 0; x < 9; ++x)
            for (int y = 0; y < 9; ++y)
                if (BlockBase* old = map->PopBlock(x, y)) old->gameObject()->SetActive(false);
        // A snake of UFOs from (0, 0) along row 0, then up column 8.
        for (int k = 0; k < c.ufos; ++k) {
            // The tenth UFO (k = 9) goes to (8, 1), directly above the ninth at (8, 0), so the
            // chain stays connected side to side.
            const int x = k < 9 ? k : 8;
            const int y = k < 9 ? 0 : k - 8;
            AddSpecial<UFOBlock>("UFOBlock", x, y, COLOR::RED);
        }
        map->GetBlock(0, 0)->SetBlockState(STATE::MATCHED);
        EXPECT_EQ(match->GetSpecialCombine(0, 0), c.code);
    }
    EXPECT_EQ(SpecialCombineCode::Multiply(956385313, SPECIAL_BLOCK_TYPE::UFO), -1895237401);
    // After the wrap the factor 7 is lost: 956385313 divided by 7 leaves 2, so twelve UFOs read as
    // none.
    EXPECT_FALSE(SpecialCombineCode::HasUFO(956385313));
    EXPECT_TRUE(SpecialCombineCode::IsTNTxTNT(50));
    // 175 holds two TNT factors but also a UFO's, which rules out the plain TNT pair; 50 has only
    // a rocket besides.
    EXPECT_FALSE(SpecialCombineCode::IsTNTxTNT(25 * 7));
}

TEST_F(SpecialCombinationTest, UFOWithRocketTurnsItsColourIntoRocketsOneATenthApartAndSetsThemOffTopRowFirst) {
    FillWithoutRed();
    const std::vector<std::pair<int, int>> targets = {{1, 1}, {4, 7}, {7, 3}};
    for (const auto& [x, y] : targets) PutPlain(x, y, COLOR::RED);
    PutSpecial<UFOBlock>("UFOBlock", 4, 4, COLOR::RED);
    PutSpecial<RocketBlock>("RocketBlock", 5, 4, COLOR::NONE, 1);
    ASSERT_TRUE(Tap(4, 4));
    h.StepFrames(6); // the merge
    EXPECT_EQ(state->GetScore(), 450);

    const auto rocketAt = [this](int x, int y) { return dynamic_cast<RocketBlock*>(map->GetBlock(x, y)); };
    const auto rockets = [&] {
        int n = 0;
        for (const auto& [x, y] : targets) n += rocketAt(x, y) != nullptr;
        return n;
    };
    std::vector<int> appeared, linesGone;
    std::vector<std::pair<int, int>> firedOrder;
    std::set<RocketBlock*> fired;
    std::vector<int> firedFrames;
    int seen = 0;
    for (int f = 7; f <= 6 + FramesOf(1.0); ++f) {
        h.StepFrame();
        // A frame is noted once however many rockets it adds, so three entries prove that they
        // came one at a time.
        if (rockets() > seen) {
            seen = rockets();
            appeared.push_back(f);
        }
        // The list may be empty before the first line is drawn, so the check starts after 0.1 s
        // and keeps only the first empty frame.
        if (linesGone.empty() && f > 6 + FramesOf(0.1) && match->ufoLines.empty()) linesGone.push_back(f);
        for (const auto& [x, y] : targets)
            if (RocketBlock* r = rocketAt(x, y); r && r->GetBlockState() == STATE::PANG && fired.insert(r).second) {
                firedOrder.emplace_back(x, y);
                firedFrames.push_back(f);
            }
    }
    EXPECT_EQ(appeared, (std::vector<int>{6 + FramesOf(0.1), 6 + FramesOf(0.2), 6 + FramesOf(0.3)}));
    EXPECT_EQ(linesGone, (std::vector<int>{6 + FramesOf(0.4)})); // the UFO pang's shake
    EXPECT_EQ(firedOrder, (std::vector<std::pair<int, int>>{{4, 7}, {7, 3}, {1, 1}}));
    // These are frames 37, 43 and 49, six apart, in the order of rows 7, 3 and 1.
    EXPECT_EQ(firedFrames, (std::vector<int>{6 + FramesOf(0.5) + 1, 6 + FramesOf(0.6) + 1, 6 + FramesOf(0.7) + 1}));
    h.RunSeconds(3.0);
    Settle();
    EXPECT_EQ(match->getRemainingPang(), 0);
}

TEST_F(SpecialCombinationTest, TwoUFOsSweepTheBoardButUFOsAndRemoveARocketWithoutFiringIt) {
    FillBoard();
    PutSpecial<UFOBlock>("UFOBlock", 4, 4, COLOR::RED);
    PutSpecial<UFOBlock>("UFOBlock", 4, 3, COLOR::BLUE);
    UFOBlock* apart = PutSpecial<UFOBlock>("UFOBlock", 0, 8, COLOR::GREEN);
    RocketBlock* rocket = PutSpecial<RocketBlock>("RocketBlock", 8, 0, COLOR::NONE, 1);
    BlockBase* iced = map->GetBlock(2, 2);
    AddCover(2, 2, "IceCube");
    auto cells = WatchCells({{0, 0}, {8, 8}, {5, 4}});
    ASSERT_TRUE(Tap(4, 4));
    Run(cells, 6);
    EXPECT_EQ(rocket->GetBlockState(), STATE::PANG); // swept, not readied
    EXPECT_EQ(At(cells, 8, 8).block->GetBlockState(), STATE::PANG);
    EXPECT_EQ(apart->GetBlockState(), STATE::IDLE);
    EXPECT_EQ(iced->GetBlockState(), STATE::COVER_PANG);

    int pendingUntil = 0;
    for (int f = 0; f < FramesOf(4.5); ++f) {
        Run(cells, 1);
        if (match->getRemainingPang() > 0) pendingUntil = ran_;
    }
    // The pop delay grows by 0.085 s per cell of straight-line distance from the tapped cell. The
    // corner (0, 0) is four columns and four rows away, the root of 32 or about 5.66 cells, so it
    // pops about 3.0008 s after the merge, rounded up to 181 frames.
    EXPECT_EQ(At(cells, 0, 0).popped, 6 + FramesOf(2.52 + 0.085 * std::sqrt(32.0)));
    EXPECT_EQ(At(cells, 5, 4).popped, 6 + FramesOf(2.52 + 0.085));
    // Removal does not follow distance: the pass comes 222 frames after the merge, once the
    // farthest pops have shown.
    EXPECT_EQ(At(cells, 8, 8).removed, 6 + FramesOf(3.7));
    EXPECT_EQ(pendingUntil, 6 + FramesOf(3.7) - 1); // one pang step: the rocket never fired
    EXPECT_EQ(GameGlobalData::quest_rocket_remove, 1);
    Settle();
    EXPECT_TRUE(pool().IsSpawned(apart->gameObject())); // it only wobbled
    EXPECT_EQ(map->GetBlockCover(2, 2), nullptr);
    EXPECT_EQ(map->GetBlock(2, 0), iced); // spared, and fallen to the bottom of its cleared column
}

} // namespace
