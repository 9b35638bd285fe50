#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "core/GameDataManager.h"
#include "core/LocalDataManager.h"
#include "engine/KeyValueStore.h"
#include "server/OfflineDataManager.h"
#include "support/ChildProcess.h"
#include "ServerTestFixture.h"

namespace server_tests {
namespace {

using testing_support::Reply;

// A player with a record of three levels, a few owned items and the given quest
// list.
class PlayCommandsTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        network->retry = 0;
        GameLevelDataContainer levels;
        for (int gid = 1; gid <= 3; ++gid) {
            GameInfo_Json level;
            level.gid = gid;
            level.block_data = "built-in";
            level.move = 20;
            levels.gameRankList.push_back(level);
        }
        GameDataManager::SetLevelData(std::move(levels));
        UserGameDataContainer record;
        record.userInfo.game_level = 2;
        record.userInfo.myItemList = {{2, 3}, {15, 1}};
        GameDataManager::Instance()->gameDataContainer = std::move(record);
    }

    static void SetAccount(const std::string& id) { LocalDataManager::Instance()->SetHVUID(id); }
    static engine::Json StoredList(const char* type) {
        const std::string text = engine::Prefs::GetString(OfflineDataManager::kStoreKey, "none");
        if (text == "none") return engine::Json();
        return engine::ParseJson(text).value()["params"][type];
    }
    void FailNextPosts(int times = 1) { server.QueueRaw(Reply::Status(500), times); }
    void Result(bool success, int level) { network->GameResult(success, 1500, level, 4, 1, 0, 1, 0, 0, 2, 1); }
};

