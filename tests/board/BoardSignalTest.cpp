// The board reports what happens on it through its events and asks nothing of the level
// session: a turn played with no session raises them in order and makes no session.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/TurnFixture.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "session/IngameStateManager.h"

namespace {

class BoardSignalTest : public TurnFixture {
protected:
    void SetUp() override {
        TurnFixture::SetUp();
        engine::Destroy(state->gameObject());
        h.StepFrame();
        state = nullptr;
        map->onScore.Add([this](int points) { heard.push_back("score " + std::to_string(points)); });
        map->onBlockCollected.Add([this](BlockBase*, bool atOnce) { heard.push_back(atOnce ? "shown" : "collected"); });
        map->onGoalEffect.Add([this](BlockBase*) { heard.push_back("goal effect"); });
        map->onTouchLock.Add([this](bool lock) { heard.push_back(lock ? "lock" : "unlock"); });
        map->onTurnSettled.Add([this] { heard.push_back("settled"); });
    }

    int Heard(const std::string& what) const { return static_cast<int>(std::count(heard.begin(), heard.end(), what)); }

    std::vector<std::string> heard;
};

TEST_F(BoardSignalTest, APopWithoutASessionRaisesScoreCountsAndTheSettledTurnAndMakesNoSession) {
    Layout({"GB", "RR"});
    DropOnly("b5");
    ASSERT_TRUE(Tap(0, 0));
    Settle();
    h.RunSeconds(1.0);

    EXPECT_EQ(Heard("score 20"), 2);
    EXPECT_EQ(Heard("collected"), 2);
    EXPECT_EQ(Heard("goal effect"), 2);
    EXPECT_GE(Heard("settled"), 1);
    // Points and counts come with the pass, before the turn settles and touch is given back.
    const auto first = [this](const std::string& what) { return std::find(heard.begin(), heard.end(), what); };
    EXPECT_LT(first("score 20"), first("settled"));
    EXPECT_LT(first("settled"), first("unlock"));
    EXPECT_TRUE(engine::FindObjectsOfType<IngameStateManager>().empty());
}

TEST_F(BoardSignalTest, AMadeSpecialCountsTheTappedBlockAtOnceAndLocksTouchUntilTheTurnEnds) {
    map->rules.canMakeRocket = true;
    Layout({"RRRRR"});
    DropOnly("b5");
    ASSERT_TRUE(Tap(0, 0));
    h.RunSeconds(1.0);
    Settle();

    EXPECT_EQ(Heard("shown"), 1);
    EXPECT_EQ(Heard("score 150"), 1);
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.front(), "lock");
    const BlockBase* made = map->GetBlock(0, 0);
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made->GetSpecial(), SPECIAL_BLOCK_TYPE::NONE);
    EXPECT_TRUE(engine::FindObjectsOfType<IngameStateManager>().empty());
}

} // namespace
