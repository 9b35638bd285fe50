/*
 * Hands server options and ad rows to GameDataManager and checks the settings they end up in.
 * Apply replaces the option list and runs PostParseOptionList, which spreads the values over the
 * game globals, the network settings, the device's stored data and several event managers; the ad
 * rows go straight to InitADInfo. For a key that is absent or malformed, the tests tell three
 * outcomes apart: a fixed default, the value stored on the device, or no change. Since all these
 * targets are shared by the whole process, the fixture resets them around each test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "engine/Debug.h"
#include "events/CrossPromotionManager.h"
#include "events/EventSaleManager.h"
#include "events/MetaContentsManager.h"
#include "progression/STMManger.h"
#include "server/NetworkManager.h"
#include "support/EngineHarness.h"

using engine::Debug;
using G = GameGlobalData;

namespace {

class ServerOptionsTest : public ::testing::Test {
protected:
    // Resetting before and after keeps values of earlier tests out and leaves none for later ones.
    // The harness is a member, so it already exists here and still exists in TearDown.
    void SetUp() override { ResetAll(); }
    void TearDown() override { ResetAll(); }
    static void ResetAll() {
        ResetSingletonsForTest();
        G::ResetForTest();
        STMManger::ResetForTest();
    }

    // The list is replaced, not merged: a key from an earlier Apply counts as absent in the next
    // one.
    void Apply(OptionValues::Dictionary options) {
        GameDataManager& manager = *GameDataManager::Instance();
        manager.OptionList = std::move(options);
        manager.PostParseOptionList();
    }

    testing_support::EngineHarness harness;
};

TEST_F(ServerOptionsTest, AnEmptyListResetsTheDefaultedSettingsAndKeepsTheRest) {
    // The values set here differ from the defaults, so a setting that was not reset shows up, such
    // as 5 where 14400 is expected.
    G::GameMaxLevel = 500;
    G::quest_max_level = 1;
    G::ad_coin_feed_time = 5;
    G::beginnerEndLevel = 99;
    G::review_first_level = 12;
    G::listGameStartUpPopupIDs = {4};
    LocalDataManager::Instance()->SetTimeout(33);
    NetworkManager::Instance()->retry = 5;

    Apply({});
    EXPECT_EQ(G::GameMaxLevel, 60);
    // Derived from the maximum level, at 15 levels a stage: 60 / 15 = 4.
    EXPECT_EQ(G::GameMaxStage, 4);
    EXPECT_EQ(G::quest_low_level_limit, 30);
    EXPECT_EQ(G::ad_coin_reward, 1);
    EXPECT_EQ(G::quest_min_level, 7);
    EXPECT_EQ(G::quest_max_level, 225);
    EXPECT_EQ(G::league_rank_refresh_time, 180);
    EXPECT_EQ(G::start_game_connection_time, 3);
    EXPECT_EQ(G::ad_coin_feed_time, 14400);
    EXPECT_EQ(G::leagueStartLevel, 16);
    EXPECT_EQ(G::beginnerEndLevel, 30);
    const NetworkManager& network = *NetworkManager::Instance();
    EXPECT_DOUBLE_EQ(network.timeout, 33.0) << "taken from the device";
    EXPECT_DOUBLE_EQ(network.connectionTimeout, 10.0) << "never stored: the default";
    // This and the next two settings have no default in the pass, so an absent key leaves them as
    // set above.
    EXPECT_EQ(network.retry, 5);
    EXPECT_EQ(G::review_first_level, 12);
    EXPECT_EQ(G::listGameStartUpPopupIDs, std::vector<int>{4});
}

TEST_F(ServerOptionsTest, EachModeReadsItsValues) {
    struct Case {
        const char* key;
        const char* value;
        // Called after the options are applied; it captures nothing and reads the shared settings
        // at that moment.
        std::function<bool()> holds;
    };
    // Keys differ in how they read a value. Stages round up, so level 61 gives 5. Only "1" turns
    // is_on_email on, "true" does not; "2" turns lifeshop_use_frame2 on but stm_use_localpush off.
    // A timeout of 12.5 is used as it is but stored on the device as 12. The promotion link gets a
    // suffix appended. Text where a number is wanted gives the key's default, such as 59 for the
    // gacha price.
    const std::vector<Case> cases = {
        {"MAX_LEVEL", "61", [] { return G::GameMaxLevel == 61 && G::GameMaxStage == 5; }},
        {"MAX_LEVEL", "15", [] { return G::GameMaxLevel == 15 && G::GameMaxStage == 1; }},
        {"MAX_LEVEL", "sixty", [] { return G::GameMaxLevel == 60 && G::GameMaxStage == 4; }},
        {"quest_min_level", "12", [] { return G::quest_min_level == 12; }},
        {"coin_gacha_price", "lots", [] { return G::coin_gacha_price == 59; }},
        {"outofmoveAD_view_per_level", "two", [] { return G::outofmoveAD_view_per_level == 2; }},
        {"coin_gacha_price", "70", [] { return G::coin_gacha_price == 70; }},
        {"is_on_email", "true", [] { return !G::isOnEmailPermission; }},
        {"is_on_email", "1", [] { return G::isOnEmailPermission; }},
        {"lifeshop_use_frame2", "2", [] { return G::useLifeShopFrame2; }},
        {"stm_use_localpush", "2", [] { return !G::stm_use_localpush; }},
        {"stm_start_level", "30", [] { return STMManger::StartLevel == 30; }},
        {"randombox_default", "1:2:3", [] { return G::randombox_default_string == "1:2:3"; }},
        {"starterpack_show_level", "5,10,20", [] { return G::listStarterPackShowLevel == std::vector<int>{5, 10, 20}; }},
        {"one_clear_start_level", "50", [] { return G::oneClearInfo.startLevel.Value() == 50; }},
        {"network_retry", "4", [] { return NetworkManager::Instance()->retry == 4; }},
        {"timeout", "12.5",
         [] { return NetworkManager::Instance()->timeout == 12.5 && LocalDataManager::Instance()->GetTimeout() == 12; }},
        {"hw_share_success", "5",
         [] { return MetaContentsManager::Instance()->hwShareManager.normalSuccessCounter.condition == 5; }},
        {"common_sale_img_url", "https://img.example/sale/",
         [] { return EventSaleManager::Instance()->url == "https://img.example/sale/"; }},
        {"gv_crosspromotion_url_aos", "V",
         [] { return CrossPromotionManager::Instance()->greyfenCrossPromotion.urlAOS == "V&c=pellora"; }},
        {"gv_crosspromotion_level", "soon",
         [] { return CrossPromotionManager::Instance()->greyfenCrossPromotion.level == 50; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.value);
        // Some keys occur in several rows, so without a reset a value could be left over from the
        // row before: "sixty" has to give 60 by itself, not by what came earlier.
        ResetAll();
        Apply({{c.key, c.value}});
        EXPECT_TRUE(c.holds());
    }
}

TEST_F(ServerOptionsTest, AnEmptyStoreLinkLeavesTheLinkAsItIs) {
    // Set beforehand, so the test can see that an empty option neither clears the link nor stores
    // the bare suffix.
    CrossPromotionManager::Instance()->greyfenCrossPromotion.urlAOS = "kept";
    Apply({{"gv_crosspromotion_url_aos", ""}, {"gv_crosspromotion_img", ""}});
    EXPECT_EQ(CrossPromotionManager::Instance()->greyfenCrossPromotion.urlAOS, "kept");
    EXPECT_EQ(CrossPromotionManager::Instance()->greyfenCrossPromotion.urlImage, "");
}

// Mended: a second load no longer doubles the lists.
TEST_F(ServerOptionsTest, ListOptionsAreReplacedAtEveryLoad) {
    // These lists are split at underscores, unlike starterpack_show_level, which uses commas.
    const OptionValues::Dictionary options = {{"popup_order_num", "12_3_45"}, {"end_popup_order_num", "7_8"}};
    Apply(options);
    // The second pass must give three entries again; appending would give six.
    Apply(options);
    EXPECT_EQ(G::listGameStartUpPopupIDs, (std::vector<int>{12, 3, 45}));
    EXPECT_EQ(G::listLevelEndPopupIDs, (std::vector<int>{7, 8}));

    // One bad part rejects the whole list: 12 and 45 are not taken over, and the list of the
    // previous pass stays.
    Apply({{"popup_order_num", "12_x_45"}});
    EXPECT_EQ(G::listGameStartUpPopupIDs, (std::vector<int>{12, 3, 45})) << "a malformed list counts as absent";
    EXPECT_TRUE(Debug::HasLine("\"popup_order_num\": \"12_x_45\" is not a list of integers; treated as absent"));
}

// Mended: a malformed value no longer ends the pass; it counts as absent.
TEST_F(ServerOptionsTest, AMalformedValueFallsBackAndTheRestIsApplied) {
    // 3 is not the default, so the 7 expected below can only come from the fallback.
    G::quest_min_level = 3;
    G::review_first_level = 40;
    LocalDataManager::Instance()->SetConnectionTimeout(4);
    // The three bad values each meet a different fallback. "4.5" is a number but still malformed,
    // because the key takes an integer.
    Apply({{"quest_min_level", "seven"},
           {"review_first_level", "4.5"},
           {"connection_timeout", "soon"},
           {"can_make_ufo", "9"}});
    EXPECT_EQ(G::quest_min_level, 7) << "absent: its default";
    EXPECT_EQ(G::review_first_level, 40) << "absent: unchanged";
    EXPECT_DOUBLE_EQ(NetworkManager::Instance()->connectionTimeout, 4.0) << "absent: the device's value";
    EXPECT_EQ(G::can_make_ufo, 9) << "the last key is still applied";
    EXPECT_TRUE(Debug::HasLine("[GameDataManager] option \"quest_min_level\": \"seven\" is not an integer"));
}

TEST_F(ServerOptionsTest, LeagueKeysWaitForTheLeagueFeature) {
    NetworkManager::Instance()->includeLeague = false;
    // While the feature is off, neither the 20 from the options nor the default of 16 may replace
    // this 1.
    G::leagueStartLevel = 1;
    Apply({{"league_start_level", "20"}});
    EXPECT_EQ(G::leagueStartLevel, 1);
    NetworkManager::Instance()->includeLeague = true;
    Apply({{"league_start_level", "20"}});
    EXPECT_EQ(G::leagueStartLevel, 20);
}

// Builds one ad row from the fields the rules read; without a last argument the country list is an
// empty string.
ADList_Json Row(int type, int activation, int unlock, int playCount, std::string countries = "") {
    ADList_Json row;
    row.ad_type = type;
    row.ad_activation = activation;
    row.unlock_level = unlock;
    row.play_count = playCount;
    row.exclude_country = std::move(countries);
    return row;
}

TEST_F(ServerOptionsTest, AdRulesNeedExactlyTwoRowsOfTheirType) {
    // Type 6 feeds the play rule and type 7 the quit rule. Type 7 has its two rows: the first
    // gives the switch, level 30 and count 5, the second only count 6, so its activation of 0,
    // level 0 and country are passed over.
    GameDataManager::InitADInfo({Row(6, 1, 20, 4), Row(6, 1, 21, 2), Row(6, 1, 22, 1), Row(7, 1, 30, 5),
                                 Row(7, 0, 0, 6, "ignored"), Row(3, 0, 25, 1), Row(3, 0, 0, 0), Row(4, 0, 40, 0)});
    EXPECT_FALSE(G::interstitialInfoPlay.enabled) << "three rows: the play rule keeps its defaults";
    EXPECT_EQ(G::interstitialInfoPlay.unlockLv, 15);
    EXPECT_TRUE(G::interstitialInfoQuit.enabled);
    EXPECT_EQ(G::interstitialInfoQuit.unlockLv, 30);
    EXPECT_EQ(G::interstitialInfoQuit.count_before, 5);
    EXPECT_EQ(G::interstitialInfoQuit.count_after, 6);
    // An empty country string becomes a list with one empty entry, not an empty list.
    EXPECT_EQ(G::interstitialInfoQuit.listExecludeCountry, std::vector<std::string>{""});
    // Taken from the first type 3 row, although its activation is 0.
    EXPECT_EQ(G::ad_failBoost_unlockLevel, 25);
    EXPECT_TRUE(G::ad_failBoost_unlimit);
    // Type 4 is set from a single row, so the need for two does not extend to it.
    EXPECT_EQ(G::AD_For_Coin_UnlockLV, 40);
    EXPECT_TRUE(Debug::HasLine("[PL_AD] QUIT INFO"));
    EXPECT_TRUE(Debug::HasLine("Enabled : True unlockLv : 30 since : 0  count :5 / 6 [6]  showntoPayer :False"));
    // A rule with the wrong number of rows must not be logged as if it had been set.
    EXPECT_FALSE(Debug::HasLine("[PL_AD] PLAY INFO"));
}

} // namespace