// Queued instead of posted without a network or an account; posted otherwise, the
// commands behind a start in flight replayed after it in one post, and all kept
// queued when the post fails. Every start ends its wait exactly once.
TEST_F(PlayCommandsTest, SendersQueueOfflineWithoutAnAccountOrAfterAFailedPost) {
    struct Case {
        const char* name;
        bool account;
        bool online;
        bool postFails;
        std::size_t posts;
        bool queued;
    };
    const Case cases[] = {
        {"no account", false, true, false, 0, true},
        {"offline", true, false, false, 0, true},
        {"online", true, true, false, 2, false},
        {"failed post", true, true, true, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Prefs::SetString(OfflineDataManager::kStoreKey, "none");
        if (OfflineDataManager* queue = OfflineDataManager::Instance()) queue->offlineDataObject.reset();
        const std::string id = c.account ? server.CreateAccount() : std::string("none");
        SetAccount(id);
        reachability->SetOnline(c.online);
        server.ClearScript();
        const std::size_t postsBefore = server.PostCount();
        if (c.postFails) FailNextPosts(3);

        int started = 0;
        network->SendGameStart(1, {8, 0, 7}, [&started] { ++started; });
        network->ItemUse(2);
        Result(true, 1);
        ASSERT_TRUE(PumpUntil([&] { return started > 0 && server.PostCount() >= postsBefore + c.posts; }));
        PumpFrames(5);

        EXPECT_EQ(started, 1);
        EXPECT_EQ(server.PostCount() - postsBefore, c.posts);
        const bool queued = !StoredList("game_start").is_null() && !StoredList("game_start").empty();
        EXPECT_EQ(queued, c.queued);
        if (c.queued) {
            EXPECT_EQ(StoredList("game_start").size(), 1u);
            EXPECT_EQ(StoredList("game_end").size(), 1u);
            EXPECT_EQ(StoredList("item_use").size(), 1u);
            // The params as posted: the common parameters only with an account.
            EXPECT_EQ(StoredList("game_start")[0].contains("hv_uid"), c.account);
            EXPECT_EQ(StoredList("game_start")[0]["special_ball_3"], 7);
        }
    }
}

TEST_F(PlayCommandsTest, TheServersLayoutIsPlayedOnlyAfterASuccessfulStart) {
    SetAccount(server.CreateAccount());
    GameGlobalData::NowPlayLevel = 2;
    const auto start = [&](bool waited) {
        int started = 0;
        network->gameInfo.reset();
        if (waited)
            network->SendGameStart(2, {0, 0, 0}, [&started] { ++started; });
        else
            network->SendGameStart(2, {0, 0, 0}, {});
        EXPECT_TRUE(PumpUntil([&] { return waited ? started > 0 : network->gameInfo.has_value(); }));
        PumpFrames(5);
        EXPECT_EQ(started, waited ? 1 : 0);
        return network->levelInfoList()->at(1).block_data;
    };
    const auto answer = [this](bool success) {
        server.Handle("game_start", [success](const testing_support::GameServerDouble::Command&,
                                              testing_support::GameServerDouble::Account*) {
            engine::Json item = engine::Json::object();
            item["success"] = true;
            item["gameInfo"] = {{"success", success}, {"gameInfo", {{"block_data", "server-layout"}, {"move", 17}}}};
            return item;
        });
    };
    FailNextPosts();
    EXPECT_EQ(start(true),
              "built-in");   // a failed start plays the built-in layout
    testing_support::ReplayOfflineQueue(h); // it waits in the queue; later starts would wait behind it
    answer(false);
    EXPECT_EQ(start(true),
              "built-in");   // refused: the wait ends, the layout stays
    answer(true);
    EXPECT_EQ(start(false), "built-in");   // nobody waits: the layout stays
    EXPECT_EQ(start(true), "server-layout");
    EXPECT_EQ(network->levelInfoList()->at(1).gid, 2);
    EXPECT_EQ(network->levelInfoList()->at(1).move, 17);
}

TEST_F(PlayCommandsTest, ResultParamsCarryTheQuestsAsTheServerReadsThem) {
    SetAccount("none");
    reachability->SetOnline(false);
    Result(false, 2);
    EXPECT_TRUE(StoredList("game_end")[0]["quest"].is_null());

    std::vector<QuestInfo_Json> quests(4);
    for (int i = 0; i < 4; ++i) quests[static_cast<std::size_t>(i)].qid = "q" + std::to_string(i + 1);
    network->set_questInfoList(quests);
    Result(true, 2);
    engine::Json params = StoredList("game_end")[1];
    EXPECT_EQ(params["request_id"].get<std::string>().size(), 32u);
    params.erase("request_id"); // new every time
    EXPECT_EQ(engine::DumpJson(params),
              R"({"score":1500,"gid":2,"result":"success","moves":4,"addmove":1,"ingameitem1":0,"ingameitem2":1,)"
              R"("ingameitem3":0,"ingameitem4":0,"ingameitem5":2,"resultreason":1,"quest":[{"qid":"q1","value":0},)"
              R"({"qid":"q2","value":0},{"qid":"q3","value":0},{"qid":"q4"}],"crystal":0})");
    EXPECT_EQ(GameGlobalData::sessionCleartCount, 1);
    EXPECT_EQ(GameGlobalData::sessionFailCount, 1);
    EXPECT_EQ(GameGlobalData::continuous_fail_count, 0);
}

TEST_F(PlayCommandsTest, AnOnlineResultAppliesTheQuestBoardOfItsReply) {
    const std::string id = server.CreateAccount();
    SetAccount(id);
    Result(true, 2);
    ASSERT_TRUE(PumpUntil([&] { return network->gameResultQuest.has_value(); }));
    EXPECT_EQ(network->questExtraInfo()->extraGoalNum, 3);
    EXPECT_EQ(network->questBasicInfo()->quest_status_code, 1);
    EXPECT_EQ(server.AccountOf(id)->results.size(), 1u);
    EXPECT_EQ(server.Envelopes().back().size(), 2u);   // with "quest_process"
}

TEST_F(PlayCommandsTest, AnItemUseLowersTheOwnedCountAndEveryTreasureResultIsKeptOffline) {
    SetAccount("none");
    network->ItemUse(2);
    network->ItemUse(99);   // not an in-level item: still sent and lowered where owned
    EXPECT_EQ(network->userInfo()->myItemList[0].item_cnt, 2);
    EXPECT_EQ(GameGlobalData::aryItemUseHistory[static_cast<int>(ITEM_USE_HISTORY_TYPE::PUNCH_GUN)], 1);
    EXPECT_EQ(StoredList("item_use").size(), 2u);
    EXPECT_EQ(StoredList("item_use")[1]["crystal"], "0");

    network->userInfo()->game_level_tbox = 5;
    GameGlobalData::NowPlayTreasureLevel = 5;
    network->GameResulttBox(false, 0, 5, 0, 0, 0, 0, 0, 0, 0, 1, false);
    // The box level's result waits in the queue like the others'.
    ASSERT_EQ(StoredList("game_end_tbox").size(), 1u);
    EXPECT_EQ(StoredList("game_end_tbox")[0]["gid"], 5);
    EXPECT_EQ(network->userInfo()->game_level_tbox, 1);
    GameGlobalData::NowPlayTreasureLevel = 4;
    network->GameResulttBox(false, 0, 4, 0, 0, 0, 0, 0, 0, 0, 1, false);
    EXPECT_EQ(StoredList("game_end_tbox").size(), 2u);
}

// The box level's clear while offline waits in the queue and goes out with the replay; the box
// result is not part of the replay, so none is there afterwards.
TEST_F(PlayCommandsTest, AnOfflineBoxLevelClearIsQueuedAndReplayedWithoutItsBoxResult) {
    const std::string id = server.CreateAccount();
    SetAccount(id);
    reachability->SetOnline(false);
    GameGlobalData::NowPlayTreasureLevel = 5;
    network->GameResulttBox(true, 2100, 5, 3, 0, 0, 0, 0, 0, 0, 0, false);
    EXPECT_FALSE(network->isSuceesTreasureResult) << "nothing is in flight: the close of the clear popup is free";
    ASSERT_EQ(StoredList("game_end_tbox").size(), 1u);
    EXPECT_EQ(StoredList("game_end_tbox")[0]["gid"], 5);
    EXPECT_EQ(StoredList("game_end_tbox")[0]["result"], "success");
    EXPECT_EQ(server.PostCount(), 0u);

    reachability->SetOnline(true);
    ASSERT_TRUE(PumpUntil([] { return engine::Prefs::GetString(OfflineDataManager::kStoreKey, "none") == "none"; }));
    ASSERT_EQ(server.AccountOf(id)->synced.at("game_end_tbox").size(), 1u);
    EXPECT_EQ(server.AccountOf(id)->synced.at("game_end_tbox")[0]["gid"], 5);
    EXPECT_FALSE(network->treasureResult.has_value());
}

TEST_F(PlayCommandsTest, TheTreasureCheckFillsTheSavedTreasureState) {
    SetAccount(server.CreateAccount());
    server.OpenTreasureEvent(3600);
    server.SetTreasure("tboxID", 7);
    server.SetTreasure("tboxRewardList", engine::Json::array({{{"gid", 5}, {"reward_1", 1}, {"reward_1_num", 50}}}));
    network->SendCheckTreasure();
    ASSERT_TRUE(PumpUntil([&] { return network->treasureCheckInfo.has_value(); }));
    EXPECT_EQ(network->tboxID(), 7);
    EXPECT_EQ(network->tBoxRemainTime(), 3600);
    ASSERT_EQ(network->tBoxRewardList()->size(), 1u);
    network->SetLocalReward(5);
    ASSERT_TRUE(network->treasureResult.has_value());
    ASSERT_EQ(network->treasureResult->rewardInfo.size(), 1u);
    EXPECT_EQ(network->treasureResult->rewardInfo[0].reward_type, 1);
    EXPECT_EQ(network->treasureResult->rewardInfo[0].reward_value, "50");
}

// ---- results in order and once ----

// A result that failed its post holds the later ones back; they leave together, in order,
// once the server answers again: a later result, or any other post that gets through.
TEST_F(PlayCommandsTest, ResultsWaitBehindAFailedOneAndLeaveInOrderOnceTheServerAnswers) {
    struct Case {
        const char* name;
        bool laterResult; // the server is reached again by the next result, or by another post
    };
    for (const Case c : {Case{"a later result", true}, Case{"another post", false}}) {
        SCOPED_TRACE(c.name);
        const std::string id = server.CreateAccount();
        SetAccount(id);
        server.FailTransport("game_end");
        Result(true, 1);
        ASSERT_TRUE(PumpUntil([&] { return server.PostCount() > 0; }));
        PumpFrames(10);
        server.FailTransport("game_end", false);
        ASSERT_EQ(StoredList("game_end").size(), 1u);

        if (c.laterResult) {
            Result(true, 2);
        } else {
            network->AskNewQuestForServer();
        }
        ASSERT_TRUE(PumpUntil([] { return engine::Prefs::GetString(OfflineDataManager::kStoreKey) == "none"; }));
        std::vector<int> levels;
        const auto received = server.AccountOf(id);
        for (const engine::Json& result : received->results) levels.push_back(result.value("gid", 0));
        EXPECT_EQ(levels, c.laterResult ? (std::vector<int>{1, 2}) : (std::vector<int>{1}));
        EXPECT_EQ(server.AccountOf(id)->game_level, c.laterResult ? 3 : 2);
        server.ClearRecord();
    }
}

// A result is in the queue before it leaves, so a run killed while it is on its way loses
// nothing; its reply clears it. A level start made meanwhile waits for that reply.
TEST_F(PlayCommandsTest, AResultIsQueuedWhileOnItsWayAndTheNextStartWaitsForIt) {
    const std::string id = server.CreateAccount();
    SetAccount(id);
    server.QueueDelay(300ms);
    Result(true, 1);
    int started = 0;
    network->SendGameStart(2, {0, 0, 0}, [&started] { ++started; });
    PumpFrames(3);
    ASSERT_EQ(StoredList("game_end").size(), 1u);
    EXPECT_EQ(StoredList("game_end")[0]["gid"], 1);
    EXPECT_EQ(started, 1) << "the start does not wait for the server";
    EXPECT_EQ(server.CommandNames(), (std::vector<std::string>{"game_end", "quest_process"}))
        << "the start left before the result was answered";

    ASSERT_TRUE(PumpUntil([] { return engine::Prefs::GetString(OfflineDataManager::kStoreKey) == "none"; }));
    const std::vector<std::string> names = server.CommandNames();
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(names.back(), "game_offline_sync");
    EXPECT_EQ(server.AccountOf(id)->synced.at("game_start").at(0)["gid"], 2);
}

// Re-sends after a timeout and the replay carry the request id the result was made with, so
// the server can tell a repeat; claims carry one of their own, other commands none.
TEST_F(PlayCommandsTest, EveryAttemptOfAResultCarriesTheSameRequestId) {
    const std::string id = server.CreateAccount();
    SetAccount(id);
    network->retry = 2;
    network->timeout = 0.3;
    server.QueueDelay(1500ms, 2); // the first two attempts time out; the server saw them all the same
    Result(true, 1);
    ASSERT_TRUE(PumpUntil([] { return engine::Prefs::GetString(OfflineDataManager::kStoreKey) == "none"; }));
    std::set<std::string> ids;
    const auto received = server.AccountOf(id);
    for (const engine::Json& result : received->results) ids.insert(result.value("request_id", ""));
    EXPECT_EQ(received->results.size(), 3u);
    ASSERT_EQ(ids.size(), 1u);
    const std::string sent = *ids.begin();
    EXPECT_EQ(sent.size(), 32u);
    EXPECT_EQ(sent.find_first_not_of("0123456789abcdef"), std::string::npos);

    // Lost, queued, replayed: the same id again.
    network->retry = 0;
    server.FailTransport("game_end");
    Result(true, 2);
    ASSERT_TRUE(PumpUntil([&] { return server.PostCount() >= 4; }));
    PumpFrames(5);
    const std::string queued = StoredList("game_end").at(0)["request_id"];
    server.FailTransport("game_end", false);
    testing_support::ReplayOfflineQueue(h);
    EXPECT_EQ(server.AccountOf(id)->synced.at("game_end").at(0)["request_id"], queued);

    for (const char* claim : {"quest_claim", "set_claim_hwshare", "set_notice_reward", "set_claim_dormant"})
        EXPECT_EQ(
            NetworkManager::Command(claim, 0, engine::Json::object())["params"]["request_id"].get<std::string>().size(),
            32u)
            << claim;
    EXPECT_TRUE(NetworkManager::Command("user_info", 0, engine::Json::object())["params"].is_null());
}

}   // namespace
}   // namespace server_tests
