// Leagues on the server: the Beginner league to its level, the week's group with its bots, the
// reward once, and the medals of level results.
#include <gtest/gtest.h>

#include "FeatureServer.h"
#include "gameserver/modules/LeagueModule.h"

namespace {

using gameserver_testing::FeatureServer;
using gameserver_testing::RequestId;

// Follows accounts through joining, earning points, the end of a league and its reward, which is
// what unlocks the next join. One test ends a league by level, the other by time. Levels and
// points are written straight into the account's columns where playing for them would take long,
// and the server's own commands then judge the result.
class LeagueTest : public ::testing::Test {
protected:
    LeagueTest() { server.Install<gameserver::LeagueModule>(); }
    FeatureServer server;
};

TEST_F(LeagueTest, TheBeginnerLeagueRunsToItsLevelThenPaysOnceAndLeadsToBronze) {
    // Level 15 is one short of the league; the account of level 16 just below may join.
    EXPECT_EQ(server.Send("league_check", server.NewAccount(15))["message"], "no league");

    const std::string me = server.NewAccount(16);
    engine::Json check = server.Send("league_check", me);
    EXPECT_FALSE(check.contains("message"));
    EXPECT_EQ(check["join_available"], "Y");
    EXPECT_EQ(check["join_league_type"], 0);
    EXPECT_EQ(server.Send("league_check_reward", me)["message"], "no reward");
    ASSERT_EQ(server.Send("league_join", me)["result"], 1);
    EXPECT_EQ(server.Send("league_join", me)["result"], 1) << "joined already: the same answer";

    check = server.Send("league_check", me);
    EXPECT_EQ(check["message"], "league running");
    EXPECT_EQ(check["league_end_level"], 26);
    const engine::Json rank = server.Send("league_rank", me);
    ASSERT_EQ(rank["result"].size(), 10u);
    EXPECT_EQ(rank["league_type"], 0);

    // A gold frontier clear earns the rows of three trophies; a replay earns nothing.
    server.CountResult(me, {.gid = 16, .success = true, .trophies = 3, .frontier = true});
    // Three trophies again, but not at the frontier, so the 30 points checked next all come from
    // the first result.
    server.CountResult(me, {.gid = 12, .success = true, .trophies = 3, .frontier = false});
    EXPECT_EQ(server.Column(me, "league_honor_point"), 30);

    EXPECT_EQ(server.Send("league_check_reward", me)["message"], "no reward") << "not over before its level";
    // Reaches the league_end_level of 26 told above, which ends this league without any time
    // passing.
    server.SetColumn(me, "game_level", 26);
    check = server.Send("league_check", me);
    EXPECT_FALSE(check.contains("message"));
    EXPECT_EQ(check["join_available"], "N") << "the reward comes first";

    const std::string request = RequestId();
    // Read before the claim, so the sum below also shows that the two later claims paid nothing.
    const std::int64_t coins = server.Column(me, "coin");
    const engine::Json reward = server.Send("league_check_reward", me, {{"request_id", request}});
    ASSERT_TRUE(reward.contains("league_rank")) << reward.dump();
    EXPECT_EQ(reward["league_before_type"], 0);
    EXPECT_EQ(reward["league_after_type"], 1);
    EXPECT_EQ(reward["league_result"], 1);
    EXPECT_EQ(reward["at_honor_point"], 30);
    // The same request id gets the first answer back, equal in each field; the next line asks
    // without that id and is told the reward is gone.
    EXPECT_EQ(server.Send("league_check_reward", me, {{"request_id", request}}), reward);
    EXPECT_EQ(server.Send("league_check_reward", me)["message"], "already received reward");
    EXPECT_EQ(server.Column(me, "coin"), coins + reward["reward_value"].get<std::int64_t>());

    check = server.Send("league_check", me);
    // Taking the reward turned the N above into Y, now for league type 1.
    EXPECT_EQ(check["join_available"], "Y");
    EXPECT_EQ(check["join_league_type"], 1);
}

TEST_F(LeagueTest, AWeekGroupsRealAccountsWithBotsWhosePointsGrowUntilItsEnd) {
    std::vector<std::string> players;
    // Takes each account through the Beginner league the short way: join, jump past level 26,
    // collect the reward, join again. Without the reward the second join would not be open, and
    // only that join puts the account in a week's group.
    for (int n = 0; n < 2; ++n) {
        const std::string me = server.NewAccount(16);
        server.Send("league_join", me);
        server.SetColumn(me, "game_level", 40);
        server.Send("league_check_reward", me);
        ASSERT_EQ(server.Send("league_join", me)["result"], 1);
        players.push_back(me);
    }
    // Enough points to stand above the bots, both in the rows checked now and at the end of the
    // week.
    server.SetColumn(players[1], "league_honor_point", 5000);
    // Asks as the first player and adds up the points of the bot rows only, so the 5000 given to
    // the other player cannot hide whether the bots grow. The rows come back too, for the check of
    // who leads.
    const auto points = [&] {
        std::int64_t bots = 0;
        const engine::Json rows = server.Send("league_rank", players[0])["result"];
        EXPECT_EQ(rows.size(), 20u);
        for (const engine::Json& row : rows)
            if (row["hv_uid"].get<std::string>().starts_with("bot-")) bots += row["honor_point"].get<std::int64_t>();
        return std::make_pair(bots, rows);
    };
    const auto [early, rows] = points();
    // The first player's list has the second player on top, under a public id and not the hv_uid
    // that commands use.
    EXPECT_EQ(rows[0]["hv_uid"], server.PublicId(players[1])) << "both real accounts share the group";
    server.Advance(3 * 86'400);
    EXPECT_GT(points().first, early);
    EXPECT_EQ(server.Send("league_check", players[0])["message"], "league running");
    // Ten days in all since joining, more than a week whichever day of it the group began.
    server.Advance(7 * 86'400);
    const engine::Json reward = server.Send("league_check_reward", players[1]);
    // First place moves the account up one league, from type 1 to type 2.
    EXPECT_EQ(reward["league_rank"], 1);
    EXPECT_EQ(reward["league_result"], 1);
    EXPECT_EQ(reward["league_after_type"], 2);
}

} // namespace
