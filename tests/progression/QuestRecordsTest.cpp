// The quest records as the server sends them and the device keeps them: a part the reply
// leaves out is absent in the views, written to the state cache as null and read back
// absent, while a present part is written as it always was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameDataManager.h"
#include "core/LocalDataManager.h"
#include "engine/Json.h"
#include "server/ServerTestFixture.h"

namespace {

using engine::Json;

// The starting record has all three quest parts present, so a part found absent later was cleared
// by the reply or the cache, not simply never set.
class QuestRecordsTest : public server_tests::ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        network->retry = 0;
        UserGameDataContainer record;
        record.userInfo.game_level = 9;
        record.questProcessList.emplace(1);
        record.questBasicInfo.emplace();
        record.questExtraInfo.emplace();
        record.questExtraInfo->extraGoalProcess = 2;
        GameDataManager::Instance()->gameDataContainer = std::move(record);
    }
    static GameDataManager& manager() { return *GameDataManager::Instance(); }

    // The saved part as the cache file holds it.
    Json CachedResult() {
        // The cache is a JSON array, and the saved record sits under "result" in its first entry.
        const engine::TextResult text = manager().LoadSavedGameInitFileData();
        EXPECT_TRUE(text.ok()) << text.error();
        // A failed read is replaced by an empty array, so value() is not called on an error and
        // the caller gets a null Json, which its is_object() check catches.
        const engine::JsonResult<Json> cache = engine::ParseJson(text.ok() ? text.value() : "[]");
        return cache.ok() && cache.value().is_array() && !cache.value().empty() ? cache.value()[0]["result"] : Json();
    }
};

// Follows one board from the server reply into the views, out to the cache file, and back into a
// record that was emptied in between.
TEST_F(QuestRecordsTest, AQuestReplyWithoutTheExtraBoxLeavesItAbsentThroughACacheWriteAndRead) {
    const std::string id = server.CreateAccount();
    LocalDataManager::Instance()->SetHVUID(id);
    const Json quest = {{"qid", "q-red"},      {"q_script", "Quest_Red"}, {"q_goal", 2},         {"q_goal_num", 30},
                        {"process_value", 12}, {"q_reward_1", 1},         {"q_reward_1_num", 25}};
    // The account's board holds two of the three parts. The fixture's own record began with an
    // extra part, so a null view later shows that the reply removed it.
    server.EditAccount(id, [&](testing_support::GameServerDouble::Account& account) {
        account.questBoard = Json{{"questProcessInfo", Json::array({quest})},
                                  {"questBasicInfo", {{"newQuestRemainTime", 3600.0}, {"quest_cancel_able_cnt", 2}}}};
    });

    network->AskNewQuestForServer();
    // The views still show the fixture's record until the reply is parsed, so nothing is compared
    // before gameResultQuest has a value.
    ASSERT_TRUE(PumpUntil([&] { return network->gameResultQuest.has_value(); }));
    EXPECT_FALSE(network->gameResultQuest->questExtraInfo.has_value());
    // The views return null for an absent part, which is why each pointer is asserted before it is
    // followed.
    ASSERT_NE(network->questInfoList(), nullptr);
    ASSERT_EQ(network->questInfoList()->size(), 1u);
    EXPECT_EQ(network->questInfoList()->at(0).process_value, 12);
    ASSERT_NE(network->questBasicInfo(), nullptr);
    EXPECT_EQ(network->questBasicInfo()->quest_cancel_able_cnt, 2);
    EXPECT_EQ(network->questExtraInfo(), nullptr) << "the reply had no extra box";

    ASSERT_TRUE(manager().SaveTextFileFromJsonData().ok());
    // In the saved record the quest list is under questProcessList, while the reply called it
    // questProcessInfo. The other two parts keep the same name in both.
    const Json saved = CachedResult();
    ASSERT_TRUE(saved.is_object());
    // The key has to be there with a null value. Leaving it out would fail here, before the null
    // check.
    ASSERT_TRUE(saved.contains("questExtraInfo"));
    EXPECT_TRUE(saved["questExtraInfo"].is_null());
    // Present parts are written as the plain records always were.
    EXPECT_EQ(saved["questProcessList"], engine::ToJsonValue(*network->questInfoList()));
    EXPECT_EQ(saved["questBasicInfo"], engine::ToJsonValue(*network->questBasicInfo()));
    EXPECT_TRUE(saved["questBasicInfo"].is_object());

    // The record in memory is dropped first, so whatever the views show afterwards can only have
    // come from the file.
    manager().gameDataContainer.reset();
    ASSERT_TRUE(manager().SetAllGameData(manager().LoadSavedGameInitFileData().value()).ok());
    ASSERT_NE(network->questInfoList(), nullptr);
    EXPECT_EQ(network->questInfoList()->at(0).qid, "q-red");
    EXPECT_EQ(network->questInfoList()->at(0).q_reward_1_num, 25);
    ASSERT_NE(network->questBasicInfo(), nullptr);
    EXPECT_DOUBLE_EQ(network->questBasicInfo()->newQuestRemainTime, 3600.0);
    EXPECT_EQ(network->questExtraInfo(), nullptr) << "read back absent";
}

