/*
 * Checks how a user's game record is read from JSON, put in order and saved again, and how its
 * options reach the global settings. A record is read first and ShareItemList then makes the user
 * record's inventory the one in use, from which ToSavedJson writes both copies. ParseFlag and
 * ApplyGameOptions are further steps after reading. The last test covers first coin grants, which
 * are remembered in the device's preferences. The fixture for options resets the shared globals
 * around each test.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/UserGameDataContainer.h"
#include "engine/Debug.h"
#include "engine/Json.h"
#include "engine/KeyValueStore.h"
#include "support/EngineHarness.h"

namespace {

// The saved part as a cache or reply holds it: the inventory at the top and, older, inside
// the user record.
constexpr const char* kRecordText = R"({
    "myItemList": [{"iid": 2, "item_cnt": 3}, {"iid": 15, "item_cnt": 1}],
    "userInfo": {"hv_uid": "1234", "game_level": 42, "myItemList": [{"iid": 2, "item_cnt": 99}]},
    "itemList": [{"iid": 2, "unlock_level": 12, "bundle_1_saleRate": 10, "bundle_2_sale_rate": 20}],
    "tboxID": 7,
    "unknownKey": {"ignored": true}
})";

// Reads a record or marks the test as failed. EXPECT is used because gtest's fatal assertions
// cannot be used in a function that returns a value.
UserGameDataContainer Read(const char* text) {
    engine::JsonResult<UserGameDataContainer> read = engine::FromJson<UserGameDataContainer>(text);
    EXPECT_TRUE(read.ok()) << read.error();
    return std::move(read).value();
}

TEST(UserGameDataContainerTest, AbsentMembersKeepTheirDefaults) {
    const UserGameDataContainer record = Read("{}");
    // An empty object is a valid record. Text and number defaults such as "none" and -1 must
    // survive the read instead of turning into an empty string or zero.
    EXPECT_EQ(record.userInfo.hv_uid, "none");
    EXPECT_EQ(record.userInfo.league_type, -1);
    EXPECT_TRUE(record.userInfo.myItemList.empty());
    EXPECT_TRUE(record.itemList.empty());
    EXPECT_EQ(record.tboxID, 0);
    EXPECT_EQ(record.receiveHWShareReward, 0);

    const UserGameDataContainer row = Read(kRecordText);
    ASSERT_EQ(row.itemList.size(), 1u);
    EXPECT_EQ(row.itemList[0].unlock_level, 12);
    // The two sale rate members are spelled differently, "saleRate" and "sale_rate", just as their
    // JSON keys are. Making the spelling uniform on one side only would leave a member at its
    // default without any error.
    EXPECT_EQ(row.itemList[0].bundle_1_saleRate, 10);
    EXPECT_EQ(row.itemList[0].bundle_2_sale_rate, 20);
}

// One inventory in memory: a grant after the load reaches both saved keys, so an offline
// restart from the cache cannot bring back the counts from before it.
TEST(UserGameDataContainerTest, TheUserRecordsInventoryIsTheOneListAndIsSavedUnderBothKeys) {
    UserGameDataContainer record = Read(kRecordText);
    // The text holds a count of 3 in the top-level list and 99 inside the user record for the same
    // item. Sharing must keep the 3.
    record.ShareItemList();
    ASSERT_EQ(record.userInfo.myItemList.size(), 2u);
    EXPECT_EQ(record.userInfo.myItemList[0].item_cnt, 3) << "the top-level list replaces the record's own";

    // The grant takes the count from 3 to 8. Since the inventory now lives only in the user
    // record, sharing again must leave it alone and not overwrite it with the list that was
    // already taken.
    record.userInfo.myItemList[0].item_cnt += 5;
    record.ShareItemList();   // a second call must not wipe the inventory
    ASSERT_EQ(record.userInfo.myItemList.size(), 2u);

    const engine::Json saved = record.ToSavedJson();
    // The first key is compared by position, so the JSON object has to keep its keys in the order
    // they were written.
    EXPECT_EQ(saved.begin().key(), "myItemList");
    EXPECT_EQ(saved["myItemList"][0]["item_cnt"], 8);
    EXPECT_EQ(saved["userInfo"]["myItemList"][0]["item_cnt"], 8);
    EXPECT_EQ(saved["myItemList"], saved["userInfo"]["myItemList"]);
    EXPECT_FALSE(saved.contains("unknownKey"));

    // And it reads back to the same state.
    UserGameDataContainer reloaded = Read(engine::DumpJson(saved).c_str());
    // The reloaded text carries the list twice with equal counts, so sharing gives 8 whichever
    // copy is used, and the rest of the record comes back unchanged.
    reloaded.ShareItemList();
    EXPECT_EQ(reloaded.userInfo.myItemList[0].item_cnt, 8);
    EXPECT_EQ(reloaded.userInfo.game_level, 42);
    EXPECT_EQ(reloaded.tboxID, 7);
}

TEST(UserGameDataContainerTest, TheSavedPartHasItsFiftyTwoKeysInOrderAndNoReplyOnlyOnes) {
    const engine::Json saved = Read("{}").ToSavedJson();
    // Fatal on purpose, because keys[2] and keys[50] below index into a list of this size. With 52
    // keys the last index is 51, so keys[50] is the one before the end.
    ASSERT_EQ(saved.size(), 52u);
    std::vector<std::string> keys;
    for (const auto& [key, value] : saved.items()) keys.push_back(key);
    EXPECT_EQ(keys.front(), "myItemList");
    EXPECT_EQ(keys[2], "userInfo");
    EXPECT_EQ(keys[50], "newLevelsInfo");
    EXPECT_EQ(keys.back(), "MaxLevelData");
    // The record was read from an empty object, yet the nested list is written as an array and not
    // left out or set to null.
    EXPECT_TRUE(saved["newLevelsInfo"]["game"].is_array()) << "nested records are always written";
    EXPECT_FALSE(saved.contains("dicFlag"));
    EXPECT_FALSE(saved.contains("gameLevelRankingList"));
}

TEST(UserGameDataContainerTest, TutorialFlagsKeepTheFirstEntryOfEachKnownType) {
    UserGameDataContainer record = Read(R"({"logTutorial": [
        {"lid": 1, "type": 3, "flag": 10}, {"lid": 2, "type": 3, "flag": 20},
        {"lid": 3, "type": 7, "flag": 30}, {"lid": 4, "type": 0, "flag": 40}, {"lid": 5, "type": -1, "flag": 50}]})");
    // A flag from before the parse must disappear, so ParseFlag has to rebuild the map and not
    // just add to it.
    record.dicFlag[GameConstant::FlagType::CLUB_LOBBY_TUTORIAL] = 1;   // left from before
    record.ParseFlag();
    // Type 3 appears twice and keeps its first flag, 10, not 20. Type 0 is valid and keeps 40,
    // while 7 and -1 match no known type and are dropped.
    const std::map<GameConstant::FlagType, int> expected = {{GameConstant::FlagType::CLUB_SEARCH_TUTORIAL, 10},
                                                            {GameConstant::FlagType::MIREL_DAYLY_MISSION_TUTORIAL, 40}};
    EXPECT_EQ(record.dicFlag, expected);
}

class GameOptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSingletonsForTest();
        GameGlobalData::ResetForTest();
    }
    void TearDown() override {
        ResetSingletonsForTest();
        GameGlobalData::ResetForTest();
    }
    testing_support::EngineHarness harness;
};

TEST_F(GameOptionsTest, AbsentGameOptionsResetTheDefaultedFieldsAndKeepTheOthers) {
    // These values differ from the defaults, so the checks can tell a field that was reset from
    // one that was left alone. freeLifeLevel is the second kind: without an option row it keeps
    // its 77.
    GameGlobalData::sale_popup_enable_level = 1;
    GameGlobalData::bunny_move_probability = "x";
    GameGlobalData::obstacle_shield_able_level = 1;
    GameGlobalData::freeLifeLevel = 77;
    Read("{}").ApplyGameOptions();
    EXPECT_EQ(GameGlobalData::sale_popup_enable_level, 31);
    EXPECT_EQ(GameGlobalData::Ingame_Item_inducement_level, 25);
    EXPECT_EQ(GameGlobalData::bunny_move_probability, "1:50_2:50");
    EXPECT_EQ(GameGlobalData::free_move_level, 10);
    EXPECT_EQ(GameGlobalData::trophy_fx_skip_limit_level, 100);
    EXPECT_EQ(GameGlobalData::obstacle_colorpaper_able_level, 136);
    EXPECT_EQ(GameGlobalData::obstacle_shield_able_level, 166);
    EXPECT_EQ(GameGlobalData::freeLifeLevel, 77);
}

TEST_F(GameOptionsTest, TheFirstRowOfAKeyWinsAndAWordCountsAsAbsent) {
    GameGlobalData::freeLifeLevel = 77;
    // Rows 1 and 2 share a key and the first one, 12, wins. Rows 4 and 5 hold words where a number
    // is needed, so each acts as if it were missing: the free life level keeps 77, while the sale
    // popup level falls back to its default, 31.
    Read(R"({"gameOptionList": [
        {"oid": 1, "option_id": "free_move_level", "option_value": "12"},
        {"oid": 2, "option_id": "free_move_level", "option_value": "99"},
        {"oid": 3, "option_id": "world_ranking_activated", "option_value": "0"},
        {"oid": 4, "option_id": "free_life_level", "option_value": "many"},
        {"oid": 5, "option_id": "sale_popup_enable_level", "option_value": "soon"},
        {"oid": 6, "option_id": "start_item_use_buy_no_level", "option_value": "1,2"}]})")
        .ApplyGameOptions();
    EXPECT_EQ(GameGlobalData::free_move_level, 12);
    EXPECT_FALSE(GameGlobalData::worldRankingActivated);
    EXPECT_EQ(GameGlobalData::freeLifeLevel, 77);
    EXPECT_EQ(GameGlobalData::sale_popup_enable_level, 31);
    // This option is text, so its comma is kept and no number is read from it.
    EXPECT_EQ(GameGlobalData::start_item_use_buy_no_level, "1,2");
    EXPECT_TRUE(engine::Debug::HasLine("[GameOption] \"free_life_level\": \"many\" is not an integer"));
}

// Mended: a social login of a new player reports the new player's coins once, not twice.
TEST_F(GameOptionsTest, FirstCoinGrantsAreReportedOncePerDevice) {
    using Grant = UserGameDataContainer::CoinEarned;
    const Grant initial{30, UserGameDataContainer::kInitialCoinSource};
    const Grant social{30, UserGameDataContainer::kFacebookLoginSource};
    // The coin count of 30 is the amount expected in the grants above. The second user differs
    // only in level, which is what rules out the initial grant.
    UserInfo_Jons newPlayer;
    newPlayer.game_level = 1;
    newPlayer.coin = 30;
    UserInfo_Jons later = newPlayer;
    later.game_level = 2;
    struct Load {
        // Held by reference, so the two users must outlive the list of devices. They do, being
        // declared before it in the same test.
        const UserInfo_Jons& user;
        bool social;
        std::vector<Grant> reported;
    };
    struct Device {
        const char* name;
        std::vector<Load> loads;
    };
    // Each grant is remembered separately. In the third row the initial grant is already reported,
    // so logging in adds only the social one. In the fourth, a level 2 login reports only the
    // social grant, and a later load at level 1 still reports the initial one.
    const std::vector<Device> devices = {
        {"guest, any number of loads", {{newPlayer, false, {initial}}, {newPlayer, false, {}}, {later, false, {}}}},
        {"social login at level 1", {{newPlayer, true, {initial, social}}, {newPlayer, true, {}}}},
        {"guest who logs in later", {{newPlayer, false, {initial}}, {newPlayer, true, {social}}}},
        {"social login at level 2", {{later, true, {social}}, {newPlayer, false, {initial}}}},
    };
    for (const Device& device : devices) {
        SCOPED_TRACE(device.name);
        // Without this the grants remembered for one row would count for the next, and the second
        // device would not get its initial grant.
        engine::Prefs::DeleteAll();   // a new device
        LocalDataManager& store = *LocalDataManager::Instance();
        for (const Load& load : device.loads)
            EXPECT_EQ(UserGameDataContainer::TakeFirstCoinGrants(load.user, load.social, store), load.reported);
    }
}

} // namespace
