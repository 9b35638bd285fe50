// Lives between accounts of one server, the inbox's ownership, the share reward once, the daily
// mission's gift levels.
#include <gtest/gtest.h>

#include "FeatureServer.h"
#include "gameserver/modules/SocialModules.h"

namespace {

using gameserver_testing::FeatureServer;
using gameserver_testing::RequestId;

// One server with the four social modules on it, made anew for each test, so inboxes, rankings and
// claimed rewards do not carry over.
class SocialTest : public ::testing::Test {
protected:
    SocialTest() {
        server.Install<gameserver::MessageModule>();
        server.Install<gameserver::ShareModule>();
        server.Install<gameserver::RankingModule>();
        server.Install<gameserver::DailyMissionModule>();
    }
    FeatureServer server;
};

TEST_F(SocialTest, ALifeReachesTheFriendsInboxOnceADayAndOnlyTheReceiverTakesIt) {
    const std::string me = server.NewAccount(), friendId = server.NewAccount();
    // A life to oneself is refused, and so is one to an id that no account has.
    EXPECT_FALSE(server.Send("social_life", me, {{"to", me}})["success"].get<bool>());
    EXPECT_FALSE(server.Send("social_life", me, {{"to", "0123456789abcdef0123456789abcdef"}})["success"].get<bool>());
    ASSERT_TRUE(server.Send("social_life", me, {{"to", friendId}})["success"].get<bool>());
    // The second life of the day is answered with success too, but the inbox below still holds a
    // single message. The sender cannot tell from the reply that nothing was added.
    ASSERT_TRUE(server.Send("social_life", me, {{"to", friendId}})["success"].get<bool>());
    const engine::Json inbox = server.Send("message_get", friendId)["result"];
    ASSERT_EQ(inbox.size(), 1u);
    EXPECT_EQ(inbox[0]["message_form"], 1);
    EXPECT_EQ(inbox[0]["sender"], server.PublicId(me));
    EXPECT_TRUE(server.Send("message_get", me)["result"].empty());

    const int mid = inbox[0]["mid"];
    // The sender knows nothing that lets it take the message: the receipt is checked against the
    // receiver. The refused try leaves the message there for the friend to take.
    EXPECT_FALSE(server.Send("message_receipt", me, {{"mid", mid}})["success"].get<bool>()) << "not my message";
    EXPECT_TRUE(server.Send("message_receipt", friendId, {{"mid", mid}})["success"].get<bool>());
    EXPECT_TRUE(server.Send("message_get", friendId)["result"].empty());
    // 86,400 seconds is one day, after which the same pair may send and receive a life again.
    server.Advance(86'400);
    EXPECT_TRUE(server.Send("social_life", me, {{"to", friendId}})["success"].get<bool>());
    EXPECT_EQ(server.Send("message_get", friendId)["result"].size(), 1u);
}

// The hv_uid is all it takes to act as an account: no reply shows it to another player.
TEST_F(SocialTest, OtherPlayersAreNamedByTheirPublicIdAndALifeReachesThemByIt) {
    const std::string me = server.NewAccount(30), rival = server.NewAccount(40);
    const std::string rivalsId = server.PublicId(rival);
    ASSERT_EQ(rivalsId.size(), 32u);
    ASSERT_NE(rivalsId, rival);
    // Writes a result for level 1 for both players straight into the table. The rival's 900
    // against 500 puts the rival first, which fixes the order checked below.
    server.store().Run([&](gameserver::Transaction& tx) {
        for (const std::string& player : {me, rival})
            tx.Execute("INSERT INTO level_results (hv_uid, gid, best_score, star_point, clears) VALUES (?, 1, ?, 3, 1)",
                       {player, std::int64_t{player == rival ? 900 : 500}});
    });
    const engine::Json level = server.Send("game_level_rank", me, {{"gid", 1}})["result"]["ranking"];
    ASSERT_EQ(level.size(), 2u);
    EXPECT_EQ(level[0]["hv_uid"], rivalsId);
    EXPECT_EQ(level[1]["hv_uid"], me) << "the player's own row keeps the id the client knows itself by";
    const engine::Json world = server.Send("get_world_rank", me, {{"rank_key", "world_rank_game_level"}});
    // The keys of this list start with the player's id followed by two bars. The rival stands
    // under the public id and the asking player under the hv_uid.
    EXPECT_TRUE(world["rank_top_100"].contains(rivalsId + "||"));
    EXPECT_TRUE(world["rank_top_100"].contains(me + "||"));
    // Searches the whole reply as text, so the rival's hv_uid would be found in whatever field it
    // turned up.
    EXPECT_EQ(world.dump().find(rival), std::string::npos);

    // The public id from a ranking is enough to address a life, so a client never needs the other
    // player's hv_uid.
    ASSERT_TRUE(server.Send("social_life", me, {{"to", rivalsId}})["success"].get<bool>());
    const engine::Json inbox = server.Send("message_get", rival)["result"];
    ASSERT_EQ(inbox.size(), 1u);
    EXPECT_EQ(inbox[0]["sender"], server.PublicId(me));
}

TEST_F(SocialTest, TheShareRewardPaysOnce) {
    const std::string me = server.NewAccount(1, 10);
    const std::string request = RequestId();
    const engine::Json paid = server.Send("set_claim_hwshare", me, {{"request_id", request}});
    EXPECT_TRUE(paid["success"].get<bool>());
    // The retry gets the first reply back, while the claim without a request id below is a new one
    // and is refused with status_code 1.
    EXPECT_EQ(server.Send("set_claim_hwshare", me, {{"request_id", request}}), paid);
    const engine::Json again = server.Send("set_claim_hwshare", me);
    EXPECT_FALSE(again["success"].get<bool>());
    EXPECT_EQ(again["status_code"], 1);
    // The account began with 10 coins and the reward is 30. A second payment would have made 70.
    EXPECT_EQ(server.Column(me, "coin"), 40);
    EXPECT_EQ(server.GameInit(me)["receiveHWShareReward"], 1);
}

TEST_F(SocialTest, TheWorldRankingHoldsTheAccountsAndTheBots) {
    const std::string me = server.NewAccount(30);
    const engine::Json item = server.Send("get_world_rank", me, {{"rank_key", "world_rank_game_level"}});
    ASSERT_TRUE(item["rank_top_100"].is_object());
    // This account and seven bots. With three of those above level 30, the player comes fourth.
    EXPECT_EQ(item["rank_top_100"].size(), 8u);
    EXPECT_EQ(item["rank_my"], 4) << "three bots above level 30";
    // An unknown ranking name is refused rather than answered with an empty list.
    EXPECT_FALSE(server.Send("get_world_rank", me, {{"rank_key", "x"}})["success"].get<bool>());
}

// A mission started at level 30 gives 31, 32 and 33: a gift is due once its level is reached (as
// the client claims it, right after the clear of the level before), never at the start.
TEST_F(SocialTest, TheDailyMissionsGiftsLieAfterTheLevelReachedAndPayOnReachingThem) {
    const std::string me = server.NewAccount(30);
    const engine::Json started = server.Send("set_mirel_happiness_start", me, {{"request_id", RequestId()}});
    ASSERT_TRUE(started["success"].get<bool>());
    EXPECT_EQ(started["happinessGids"], "31,32,33");
    // Takes a new request id for each call, so a claim is judged afresh and not answered with the
    // reply of the one before.
    const auto claim = [&] { return server.Send("set_mirel_happiness_reward", me, {{"request_id", RequestId()}}); };
    EXPECT_EQ(claim()["code"], 403) << "level 31 not reached yet";
    server.SetColumn(me, "game_level", 31);
    EXPECT_EQ(claim()["code"], 200);
    EXPECT_EQ(claim()["code"], 403) << "level 32 not reached yet";
    // Jumps from 31 to 33, so two gifts are due at once. One claim pays one gift, and it takes two
    // claims to collect both.
    server.SetColumn(me, "game_level", 33);
    EXPECT_EQ(claim()["code"], 200);
    EXPECT_EQ(claim()["code"], 200);
    // 409 tells a finished mission apart from a gift whose level is not reached yet, which gives
    // 403.
    EXPECT_EQ(claim()["code"], 409) << "every gift taken";
    const engine::Json state = server.Send("get_mirel_happiness", me)["happinessInfo"];
    EXPECT_EQ(state["happinessGids"], "31,32,33");
    // Taking the gifts leaves the mission's levels listed; the rewarded list has grown to match
    // them.
    EXPECT_EQ(state["happinessRewardedGids"], "31,32,33");
}

} // namespace