// Feeds replies straight to the parser without the server. The case with no parts has to stay
// last, because the round trip after the loop expects the record it leaves behind.
TEST_F(QuestRecordsTest, EachPartOfTheBoardIsAbsentWhenLeftOutOrNullAndTheViewsWriteNothingThen) {
    struct Case {
        const char* name;
        Json item;
        // Whether each view is expected to be non-null after the reply.
        bool list, basic, extra;
    };
    // An empty array or empty object still counts as present. Only a null value or a left-out key
    // makes a part absent.
    const Case cases[] = {
        {"all three",
         {{"questProcessInfo", Json::array()},
          {"questBasicInfo", Json::object()},
          {"questExtraInfo", {{"extraGoalProcess", 3}}}},
         true,
         true,
         true},
        {"list null",
         {{"questProcessInfo", nullptr}, {"questBasicInfo", Json::object()}, {"questExtraInfo", Json::object()}},
         false,
         true,
         true},
        {"board state missing",
         {{"questProcessInfo", Json::array()}, {"questExtraInfo", Json::object()}},
         true,
         false,
         true},
        {"nothing but the result", {{"result", Json::object()}}, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json item = c.item;
        // Adds the envelope fields that the cases leave out to keep the table short. Only the last
        // case brings its own result.
        item["success"] = true;
        item["id"] = 0;
        if (!item.contains("result")) item["result"] = Json::object();
        network->ParseGameResultForQuest(engine::DumpJson(item));
        EXPECT_EQ(network->questInfoList() != nullptr, c.list);
        EXPECT_EQ(network->questBasicInfo() != nullptr, c.basic);
        EXPECT_EQ(network->questExtraInfo() != nullptr, c.extra);
    }
    // An absent part stays absent through a cache round trip of the record alone.
    const UserGameDataContainer& record = *GameDataManager::GameData();
    // Goes through the text form alone, with no file involved, so a failure here points at writing
    // or parsing the record.
    const engine::JsonResult<NewItems> again = GameDataManager::ReadGameInitText(record.ToSavedText());
    ASSERT_TRUE(again.ok()) << again.error();
    EXPECT_FALSE(again.value().result.questProcessList.has_value());
    EXPECT_FALSE(again.value().result.questBasicInfo.has_value());
    EXPECT_FALSE(again.value().result.questExtraInfo.has_value());
}

TEST_F(QuestRecordsTest, TheExtraBoxRewardAndTheNewQuestReadTheServersKeys) {
    // The text gives both q_box_reward_3_num (99) and q_box_reward_4_num (5). Reading 5 below
    // proves the field is filled from its own key and not from the similar one.
    const engine::JsonResult<ExtraQuestResult_Json> box = engine::FromJson<ExtraQuestResult_Json>(
        R"({"q_box_id": 4, "q_box_reward_1": 7, "q_box_reward_1_num": 1, "q_box_reward_3": 2,
            "q_box_reward_4_num": 5, "q_box_reward_3_num": 99})");
    ASSERT_TRUE(box.ok()) << box.error();
    EXPECT_EQ(box.value().q_box_id, 4);
    EXPECT_EQ(box.value().q_box_reward_1, 7);
    EXPECT_EQ(box.value().q_box_reward_4_num, 5) << "the server's own key";
    // Parsing a box result on its own must not store it as the network's current reward.
    EXPECT_FALSE(network->extraQuestreward.has_value());

    const engine::JsonResult<NewQuest_Json> offer =
        engine::FromJson<NewQuest_Json>(R"({"qid": "n1", "q_goal": 8, "q_goal_num": 6, "q_cancelable": 1})");
    ASSERT_TRUE(offer.ok()) << offer.error();
    EXPECT_EQ(offer.value().qid, "n1");
    EXPECT_EQ(offer.value().q_goal_num, 6);
    // The offer came with q_cancelable set to 1, yet the record written back does not carry that
    // key.
    EXPECT_FALSE(engine::ToJsonValue(offer.value()).contains("q_cancelable"));
}

} // namespace
