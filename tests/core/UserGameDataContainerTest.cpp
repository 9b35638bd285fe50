#include <gtest/gtest.h>

#include <string>

#include "core/UserGameDataContainer.h"
#include "engine/Json.h"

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

UserGameDataContainer Read(const char* text) {
    engine::JsonResult<UserGameDataContainer> read = engine::FromJson<UserGameDataContainer>(text);
    EXPECT_TRUE(read.ok()) << read.error();
    return std::move(read).value();
}

TEST(UserGameDataContainerTest, AbsentMembersKeepTheirDefaults) {
    const UserGameDataContainer record = Read("{}");
    EXPECT_EQ(record.userInfo.hv_uid, "none");
    EXPECT_EQ(record.userInfo.league_type, -1);
    EXPECT_TRUE(record.userInfo.myItemList.empty());
    EXPECT_TRUE(record.itemList.empty());
    EXPECT_EQ(record.tboxID, 0);
    EXPECT_EQ(record.receiveHWShareReward, 0);

    const UserGameDataContainer row = Read(kRecordText);
    ASSERT_EQ(row.itemList.size(), 1u);
    EXPECT_EQ(row.itemList[0].unlock_level, 12);
    EXPECT_EQ(row.itemList[0].bundle_1_saleRate, 10);
    EXPECT_EQ(row.itemList[0].bundle_2_sale_rate, 20);
}

// One inventory in memory: a grant after the load reaches both saved keys, so an offline
// restart from the cache cannot bring back the counts from before it.
TEST(UserGameDataContainerTest, TheUserRecordsInventoryIsTheOneListAndIsSavedUnderBothKeys) {
    UserGameDataContainer record = Read(kRecordText);
    record.ShareItemList();
    ASSERT_EQ(record.userInfo.myItemList.size(), 2u);
    EXPECT_EQ(record.userInfo.myItemList[0].item_cnt, 3) << "the top-level list replaces the record's own";

    record.userInfo.myItemList[0].item_cnt += 5;
    record.ShareItemList();   // a second call must not wipe the inventory
    ASSERT_EQ(record.userInfo.myItemList.size(), 2u);

    const engine::Json saved = record.ToSavedJson();
    EXPECT_EQ(saved.begin().key(), "myItemList");
    EXPECT_EQ(saved["myItemList"][0]["item_cnt"], 8);
    EXPECT_EQ(saved["userInfo"]["myItemList"][0]["item_cnt"], 8);
    EXPECT_EQ(saved["myItemList"], saved["userInfo"]["myItemList"]);
    EXPECT_FALSE(saved.contains("unknownKey"));

    // And it reads back to the same state.
    UserGameDataContainer reloaded = Read(engine::DumpJson(saved).c_str());
    reloaded.ShareItemList();
    EXPECT_EQ(reloaded.userInfo.myItemList[0].item_cnt, 8);
    EXPECT_EQ(reloaded.userInfo.game_level, 42);
    EXPECT_EQ(reloaded.tboxID, 7);
}

} // namespace
