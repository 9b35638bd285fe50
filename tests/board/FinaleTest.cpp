// The finale on the manual clock: leftover moves into rockets 0.15 s apart, the marking 0.2 s
// after the last, rockets and TNTs top row first, UFOs one at a time once the TNTs are done,
// the clear popup once everything has fired, and the skip that stops it all.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "board/RocketBlock.h"
#include "board/TNTBlock.h"
#include "board/TurnFixture.h"
#include "board/UFOBlock.h"

namespace {

class FinaleTest : public TurnFixture {
protected:
    void SetUp() override {
        TurnFixture::SetUp();
        DropOnly("b5");
        state->gameState = IngameStateManager::GAME_STATE::FINALE;
        state->HandDownRules();
    }

    // Replaces whatever stands in the cell. The old block leaves the map before it goes back to
    // the pool, so the map keeps no pointer to a despawned block; the special is set up fully
    // before SetIdleBlock puts it on the map.
    template <class T>
    T* PutSpecial(const char* name, int x, int y, COLOR color = COLOR::NONE) {
        if (BlockBase* old = map->PopBlock(x, y)) pool().Despawn(old->gameObject());
        auto* special = pool().Spawn(name)->GetComponent<T>();
        special->transform().localPosition = IngameMapManager::CellPosition(x, y);
        special->SetData(color, 1);
        special->doingFX = false;
        map->SetIdleBlock(x, y, special);
        return special;
    }

    // Lists column by column, each from the bottom up. This is not the firing order, so tests that
    // care about who fires first compare coordinates themselves.
    std::vector<BlockBase*> Specials() const {
        std::vector<BlockBase*> found;
        for (int x = 0; x < IngameMapManager::kBoardSize; ++x)
            for (int y = 0; y < IngameMapManager::kBoardSize; ++y)
                if (BlockBase* bb = map->GetBlock(x, y); bb && bb->GetSpecial() != SPECIAL_BLOCK_TYPE::NONE)
                    found.push_back(bb);
        return found;
    }

    // The callback only records: a second call would raise popups to 2 and overwrite popupFrame.
    void StartFinale(int moves) {
        match->ChangeMoveCountRockets(moves, [this] {
            ++popups;
            popupFrame = frame;
        });
    }

    // Keeps frame in step with the harness. RunSeconds moves the clock without touching frame, so
    // timed loops must use this instead.
    void Step() {
        h.StepFrame();
        ++frame;
    }

    // Rounds to the nearest frame, because a product such as 0.15 × 60 may land just under 9 and
    // would be truncated to 8. 0.07 s gives 4.2, so 4 frames.
    static int FramesOf(double seconds) { return static_cast<int>(std::lround(seconds * 60.0)); }

