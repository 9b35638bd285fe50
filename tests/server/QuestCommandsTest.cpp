// The quest board's commands against the game-server double: the batches they post, the
// reply walk by position, the one stored completion, and what a transport failure leaves.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/GameDataManager.h"
#include "core/LocalDataManager.h"
#include "core/Version_PL.h"
#include "ServerTestFixture.h"

namespace server_tests {
namespace {

using testing_support::GameServerDouble;
using testing_support::Reply;

engine::Json Quest(const std::string& qid, int progress, int goal, int rewardKind, int reward, int cancelable = 1) {
    return {{"qid", qid},           {"q_goal", 2},          {"q_goal_num", goal},
            {"process_value", progress}, {"q_reward_1", rewardKind}, {"q_reward_1_num", reward},
            {"q_cancelable", cancelable}, {"q_order", 1},  {"q_type", 3}};
}

// A player with an account in the lobby: a complete medal quest "m", a complete coin quest
// "c" and a running quest "r" on the board, two of three extra-box steps, 100 medals, 500 coins.
class QuestCommandsTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        network->retry = 0;
        GameGlobalData::CURRENT_SCENE = GameGlobalData::LOBBY_SCENE;
        id = server.CreateAccount();
        LocalDataManager::Instance()->SetHVUID(id);
        SeedPlayer();
    }

    void SeedPlayer() {
        server.EditAccount(id, [](GameServerDouble::Account& account) {
            account.coin = 500;
            account.league_honor_point = 100;
            account.items = {{2, 1}};
            account.questBoard = engine::Json{
                {"questProcessInfo",
                 engine::Json::array({Quest("m", 5, 5, 1, 15), Quest("c", 9, 5, 9, 30), Quest("r", 1, 5, 1, 20)})},
                {"questBasicInfo", {{"ad_available_cnt", 1}, {"quest_cancel_able_cnt", 1}}},
                {"questExtraInfo", {{"extraGoalNum", 3}, {"extraGoalProcess", 2}}}};
        });
        UserGameDataContainer record;
        record.userInfo.hv_uid = id;
        record.userInfo.coin = 500;
        record.userInfo.league_honor_point = 100;
        record.userInfo.myItemList = {{2, 1}};
        record.questProcessList = std::vector<QuestInfo_Json>{};
        GameDataManager::Instance()->gameDataContainer = std::move(record);
    }

    static UserInfo_Jons& user() { return GameDataManager::GameData()->userInfo; }
    static std::vector<std::string> QuestIds() {
        std::vector<std::string> ids;
        if (const auto* quests = NetworkManager::Instance()->questInfoList())
            for (const QuestInfo_Json& q : *quests) ids.push_back(q.qid);
        return ids;
    }
    bool Replied() {
        return PumpUntil([this] { return !network->isNetWorking; });
    }
    std::vector<std::pair<std::string, int>> LastBatch() const {
        std::vector<std::pair<std::string, int>> batch;
        const std::vector<std::vector<GameServerDouble::Command>> envelopes = server.Envelopes();
        for (const GameServerDouble::Command& c : envelopes.back()) batch.emplace_back(c.cmd, c.id);
        return batch;
    }

    std::string id;
};

