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

// Drives a set of table tests in which each row pairs a call to an event builder with the upload
// that call must produce. Check walks a table from top to bottom, hands the row's send function to
// SendOne, and passes the event that comes back to ExpectUploaded with the row's expectations.
// Rows work on shared game state, and Check itself puts nothing back between them. A row that
// empties or extends a list therefore stands last in its table, and one special pack row counts on
// what the row before it sent.
struct CatalogueRow {
    const char* label;
    // Held as a function so that the setup runs when the row's turn comes, not while the table is
    // built. Otherwise a later row's change, such as a cleared item list, would already be in
    // force for the first row.
    std::function<void()> send;   // sets up what the row needs beyond the fixture, then calls the builder
    // Written exactly as the builder spells it, including names such as
    // fisrst_costume_completed_m. Changing the spelling here alone makes the row fail.
    const char* name;             // as uploaded (lower case)
    // Quoting is part of the expectation: price_in_dollar is the text "4.99", while level_number
    // is the bare number 42. Line breaks between members are only JSON whitespace.
    const char* params;           // JSON object text, keys in order
    // Names the parameters sent as floating numbers. The list is needed because 3.0 and 3 are
    // equal as numbers: stage_number is floating in level_started but whole in item_ingame_used_m.
    // An unquoted number with a decimal point in params belongs here too.
    std::vector<std::string> floats;
    // No value and a value of zero are different results: level_started expects std::nullopt,
    // level_cleared expects 0.0.
    std::optional<double> value;  // none: the event has no value to sum
};

// gtest builds a new object of this class for each test, but G::coinPurchaseInfo is static data
// outside that object, so a row's change to it is not undone by leaving the row.
class CatalogueTest : public CatalogueFixture {
protected:
    // Takes the rows in table order, and that order matters wherever one row's setup or event
    // leaves something behind for the next.
    void Check(const std::vector<CatalogueRow>& rows) {
        for (const CatalogueRow& row : rows) {
            // Puts the row's label into failure messages raised during this pass. Without it a
            // failure would not tell which row broke, since the rows share the call below.
            SCOPED_TRACE(row.label);
            // The event is sent first and compared afterwards, one upload per row. A failed gtest
            // expectation does not throw by default, so the remaining rows still run and report.
            ExpectUploaded(SendOne(row.send), row.name, row.params, row.floats, row.value);
        }
    }
    // Static so that the rows' lambdas, which capture nothing, can call it without a test object.
    static FacebookManager& fb() { return social(); }
    // Makes draw results whose type and amount both differ from one entry to the next, so a
    // swapped field or a wrong order shows in the joined text. A count of 0 gives an empty list.
    static std::vector<GachRewardList> Rewards(int count) {
        std::vector<GachRewardList> rewards;
        // Counting from 1 gives types 31, 32 and 33 with amounts 1, 2 and 3 for Rewards(3), which
        // the coin draw reports as "Type 31+1 and Type 32+2 and Type 33+3".
        for (int i = 1; i <= count; ++i) rewards.push_back({0, 30 + i, i});
        return rewards;
    }
    // Stands in for the record kept when a purchase begins. The price is text because the events
    // report it as text; builders that need an amount work it out from there, as in 10.00 - 4.99 =
    // 5.01.
    static void Snapshot(int coin, const char* price) {
        // emplace drops a snapshot left by an earlier row and builds a new one, so repeated calls
        // never mix old and new fields.
        G::coinPurchaseInfo.emplace(coin, price, 2, "CLICK", false);
    }
};

