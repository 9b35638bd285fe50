/*
 * Reports level results to NetworkManager for a player without an account and reads back what the
 * record, the rankings and the stored preferences then hold. GameResult() announces a played level
 * and RefreshRankData() records its score and stars. The announcement has to come first, since it
 * is what lets a repeated clear of the newest level count again. Both work on the process-wide
 * GameDataManager, so the fixture builds a new record for each test. The last test reloads the
 * record from the cache to see what survives a restart.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/Singleton.h"
#include "engine/KeyValueStore.h"
#include "server/NetworkManager.h"
#include "social/FacebookManager.h"
#include "support/EngineHarness.h"

namespace {

// A player at level reached 10 of 60 level records, offline.
class LocalProgressTest : public ::testing::Test {
protected:
    // The level table goes in before the user record, and both are there before the NetworkManager
    // is created.
    void SetUp() override {
        ResetSingletonsForTest();
        GameGlobalData::ResetForTest();
        GameLevelDataContainer levels;
        for (int gid = 1; gid <= 60; ++gid) {
            GameInfo_Json level;
            level.gid = gid;
            levels.gameRankList.push_back(level);
        }
        GameDataManager::SetLevelData(std::move(levels));
        UserGameDataContainer record;
        // The id of a player without an account, which keeps these tests offline.
        record.userInfo.hv_uid = "none";
        record.userInfo.game_level = 10;
        Use(std::move(record));
        network = NetworkManager::Instance();
    }
    void TearDown() override {
        ResetSingletonsForTest();
        GameGlobalData::ResetForTest();
    }

    // Swaps the whole user record. The ranking manager is built again from the record's list and
    // level, and only after the move, or it would go on working with the old player's data.
    static void Use(UserGameDataContainer record) {
        GameDataManager* manager = GameDataManager::Instance();
        manager->gameDataContainer = std::move(record);
        manager->levelRnakingManager.emplace(manager->gameDataContainer->gameLevelRankingList,
                                             manager->gameDataContainer->userInfo.game_level);
    }
    static UserInfo_Jons& User() { return GameDataManager::GameData()->userInfo; }
    // Levels count from 1 and the ranking list from 0. The result is null for a level that has no
    // entry.
    static const GameRank_Json* Entry(int level) {
        return GameDataManager::LevelRnakingManager()->GetLevelRankingData(level - 1);
    }

    testing_support::EngineHarness h;
    NetworkManager* network = nullptr;
};

TEST_F(LocalProgressTest, AClearIsRecordedAsTheTableSays) {
    struct Step {
        const char* name;
        int level, score, stars;
        int gold, crystal;   // the user record's counters after the step
        bool frontier;       // isClearLevel set by this step
        const char* best;    // the entry's best score after the step
        int entryStars;
    };
    // The steps build on each other, so the counters are running totals. Three stars add a gold
    // and four a crystal: level 4 with one star adds nothing, with three stars gold goes from 1 to
    // 2, and with four stars crystal goes from 0 to 1. A worse result changes neither the best
    // score nor the stars.
    const Step steps[] = {
        {"first frontier clear, gold", 10, 900, 3, 1, 0, true, "900", 3},
        {"an old level first recorded", 4, 300, 1, 1, 0, false, "300", 1},
        {"the same level, better", 4, 500, 3, 2, 0, false, "500", 3},
        {"the same level, worse", 4, 200, 1, 2, 0, false, "500", 3},
        {"the same level, crystal", 4, 200, 4, 2, 1, false, "500", 4},
        {"next frontier level, crystal", 11, 700, 4, 2, 2, true, "700", 4},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        // Lowered before each step, because a flag left over from an earlier frontier clear would
        // hide a step that does not set it.
        GameGlobalData::isClearLevel = false;
        network->GameResult(true, s.score, s.level, 0, 0, 0, 0, 0, 0, 0, 0);
        network->RefreshRankData(s.level, s.score, s.stars);
        EXPECT_EQ(User().gold_star_point, s.gold);
        EXPECT_EQ(User().crystal_star_point, s.crystal);
        EXPECT_EQ(GameGlobalData::isClearLevel, s.frontier);
        ASSERT_NE(Entry(s.level), nullptr);
        // The best score is kept as text, so it is compared with a string.
        EXPECT_EQ(Entry(s.level)->best_score, s.best);
        EXPECT_EQ(Entry(s.level)->star_point, s.entryStars);
        EXPECT_EQ(GameDataManager::Instance()->GetStarPoint(s.level), s.entryStars);
        if (s.level == 11) User().game_level = 11;
    }
}

// The level session and the clear popup both report one clear: it counts once.
TEST_F(LocalProgressTest, TheFrontierStepActsOncePerClear) {
    network->GameResult(true, 900, 10, 0, 0, 0, 0, 0, 0, 0, 0);
    network->RefreshRankData(10, 900, 3);
    // The same clear reported a second time, with no GameResult() between, so gold stays at 1.
    network->RefreshRankData(10, 900, 3);
    EXPECT_EQ(User().gold_star_point, 1);

    // A new GameResult() makes the next report count: gold goes from 1 to 2 and the best score
    // from 900 to 950.
    network->GameResult(true, 950, 10, 0, 0, 0, 0, 0, 0, 0,
                        0);   // played and cleared again
    network->RefreshRankData(10, 950, 3);
    EXPECT_EQ(User().gold_star_point, 2);
    EXPECT_EQ(Entry(10)->best_score, "950");
}

TEST_F(LocalProgressTest, RetentionMilestonesOfAFrontierClear) {
    struct Case {
        int level;
        bool payer;
        std::vector<std::string> names;
    };
    // A paying player gets the additional _payer name at level 45, but not at 5 or 30. Level 7 is
    // no milestone, so its list is empty.
    const Case cases[] = {
        {1, false, {"hv_level_achieved_1"}},
        {5, true, {"hv_level_achieved_5"}},
        {15, false, {"hv_stage_complete_1"}},
        {30, true, {"hv_stage_complete_2"}},
        {45, false, {"hv_stage_complete_3"}},
        {45, true, {"hv_stage_complete_3", "hv_stage_complete_3_payer"}},
        {7, true, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FacebookManager::RetentionMilestones(c.level, c.payer), c.names) << c.level << " " << c.payer;

    // Sent at a frontier clear only, and once per install.
    UserGameDataContainer record;
    record.userInfo.game_level = 15;
    Use(std::move(record));
    // Level 14 lies below the player's level 15, so it is no frontier clear and stores nothing.
    // Level 15 is one and sets the preference to 1.
    network->RefreshRankData(14, 100, 1);
    EXPECT_EQ(engine::Prefs::GetInt("hv_stage_complete_1"), 0);
    network->RefreshRankData(15, 100, 1);
    EXPECT_EQ(engine::Prefs::GetInt("hv_stage_complete_1"), 1);
}

TEST_F(LocalProgressTest, AfterARestartTheCacheHoldsTheClear) {
    network->GameResult(true, 900, 10, 0, 0, 0, 0, 0, 0, 0, 0);
    network->RefreshRankData(10, 900, 3);
    network->GameResult(true, 800, 11, 0, 0, 0, 0, 0, 0, 0, 0);
    network->RefreshRankData(11, 800, 4);

    GameDataManager::Instance()->SetOfflineGameData();   // what the next start reads
    // Fetched after the reload, because the reload may replace the record that an earlier pointer
    // referred to.
    const UserGameDataContainer* data = GameDataManager::GameData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->userInfo.gold_star_point, 1);
    EXPECT_EQ(data->userInfo.crystal_star_point, 1);
    // Guards the two reads below: level 11 sits at index 10, so the list needs at least 11
    // entries.
    ASSERT_GE(data->starPointList.size(), 11u);
    EXPECT_EQ(data->starPointList[9], 3);
    EXPECT_EQ(data->starPointList[10], 4);
    EXPECT_EQ(Entry(10), nullptr);   // rankings are not cached
    // The stars come from the cached starPointList, so they are known although the ranking entry
    // is gone.
    EXPECT_EQ(GameDataManager::Instance()->GetStarPoint(10), 3);
}

}   // namespace
