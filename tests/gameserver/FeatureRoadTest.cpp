// The feature families on the whole server with the shipped data: a new player's levels bring
// the quest board, its progress and its claim, and the saved state carries the features' records.
#include <gtest/gtest.h>

#include "GameServerFixture.h"
#include "gameserver/modules/AccountModule.h"

namespace {

using gameserver_tests::GameServerTest;

class FeatureRoadTest : public GameServerTest {
protected:
    // Clears the levels in order from 1, which leaves the account at level last + 1. It returns
    // void because ASSERT_TRUE needs that. A failed assertion leaves this helper but not the
    // calling test, which runs on.
    void ClearUpTo(int last) {
        for (int gid = 1; gid <= last; ++gid)
            ASSERT_TRUE(
                Send("game_end", {{"gid", gid}, {"result", "success"}, {"score", 99'999}})["success"].get<bool>())
                << gid;
    }
};

TEST_P(FeatureRoadTest, TheQuestBoardComesAtLevelSevenAndAClearAdvancesAndPaysIt) {
    account = NewAccount();
    // Six clears bring a new account to level 7, where the board appears with its three quests.
    ClearUpTo(6);
    const engine::Json init = Send("game_init_v2")["result"];
    ASSERT_EQ(init["questProcessList"].size(), 3u) << init.dump().substr(0, 400);
    const engine::Json first = init["questProcessList"][0];
    EXPECT_EQ(first["q_goal"], 52);

    // The client reports a value of 0 for the quest, yet the board then stands at 1: the server
    // counts the clear itself.
    const engine::Json end =
        Send("game_end", {{"gid", 7},
                          {"result", "success"},
                          {"score", 99'999},
                          {"quest", engine::Json::array({{{"qid", first["qid"]}, {"value", 0}}})}});
    ASSERT_TRUE(end["success"].get<bool>());
    const engine::Json board = Send("quest_process");
    EXPECT_EQ(board["questProcessInfo"][0]["process_value"], 1);
    // Read after the clear and before the claim, so that coins from the level do not get into the
    // difference.
    const std::int64_t coins = Number("coin");
    ASSERT_TRUE(Send("quest_claim", {{"qid", first["qid"]}})["success"].get<bool>());
    EXPECT_EQ(Number("coin"), coins + first["q_reward_1_num"].get<std::int64_t>());
}

TEST_P(FeatureRoadTest, TheSavedStateCarriesTheFeaturesThatRunForThePlayersLevel) {
    account = NewAccount();
    // Twenty clears put the player at level 21, far enough for the features listed below and well
    // short of the treasure road.
    ClearUpTo(20);
    const engine::Json init = Send("game_init_v2")["result"];
    for (const char* key : {"leagueHonorPointInfo", "leagueRewardInfo", "leagueResultInfo", "notice", "welcomeback",
                            "ev_labor_expose_list", "ev_labor_expose_info", "coinSaleList"})
        EXPECT_TRUE(init.contains(key)) << key;
    EXPECT_EQ(init["ev_labor_expose_list"].size(), 3u);
    EXPECT_FALSE(init.contains("tboxGameRankList")) << "the treasure road opens at 46";
    bool gachaOption = false;
    for (const engine::Json& option : init["optionList"]) gachaOption |= option["option_id"] == "gacha_start_level";
    EXPECT_TRUE(gachaOption);
    EXPECT_EQ(Send("league_check")["join_available"], "Y");
    // The level's ranking holds the scores the server recorded.
    const engine::Json ranking = Send("game_level_rank", {{"gid", 3}})["result"]["ranking"];
    // The store holds this one player, so the ranking has a single row. The score comes back as a
    // string although it was sent as a number.
    ASSERT_EQ(ranking.size(), 1u);
    EXPECT_EQ(ranking[0]["hv_uid"], account);
    EXPECT_EQ(ranking[0]["best_score"], "99999");
}

TEST_P(FeatureRoadTest, ASeededAccountStartsFarInWithItsCoinsAndTheTrophiesOfTheLevelsBefore) {
    // Seeding puts the account at level 60 without playing the levels before it, and the checks
    // make sure that it looks as if they had been played.
    account = gameserver::AccountModule::Seed(server->store(), now, 60, 5000);
    const engine::Json user = UserInfo();
    EXPECT_EQ(user["game_level"], "60");
    EXPECT_EQ(user["coin"], "5000");
    // Three trophies for each of the 59 levels below 60: 59 * 3 = 177.
    EXPECT_EQ(user["star_point"], "177");
    const engine::Json init = Send("game_init_v2")["result"];
    ASSERT_EQ(init["starPointList"].size(), 59u);
    // The list counts from 0, so index 58 is level 59, the last one passed.
    EXPECT_EQ(init["starPointList"][58], 3);
    EXPECT_TRUE(init.contains("tboxGameRankList")) << "the treasure road is open at 60";
    // Each row with either id adds one, so a missing or an additional row changes the total.
    int orders = 0;
    for (const engine::Json& option : init["optionList"])
        orders += option["option_id"] == "popup_order_num" || option["option_id"] == "end_popup_order_num";
    EXPECT_EQ(orders, 2) << "the lobby's popup orders, once each";
    EXPECT_TRUE(Send("game_end", {{"gid", 60}, {"result", "success"}, {"score", 99'999}})["success"].get<bool>())
        << "the level reached plays on";
}

// Runs every test above once per database engine, with the engine's name in the test name, so both
// stores have to give the same results.
INSTANTIATE_TEST_SUITE_P(Engines, FeatureRoadTest,
                         ::testing::Values(gameserver_tests::Engine::Sqlite, gameserver_tests::Engine::Pg),
                         gameserver_tests::EngineName);

} // namespace