// ---- level play ----
TEST_F(CatalogueTest, LevelPlayEvents) {
    // The arguments 5 and 3 come back as number_of_moves_left. On the same state the start event
    // reports 5 lives and the clear and fail events 4, so the two figures must not be levelled
    // out. Level 42 lies in the first fifty, hence level_range_50 is 1.0.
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
    // The average price, 10.0 over 3 purchases, is a floating number here but the text "3.3" in
    // the league event, so the two expectations cannot be copied across. The value to sum is the
    // coin balance, 1200.
    Check({
        {"the status without item rows counts them as 0",
         [] {
             // Replaces the whole list with one row, item 2 with a count of 4. The punch gun then
             // reports 4 and the other seven counts must still be sent, as 0.
             user().myItemList = {{2, 4}};
             fb().SendAppEventPlayerState();
         },
         "daily_player_status_m_1", R"({"player_uid":"4321","player_logged_in_as":"Guest","platform":"Android","player_app_version":1,"player_coin_balance_before_event":1200,"player_total_spent_in_dollar":10.0,"player_total_purchase_count":3,"player_average_price_per_purchase":3.3332999,"player_days_since_install":40,"player_days_since_last_purchase":5,"player_days_since_last_login":1,"player_level_highest_playable":77,"player_language":"UNKNOWN","player_country":"","player_number_of_game_firends":0,"did_player_ever_pay":"YES","count_stars_earned_in_total":150,"player_item_remains_punchgun":4,"player_item_remains_sandshovel":0,"player_item_remains_dart":0,"player_item_remains_netgun":0,"player_item_remains_scissors":0,"player_item_remains_start_plus3move":0,"player_item_remains_start_ufo":0,"player_item_remains_start_turtle":0})", {"player_total_spent_in_dollar", "player_average_price_per_purchase"}, 1200.0},
    });
}

// ---- items, boosters and moves ----
TEST_F(CatalogueTest, ItemBoosterAndMoveEvents) {
    // Using an item reports the count after use: two punch guns become 1. The booster event keeps
    // the owned count, 6. Items are looked up by the number passed, not by the label: id 99 gives
    // price 0 and count 0 although darts are owned, and the count does not drop to -1. The move
    // pack's balance before the event adds its price back, 1200 + 10 = 1210.
    Check({
        {"an in-level item used", [] { fb().SendAppEventItemUSED("Ingame Item - Punch Gun", 2); },
         "item_ingame_used_m", R"({"item_type":"Ingame Item - Punch Gun","player_uid":"4321","item_price_in_coin":20,"platform":"Android","player_vip_tier":"VIP 2","player_logged_in_as":"Guest","where":"Etc","level_play_type":"Normal Level","level_number":42,"stage_number":3,"is_party_time":0,"number_of_this_item_after_used":1,"number_of_items_already_used":0,"is_timed_buff_applied":"NO","player_life_remains":4,"number_of_moves_given":0,"number_of_moves_left":0})", {}, 20.0},
        {"an item without catalogue or owned row counts as 0", [] { fb().SendAppEventItemUSED("Ingame Item - Dart", 99); },
         "item_ingame_used_m", R"({"item_type":"Ingame Item - Dart","player_uid":"4321","item_price_in_coin":0,"platform":"Android","player_vip_tier":"VIP 2","player_logged_in_as":"Guest","where":"Etc","level_play_type":"Normal Level","level_number":42,"stage_number":3,"is_party_time":0,"number_of_this_item_after_used":0,"number_of_items_already_used":0,"is_timed_buff_applied":"NO","player_life_remains":4,"number_of_moves_given":0,"number_of_moves_left":0})", {}, 0.0},
        {"a move pack purchase starts", [] { fb().SendAppEventItemSpend("OutOfMove plus 5"); }, "item_spend_m_1",
         R"({"player_hvuid":"4321","player_uid":"4321","level_info":42,"when":"Gold trophy challenge",
             "is_rewarded_by_ad":"NO","item_id":"OutOfMove plus 5"})",
         {}, 0.0},
        {"an item bought", [] { fb().SendAppEventItemBuy("Punch gun"); }, "crystal_trophy_item_buy_m",
         R"({"player_uid":"4321","level_info":42,"when":"Gold trophy challenge","item_id":"Punch gun"})", {}, 0.0},
        {"a move pack bought", [] { fb().SendAppEventMovePurchase(); }, "move_pack_purchased_m", R"({"player_uid":"4321","item_price_in_coin":10,"purchase_count_including_this":0,"where":"Etc","level_play_type":"Normal Level","level_number":42,"stage_number":3,"platform":"Android","player_vip_tier":"VIP 2","player_logged_in_as":"Guest","is_party_time":0,"player_life_remains":4,"player_coin_balance_before_event":1210,"count_already_spent_inagame_item":0,"count_already_spent_booster":0,"player_days_since_last_purchase":5,"is_timed_buff_applied":"NO","is_this_level_ever_cleared":"YES"})", {}, 10.0},
        {"a booster used", [] { fb().SendAppEventBoosterUSED("Start Ufo", 6); }, "booster_used_m", R"({"item_type":"Start Ufo","player_uid":"4321","item_price_in_coin":60,"platform":"Android","player_vip_tier":"VIP 2","player_logged_in_as":"Guest","where":"Ingame - Level","level_play_type":"Normal Level","level_number":42,"stage_number":3,"is_party_time":0,"number_of_this_item_after_used":6,"is_timed_buff_applied":"NO","player_life_remains":4})", {}, 60.0},
        {"the league joined", [] { fb().SendAppEventChampLeagueJoined(); }, "champ_league_joined_m", R"({"player_uid":"4321","player_logged_in_as":"Guest","platform":"Android","player_vip_tier":"VIP 2","player_coin_balance_before_event":1200,"player_total_spent_in_dollar":10.0,"player_total_purchase_count":3,"player_average_price_per_purchase":"3.3","player_days_since_install":40,"player_days_since_last_purchase":5,"player_days_since_last_login":1,"player_level_highest_playable":77,"player_stage_highest_playable":6,"player_booster_remains_3move":8,"player_booster_remains_ufo":6,"player_booster_remains_turtle":7,"player_ingame_item_remains_punchgun":2,"player_ingame_item_remains_sandshovel":3,"player_ingame_item_remains_dart":4,"player_ingame_item_remains_netgun":5,"player_ingame_item_remains_scissors":9})", {"player_total_spent_in_dollar"}, 0.0},
        {"the league joined without item rows",
         [] {
             // Empties the list but keeps the user record, so all eight remaining counts fall to
             // 0. The row above needs the full list, so this one has to follow it.
             user().myItemList.clear();
             fb().SendAppEventChampLeagueJoined();
         },
         "champ_league_joined_m", R"({"player_uid":"4321","player_logged_in_as":"Guest","platform":"Android","player_vip_tier":"VIP 2","player_coin_balance_before_event":1200,"player_total_spent_in_dollar":10.0,"player_total_purchase_count":3,"player_average_price_per_purchase":"3.3","player_days_since_install":40,"player_days_since_last_purchase":5,"player_days_since_last_login":1,"player_level_highest_playable":77,"player_stage_highest_playable":6,"player_booster_remains_3move":0,"player_booster_remains_ufo":0,"player_booster_remains_turtle":0,"player_ingame_item_remains_punchgun":0,"player_ingame_item_remains_sandshovel":0,"player_ingame_item_remains_dart":0,"player_ingame_item_remains_netgun":0,"player_ingame_item_remains_scissors":0})", {"player_total_spent_in_dollar"}, 0.0},
    });
}