    int frame = 0;
    int popups = 0;
    int popupFrame = -1;
};

struct TimingCase {
    const char* name;
    std::vector<std::string> rows;
    int moves;
    // Seconds from the start of the finale, one entry for each rocket expected.
    std::vector<double> rocketTimes;
    double markTime; // −1: nothing to mark
};

class FinaleTimingTest : public FinaleTest, public ::testing::WithParamInterface<TimingCase> {};

TEST_P(FinaleTimingTest, RocketsAppearInStepsTheMarkingFollowsAndThePopupComesOnceAllHaveFired) {
    const TimingCase& c = GetParam();
    Layout(c.rows);
    StartFinale(c.moves);

    std::vector<int> rocketFrames;
    int markFrame = -1;
    int lastFireFrame = -1;
    std::vector<BlockBase*> marked;
    std::string firstFired;
    // The cap of 600 frames, 10 s, turns a popup that never comes into a failed assertion instead
    // of an endless loop.
    while (frame < 600 && popups == 0) {
        const std::size_t before = Specials().size();
        Step();
        if (markFrame < 0) {
            // One entry for each special added in this step, so two rockets made in the same frame
            // would give two equal entries and fail the spacing check.
            for (std::size_t n = before; n < Specials().size(); ++n) rocketFrames.push_back(frame);
            // The count rises from zero at the marking. The specials are copied at that moment
            // because blocks leave the board once they fire.
            if (match->lastSpecialCount > 0) {
                markFrame = frame;
                marked = Specials();
            }
            continue;
        }
        // Looks at the first frame in which any marked special has left READY_TO_PANG. Coordinates
        // are appended, so two going off together would give a string such as "0,21,2" and fail
        // the comparison with a single cell.
        if (firstFired.empty()) {
            // The first to go off is the top-left-most: rows from the top, columns from the left.
            for (BlockBase* bb : marked)
                if (bb->GetBlockState() != STATE::READY_TO_PANG) firstFired += std::to_string(bb->GetX()) + "," + std::to_string(bb->GetY());
            if (!firstFired.empty()) {
                int topX = 99, topY = -1;
                for (BlockBase* bb : marked)
                    if (bb->GetY() > topY || (bb->GetY() == topY && bb->GetX() < topX)) {
                        topX = bb->GetX();
                        topY = bb->GetY();
                    }
                EXPECT_EQ(firstFired, std::to_string(topX) + "," + std::to_string(topY));
                EXPECT_NEAR(frame, markFrame + FramesOf(0.07), 1) << "picked 0.06 s after the marking, fired 0.01 s later";
            }
        }
        // First frame with nothing left to fire. Without a marking the loop never gets here and
        // the value stays −1.
        if (match->lastSpecialCount == 0 && lastFireFrame < 0) lastFireFrame = frame;
    }

    // Must stop the test on a mismatch, since the loop below indexes both lists by the same i.
    ASSERT_EQ(rocketFrames.size(), c.rocketTimes.size());
    for (std::size_t i = 0; i < rocketFrames.size(); ++i)
        EXPECT_NEAR(rocketFrames[i], FramesOf(c.rocketTimes[i]), 1) << "rocket " << i;
    for (BlockBase* rocket : marked) EXPECT_NE(dynamic_cast<RocketBlock*>(rocket), nullptr);
    ASSERT_EQ(popups, 1);
    if (c.markTime < 0) {
        EXPECT_EQ(markFrame, -1);
        EXPECT_NEAR(popupFrame, FramesOf(1.0), 1) << "nothing to fire: the popup 1.0 s after the start";
    } else {
        EXPECT_NEAR(markFrame, FramesOf(c.markTime), 1);
        EXPECT_GE(popupFrame, lastFireFrame + FramesOf(0.5)) << "the popup waits for the last special";
    }
    // Three more seconds would expose a late second popup.
    h.RunSeconds(3);
    EXPECT_EQ(popups, 1);
    EXPECT_FALSE(match->isUFOFinalTime);
}

// With three moves the last rocket comes at 0.45 and the marking at 0.65. Ten moves on four blocks
// make only four rockets; 0.95 is the last one at 0.60, one further 0.15 step, then the 0.2 s
// wait. With no moves and no specials nothing is marked. The names become part of the test names,
// so they must be plain letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, FinaleTimingTest,
    ::testing::Values(TimingCase{"ThreeMovesNoSpecials", {"ROYGROYGR", "YGROYGROY", "ROYGROYGR"}, 3, {0.15, 0.30, 0.45}, 0.65},
                      TimingCase{"TenMovesFourCandidates", {"RO", "YG"}, 10, {0.15, 0.30, 0.45, 0.60}, 0.95},
                      TimingCase{"NothingLeft", {"RO", "YG"}, 0, {}, -1}),
    [](const ::testing::TestParamInfo<TimingCase>& param) { return std::string(param.param.name); });