// Each sender's batch, what its reply changes, and that its completion runs once.
TEST_F(QuestCommandsTest, EachCommandPostsItsBatchAndAppliesItsReplyByPosition) {
    struct Case {
        const char* name;
        std::function<void(NetworkManager&, std::function<void()>)> send;
        std::vector<std::pair<std::string, int>> batch;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"plain claim of a medal quest",
         [](NetworkManager& n, auto done) { n.ClaimQuestForNetwork("m", done, false); },
         {{"quest_claim", 0}, {"user_info", 1}, {"quest_process", 2}},
         [this] {
             EXPECT_EQ(user().league_honor_point, 115);
             EXPECT_EQ(QuestIds(), (std::vector<std::string>{"c", "r"}));
             const engine::Json claim = server.Envelopes().back()[0].params;
             EXPECT_EQ(claim.value("qid", ""), "m");
             EXPECT_FALSE(claim.contains("ad_watch"));
         }},
        {"doubled claim",
         [](NetworkManager& n, auto done) { n.ClaimQuestForNetwork("m", done, true); },
         {{"quest_claim", 0}, {"user_info", 1}, {"quest_process", 2}, {"honor_double_view_ad", 3}},
         [this] {
             EXPECT_EQ(user().league_honor_point, 130);
             const auto sent = server.Envelopes().back();
             EXPECT_EQ(sent[0].params.value("ad_watch", 0), 1);
             // The doubling report carries the common params only.
             EXPECT_EQ(sent[3].params, sent[1].params);
             EXPECT_EQ(sent[3].params.size(), 3u);
         }},
        {"cancel",
         [](NetworkManager& n, auto done) { n.CancelQuestForNetwork("r", done); },
         {{"quest_cancel", 0}, {"quest_process", 1}},
         [] {
             EXPECT_EQ(QuestIds(), (std::vector<std::string>{"m", "c"}));
             EXPECT_EQ(NetworkManager::Instance()->questBasicInfo()->quest_cancel_able_cnt, 0);
         }},
        {"new quest for a video",
         [](NetworkManager& n, auto done) { n.AdViewAndCallNetwork(done); },
         {{"quest_view_ad", 0}, {"quest_process", 1}},
         [] {
             EXPECT_EQ(QuestIds().size(), 4u);
             EXPECT_EQ(NetworkManager::Instance()->questBasicInfo()->ad_available_cnt, 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SeedPlayer();
        int completions = 0;
        bool busyAtCompletion = true;
        c.send(*network, [&] {
            ++completions;
            busyAtCompletion = network->isNetWorking;
        });
        EXPECT_TRUE(network->isNetWorking);
        ASSERT_TRUE(Replied());
        EXPECT_EQ(LastBatch(), c.batch);
        EXPECT_EQ(completions, 1);
        EXPECT_FALSE(busyAtCompletion);   // the display is down before the completion runs
        EXPECT_FALSE(network->QuestActionDelegate);
        c.check();
    }
}

TEST_F(QuestCommandsTest, ExtraClaimKeepsTheBoxRewardAndReplacesItemsAndBoard) {
    server.EditAccount(id, [](GameServerDouble::Account& account) {
        (*account.questBoard)["questExtraInfo"]["extraGoalProcess"] = 3;
        // A third amount under a key of its own is not read; the server's fourth-named key is.
        account.questBoxResult = {{"q_box_id", 4},           {"q_box_reward_1", 6}, {"q_box_reward_1_num", 1},
                                  {"q_box_reward_3", 5},     {"q_box_reward_3_num", 9},
                                  {"q_box_reward_4_num", 2}};
    });
    int completions = 0;
    network->ExtraClaimQuestForNetwork([&] { ++completions; });
    ASSERT_TRUE(Replied());
    EXPECT_EQ(LastBatch(), (std::vector<std::pair<std::string, int>>{
                               {"quest_extra_claim", 0}, {"user_info", 1}, {"user_item", 2}, {"quest_process", 3}}));
    EXPECT_EQ(completions, 1);
    ASSERT_TRUE(network->extraQuestreward);
    EXPECT_EQ(network->extraQuestreward->q_box_reward_1, 6);
    EXPECT_EQ(network->extraQuestreward->q_box_reward_3, 5);
    EXPECT_EQ(network->extraQuestreward->q_box_reward_4_num, 2);
    EXPECT_EQ(engine::ToJsonValue(*network->extraQuestreward).count("q_box_reward_3_num"), 0u);
    // The owned items come from the reply: the UFO granted, the in-level items filled in.
    int ufo = -1;
    for (const MyItem_Json& row : user().myItemList)
        if (row.iid == 6) ufo = row.item_cnt;
    EXPECT_EQ(ufo, 1);
    EXPECT_EQ(network->questExtraInfo()->extraGoalProcess, 0);
}

TEST_F(QuestCommandsTest, AnItemOutOfPlaceOrWithoutResultIsSkipped) {
    // The user record's item without "result": the board is still applied, the record is not.
    server.Handle("user_info", [](const GameServerDouble::Command&, GameServerDouble::Account*) {
        return engine::Json{{"success", true}, {"message", "no record"}};
    });
    int completions = 0;
    network->ClaimQuestForNetwork("c", [&] { ++completions; }, false);
    ASSERT_TRUE(Replied());
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(user().coin, 500);
    EXPECT_EQ(QuestIds(), (std::vector<std::string>{"m", "r"}));

    // Items whose id is not their position count for nothing, and the completion still runs.
    server.QueueRaw(Reply::Json(R"([{"success":true,"id":1,"result":{}},
                                    {"success":true,"id":0,"result":{"coin":"999"}},
                                    {"success":true,"id":3,"result":{},"questProcessInfo":[]}])"));
    network->ClaimQuestForNetwork("m", [&] { ++completions; }, false);
    ASSERT_TRUE(Replied());
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(user().coin, 500);
    EXPECT_EQ(QuestIds(), (std::vector<std::string>{"m", "r"}));

    // A body that holds no list leaves everything and still completes.
    server.QueueRaw(Reply::Json("not json"));
    network->CancelQuestForNetwork("r", [&] { ++completions; });
    ASSERT_TRUE(Replied());
    EXPECT_EQ(completions, 3);
    EXPECT_EQ(QuestIds(), (std::vector<std::string>{"m", "r"}));
}

TEST_F(QuestCommandsTest, ASecondCommandReplacesTheFirstOnesCompletion) {
    std::vector<std::string> ran;
    server.QueueDelay(std::chrono::milliseconds(150));
    network->ClaimQuestForNetwork("m", [&] { ran.push_back("first"); }, false);
    network->CancelQuestForNetwork("r", [&] { ran.push_back("second"); });
    // The first reply to arrive runs the newer completion; the other reply finds none.
    ASSERT_TRUE(PumpUntil([&] { return !ran.empty() && user().league_honor_point == 115; }));
    EXPECT_EQ(ran, std::vector<std::string>{"second"});
}

// A transport failure runs the failure callback instead and leaves no completion behind that
// a later reply could run.
TEST_F(QuestCommandsTest, ATransportFailureClearsTheCompletion) {
    Version_PL::Instance()->isDevVersion = true;
    int claimed = 0;
    int failed = 0;
    server.QueueRaw(Reply::Status(500));
    network->ClaimQuestForNetwork("m", [&] { ++claimed; }, false, [&] {
        ++failed;
        EXPECT_FALSE(network->isNetWorking);
    });
    ASSERT_TRUE(PumpUntil([&] { return failed > 0; }));
    EXPECT_EQ(claimed, 0);
    EXPECT_FALSE(network->isNetWorking);
    EXPECT_FALSE(network->QuestActionDelegate);
    EXPECT_FALSE(network->QuestFailedDelegate);
    EXPECT_EQ(user().league_honor_point, 100);

    // The developer's test command stores no completion: its reply runs nothing of the claim's.
    network->TestQuestNetwork();
    ASSERT_TRUE(Replied());
    EXPECT_EQ(LastBatch(), (std::vector<std::pair<std::string, int>>{{"quest_test", 0}, {"quest_process", 1}}));
    EXPECT_EQ(claimed, 0);
    EXPECT_EQ(failed, 1);
}

TEST_F(QuestCommandsTest, TheTestCommandIsForDeveloperBuildsOnly) {
    network->TestQuestNetwork();
    PumpFrames(5);
    EXPECT_EQ(server.PostCount(), 0u);
    EXPECT_FALSE(network->isNetWorking);
}

TEST_F(QuestCommandsTest, RefusedCommandsChangeNothingOnTheServer) {
    // The running quest cannot be claimed; the double refuses it and the reply still completes.
    int completions = 0;
    network->ClaimQuestForNetwork("r", [&] { ++completions; }, false);
    ASSERT_TRUE(Replied());
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(user().league_honor_point, 100);
    EXPECT_EQ(QuestIds(), (std::vector<std::string>{"m", "c", "r"}));
    // Scripted refusals answer "success": false for that command only.
    server.AnswerUnsuccessful("quest_extra_claim");
    network->ExtraClaimQuestForNetwork([&] { ++completions; });
    ASSERT_TRUE(Replied());
    EXPECT_EQ(completions, 2);
    EXPECT_FALSE(network->extraQuestreward);
}

} // namespace
} // namespace server_tests