// ---- coins and purchases ----
TEST_F(CatalogueTest, CoinAndPurchaseEvents) {
    // The funnel and the credited purchase report totals as they were before the purchase: with a
    // 4.99 snapshot, 10.00 becomes 5.01 and 3 payments become 2. Only the credited purchase sums
    // its price; the funnel and special pack rows sum 0.0.
    Check({
        {"the funnel's buy tap",
         [] {
             // Must come before the builder call, which takes from the snapshot both
             // price_in_dollar and the amount subtracted from the total spent.
             Snapshot(1200, "4.99");
             // Step 2 is the one reported as "Clicked Purchase Button".
             fb().SendAppEventPurchaseFunnel(2, false);
         },
         "purchase_funnel_conversion_rate", R"({"purchase_step_reached":"Clicked Purchase Button","type_of_popup":"Regular Coin Store","player_uid":"4321","time_stamp_day":"Wednesday","time_stamp_time_in_a_day":"23:30","player_coin_balance_before_event":1200,"player_life_remains":4,"player_total_spent_in_dollar":5.01,"player_total_purchase_count":2,"player_days_since_last_purchase":5,"player_level_highest_playable":77,"player_range_50_highest_playable":2.0,"price_in_dollar":"4.99","needed_currency_for_what":"N/A","where":"Etc","did_click_more_product":"NO","position_in_the_list":0,"product_type":"Bundle Pack","product_type_specific":"","is_on_sale_product":"NO","device_platform":"Android"})", {"player_total_spent_in_dollar", "player_range_50_highest_playable"}, 0.0},
        {"a credited purchase",
         [] {
             // The builder below receives no coins or price as arguments, so how_many_coin 1200
             // and the summed 4.99 can only come from this snapshot.
             Snapshot(1200, "4.99");
             fb().SendAppEventPlayerCoinPurchase(false);
         },
         "purchases", R"({"player_uid":"4321","time_stamp_day":"Wednesday","time_stamp_time_in_a_day":"23:30","player_coin_balance_before_event":1200,"player_life_remains":4,"player_total_spent_in_dollar":5.01,"player_total_purchase_count":2,"player_days_since_last_purchase":5,"player_level_highest_playable":77,"player_range_50_highest_playable":2.0,"how_many_coin":1200,"price_in_dollar":"4.99","needed_currency_for_what":"N/A","where":"Etc","did_click_more_product":"NO","position_in_the_list":0,"product_id_internal":"","product_type":"Bundle Pack","product_type_specific":"","is_first_time_purchase":"NO","session_time_in_seconds":0,"is_on_sale_product":"NO","device_platform":"Android"})", {"player_total_spent_in_dollar", "player_range_50_highest_playable"}, 4.99},
        {"a failed purchase", [] { fb().SendAppEventIAPFail("HTTP Error 500"); }, "iap_failed_m",
         R"({"user_id":"4321","productid":"","reason":"HTTP Error 500"})", {}, 0.0},
        {"the special pack opens", [] { fb().SendAppEventSpecialPackOpen(); }, "special_pack_popup_opened_m", R"({"user_group":"","player_uid":"4321","platform":"Android"})", {},
         0.0},
        {"a special pack bought",
         [] {
             // A price different from the earlier rows' 4.99 shows that the event reads the
             // current snapshot and not one left over.
             Snapshot(1200, "9.99");
             // The 2 is the position in the list and the 1 the purchase count. As the first
             // special pack sent in this test, it leaves position_order at just "2".
             fb().SendAppEventSpecialPackPurchased(2, 1);
         },
         "special_pack_purchased_m", R"({"time_stamp_day":"Wednesday","time_stamp_time_in_a_day":"23:30","player_uid":"4321","player_coin_balance_before_event":1200,"player_days_since_install":40,"player_days_since_last_login":1,"player_level_highest_playable":77,"stage_number":3,"level_number":42,"session_time_in_seconds":0,"session_count_play":0,"session_count_clear":0,"session_count_fail":0,"needed_currency_for_what":"N/A","how_many_coin":1200,"price_in_dollar":"9.99","product_type":"Bundle Pack","product_type_specific":"","product_id_internal":"","accessed_from_where":"LOBBY_START","position_order":"2","position_in_the_list":2,"user_group":"","platform":"Android","purchase_count":1})", {}, 0.0},
        {"a special pack bought without its snapshot",
         [] {
             // Earlier rows have filled the snapshot, so it is emptied explicitly. The event must
             // still go out, with how_many_coin and price_in_dollar left out altogether instead of
             // sent as 0.
             G::coinPurchaseInfo.reset();
             // The position is added to the one from the row above, so position_order reads "2,2".
             // Run without that row, or placed before it, this expectation would no longer hold.
             fb().SendAppEventSpecialPackPurchased(2, 1);
         },
         "special_pack_purchased_m", R"({"time_stamp_day":"Wednesday","time_stamp_time_in_a_day":"23:30","player_uid":"4321","player_coin_balance_before_event":1200,"player_days_since_install":40,"player_days_since_last_login":1,"player_level_highest_playable":77,"stage_number":3,"level_number":42,"session_time_in_seconds":0,"session_count_play":0,"session_count_clear":0,"session_count_fail":0,"needed_currency_for_what":"N/A","product_type":"Bundle Pack","product_type_specific":"","product_id_internal":"","accessed_from_where":"LOBBY_START","position_order":"2,2","position_in_the_list":2,"user_group":"","platform":"Android","purchase_count":1})", {}, 0.0},
        {"a trophy-challenge purchase", [] { fb().SendAppEventBuyCoinForFacebook("Punch gun"); }, "fb_mobile_purchase",
         R"({"player_uid":"4321","level_info":42,"when":"Gold trophy challenge","item_id":"Punch gun"})", {}, 0.0},
    });
}

