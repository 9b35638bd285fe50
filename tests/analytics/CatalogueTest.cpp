// The catalogue's level, player, item, coin, purchase and gacha events, each sent by its
// builder on the one fixture game state and read back as the in-house uploader recorded it:
// name, parameters in order, floating kinds and the value to sum.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "CatalogueFixture.h"
#include "analytics/events/InitialLaunchFunnelManager.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "economy/LifeManager.h"
#include "server/NetworkManager.h"
#include "social/FacebookManager.h"

namespace {

using engine::Json;
using testing_support::CatalogueFixture;
using testing_support::UploadedEvent;
using G = GameGlobalData;

struct Row {
    const char* label;
    std::function<void()> send;   // sets up what the row needs beyond the fixture, then calls the builder
    const char* name;             // as uploaded (lower case)
    const char* params;           // JSON object text, keys in order
    std::vector<std::string> floats;
    std::optional<double> value;  // none: the event has no value to sum
};

class CatalogueTest : public CatalogueFixture {
protected:
    void Check(const std::vector<Row>& rows) {
        for (const Row& row : rows) {
            SCOPED_TRACE(row.label);
            const UploadedEvent event = SendOne(row.send);
            EXPECT_EQ(event.name, row.name);
            const Json expected = Json::parse(row.params);
            EXPECT_EQ(event.params, expected) << "uploaded: " << event.params.dump();
            Json hints = Json::object();
            for (const std::string& key : row.floats) hints[key] = "float";
            EXPECT_EQ(event.typeHints, hints);
            EXPECT_EQ(event.hasValueToSum, row.value.has_value());
            EXPECT_EQ(event.valueToSum, Json(row.value.value_or(0.0)));
        }
    }
    static FacebookManager& fb() { return social(); }
    static std::vector<GachRewardList> Rewards(int count) {
        std::vector<GachRewardList> rewards;
        for (int i = 1; i <= count; ++i) rewards.push_back({0, 30 + i, i});
        return rewards;
    }
    static void Snapshot(int coin, const char* price) {
        G::coinPurchaseInfo.emplace(coin, price, 2, "CLICK", false);
    }
};

// ---- level play ----
TEST_F(CatalogueTest, LevelPlayEvents) {
    Check({
        {"a level starts", [] { fb().SendAppEventLevelStart(); }, "level_started",
         R"({"level_range_50":1.0,"level_number":42,"level_play_type":"Normal","level_game_mode":"Normal",
             "stage_number":3.0,"number_of_boosters_used":0,"device_platform":"Android","previously_fail_count":-1,
             "player_life_remains":5,"player_days_since_install":40})",
         {"level_range_50", "stage_number"}, std::nullopt},
        {"a level is cleared", [] { fb().SendAppEventLevelClear(5); }, "level_cleared",
         R"({"level_range_50":1.0,"level_number":42,"level_play_type":"Normal","level_game_mode":"Normal",
             "device_platform":"Android","previously_fail_count":-1,"playtime_in_seconds":0,"number_of_moves_left":5,
             "number_of_items_used":0,"number_of_boosters_used":0,"number_of_move_purchased":0,
             "player_life_remains":4,"player_uid":"4321"})",
         {"level_range_50"}, 0.0},
        {"a level is failed", [] { fb().SendAppEventLevelFail(3); }, "level_failed",
         R"({"level_range_50":1.0,"level_number":42,"level_play_type":"Normal","level_game_mode":"Normal",
             "device_platform":"Android","previously_fail_count":-1,"playtime_in_seconds":0,"number_of_moves_left":3,
             "number_of_items_used":0,"number_of_boosters_used":0,"number_of_move_purchased":0,
             "player_life_remains":4,"player_uid":"4321"})",
         {"level_range_50"}, 0.0},
        {"a level cleared with move packs", [] { fb().SendAppEventLevelClearedUsingMove(); },
         "level_cleared_usingmove5_m",
         R"({"stage_number":3,"level_number":42,"is_hard_level":0,"buy_number":0,"is_treasure":0,"player_uid":"4321",
             "time_stamp_day":"Wednesday","time_stamp_time_in_a_day":"23:30","is_party_time":0})",
         {}, 0.0},
    });
}

// ---- player state ----
TEST_F(CatalogueTest, PlayerStateEvents) {
    Check({
        {"the status without item rows counts them as 0",
         [] {
             user().myItemList = {{2, 4}};
             fb().SendAppEventPlayerState();
         },
         "daily_player_status_m_1", "{}", {}, 1200.0},
    });
}

// ---- items, boosters and moves ----
TEST_F(CatalogueTest, ItemBoosterAndMoveEvents) {
    Check({
        {"an in-level item used", [] { fb().SendAppEventItemUSED("Ingame Item - Punch Gun", 2); },
         "item_ingame_used_m", "{}", {}, 20.0},
        {"an item without catalogue or owned row counts as 0", [] { fb().SendAppEventItemUSED("Ingame Item - Dart", 99); },
         "item_ingame_used_m", "{}", {}, 0.0},
        {"a move pack purchase starts", [] { fb().SendAppEventItemSpend("OutOfMove plus 5"); }, "item_spend_m_1",
         R"({"player_hvuid":"4321","player_uid":"4321","level_info":42,"when":"Gold trophy challenge",
             "is_rewarded_by_ad":"NO","item_id":"OutOfMove plus 5"})",
         {}, 0.0},
        {"an item bought", [] { fb().SendAppEventItemBuy("Punch gun"); }, "crystal_trophy_item_buy_m",
         R"({"player_uid":"4321","level_info":42,"when":"Gold trophy challenge","item_id":"Punch gun"})", {}, 0.0},
        {"a move pack bought", [] { fb().SendAppEventMovePurchase(); }, "move_pack_purchased_m", "{}", {}, 10.0},
        {"a booster used", [] { fb().SendAppEventBoosterUSED("Start Ufo", 6); }, "booster_used_m", "{}", {}, 60.0},
        {"the league joined", [] { fb().SendAppEventChampLeagueJoined(); }, "champ_league_joined_m", "{}", {}, 0.0},
        {"the league joined without item rows",
         [] {
             user().myItemList.clear();
             fb().SendAppEventChampLeagueJoined();
         },
         "champ_league_joined_m", "{}", {}, 0.0},
    });
}

