/*
 * Checks that NetworkManager's accessors work directly on the record held by GameDataManager, and
 * what they give while there is no record. Load parses JSON text, installs it as the current
 * record and returns a reference to it. The tests then change values on one side and read them on
 * the other, using ToSavedJson to see what would be saved. The singletons are reset before and
 * after each test, so a record loaded by one is not seen by the next.
 */
#include <gtest/gtest.h>

#include "core/GameDataManager.h"
#include "core/Singleton.h"
#include "engine/Debug.h"
#include "engine/Json.h"
#include "server/NetworkManager.h"
#include "support/EngineHarness.h"

namespace {

// The harness is a member, so it is built before SetUp and destroyed after TearDown; both resets
// therefore run while it still exists.
class NetworkManagerTest : public ::testing::Test {
protected:
    void SetUp() override { ResetSingletonsForTest(); }
    void TearDown() override { ResetSingletonsForTest(); }

    // The reference returned is to the installed record, not to the parsed value, which has been
    // moved from.
    static UserGameDataContainer& Load(const char* text) {
        engine::JsonResult<UserGameDataContainer> read = engine::FromJson<UserGameDataContainer>(text);
        EXPECT_TRUE(read.ok()) << read.error();
        GameDataManager::Instance()->gameDataContainer = std::move(read).value();
        GameDataManager::GameData()->ShareItemList();
        return *GameDataManager::GameData();
    }

    testing_support::EngineHarness h;
};

TEST_F(NetworkManagerTest, BeforeAnyGameDataTheViewsAreEmptyAndWritesAreRefused) {
    NetworkManager* network = NetworkManager::Instance();
    ASSERT_NE(network, nullptr);
    EXPECT_EQ(network->userInfo(), nullptr);
    EXPECT_EQ(network->itemList(), nullptr);
    EXPECT_EQ(network->GetUserInfoByFBUid("f1"), nullptr);
    EXPECT_EQ(network->tboxID(), 0);
    EXPECT_EQ(network->receiveHWShareReward(), 0);

    // Without a record a setter logs the refusal and drops the value: the 5 is not kept for later,
    // and tboxID() still reads 0.
    network->set_tboxID(5);
    network->set_userInfo(UserInfo_Jons{});
    EXPECT_TRUE(engine::Debug::HasLine("[NetworkManager] tboxID set before any game data exists; ignored"));
    EXPECT_EQ(network->tboxID(), 0);
    EXPECT_EQ(network->userInfo(), nullptr);
    EXPECT_EQ(network->pay_count, 0);
}

// The views are the record's own members: what a reply changes through them is what the
// cache saves, and a new load is seen at once.
TEST_F(NetworkManagerTest, ViewsReadAndChangeGameDataManagersRecord) {
    UserGameDataContainer& record = Load(R"({"myItemList": [{"iid": 4, "item_cnt": 2}],
        "userInfo": {"hv_uid": "77", "reg_since_ago": 9}, "itemList": [{"iid": 4, "unlock_level": 30}],
        "receiveHWShareReward": 1, "tboxID": 3})");
    NetworkManager* network = NetworkManager::Instance();

    // Comparing addresses catches a view that returns a copy, which comparing values would not.
    ASSERT_EQ(network->userInfo(), &record.userInfo);
    EXPECT_EQ(network->userInfo()->reg_since_ago, 9);
    // The JSON has myItemList beside userInfo, not inside it, yet the count of 2 is read through
    // userInfo. Both names must lead to the same list, or the 6 written below would be missing
    // from the saved top-level list.
    EXPECT_EQ(network->userInfo()->myItemList.at(0).item_cnt, 2);
    ASSERT_EQ(network->itemList(), &record.itemList);
    EXPECT_EQ(network->lifeList(), &record.lifeList);
    EXPECT_EQ(network->optionList(), &record.optionList);
    EXPECT_EQ(network->gameOptionList(), &record.gameOptionList);
    EXPECT_EQ(network->hintInfoList(), &record.hintorderList);
    EXPECT_EQ(network->popupList(), &record.popupList);
    EXPECT_EQ(network->coinSaleList(), &record.coinSaleList);
    EXPECT_EQ(network->tboxID(), 3);
    EXPECT_EQ(network->receiveHWShareReward(), 1);

    network->set_tboxID(4);
    network->set_receiveHWShareReward(0);
    network->set_coinSaleList({CoinSaleList_Json{}});
    network->userInfo()->myItemList[0].item_cnt = 6;
    const engine::Json saved = record.ToSavedJson();
    EXPECT_EQ(saved["tboxID"], 4);
    EXPECT_EQ(saved["receiveHWShareReward"], 0);
    EXPECT_EQ(saved["coinSaleList"].size(), 1u);
    EXPECT_EQ(saved["myItemList"][0]["item_cnt"], 6);

    UserInfo_Jons other;
    other.hv_uid = "88";
    // The new user info is written into the existing record, so the reference taken before the
    // call sees "88".
    network->set_userInfo(other);
    EXPECT_EQ(record.userInfo.hv_uid, "88");

    // A friend by social id: the first matching row, none for an unknown id.
    Load(R"({"friendsList": [{"hv_uid": "1", "fb_uid": "f1"}, {"hv_uid": "2", "fb_uid": "f2"},
        {"hv_uid": "3", "fb_uid": "f2"}]})");
    // Two rows carry "f2", those of users 2 and 3; the earlier row wins.
    ASSERT_NE(network->GetUserInfoByFBUid("f2"), nullptr);
    EXPECT_EQ(network->GetUserInfoByFBUid("f2")->hv_uid, "2");
    EXPECT_EQ(network->GetUserInfoByFBUid("f9"), nullptr);

    // A load replaces the whole record instead of merging into it: userInfo, absent from this
    // text, is back at its default id "none".
    Load(R"({"tboxID": 11})");
    EXPECT_EQ(network->tboxID(), 11);
    EXPECT_EQ(network->userInfo()->hv_uid, "none");
}

// The same pointer after the load means the manager was not rebuilt with the new scene, so
// pointers held to it stay usable.
TEST_F(NetworkManagerTest, SurvivesSceneChanges) {
    NetworkManager* network = NetworkManager::Instance();
    h.LoadScene("Lobby", [](engine::Scene&) {});
    EXPECT_EQ(NetworkManager::Instance(), network);
}

} // namespace