// The first purchase: the store's credit leaves the payment count at 1, once per player.
TEST_F(CatalogueTest, TheFirstPurchaseIsReportedWithTheTotalsIncludingIt) {
    // Replaces the fixture's count of 3. The event reports this 1 unchanged, where the ordinary
    // purchase events take one payment off.
    user().pay_count = 1;
    // Kept in hundredths: 499 is reported as 4.99. It equals the price of the purchase itself, so
    // subtracting that price by mistake would show as 0.0.
    user().pay_price = 499;
    // The value to sum is 40.0, the days since install, not the price paid.
    Check({
        {"the first purchase",
         [] {
             // The snapshot's 1200 coins differ on purpose from the 500 passed below, so the
             // expected how_many_coin of 500 shows that the argument is the one reported.
             Snapshot(1200, "4.99");
             // The credit is already in the balance, so the balance before the event is 1200 - 500
             // = 700.
             fb().SendAppEventPlayerFirstPurchase(500, "4.99", 0, false, false);
         },
         "first_time_purchase", R"({"time_stamp_day":"Wednesday","time_stamp_time_in_a_day":"23:30","player_coin_balance_before_event":700,"player_life_remains":4,"player_days_since_install":40,"player_total_spent_in_dollar":4.99,"player_total_purchase_count":1,"player_level_highest_playable":77,"player_range_50_highest_playable":2.0,"how_many_coin":500,"price_in_dollar":"4.99","needed_currency_for_what":"N/A","where":"Etc","position_in_the_list":0,"product_type":"Bundle Pack","product_type_specific":"","product_id_internal":"","is_on_sale_product":"NO","device_platform":"Android","did_click_more_product":"NO","session_time_in_seconds":0,"player_uid":"4321"})", {"player_total_spent_in_dollar", "player_range_50_highest_playable"}, 40.0},
    });
}

