// The capsule machines and the closet on the server: prices and waits, cards that make a
// costume wearable, and the worn costume's item once per charge.
#include <gtest/gtest.h>

#include "FeatureServer.h"
#include "gameserver/modules/CostumeModule.h"
#include "gameserver/modules/GachaModule.h"

namespace {

using gameserver_testing::FeatureServer;

// Sends commands through one in-memory account at a time and checks the reply, then the stored
// coins, so a refusal that still took money would show. The two installed modules share one
// server: what a capsule draw wins is what the closet later lets the account wear. Time moves by
// Advance, so waits of hours pass at once.
class GachaTest : public ::testing::Test {
protected:
    GachaTest()
        : gacha(server.Install<gameserver::GachaModule>()), closet(server.Install<gameserver::CostumeModule>()) {
        // A fixed seed makes the draws repeat from run to run.
        gacha.dice().Seed(7);
    }
    // Must stay the first member: members are built in declaration order, and the two references
    // below are bound by installing modules into it.
    FeatureServer server;
    gameserver::GachaModule& gacha;
    gameserver::CostumeModule& closet;
};

TEST_F(GachaTest, DrawsChargeTheirPriceOrWaitAndARefusedDrawChangesNothing) {
    // Level 40 is refused although 500 coins would cover the price, while level 41 below may draw.
    EXPECT_FALSE(server.Send("set_gacha", server.NewAccount(40, 500), {{"flag", 1}})["success"].get<bool>());

    const std::string me = server.NewAccount(41, 100);
    EXPECT_EQ(server.Send("get_gacha_info", me)["is_tutorial"], 1);
    const engine::Json free = server.Send("set_gacha", me, {{"flag", 0}});
    ASSERT_TRUE(free["success"].get<bool>());
    EXPECT_EQ(free["reward"].size(), 1u);
    EXPECT_EQ(free["gacha_remain_time"], 21'600);
    EXPECT_EQ(free["sale_pay_gacha"], 1);
    EXPECT_FALSE(server.Send("set_gacha", me, {{"flag", 0}})["success"].get<bool>()) << "not ready again";

    const engine::Json sale = server.Send("set_gacha", me, {{"flag", 1}});
    ASSERT_TRUE(sale["success"].get<bool>());
    EXPECT_EQ(sale["reward"].size(), 3u);
    // 100 coins less the sale price of 30.
    EXPECT_EQ(server.Column(me, "coin"), 70) << "the sale price right after a free draw";
    // One coin short of the full price, which applies again now that the sale draw is used.
    server.SetColumn(me, "coin", 58);
    EXPECT_FALSE(server.Send("set_gacha", me, {{"flag", 1}})["success"].get<bool>()) << "59 coins needed";
    EXPECT_EQ(server.Column(me, "coin"), 58);
    // Two paid draws were asked for, but the refused one is not counted.
    EXPECT_EQ(server.Send("get_gacha_info", me)["paid_gacha_count"], 1);
    EXPECT_FALSE(server.Send("set_gacha", me, {{"flag", 2}})["success"].get<bool>()) << "no sale gift due";
    EXPECT_FALSE(server.Send("set_gacha", me, {{"flag", "x"}})["success"].get<bool>());

    // Exactly the wait told above, so the draw is ready at the boundary itself and not a second
    // later.
    server.Advance(21'600);
    EXPECT_TRUE(server.Send("set_gacha", me, {{"flag", 0}})["success"].get<bool>());
}

TEST_F(GachaTest, CardsMakeACostumeWearableAndItsItemComesOncePerCharge) {
    // With one row in the pool each capsule must be costume 31, whatever the dice say: 3 capsules
    // of 2 cards give the 6 cards expected below.
    gacha.data().Set(
        {{"start_level", 1},
         {"coin_price", 10},
         {"coin_capsules", 3},
         {"machines", {{"coin", engine::Json::array({{{"reward_id", 31}, {"reward_num", 2}, {"weight", 1}}})}}}});
    const std::string me = server.NewAccount(41, 100);
    EXPECT_FALSE(server.Send("set_wear_costume", me, {{"iid", 31}})["success"].get<bool>()) << "no cards yet";
    ASSERT_TRUE(server.Send("set_gacha", me, {{"flag", 1}})["success"].get<bool>());
    const engine::Json record = server.Send("get_costume_info", me);
    ASSERT_EQ(record["myCostumeList"].size(), 2u);
    EXPECT_EQ(record["myCostumeList"][1]["item_cnt"], 6);

    EXPECT_FALSE(server.Send("set_claim_costume", me, {{"iid", 31}})["success"].get<bool>()) << "not worn";
    ASSERT_TRUE(server.Send("set_wear_costume", me, {{"iid", 31}})["success"].get<bool>());
    // Costume 34 is not in the pool, so the account has no cards of it.
    EXPECT_FALSE(server.Send("set_wear_costume", me, {{"iid", 34}})["success"].get<bool>());
    const engine::Json claim = server.Send("set_claim_costume", me, {{"iid", 31}});
    ASSERT_TRUE(claim["success"].get<bool>());
    EXPECT_EQ(claim["reward"]["reward_1"], 16);
    const engine::Json again = server.Send("set_claim_costume", me, {{"iid", 31}});
    EXPECT_FALSE(again["success"].get<bool>());
    EXPECT_EQ(again["chargeRemainTime"], 21'600) << "a refusal still tells the charge";
}

} // namespace