TEST_F(FinaleTest, TheTNTGoesOffBeforeTheUFOsAndEachUFOWaitsForTheOneBefore) {
    Layout({"ROYGROYGR", "YGROYGROY", "ROYGROYGR"});
    auto* tnt = PutSpecial<TNTBlock>("TNTBlock", 1, 1);
    auto* firstUfo = PutSpecial<UFOBlock>("UFOBlock", 6, 2, COLOR::YELLOW); // the top row goes first
    auto* secondUfo = PutSpecial<UFOBlock>("UFOBlock", 6, 0, COLOR::ORANGE);
    StartFinale(0);

    int tntDone = -1, firstFired = -1, secondFired = -1, firstLowered = -1;
    while (frame < 900 && popups == 0) {
        Step();
        // PANG is first seen at the second blast, so this frame ends the TNT's part, not its
        // start.
        if (tntDone < 0 && tnt->GetBlockState() == STATE::PANG) tntDone = frame; // its second blast
        // Before the marking the count is zero, and a UFO that is not yet READY_TO_PANG must not
        // be taken for one that has fired.
        if (firstFired < 0 && firstUfo->GetBlockState() != STATE::READY_TO_PANG && match->lastSpecialCount > 0)
            firstFired = frame;
        // Three specials are counted. With the TNT and the first UFO done, only the second UFO is
        // left, hence 1.
        if (firstFired >= 0 && firstLowered < 0 && match->lastSpecialCount == 1) firstLowered = frame;
        if (secondFired < 0 && firstFired >= 0 && secondUfo->GetBlockState() != STATE::READY_TO_PANG)
            secondFired = frame;
    }
    // A value of −1 means the event was never seen; without these checks the order comparisons
    // below could pass or fail for the wrong reason.
    ASSERT_GT(tntDone, 0);
    ASSERT_GT(firstFired, 0);
    ASSERT_GT(secondFired, 0);
    // Marking at 0.2 s, first blast 0.07 s later, second after 1 s more: 1.27 s, or 76 frames.
    EXPECT_NEAR(tntDone, FramesOf(0.2 + 0.07 + 1.0), 2) << "the TNT's second blast 1 s after its first";
    EXPECT_GT(firstFired, tntDone) << "the UFO phase starts once the TNT is done";
    EXPECT_GT(secondFired, firstLowered) << "the second UFO waits until the first has lowered the count";
    EXPECT_EQ(popups, 1);
    EXPECT_EQ(match->lastSpecialCount, 0);
}

TEST_F(FinaleTest, ASkipStopsTheRocketsTheFiringAndThePopup) {
    Layout({"ROYGROYGR", "YGROYGROY", "ROYGROYGR"});
    StartFinale(3);
    // Falls between the second rocket at 0.30 s and the third at 0.45 s, so exactly one planned
    // rocket is still to come when the skip arrives.
    h.RunSeconds(0.35); // two rockets made
    state->isSkipFinale = true;
    state->HandDownRules();
    h.RunSeconds(5);

    const auto specials = Specials();
    EXPECT_EQ(specials.size(), 2u);
    for (BlockBase* rocket : specials) EXPECT_EQ(rocket->GetBlockState(), STATE::READY_TO_PANG) << "left unfired";
    EXPECT_EQ(match->lastSpecialCount, 0) << "nothing was marked";
    EXPECT_EQ(popups, 0) << "the session opens the popup itself on a skip";
}

TEST_F(FinaleTest, AnIcedUFOWhoseIceATNTBrokeStillGoesOffAndThePopupComes) {
    Layout({"ROYGR", "YGROY", "ROYGR"});
    PutSpecial<TNTBlock>("TNTBlock", 1, 1);
    auto* ufo = PutSpecial<UFOBlock>("UFOBlock", 2, 1, COLOR::RED);
    // The TNT at (1,1) is right beside this cell, so its blast reaches the ice while the UFO under
    // it waits its turn.
    AddCover(2, 1, "IceCube");
    StartFinale(0);

    for (int i = 0; i < 900 && popups == 0; ++i) Step();
    EXPECT_EQ(popups, 1) << "a counted special that never fires would hold the popup back for good";
    // The UFO must have left its cell; an empty cell or another block there both pass.
    EXPECT_NE(map->GetBlock(2, 1), ufo);
    EXPECT_EQ(match->lastSpecialCount, 0);
}

} // namespace