// ---- gacha and costumes ----
TEST_F(CatalogueTest, GachaAndCostumeEvents) {
    // Owned cards are listed as type:count with " / " after every entry, the last one included, so
    // the trailing separator belongs to the expected text. The coin draw sums its price, 300; the
    // free draw sums 0.0.
    Check({
        {"the gacha popup opens", [] { fb().SendAppEventGachaPopup("0. Popup Opened", 1, true); }, "gacha_popup_m",
         R"({"player_uid":"4321","player_level_highest_playable":77,"step":"0. Popup Opened",
             "did_player_ever_pay":"YES","player_how_many_card":"31:5 / 32:10 / ","is_free_gacha_on":1})",
         {}, 1.0},
        {"a free draw", [] { fb().SendAppEventGachaRewardFree(Rewards(1)); }, "gacha_reward_free_m", R"({"player_uid":"4321","player_level_highest_playable":77,"did_player_ever_pay":"YES","player_how_many_card":"31:5 / 32:10 / ","gacha_reward_specific":"Type 31+1","free_gacha_use_total_count":0,"player_minutes_since_session_start":0})", {}, 0.0},
        {"a coin draw", [] { fb().SendAppEventGachaReward(300, "Gacha Popup", Rewards(3)); }, "gacha_reward_coin_m",
         R"({"player_uid":"4321","player_level_highest_playable":77,"did_player_ever_pay":"YES","player_how_many_card":"31:5 / 32:10 / ","gacha_reward_specific":"Type 31+1 and Type 32+2 and Type 33+3","coin_gacha_use_total_count":0,"price_in_coin":300,"player_minutes_since_session_start":0,"is_first_time_coin_gacha":"YES"})", {}, 300.0},
        {"the first complete costume",
         [] { fb().SendAppEventCostumeFirstMax(32, &*NetworkManager::Instance()->costumeInfo); },
         "fisrst_costume_completed_m", R"({"player_uid":"4321","player_level_highest_playable":77,"did_player_ever_pay":"YES","player_how_many_card":"31:5 / 32:10 / ","completed_costume_type":"Strape","days_since_first_gacha":0,"free_gacha_use_total_count":0,"coin_gacha_use_total_count":0,"gacha_use_total_count":0})", {}, 0.0},
        {"a costume without a catalogue row counts no cards",
         [] {
             // Adds an owned costume of type 34 that the catalogue does not know. It stays in the
             // card list, but as "34:0", and the 7 stored here does not appear. The rows above
             // expect a list without 34, so this one comes last.
             NetworkManager::Instance()->costumeInfo->myCostumeList.push_back({34, 7, 0});
             // Claims costume 31, which the catalogue does know, so the name "Alice" still
             // resolves while the unknown 34 sits in the same list.
             fb().SendAppEventCostumeEffect(31);
         },
         "costume_effect_claim_m", R"({"player_uid":"4321","player_level_highest_playable":77,"did_player_ever_pay":"YES","player_how_many_card":"31:5 / 32:10 / 34:0 / ","effect_claim_record":"","days_since_first_gacha":0,"which_costume":"Alice","did_player_change_costume":"No","did_player_ever_change_costume":"Not Possible"})", {}, 1.0},
    });
}

