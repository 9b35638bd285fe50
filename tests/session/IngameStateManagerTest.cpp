// The level session's counting: goals, points and the specials the player's level unlocks.
#include <gtest/gtest.h>

#include <string>

#include "board/BlockTypes.h"
#include "board/BoardFixture.h"
#include "board/GenericBlock.h"
#include "core/GameGlobalData.h"
#include "engine/Debug.h"
#include "session/IngameStateManager.h"

namespace {

using OBS = OBSTACLE_BLOCK_TYPE;
using GAME_STATE = IngameStateManager::GAME_STATE;

class IngameStateManagerTest : public BoardFixture {
protected:
    int Count(int slot) const { return state->GetGoalCode(slot)->count; }
};

TEST_F(IngameStateManagerTest, TheSessionStartsInTheLevelSceneWithItsGoalTable) {
    EXPECT_EQ(GameGlobalData::CURRENT_SCENE, GameGlobalData::INGAME_SCENE);
    EXPECT_EQ(GameGlobalData::GAME_MODE, GameGlobalData::GAME_COLLECT);
    EXPECT_EQ(state->GetGameState(), GAME_STATE::START);
    EXPECT_EQ(state->GetMoveCount(), 100);
    EXPECT_EQ(state->goalImageDic.size(), 28u);
    const IngameGoalCode& jam = state->goalImageDic.at("ojb3");
    EXPECT_EQ(jam.obstacle, static_cast<int>(OBS::JAM_YELLOW));
    EXPECT_EQ(jam.color, static_cast<int>(BLOCK_COLOR_TYPE::YELLOW));
    EXPECT_EQ(jam.sprite, "SaltJamBlock_7");
    EXPECT_EQ(state->goalImageDic.at("b6").sprite, "GenericBlock_20");
}

TEST_F(IngameStateManagerTest, LevelSetUpFillsSlotsThresholdsAndMoves) {
    state->SetGoalNum(2);
    state->SetGoal(0, "b4", 12);
    state->SetGoal(1, "oic", 3);
    state->SetGoalScore(1000, 2000, 3000);
    state->SetMoveCount(25, false);

    EXPECT_EQ(state->goalNum, 2);
    EXPECT_EQ(state->remainGoalNum, 2);
    EXPECT_EQ(state->GetGoalCode(0), &state->goalImageDic.at("b4")); // the table's own row
    EXPECT_EQ(Count(0), 12);
    EXPECT_EQ(state->GetGoalCode(1)->code, "oic");
    EXPECT_EQ(state->goals_ui_count[1], 3);
    EXPECT_EQ(GameGlobalData::star_point_1, 1000);
    EXPECT_EQ(GameGlobalData::star_point_3, 3000);
    EXPECT_EQ(state->GetMoveCount(), 25);
    EXPECT_EQ(state->GetGivenMoveCount(), 25);
}

TEST_F(IngameStateManagerTest, AnUnknownGoalCodeOrSlotIsReportedAndLeavesTheSlotEmpty) {
    state->SetGoal(0, "zz", 4);
    state->SetGoal(4, "b1", 4);
    EXPECT_EQ(state->GetGoalCode(0), nullptr);
    EXPECT_TRUE(engine::Debug::HasLine("\"zz\" is not a goal of this game"));
    EXPECT_TRUE(engine::Debug::HasLine("goal 4 \"b1\""));
}

// The fixed slots are never written past, and a goal nothing could count does not hold the
// level open: the level with it clears once its other goals are met.
TEST_F(IngameStateManagerTest, GoalsPastTheSlotsOrWithUnknownCodesAreBoundedAndLogged) {
    state->SetGoalNum(6);
    EXPECT_EQ(state->goalNum, 4);
    EXPECT_EQ(state->remainGoalNum, 4);
    EXPECT_TRUE(engine::Debug::HasLine("6 goals for 4 slots"));
    state->SetGoalNum(-1);
    EXPECT_EQ(state->goalNum, 0);

    state->SetGoalNum(2);
    state->SetGoal(0, "b1", 1);
    state->SetGoal(1, "zz", 3);
    state->SetGoal(7, "b2", 3);
    EXPECT_TRUE(engine::Debug::HasLine("goal 7 \"b2\" is past the goal slots"));
    EXPECT_EQ(state->GetGoalCode(1), nullptr);
    EXPECT_EQ(state->remainGoalNum, 1);
    state->CollectBlock(AddBlock(0, 0, BLOCK_COLOR_TYPE::RED), false);
    EXPECT_EQ(state->remainGoalNum, 0);
    EXPECT_EQ(state->GetGoalImageDic("zz"), nullptr);
    EXPECT_EQ(state->GetGoalImageDic("ot"), &state->goalImageDic.at("ot"));
}

// Jelly spreading adds work to the jelly goal without reopening anything; the display count
// of a colour goal follows the fly-ins, not the removals.
TEST_F(IngameStateManagerTest, JellyAddsWorkAndColourCountsOnScreenFollowTheFlyIns) {
    state->SetGoalNum(2);
    state->SetGoal(0, "ojl", 1);
    state->SetGoal(1, "b1", 2);
    state->AddJellyGoal();
    state->AddJellyGoal();
    EXPECT_EQ(Count(0), 3);
    EXPECT_EQ(state->remainGoalNum, 2);
    for (int i = 0; i < 3; ++i) state->CollectObstacle(OBS::JELLY);
    EXPECT_EQ(Count(0), 0);
    EXPECT_EQ(state->remainGoalNum, 1);
    state->AddJellyGoal(); // a met jelly goal grows again, but the count of open goals stays
    EXPECT_EQ(state->remainGoalNum, 1);

    GenericBlock* red = AddBlock(0, 0, BLOCK_COLOR_TYPE::RED);
    state->CollectBlock(red, false);
    EXPECT_EQ(state->goals_ui_count[1], 2);
    state->TryCollectGoalCount(1);
    EXPECT_EQ(state->goals_ui_count[1], 1);
    state->TryCollectGoalCount(9); // no such slot
}

TEST_F(IngameStateManagerTest, TheTrophyIsTheHighestThresholdTheScoreReached) {
    state->SetGoalScore(1000, 2000, 3000);
    const std::pair<int, int> cases[] = {{0, 0}, {999, 0}, {1000, 1}, {1999, 1}, {2000, 2}, {2999, 2}, {3000, 3}, {9000, 3}};
    for (const auto& [score, trophy] : cases) {
        state->score = score;
        EXPECT_EQ(state->GetCurrentTrophy(), trophy) << score;
    }
}

TEST_F(IngameStateManagerTest, TheToasterQueriesFindTheFirstToasterGoalOrGiveSlotZeroAtTheOrigin) {
    state->SetGoalNum(3);
    state->SetGoal(0, "b1", 5);
    state->SetGoal(1, "os", 5);
    EXPECT_EQ(state->GetToasterGoalIndex(), 0);
    EXPECT_EQ(state->GetToasterGoalPosition(), (engine::Vector2{0.f, 0.f}));
    state->SetGoal(2, "ot", 2);
    EXPECT_EQ(state->GetToasterGoalIndex(), 2);
    EXPECT_EQ(state->GetToasterGoalPosition(), (engine::Vector2{-3.f, 5.5f}));
    state->SetGoalPosition(3, 2, {1.f, 2.f}); // the display placed the icon
    EXPECT_EQ(state->GetToasterGoalPosition(), (engine::Vector2{1.f, 2.f}));
}

// Items 2 to 5 each have their counter; any other id (15 included) counts nowhere.
TEST_F(IngameStateManagerTest, ItemUsesCountPerItemAndOtherIdsCountNowhere) {
    for (int iid : {2, 3, 3, 4, 4, 4, 5, 15, 1, -1}) state->UseItem(iid);
    EXPECT_EQ(state->GetUseItemCnt(2), 1);
    EXPECT_EQ(state->GetUseItemCnt(3), 2);
    EXPECT_EQ(state->GetUseItemCnt(4), 3);
    EXPECT_EQ(state->GetUseItemCnt(5), 1);
    EXPECT_EQ(state->GetUseItemCnt(15), 0);
    EXPECT_EQ(state->item5Cnt, 0);
    EXPECT_EQ(state->GetUseItemTotalCnt(), 7);
}

// A met goal counts once more, to −1, and then no more; the open goals drop once.
TEST_F(IngameStateManagerTest, RemovedBlocksCountDownTheirColourGoalToMinusOneAndCloseItOnce) {
    state->SetGoalNum(2);
    state->SetGoal(0, "b1", 2);
    state->SetGoal(1, "b2", 1);
    GenericBlock* red = AddBlock(0, 0, BLOCK_COLOR_TYPE::RED);

    state->CollectBlock(red, false);
    EXPECT_EQ(Count(0), 1);
    state->CollectBlock(red, false);
    EXPECT_EQ(Count(0), 0);
    EXPECT_EQ(state->remainGoalNum, 1);
    state->CollectBlock(red, false);
    state->CollectBlock(red, false);
    EXPECT_EQ(Count(0), -1);
    EXPECT_EQ(state->remainGoalNum, 1);
    EXPECT_EQ(Count(1), 1);
    EXPECT_EQ(state->GetScore(), 0); // plain blocks score in the pang pass, not here
    state->CollectBlock(nullptr, false);
}

TEST_F(IngameStateManagerTest, ObstaclesScoreByKindAndCountForTheirGoalKind) {
    struct Case {
        OBS removed;
        int points;
        const char* countedGoal; // "" for none of the level's goals
    };
    const Case cases[] = {
        {OBS::JAM_YELLOW, 300, "ojb1"}, {OBS::JAM_RED, 300, "ojb1"},   {OBS::SALT, 100, "os"},
        {OBS::POPCORN, 100, "opc1"},    {OBS::BRING_DOWN, 500, "bd1"}, {OBS::BRING_DOWN_2X2, 2000, "bd1"},
        {OBS::CHOCOLATE, 100, "oc1"},   {OBS::TOASTER, 100, "ot"},     {OBS::COLORED_CHOCOLATE, 100, "oc1b1"},
        {OBS::JELLY, 200, "ojl"},       {OBS::DOME_PLATE, 200, "odp"}, {OBS::PUMPKIN, 500, "opu"},
        {OBS::PUMPKIN_2X2, 800, "opu"}, {OBS::CAN, 0, "oca"},          {OBS::ROCKET, 0, "srr"},
    };
    for (const Case& c : cases) {
        state->score = 0;
        state->SetGoalNum(2);
        state->SetGoal(0, c.countedGoal, 10);
        state->SetGoal(1, "ojb3", 10);
        state->CollectObstacle(c.removed);
        EXPECT_EQ(state->GetScore(), c.points) << static_cast<int>(c.removed);
        EXPECT_EQ(Count(0), 9) << static_cast<int>(c.removed);
        // A yellow jam also counts for its own colour's goal; nothing else does.
        EXPECT_EQ(Count(1), c.removed == OBS::JAM_YELLOW ? 9 : 10) << static_cast<int>(c.removed);
    }
}

// Every jam counts for "ojb1"; a jam of colour c >= 1 also counts for "ojb<c+1>", so the
// levels with those goals can be cleared; a red jam counts once for "ojb1".
TEST_F(IngameStateManagerTest, EveryJamCountsForTheRedJamGoalAndForItsOwnColoursGoal) {
    const char* const jamGoals[] = {"ojb1", "ojb2", "ojb3", "ojb4", "ojb5", "ojb6"};
    for (int colour = 0; colour < 6; ++colour) {
        const OBS jam = static_cast<OBS>(static_cast<int>(OBS::JAM_RED) + colour);
        for (const char* other : jamGoals) {
            if (std::string(other) == "ojb1") continue;
            state->SetGoalNum(2);
            state->SetGoal(0, "ojb1", 1);
            state->SetGoal(1, other, 1);
            state->CollectObstacle(jam);
            const bool own = other == std::string(jamGoals[colour]);
            EXPECT_EQ(Count(0), 0) << colour << " " << other;
            EXPECT_EQ(Count(1), own ? 0 : 1) << colour << " " << other;
            EXPECT_EQ(state->remainGoalNum, own ? 0 : 1) << colour << " " << other;
        }
    }
    state->SetGoalNum(1);
    state->SetGoal(0, "ojb1", 2);
    state->CollectObstacle(OBS::JAM_RED);
    EXPECT_EQ(Count(0), 1) << "a red jam counts once";
}

TEST_F(IngameStateManagerTest, ACoverScores200AndItsGoalMayRunBelowZero) {
    state->SetGoalNum(1);
    state->SetGoal(0, "oic", 1);
    state->CollectBlockCover(OBS::ICECUBE);
    state->CollectBlockCover(OBS::ICECUBE);
    state->CollectBlockCover(OBS::ICECUBE);
    EXPECT_EQ(state->GetScore(), 600);
    EXPECT_EQ(Count(0), -2);
    EXPECT_EQ(state->remainGoalNum, 0);
    state->CollectBlockCover(OBS::BUBBLE);
    EXPECT_EQ(state->GetScore(), 800);
}

TEST_F(IngameStateManagerTest, PointsOnceTheLevelIsDecidedCountOnlyWhenForced) {
    const std::pair<GAME_STATE, int> cases[] = {{GAME_STATE::START, 10}, {GAME_STATE::PLAY, 10},
                                                {GAME_STATE::CLEAR, 0},  {GAME_STATE::FINALE, 0},
                                                {GAME_STATE::AFTER_FINALE, 10}, {GAME_STATE::FAIL, 10}};
    for (const auto& [gameState, added] : cases) {
        state->score = 0;
        state->gameState = gameState;
        state->AddScore(10, false);
        EXPECT_EQ(state->GetScore(), added) << static_cast<int>(gameState);
        state->AddScore(5, true);
        EXPECT_EQ(state->GetScore(), added + 5);
    }
}

// Equal to the setting unlocks; no user record yet means level 0.
TEST_F(IngameStateManagerTest, SpecialsUnlockAtTheConfiguredLevelReached) {
    EXPECT_FALSE(state->CanMakeRocket());
    GameGlobalData::can_make_tnt = 6;
    for (int level = 1; level <= 6; ++level) {
        SetLevelReached(level);
        EXPECT_EQ(state->CanMakeRocket(), level >= 2) << level;
        EXPECT_EQ(state->CanMakeTNT(), level >= 6) << level;
        EXPECT_EQ(state->CanMakeUFO(), level >= 4) << level;
    }
}

TEST_F(IngameStateManagerTest, OnlyACopyForAnOpenMatchingGoalFlies) {
    map->codeDic["b1"] = IngameMapCode("GenericBlock", BLOCK_COLOR_TYPE::RED, 1);
    state->SetGoalNum(2);
    state->SetGoal(0, "b1", 0);   // met and counted once more below
    state->SetGoal(1, "ojb1", 3); // a jam goal: not for plain blocks
    GenericBlock* red = AddBlock(0, 0, BLOCK_COLOR_TYPE::RED);
    const int before = pool().spawnedCount();
    state->TryCollectGoalEffect(red);
    EXPECT_EQ(pool().spawnedCount(), before + 1); // the met goal still takes its last copy
    state->CollectBlock(red, false);              // now −1: closed for good
    state->TryCollectGoalEffect(red);
    EXPECT_EQ(pool().spawnedCount(), before + 1);
}

} // namespace
