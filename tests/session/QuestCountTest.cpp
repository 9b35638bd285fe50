// Quest progress of one play: the shared counters by goal kind, the frontier-clear kinds,
// and the three progress slots.
#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

#include "board/BoardFixture.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/records/QuestRecords.h"
#include "session/IngameStateManager.h"

namespace {

using G = GameGlobalData;

// Goal kind and the counter it reads, as the quest table defines them.
const std::vector<std::pair<int, int*>> kCountedKinds = {
    {2, &G::quest_red_block_remove}, {3, &G::quest_orange_block_remove}, {4, &G::quest_yellow_block_remove},
    {5, &G::quest_green_block_remove}, {6, &G::quest_blue_block_remove}, {7, &G::quest_purple_block_remove},
    {8, &G::quest_rocket_create}, {9, &G::quest_boomerang_create}, {10, &G::quest_tnt_create},
    {11, &G::quest_turtle_create}, {12, &G::quest_ufo_create}, {13, &G::quest_rocket_rocket_create},
    {14, &G::quest_rocket_boomerang_create}, {15, &G::quest_rocket_tnt_create}, {16, &G::quest_rocket_turtle_create},
    {17, &G::quest_rocket_ufo_create}, {18, &G::quest_boomerang_boomerang_create}, {19, &G::quest_boomerang_tnt_create},
    {20, &G::quest_boomerang_turtle_create}, {21, &G::quest_boomerang_ufo_create}, {22, &G::quest_tnt_tnt_create},
    {23, &G::quest_tnt_turtle_create}, {24, &G::quest_tnt_ufo_create}, {25, &G::quest_turtle_turtle_create},
    {26, &G::quest_turtle_ufo_create}, {27, &G::quest_ufo_ufo_create}, {28, &G::quest_topspin_remove},
    {29, &G::quest_jack_remove}, {30, &G::quest_pocketball_remove}, {32, &G::quest_paperflight_remove},
    {33, &G::quest_colorpaperflight_remove}, {34, &G::quest_tick_remove}, {35, &G::quest_legoblock_remove},
    {36, &G::quest_pack_remove}, {37, &G::quest_bear_remove}, {38, &G::quest_3move_use}, {39, &G::quest_ufo_use},
    {40, &G::quest_turtle_use}, {41, &G::quest_punchgun_use}, {42, &G::quest_sandshovel_use},
    {43, &G::quest_crossdart_use}, {44, &G::quest_netgun_use}, {45, &G::quest_over_mypoint},
    {46, &G::quest_over_friends_point}, {47, &G::quest_random_remove}, {48, &G::quest_shiled_remove},
    {49, &G::quest_gold_trophy}, {50, &G::quest_cristal_trophy}, {51, &G::quest_bubble_remove},
    {53, &G::quest_scissors_use}, {54, &G::quest_bunny_remove}, {55, &G::quest_jandi_remove},
    {56, &G::quest_rocket_remove}, {57, &G::quest_boomerang_remove}, {58, &G::quest_tnt_remove},
    {59, &G::quest_turtle_remove}, {60, &G::quest_ufo_remove}, {61, &G::quest_pink_block_remove},
};

// Goals are checked through two paths: CheckCountQuest answers for one goal kind, and CheckQuest
// copies those answers into the three progress slots that GetCurrentQuestCount reads. The counters
// are static, so they outlive any one state object. Each test therefore sets or zeroes the ones it
// depends on before it reads them.
class QuestCountTest : public BoardFixture {
protected:
    // Every one of the 59 counters raised, each to its own value.
    static void RaiseAllCounters() {
        // Adding the kind makes each value unique, so a kind wired to its neighbour's counter
        // shows up: kind 10 must read 110, and 111 would mean it read kind 11's.
        for (const auto& [kind, counter] : kCountedKinds) *counter = 100 + kind;
        // 131 is what kind 31 would return if it read this counter. The tests expect 0 for kind
        // 31, so such a link would be caught.
        G::quest_ballpool_remove = 131;
        // This one is outside the table too. It is raised so that the reset test has a non-zero
        // value to see cleared.
        G::move5ItemCount = 2;
    }