// ---- coins earned and consumed ----
TEST_F(CatalogueTest, CoinsEarnedAndConsumed) {
    // Three ways to get the balances around an event from a record of 1200. A reward not yet
    // recorded counts forward, 1200 to 1700. Bought coins already recorded count back, 200 to
    // 1200. Spent coins already taken off are added back, 1260 to 1200.
    Check({
        {"a league reward not yet in the record", [] { fb().SendAppEventCoinEarned(500, "Legue Reward", true, false); },
         "coin_earned_m_1", R"({"player_uid":"4321","player_coin_balance_before_event":1200,"player_coin_balance_after_event":1700,"player_life_remains":4,"player_total_spent_in_dollar":10.0,"player_total_purchase_count":3,"player_days_since_install":40,"player_days_since_last_login":1,"player_level_highest_playable":77,"player_stage_highest_playable":6,"how_many_coin":500,"earned_by":"Legue Reward","platform":"Android","player_vip_tier":"VIP 2"})", {"player_total_spent_in_dollar"}, 500.0},
        {"coins bought with real money",
         [] {
             // The price equals everything the player has spent, so the total before the purchase
             // comes to exactly 0.0 while the payment count still goes from 3 to 2.
             Snapshot(1200, "10.00");
             // The 1000 passed here is what gets reported and summed, not the snapshot's 1200. The
             // flags are the reverse of the league reward's, and the balance is worked backwards:
             // 1200 - 1000 = 200.
             fb().SendAppEventCoinEarned(1000, "Purchased with Real Money", false, true);
         },
         "coin_earned_m_1", R"({"player_uid":"4321","player_coin_balance_before_event":200,"player_coin_balance_after_event":1200,"player_life_remains":4,"player_total_spent_in_dollar":0.0,"player_total_purchase_count":2,"player_days_since_install":40,"player_days_since_last_login":1,"player_level_highest_playable":77,"player_stage_highest_playable":6,"how_many_coin":1000,"earned_by":"Purchased with Real Money","platform":"Android","player_vip_tier":"VIP 2"})", {"player_total_spent_in_dollar"}, 1000.0},
        {"punch guns bought in bundle 3",
         [] {
             // The pack text ends in a bracket followed by a quote, which would close a plain raw
             // string early; that is why the expected JSON below uses the j delimiter. Spending
             // coins is no payment, so the total spent stays 10.0 and the count 3. The enum value
             // is reported by its name, "PUNCH_GUN".
             fb().SendAppEventConsumeCoin(60, "In-Game Item", "Punch-gun Pack 3 : 10 Items(2)",
                                          COIN_CONSUME_SUBCATEGORY::PUNCH_GUN);
         },
         "coin_consumed_m_1", R"j({"player_uid":"4321","platform":"Android","player_vip_tier":"VIP 2","player_total_spent_in_dollar":10.0,"player_total_purchase_count":3,"stage_number":3,"level_number":42,"player_coin_balance_before_event":1260,"player_coin_balance_after_event":1200,"player_life_remains":4,"is_this_level_ever_cleared":"YES","category":"In-Game Item","sub_category":"PUNCH_GUN","coin_consumed_specific_type":"Punch-gun Pack 3 : 10 Items(2)","how_many_coin":60,"where":"Etc","level_play_type":"Normal Level","session_time_in_seconds":0,"session_count_play":0,"session_count_clear":0,"session_count_fail":0,"is_party_time":0})j", {"player_total_spent_in_dollar"}, 60.0},
    });
}

} // namespace