// ---- coins and purchases ----
TEST_F(CatalogueTest, CoinAndPurchaseEvents) {
    Check({
        {"the funnel's buy tap",
         [] {
             Snapshot(1200, "4.99");
             fb().SendAppEventPurchaseFunnel(2, false);
         },
         "purchase_funnel_conversion_rate", "{}", {}, 0.0},
        {"a credited purchase",
         [] {
             Snapshot(1200, "4.99");
             fb().SendAppEventPlayerCoinPurchase(false);
         },
         "purchases", "{}", {}, 4.99},
        {"a failed purchase", [] { fb().SendAppEventIAPFail("HTTP Error 500"); }, "iap_failed_m",
         R"({"user_id":"4321","productid":"","reason":"HTTP Error 500"})", {}, 0.0},
        {"the special pack opens", [] { fb().SendAppEventSpecialPackOpen(); }, "special_pack_popup_opened_m", "{}", {},
         0.0},
        {"a special pack bought",
         [] {
             Snapshot(1200, "9.99");
             fb().SendAppEventSpecialPackPurchased(2, 1);
         },
         "special_pack_purchased_m", "{}", {}, 0.0},
        {"a special pack bought without its snapshot",
         [] {
             G::coinPurchaseInfo.reset();
             fb().SendAppEventSpecialPackPurchased(2, 1);
         },
         "special_pack_purchased_m", "{}", {}, 0.0},
        {"a trophy-challenge purchase", [] { fb().SendAppEventBuyCoinForFacebook("Punch gun"); }, "fb_mobile_purchase",
         R"({"player_uid":"4321","level_info":42,"when":"Gold trophy challenge","item_id":"Punch gun"})", {}, 0.0},
    });
}

// The first purchase: the store's credit leaves the payment count at 1, once per player.
TEST_F(CatalogueTest, TheFirstPurchaseIsReportedWithTheTotalsIncludingIt) {
    user().pay_count = 1;
    user().pay_price = 499;
    Check({
        {"the first purchase",
         [] {
             Snapshot(1200, "4.99");
             fb().SendAppEventPlayerFirstPurchase(500, "4.99", 0, false, false);
         },
         "first_time_purchase", "{}", {}, 40.0},
    });
}

// ---- gacha and costumes ----
TEST_F(CatalogueTest, GachaAndCostumeEvents) {
    Check({
        {"the gacha popup opens", [] { fb().SendAppEventGachaPopup("0. Popup Opened", 1, true); }, "gacha_popup_m",
         R"({"player_uid":"4321","player_level_highest_playable":77,"step":"0. Popup Opened",
             "did_player_ever_pay":"YES","player_how_many_card":"31:5 / 32:10 / ","is_free_gacha_on":true})",
         {}, 1.0},
        {"a free draw", [] { fb().SendAppEventGachaRewardFree(Rewards(1)); }, "gacha_reward_free_m", "{}", {}, 0.0},
        {"a coin draw", [] { fb().SendAppEventGachaReward(300, "Gacha Popup", Rewards(3)); }, "gacha_reward_coin_m",
         "{}", {}, 300.0},
        {"the first complete costume",
         [] { fb().SendAppEventCostumeFirstMax(32, &*NetworkManager::Instance()->costumeInfo); },
         "fisrst_costume_completed_m", "{}", {}, 0.0},
        {"a costume without a catalogue row counts no cards",
         [] {
             NetworkManager::Instance()->costumeInfo->myCostumeList.push_back({34, 7, 0});
             fb().SendAppEventCostumeEffect(31);
         },
         "costume_effect_claim_m", "{}", {}, 1.0},
    });
}

// ---- coins earned and consumed ----
TEST_F(CatalogueTest, CoinsEarnedAndConsumed) {
    Check({
        {"a league reward not yet in the record", [] { fb().SendAppEventCoinEarned(500, "Legue Reward", true, false); },
         "coin_earned_m_1", "{}", {}, 500.0},
        {"coins bought with real money",
         [] {
             Snapshot(1200, "10.00");
             fb().SendAppEventCoinEarned(1000, "Purchased with Real Money", false, true);
         },
         "coin_earned_m_1", "{}", {}, 1000.0},
        {"punch guns bought in bundle 3",
         [] {
             fb().SendAppEventConsumeCoin(60, "In-Game Item", "Punch-gun Pack 3 : 10 Items(2)",
                                          COIN_CONSUME_SUBCATEGORY::PUNCH_GUN);
         },
         "coin_consumed_m_1", "{}", {}, 60.0},
    });
}

} // namespace
