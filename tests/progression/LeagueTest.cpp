// The league texts (countdown, tiers, the finished-league record the analytics report reads)
// and the league tables of the game-init record.
#include <gtest/gtest.h>

#include <string>

#include "analytics/events/AppEventInfo.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/Singleton.h"
#include "engine/Json.h"
#include "engine/KeyValueStore.h"
#include "engine/Settings.h"
#include "progression/LeagueFinished.h"
#include "progression/LeagueState.h"
#include "server/NetworkManager.h"
#include "support/EngineHarness.h"

namespace {

// Clears the singletons, the global game data and the settings before and after each case, so that
// a saved league record or loaded game data cannot reach the next one.
class LeagueTest : public ::testing::Test {
protected:
    void SetUp() override { ResetAll(); }
    void TearDown() override { ResetAll(); }
    static void ResetAll() {
        ResetSingletonsForTest();
        GameGlobalData::ResetForTest();
        engine::Settings::ResetForTest();
    }
    testing_support::EngineHarness h;
};

// The day part appears from 86'400 s on, and the hours then start again from zero. For 1'000'000
// s, 11 days take 950'400 and the remaining 49'600 s are 13:46:40. A negative time reads as zero,
// so a countdown that has run out shows no minus sign.
TEST(LeagueTextTest, CountdownShowsHoursBelowADayAndDaysFromOneDayOn) {
    const struct {
        int seconds;
        const char* text;
    } cases[] = {
        {59, "00:00:59"},        {3'725, "01:02:05"},         {86'399, "23:59:59"}, {86'400, "1D 00:00:00"},
        {90'061, "1D 01:01:01"}, {1'000'000, "11D 13:46:40"}, {0, "00:00:00"},      {-5, "00:00:00"},
    };
    for (const auto& c : cases) EXPECT_EQ(LeagueState::CountdownText(c.seconds), c.text) << c.seconds;
}

// The values just outside the range, -1 and 5, must give empty texts and not the name of a
// neighbouring tier.
TEST(LeagueTextTest, EachTierHasItsNameKeyAndSuffixAndNoOtherValueHasOne) {
    const struct {
        int tier;
        const char* key;
        const char* suffix;
    } cases[] = {
        {-1, "", ""},
        {0, "Popup_Description_League_Tier_Beginner", "Beginner"},
        {1, "Popup_Description_League_Tier_Bronze", "Bronze"},
        {2, "Popup_Description_League_Tier_Silver", "Silver"},
        {3, "Popup_Description_League_Tier_Gold", "Gold"},
        {4, "Popup_Description_League_Tier_Sapphire", "Sapphire"},
        {5, "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LeagueState::TierNameKey(c.tier), c.key) << c.tier;
        EXPECT_EQ(LeagueState::TierSuffix(c.tier), c.suffix) << c.tier;
    }
    EXPECT_EQ(LeagueState::TierName(7), "");
}

// The medals are rounded to the nearest 500, and a value exactly halfway goes to the even
// multiple. 250 is half a step and falls to 0, 750 is 1.5 steps and rises to 2, giving 1000, and
// 1'250 is 2.5 steps and falls to 2, again 1000. The value -1 stands for "not set" and reads
// "N/A", while -20 comes back unchanged.
TEST_F(LeagueTest, TheFinishedLeagueReadsNotAvailableUntilSavedAndRoundsItsMedalsToFiveHundreds) {
    LeagueFinished& record = AppEventInfo::leagueFinished();
    EXPECT_EQ(record.FinishedLeague(), "N/A");
    EXPECT_EQ(record.LeagueRank(), "N/A");
    EXPECT_EQ(record.Medal(), "N/A");

    const struct {
        int medal;
        const char* text;
    } cases[] = {{0, "0"},        {249, "0"},      {250, "0"},  {750, "1000"}, {1'249, "1000"},
                 {1'250, "1000"}, {1'750, "2000"}, {-1, "N/A"}, {-20, "-20"}};
    for (const auto& c : cases) {
        // The arguments are tier, rank and medals. Each save replaces the one before, so tier 2
        // and rank 7 are still there after the loop.
        record.SaveToDevice(2, 7, c.medal);
        EXPECT_EQ(record.Medal(), c.text) << c.medal;
    }
    EXPECT_EQ(record.FinishedLeague(), "2");
    EXPECT_EQ(record.LeagueRank(), "7");
    // For the tier and the rank, too, a saved -1 reads the same as nothing saved.
    record.SaveToDevice(-1, -1, 100);
    EXPECT_EQ(record.FinishedLeague(), "N/A");
    EXPECT_EQ(record.LeagueRank(), "N/A");
}

TEST_F(LeagueTest, AResetDeletesTheRecordAndTheTapsCountFromZeroAgain) {
    LeagueFinished& record = AppEventInfo::leagueFinished();
    record.SaveToDevice(3, 1, 4'000);
    for (int i = 0; i < 5; ++i) record.IncreaseIconClickCount();
    record.Reset();
    // The key itself must be gone; a stored -1 would also read "N/A" but would leave an entry
    // behind.
    EXPECT_FALSE(engine::Prefs::HasKey(LeagueFinished::kTierKey));
    EXPECT_EQ(record.FinishedLeague(), "N/A");
    EXPECT_EQ(record.Medal(), "N/A");
    record.IncreaseIconClickCount();
    record.IncreaseIconClickCount();
    // Two taps after the reset give 2; a count that survived it would give 7.
    EXPECT_EQ(record.IconClickCount(), 2);
}

// The four tables come with the game-init reply and are read through the manager's views.
TEST_F(LeagueTest, TheLeagueViewsReadTheGameInitTables) {
    NetworkManager* network = NetworkManager::Instance();
    // The view is a null pointer until game data has been loaded, so a caller has to check it
    // before use.
    EXPECT_EQ(network->leagueHonorPointInfo(), nullptr); // before any game data

    const engine::Json result = engine::Json::parse(R"({
        "userInfo": {"hv_uid": "u-1", "game_level": 30},
        "leagueInfo": {"join_league": 2},
        "leagueHonorPointInfo": [{"clear_type": 0, "honor_point": 5}, {"clear_type": 1, "honor_point": 10}],
        "leagueRewardInfo": [{"league_type": 2, "rank": 1, "reward_1": 9, "reward_1_num": 300,
                              "reward_2": 6, "reward_2_num": 1}],
        "leagueResultInfo": [{"league_type": 2, "rank_s": 1, "rank_e": 5, "league_result": 1}]
    })");
    // The reply is an array with a single object that holds the success flag and the result, so
    // the tables are wrapped in that form before parsing.
    const std::string reply = "[" + engine::DumpJson(engine::Json{{"success", true}, {"result", result}}) + "]";
    ASSERT_TRUE(GameDataManager::Instance()->SetAllGameData(reply).ok());

    EXPECT_EQ(network->leagueInfo()->join_league, 2);
    // The size is asserted first because at(1) would throw on a shorter table and end the case
    // without a clear message.
    ASSERT_EQ(network->leagueHonorPointInfo()->size(), 2u);
    EXPECT_EQ(network->leagueHonorPointInfo()->at(1).honor_point, 10);
    ASSERT_EQ(network->leagueRewardInfo()->size(), 1u);
    EXPECT_EQ(network->leagueRewardInfo()->front().reward_2, 6);
    ASSERT_EQ(network->leagueResultInfo()->size(), 1u);
    EXPECT_EQ(network->leagueResultInfo()->front().rank_e, 5);
}

} // namespace