    // Replaces the whole quest list, so a second call in the same test drops the earlier goals.
    // List position matters, because the goal at index 0 feeds slot 0. An empty vector still
    // leaves a list present, just with nothing in it.
    void SetQuests(std::vector<int> goals) {
        // The next statement dereferences the container, so one has to exist first. An existing
        // container is kept, along with the level already reached in it.
        if (!GameDataManager::Instance()->gameDataContainer) SetLevelReached(1);
        auto& quests = GameDataManager::Instance()->gameDataContainer->questProcessList.emplace();
        for (int goal : goals) {
            QuestInfo_Json quest;
            quest.q_goal = goal;
            quests.push_back(quest);
        }
    }
};

TEST_F(QuestCountTest, EachGoalKindReadsItsOwnCounterAndTheRestGiveNothing) {
    // The table holds kinds 2 to 61 without 31 and 52, which is 58 entries, and the ball-pool
    // counter makes 59. A row dropped from the table would otherwise go untested without notice.
    ASSERT_EQ(kCountedKinds.size() + 1, 59u) << "with the ball-pool counter, which no kind reads";
    RaiseAllCounters();
    for (const auto& [kind, counter] : kCountedKinds) EXPECT_EQ(state->CheckCountQuest(kind), 100 + kind) << kind;
    // Kind 31 is a gap inside the range, and the others lie just outside or far from it. Kinds 1
    // and 52 are left out because their answer depends on the level state, not on a counter.
    for (int kind : {31, 0, -1, 62, 1000}) EXPECT_EQ(state->CheckCountQuest(kind), 0) << kind;
}

TEST_F(QuestCountTest, EachObstacleTheBoardRemovesOrUncoversRaisesItsObstacleQuest) {
    using OBS = OBSTACLE_BLOCK_TYPE;
    struct Case {
        OBS type;
        // True sends the type through the map's cover-broken event, false hands it straight to
        // CollectObstacle.
        bool cover;
        int kind;
    };
    // Several types share a kind: both BRING_DOWN sizes give 30, both PUMPKIN sizes 37 and both
    // JAM colours 47.
    const Case cases[] = {
        {OBS::SALT, false, 28},           {OBS::POPCORN, false, 29},     {OBS::BRING_DOWN, false, 30},
        {OBS::BRING_DOWN_2X2, false, 30}, {OBS::CHOCOLATE, false, 32},   {OBS::COLORED_CHOCOLATE, false, 33},
        {OBS::TOASTER, false, 34},        {OBS::CAN, false, 35},         {OBS::DOME_PLATE, false, 36},
        {OBS::PUMPKIN, false, 37},        {OBS::PUMPKIN_2X2, false, 37}, {OBS::JAM_RED, false, 47},
        {OBS::JAM_PURPLE, false, 47},     {OBS::ICECUBE, true, 48},      {OBS::BUBBLE, true, 51},
        {OBS::JELLY, false, 55},
    };
    for (const Case& c : cases) {
        // The reset has to run for each row. Without it the second type of a shared kind would
        // read 2 instead of 1, as BRING_DOWN_2X2 would after BRING_DOWN.
        state->InitQuestCount();
        if (c.cover)
            map->onCoverBroken.Invoke(c.type);
        else
            state->CollectObstacle(c.type);
        EXPECT_EQ(state->CheckCountQuest(c.kind), 1) << "obstacle " << static_cast<int>(c.type);
    }
}

TEST_F(QuestCountTest, ALevelLoadZeroesEveryCounterAndTheCoinContinues) {
    RaiseAllCounters();
    state->InitQuestCount();
    for (const auto& [kind, counter] : kCountedKinds) EXPECT_EQ(*counter, 0) << kind;
    EXPECT_EQ(G::quest_ballpool_remove, 0);
    EXPECT_EQ(G::move5ItemCount, 0);

    // A restart loads the level again: what the abandoned play counted is gone.
    SetQuests({2});
    G::quest_red_block_remove = 9;
    state->CheckQuest();
    // The slot must really hold 9 first, otherwise the 0 expected at the end would prove nothing.
    ASSERT_EQ(state->GetCurrentQuestCount(0), 9);
    state->InitQuestCount();
    // Slots are copies taken by CheckQuest, so it runs again after the reset to bring the zeroed
    // red counter into slot 0.
    state->CheckQuest();
    EXPECT_EQ(state->GetCurrentQuestCount(0), 0);
}

TEST_F(QuestCountTest, ClearingTheLevelCountsOnlyOnTheFrontierLevelWithEveryGoalMet) {
    struct Case {
        int playing, reached, remainGoals, expected;
    };
    // The answer is 1 only when the level played equals the level reached and no goals remain. A
    // remainder of -1 counts as met, 1 does not, and replaying level 11 with 12 reached gives 0
    // even with every goal met.
    const Case cases[] = {
        {12, 12, 0, 1}, {12, 12, -1, 1}, {12, 12, 1, 0}, {11, 12, 0, 0}, {11, 12, -1, 0},
    };
    // Creates the game data that the loop below writes game_level into directly.
    SetLevelReached(12);
    // Both kinds follow the same rule, so they run through the same table.
    for (const int kind : {1, 52}) {
        for (const Case& c : cases) {
            GameDataManager::Instance()->gameDataContainer->userInfo.game_level = c.reached;
            G::NowPlayLevel = c.playing;
            state->remainGoalNum = c.remainGoals;
            EXPECT_EQ(state->CheckCountQuest(kind), c.expected) << "kind " << kind << ", level " << c.playing << " of "
                                                                << c.reached << ", goals left " << c.remainGoals;
        }
    }
}

TEST_F(QuestCountTest, CheckQuestFillsTheSlotsInListOrderAndKeepsThemWithoutAList) {
    RaiseAllCounters();
    // The counters are already raised here, so zeros in the slots mean that nothing was copied,
    // not that there was nothing to count.
    state->CheckQuest(); // no game data yet
    EXPECT_EQ(state->current_quest_count, (std::array<int, 3>{0, 0, 0}));

    SetQuests({});
    state->CheckQuest();
    EXPECT_EQ(state->current_quest_count, (std::array<int, 3>{0, 0, 0}));

    // Kind 31 has no counter but still takes its place in the list: slot 1 gets 0, and 61 stays in
    // slot 2 with 161 instead of moving up.
    SetQuests({10, 31, 61});
    state->CheckQuest();
    EXPECT_EQ(state->current_quest_count, (std::array<int, 3>{110, 0, 161}));

    SetQuests({});
    // With the counter at 0, a slot that was recomputed would read 0, so the 110 below can only be
    // the value kept from before.
    G::quest_tnt_create = 0;
    state->CheckQuest();
    EXPECT_EQ(state->GetCurrentQuestCount(0), 110) << "an empty list leaves the slots as they were";

    // A fourth quest has no slot: it is left out, nothing is written past the three.
    SetQuests({2, 3, 4, 5});
    state->CheckQuest();
    EXPECT_EQ(state->current_quest_count, (std::array<int, 3>{102, 103, 104}));
    // Index 3 is the first one past the slots. Indexes out of range, negative ones included, give
    // 0.
    for (int idx : {3, -1, 100}) EXPECT_EQ(state->GetCurrentQuestCount(idx), 0) << idx;
}

} // namespace
