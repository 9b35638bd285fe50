// The timed features on the server with the shipped schedules: the event sale's free package, a
// notice's reward, the welcome-back rewards and the treasure road's box, each paid once.
#include <gtest/gtest.h>

#include "FeatureServer.h"
#include "gameserver/modules/CostumeModule.h"
#include "gameserver/modules/EventSaleModule.h"
#include "gameserver/modules/GachaModule.h"
#include "gameserver/modules/LiveEventModules.h"
#include "gameserver/modules/PlayModule.h"
#include "gameserver/modules/ShopModule.h"
#include "platform/ReceiptSignature.h"

namespace {

using gameserver_testing::FeatureServer;
using gameserver_testing::RequestId;

// Each test makes one account, moves the clock to where a schedule or an absence matters, and
// claims. A claim is then tried again, with the same request id where a lost reply is meant and
// without it where a second claim is meant: the first must give the same answer, the second must
// be refused. Balances and item counts are read from the server afterwards. Modules that only one
// test needs are installed in that test, before its account is made.
class LiveEventTest : public ::testing::Test {
protected:
    LiveEventTest() {
        server.Install<gameserver::EventSaleModule>();
        server.Install<gameserver::NoticeModule>();
        server.Install<gameserver::WelcomeBackModule>();
    }
    FeatureServer server;
};

TEST_F(LiveEventTest, TheSalesFreePackageIsClaimedOncePerRunAndNothingElseIsFree) {
    const std::string me = server.NewAccount(20, 0);
    server.Advance(3 * 86'400); // into a run of the shipped schedule
    const engine::Json init = server.GameInit(me);
    // The three packages are 17, which is free, and 21 and 22, which are sold in the store.
    ASSERT_EQ(init["ev_labor_expose_list"].size(), 3u);
    EXPECT_GT(init["ev_labor_expose_info"]["pack_remain_time"].get<int>(), 0);
    const std::string below = server.NewAccount(15);
    EXPECT_GT(server.GameInit(below)["ev_labor_expose_info"]["pack_remain_time"].get<int>(), 0)
        << "the client sets the sale up at its first lobby and opens it itself at level 16";
    EXPECT_FALSE(server.Send("buy_labor_package", below, {{"pid", 17}})["success"].get<bool>())
        << "below the sale's level";
    EXPECT_FALSE(server.Send("buy_labor_package", me, {{"pid", 21}})["success"].get<bool>()) << "a paid package";
    // An id that is in no package.
    EXPECT_FALSE(server.Send("buy_labor_package", me, {{"pid", 99}})["success"].get<bool>());
    const std::string request = RequestId();
    const engine::Json claim = server.Send("buy_labor_package", me, {{"pid", 17}, {"request_id", request}});
    ASSERT_TRUE(claim["success"].get<bool>());
    // A repeat under the same id is answered with the stored success, not with a refusal, so a
    // client that missed the reply still learns what it got.
    EXPECT_EQ(server.Send("buy_labor_package", me, {{"pid", 17}, {"request_id", request}}), claim);
    EXPECT_FALSE(server.Send("buy_labor_package", me, {{"pid", 17}})["success"].get<bool>());
    // One item after three requests: the claim, its repeat and the refused second claim.
    EXPECT_EQ(server.Items(me, 2), 1);
    EXPECT_EQ(server.GameInit(me)["ev_labor_purchase_list"][0]["pay_id"], 17);
    server.Advance(7 * 86'400); // the next run: its free package again
    EXPECT_TRUE(server.Send("buy_labor_package", me, {{"pid", 17}})["success"].get<bool>());
}

TEST_F(LiveEventTest, TheSalesPaidPackagesBoughtInTheStoreAreOwnedAndBringTheGiftOnce) {
    server.Install<gameserver::ShopModule>();
    server.Install<gameserver::GachaModule>();
    server.Install<gameserver::CostumeModule>(); // a draw may win a costume
    const std::string me = server.NewAccount(45, 0);
    server.Advance(3 * 86'400);
    // Signs the receipt with the server's own key and the same transaction and product as the
    // request. The signature therefore holds in each call, and a refusal below comes from the
    // product not fitting the package.
    const auto buy = [&](const std::string& product, int pid, const std::string& transaction) {
        const std::string receipt = platform::ReceiptSignature::Sign(
            server.config().receiptKey,
            engine::DumpJson({{"transaction_id", transaction}, {"product_id", product}, {"purchase_time", 1}}));
        return server.Send(
            "store_purchase", me,
            {{"product_id", product}, {"item_id", pid}, {"transaction_id", transaction}, {"receipt", receipt}});
    };
    // Flag 2 asks the capsule machine for the sale's gift, which costs no coins but is due only
    // once the sale's packages are all owned.
    const auto giftDraw = [&] { return server.Send("set_gacha", me, {{"flag", 2}})["success"].get<bool>(); };
    EXPECT_FALSE(buy("dv2_exclusive_899", 21, "t-0")["success"].get<bool>()) << "the price of another package";
    EXPECT_FALSE(buy("dv2_exclusive_199", 17, "t-0")["success"].get<bool>()) << "the free package is not sold";
    // The free package counts towards the gift as well, so it is claimed along with the two bought
    // ones.
    ASSERT_TRUE(server.Send("buy_labor_package", me, {{"pid", 17}})["success"].get<bool>());
    // Package 21 belongs to the 499 product; the same package was refused above with the 899 one,
    // which fits package 22.
    const engine::Json first = buy("dv2_exclusive_499", 21, "t-1");
    ASSERT_TRUE(first["success"].get<bool>()) << first.dump();
    EXPECT_EQ(first["result"]["credited"], 500);
    EXPECT_FALSE(giftDraw()) << "two of three packages";
    ASSERT_TRUE(buy("dv2_exclusive_899", 22, "t-2")["success"].get<bool>());
    // The account began with 0 coins and the first purchase credited 500, so 1200 came with the
    // rest. Coins and items are read before the gift is drawn, since a draw adds prizes of its
    // own.
    EXPECT_EQ(server.Column(me, "coin"), 1700);
    EXPECT_EQ(server.Items(me, 6), 2);
    EXPECT_EQ(server.GameInit(me)["ev_labor_purchase_list"].size(), 3u);
    EXPECT_TRUE(giftDraw());
    EXPECT_FALSE(giftDraw()) << "the gift is taken once";
}

TEST_F(LiveEventTest, ANoticesRewardIsPaidOnceThenTheNoticeIsNoLongerSent) {
    const std::string me = server.NewAccount(5, 0);
    ASSERT_EQ(server.GameInit(me)["notice"].size(), 1u);
    // Notice 2 is not among those sent to this account, so it has no reward to give.
    EXPECT_FALSE(server.Send("set_notice_reward", me, {{"nid", 2}})["success"].get<bool>());
    ASSERT_TRUE(server.Send("set_notice_reward", me, {{"nid", 1}})["success"].get<bool>());
    EXPECT_FALSE(server.Send("set_notice_reward", me, {{"nid", 1}})["success"].get<bool>());
    // The refused second claim left the 50 coins as they were.
    EXPECT_EQ(server.Column(me, "coin"), 50);
    EXPECT_TRUE(server.GameInit(me)["notice"].empty());
}

// The length of the absence picks the reward: five days away bring the one-day offer, eight days
// the path of seven daily rewards. Both are checked on one account, so the offer must be finished
// before the longer absence starts.
TEST_F(LiveEventTest, AbsencesBringTheWelcomeBackOfferOrTheSevenDayPath) {
    const std::string me = server.NewAccount(10, 0);
    EXPECT_EQ(server.GameInit(me)["welcomeback"]["remain_time"], 0) << "a first start is no return";
    EXPECT_FALSE(server.Send("set_ev_welcomeback_reward", me)["success"].get<bool>());

    server.Advance(5 * 86'400);
    // The offer stands for one day, in seconds.
    EXPECT_EQ(server.GameInit(me)["welcomeback"]["remain_time"], 86'400);
    ASSERT_TRUE(server.Send("set_ev_welcomeback_reward", me)["success"].get<bool>());
    EXPECT_FALSE(server.Send("set_ev_welcomeback_reward", me)["success"].get<bool>());
    const engine::Json offer = server.GameInit(me)["welcomeback"];
    EXPECT_EQ(offer["remain_time"], 0) << "claimed";
    // Either reward may come in either place, so each is checked against both ids and not against
    // a fixed order.
    for (const char* reward : {"reward_1", "reward_2"})
        EXPECT_TRUE(offer[reward] == 10 || offer[reward] == 17) << "the popup's own rewards: " << offer.dump();
    EXPECT_EQ(server.Column(me, "coin"), 0) << "unlimited lives and the turtle buff are the device's";

    // Five days away were not enough for the path, so there is nothing to tell yet.
    EXPECT_TRUE(server.Send("get_dormant_info", me)["result"].empty());
    server.Advance(8 * 86'400);
    // The game start is sent for its effect on the server, which sees the return here; its reply
    // is not needed.
    server.GameInit(me);
    engine::Json path = server.Send("get_dormant_info", me)["result"];
    ASSERT_EQ(path["rewardInfo"].size(), 7u);
    EXPECT_EQ(path["days_num"], 1);
    EXPECT_EQ(path["can_receive"], 1);
    ASSERT_TRUE(server.Send("set_claim_dormant", me)["success"].get<bool>());
    EXPECT_FALSE(server.Send("set_claim_dormant", me)["success"].get<bool>()) << "one day's reward a day";
    EXPECT_EQ(server.Items(me, 2), 1);
    // The claim moves the path on to day 2 at once, but can_receive stays 0 until a day has
    // passed. A client must therefore look at both values.
    path = server.Send("get_dormant_info", me)["result"];
    EXPECT_EQ(path["days_num"], 2);
    EXPECT_EQ(path["can_receive"], 0);
    server.Advance(86'400);
    // A day later the second reward, item 3, can be taken without another game start.
    EXPECT_TRUE(server.Send("set_claim_dormant", me)["success"].get<bool>());
    EXPECT_EQ(server.Items(me, 3), 1);
}

TEST_F(LiveEventTest, TheFirstClearOfTheLastBallOpensTheBoxOnceAndCreditsWhatTheServerKeeps) {
    server.Install<gameserver::PlayModule>();
    server.Install<gameserver::TreasureModule>();
    const std::string me = server.NewAccount(50, 10);
    // The balls before the last are cleared in order and succeed without a box.
    for (int ball = 1; ball <= 4; ++ball) {
        const engine::Json reply = server.Send("game_end_tbox", me, {{"gid", ball}, {"result", "success"}});
        ASSERT_TRUE(reply["success"].get<bool>());
        // Both keys are tested because a plain clear may leave out result, and reading a missing
        // key of a constant JSON object is undefined.
        EXPECT_FALSE(reply.contains("result") && reply["result"].contains("rewardInfo"))
            << "no box after ball " << ball;
    }
    const std::string request = RequestId();
    const engine::Json box =
        server.Send("game_end_tbox", me, {{"gid", 5}, {"result", "success"}, {"request_id", request}});
    ASSERT_TRUE(box["success"].get<bool>());
    // The shipped box: 200 coins, an hour of unlimited lives, two punch guns, half an hour of the medal buff.
    EXPECT_EQ(box["result"]["rewardInfo"], (engine::Json::array({{{"reward_type", 9}, {"reward_value", "200"}},
                                                                 {{"reward_type", 11}, {"reward_value", "3600"}},
                                                                 {{"reward_type", 2}, {"reward_value", "2"}},
                                                                 {{"reward_type", 13}, {"reward_value", "1800"}}})));
    // 10 coins at the start and 200 from the box. Of the four rewards the coins and the item are
    // found in the account; the lives and the buff are timed and only told in the reply.
    EXPECT_EQ(server.Column(me, "coin"), 210);
    EXPECT_EQ(server.Items(me, 2), 2);
    // The column holds the next ball to play, so clearing ball 5 leaves 6.
    EXPECT_EQ(server.Column(me, "game_level_tbox"), 6);

    // The same request again answers the same box and pays nothing; a replay of the ball opens none.
    EXPECT_EQ(server.Send("game_end_tbox", me, {{"gid", 5}, {"result", "success"}, {"request_id", request}}), box);
    // Without the request id this is a new play of a ball already cleared: it succeeds, but earns
    // nothing.
    const engine::Json replay = server.Send("game_end_tbox", me, {{"gid", 5}, {"result", "success"}});
    ASSERT_TRUE(replay["success"].get<bool>());
    EXPECT_FALSE(replay.contains("result") && replay["result"].contains("rewardInfo"));
    EXPECT_EQ(server.Column(me, "coin"), 210);

    // Below the road's level there is no box.
    const std::string below = server.NewAccount(20, 0);
    // The same five clears at level 20 where level 50 had its box; coins left at 0 show that none
    // was paid.
    for (int ball = 1; ball <= 5; ++ball) server.Send("game_end_tbox", below, {{"gid", ball}, {"result", "success"}});
    EXPECT_EQ(server.Column(below, "coin"), 0);
}

} // namespace
