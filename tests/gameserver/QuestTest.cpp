// The quest board on the server: when it opens, what a level result counts, and what a claim,
// a cancel, a video and the extra box may do.
#include <gtest/gtest.h>

#include "FeatureServer.h"
#include "gameserver/modules/QuestModule.h"

namespace {

using gameserver::LevelResult;
using gameserver_testing::FeatureServer;
using gameserver_testing::RequestId;

// Builds one catalogue entry. `goal` selects what is counted and `count` how much of it completes
// the quest. In the claims below, reward kind 9 pays into `coin` and kind 1 into
// `league_honor_point`.
engine::Json Quest(const char* key, int goal, int count, int rewardKind, int reward, int cancelable = 1) {
    return {{"key", key},
            {"q_script", "Do {0}"},
            {"q_goal", goal},
            {"q_goal_num", count},
            {"q_reward_1", rewardKind},
            {"q_reward_1_num", reward},
            {"q_cancelable", cancelable}};
}

// The allowances are one a day, so a single use exhausts them and the next try shows the refusal.
// The catalogue holds more quests than the board has slots, which leaves some to refill from.
engine::Json BoardData() {
    return {{"start_level", 7},
            {"board_size", 3},
            {"refill_seconds", 3600},
            {"ads_per_day", 1},
            {"cancels_per_day", 1},
            {"doubles_per_day", 1},
            {"extra_box_steps", 3},
            {"max_count_per_level", 100},
            {"first_quest", Quest("first", 52, 1, 9, 20, 0)},
            {"quests", engine::Json::array({Quest("reach", 1, 2, 9, 30), Quest("red", 2, 40, 1, 25),
                                            Quest("pool", 31, 1, 9, 10), Quest("rocket", 8, 3, 9, 15)})},
            {"extra_box", engine::Json::array({{{"q_box_id", 4}, {"weight", 1}, {"item", 3}, {"count", 2}}})}};
}

// Installs the quest module on a fresh server for each test and replaces its data with the small
// board above, so the expected numbers depend on this file alone.
class QuestTest : public ::testing::Test {
protected:
    QuestTest() : quests(server.Install<gameserver::QuestModule>()) { quests.data().Set(BoardData()); }

    engine::Json Board(const std::string& me) { return server.Send("quest_process", me)["questProcessInfo"]; }
    // Slots are positions on the board as it stands now. A claim or a cancel moves the later
    // quests up, so tests that need a certain quest afterwards take its id beforehand.
    std::string Qid(const std::string& me, std::size_t slot) { return Board(me)[slot]["qid"].get<std::string>(); }
    // Counts a successful result for `gid`. It is a frontier clear only when `gid` equals the
    // account's game_level, and the helper does not raise that level itself. Without `counts` the
    // client reports nothing.
    void Clear(const std::string& me, std::int64_t gid, engine::Json counts = engine::Json::array()) {
        const std::int64_t reached = server.Column(me, "game_level");
        server.CountResult(me, {.gid = gid, .success = true, .trophies = 1, .frontier = gid == reached},
                           {{"quest", counts}});
    }

    FeatureServer server;
    // A reference to the module that `server` holds, so `server` must be declared before it: the
    // constructor's initialiser calls Install on it.
    gameserver::QuestModule& quests;
};

TEST_F(QuestTest, TheBoardOpensAtItsLevelWithTheFirstQuestThenTheCatalogueInOrder) {
    // One level below start_level. The request still succeeds, with an empty board rather than an
    // error.
    const std::string early = server.NewAccount(6);
    const engine::Json closed = server.Send("quest_process", early);
    EXPECT_TRUE(closed["success"].get<bool>());
    EXPECT_TRUE(closed.contains("result"));
    EXPECT_TRUE(closed["questProcessInfo"].empty());

    const std::string me = server.NewAccount(7);
    const engine::Json item = server.Send("quest_process", me);
    ASSERT_EQ(item["questProcessInfo"].size(), 3u);
    // The first quest (goal 52) takes slot 0, then the catalogue fills the two slots left with
    // goals 1 and 2. Goals 31 and 8 wait for a free slot.
    EXPECT_EQ(item["questProcessInfo"][0]["q_goal"], 52);
    EXPECT_EQ(item["questProcessInfo"][1]["q_goal"], 1);
    EXPECT_EQ(item["questProcessInfo"][1]["q_limit_level_s"], 7);
    EXPECT_EQ(item["questProcessInfo"][2]["q_goal"], 2);
    EXPECT_EQ(item["questBasicInfo"]["ad_available_cnt"], 1);
    EXPECT_EQ(item["questBasicInfo"]["quest_cancel_able_cnt"], 1);
    EXPECT_EQ(item["questExtraInfo"]["extraGoalProcess"], 0);
    // The saved state carries the same board under the game data's keys.
    const engine::Json init = server.GameInit(me);
    EXPECT_EQ(init["questProcessList"], item["questProcessInfo"]);
    EXPECT_EQ(init["questBasicInfo"], item["questBasicInfo"]);
}

TEST_F(QuestTest, ALevelResultCountsByTheRulesTheClientShows) {
    const std::string me = server.NewAccount(7);
    // Asking for the board hands the quests out. This has to come before the results, which count
    // towards quests the account already holds.
    const engine::Json board = Board(me);
    const std::string first = board[0]["qid"], reach = board[1]["qid"], red = board[2]["qid"];
    struct Case {
        const char* what;
        std::int64_t gid;
        bool success;
        int reported; // what the client reports for every quest
        int firstAfter, reachAfter, redAfter;
    };
    // The rows share one account, so the expected values add up. Red goes 12, stays at 12, then 12
    // + 5 = 17, then 17 + 100 = 117 because 1000 is capped at max_count_per_level, and the -50
    // leaves it there. The values run on past the goals of 1, 2 and 40.
    const Case cases[] = {
        {"a replay counts no new level, only the blocks", 3, true, 12, 0, 0, 12},
        {"a failed level counts nothing", 7, false, 12, 0, 0, 12},
        {"a frontier clear counts one new level, whatever the client says", 7, true, 5, 1, 1, 17},
        {"a count is capped per level", 8, true, 1000, 2, 2, 117},
        {"a negative count is nothing", 8, true, -50, 2, 2, 117},
    };
    for (const Case& c : cases) {
        const std::int64_t reached = server.Column(me, "game_level");
        engine::Json counts = engine::Json::array();
        for (const std::string& qid : {first, reach, red}) counts.push_back({{"qid", qid}, {"value", c.reported}});
        server.CountResult(me, {.gid = c.gid, .success = c.success, .frontier = c.gid == reached}, {{"quest", counts}});
        // Raises the level after a frontier clear, since the next row is judged against it. Gid 8
        // is therefore the frontier in the fourth row and a replay in the fifth, where the first
        // two quests stay at 2.
        if (c.success && c.gid == reached) server.SetColumn(me, "game_level", reached + 1);
        const engine::Json now = Board(me);
        EXPECT_EQ(now[0]["process_value"], c.firstAfter) << c.what;
        EXPECT_EQ(now[1]["process_value"], c.reachAfter) << c.what;
        EXPECT_EQ(now[2]["process_value"], c.redAfter) << c.what;
    }
}

TEST_F(QuestTest, AClaimPaysACompleteQuestOnceAndRefusesTheRest) {
    const std::string me = server.NewAccount(7, 100);
    const std::string other = server.NewAccount(7);
    // Both ids are taken while the board is untouched. Once the first quest is claimed, red no
    // longer sits in slot 2.
    const std::string first = Qid(me, 0), red = Qid(me, 2);

    EXPECT_FALSE(server.Send("quest_claim", me, {{"qid", first}})["success"].get<bool>()) << "not complete yet";
    // Level 7 is the account's frontier, so this one clear completes the first quest, whose goal
    // is a single new level. The refusals that follow are then about who asks and which id is
    // named, not about progress.
    Clear(me, 7);
    EXPECT_FALSE(server.Send("quest_claim", other, {{"qid", first}})["success"].get<bool>()) << "another's quest";
    EXPECT_FALSE(server.Send("quest_claim", me, {{"qid", 7}})["success"].get<bool>()) << "an unknown id";
    EXPECT_EQ(server.Column(me, "coin"), 100);

    const std::string request = RequestId();
    const engine::Json paid = server.Send("quest_claim", me, {{"qid", first}, {"request_id", request}});
    ASSERT_TRUE(paid["success"].get<bool>());
    EXPECT_EQ(paid["result"]["reward"], 20);
    // The same request id gets the whole stored reply back, so a client that lost the answer sees
    // its reward. The next claim carries no request id and is judged as a new one, which finds the
    // quest already claimed.
    EXPECT_EQ(server.Send("quest_claim", me, {{"qid", first}, {"request_id", request}}), paid) << "a retry";
    EXPECT_FALSE(server.Send("quest_claim", me, {{"qid", first}})["success"].get<bool>()) << "claimed already";
    // 100 + 20: one payment out of the two successful replies.
    EXPECT_EQ(server.Column(me, "coin"), 120);
    EXPECT_EQ(server.Send("quest_process", me)["questExtraInfo"]["extraGoalProcess"], 1);

    // Medals, doubled for a watched video once a day.
    Clear(me, 8, engine::Json::array({{{"qid", red}, {"value", 40}}}));
    const engine::Json doubled = server.Send("quest_claim", me, {{"qid", red}, {"ad_watch", 1}});
    ASSERT_TRUE(doubled["success"].get<bool>());
    // Red asks for 40 and 40 were reported, so it is complete. Its reward of 25 is doubled to 50
    // for the video.
    EXPECT_EQ(doubled["result"]["reward"], 50);
    EXPECT_EQ(server.Column(me, "league_honor_point"), 50);
}

TEST_F(QuestTest, CancelsVideosAndRefillsKeepToTheDaysAllowances) {
    const std::string me = server.NewAccount(7);
    const std::string first = Qid(me, 0), reach = Qid(me, 1), red = Qid(me, 2);
    // The first quest was built with q_cancelable 0. This refusal must not use up the day's
    // cancel, or the cancel of `reach` below would fail.
    EXPECT_FALSE(server.Send("quest_cancel", me, {{"qid", first}})["success"].get<bool>()) << "not cancelable";
    EXPECT_FALSE(server.Send("quest_view_ad", me)["success"].get<bool>()) << "the board is full";
    ASSERT_TRUE(server.Send("quest_cancel", me, {{"qid", reach}})["success"].get<bool>());
    EXPECT_FALSE(server.Send("quest_cancel", me, {{"qid", red}})["success"].get<bool>()) << "one cancel a day";

    engine::Json item = server.Send("quest_process", me);
    EXPECT_EQ(item["questProcessInfo"].size(), 2u);
    // The freed slot is not filled at once: a full refill_seconds has to pass, and no time has
    // gone by since the cancel.
    EXPECT_EQ(item["questBasicInfo"]["newQuestRemainTime"], 3600);
    EXPECT_EQ(item["questBasicInfo"]["quest_cancel_able_cnt"], 0);

    // The video fills the free slot without waiting. With no slot left open, the remaining time
    // falls back to 0.
    ASSERT_TRUE(server.Send("quest_view_ad", me)["success"].get<bool>());
    item = server.Send("quest_process", me);
    ASSERT_EQ(item["questProcessInfo"].size(), 3u);
    // The quest with goal 31 follows `reach` and `red` in the catalogue. The cancelled one is not
    // dealt again while later entries wait.
    EXPECT_EQ(item["questProcessInfo"][2]["q_goal"], 31) << "the next of the catalogue";
    EXPECT_EQ(item["questBasicInfo"]["newQuestRemainTime"], 0);

    // The video brought a quest but no new cancel, so the day's single cancel is still spent.
    ASSERT_TRUE(server.Send("quest_cancel", me, {{"qid", red}, {"hv_uid", me}})["success"].get<bool>() == false);
    server.Advance(86'400); // a new day: the allowances come back
    ASSERT_TRUE(server.Send("quest_cancel", me, {{"qid", red}})["success"].get<bool>());
    // This cancel left two quests on the board. Exactly refill_seconds later the wait is over, and
    // asking for the board shows three again.
    server.Advance(3600);
    EXPECT_EQ(Board(me).size(), 3u) << "refilled when its time came";
}

TEST_F(QuestTest, TheExtraBoxOpensAfterThreeClaimsAndGrantsItsItemOnce) {
    const std::string me = server.NewAccount(7);
    EXPECT_FALSE(server.Send("quest_extra_claim", me)["success"].get<bool>());
    // Gives all the catalogue quests the goal of the first level clear. The quest in slot 0 needs
    // one clear as well, so a single frontier clear completes the whole board.
    quests.data().Set([] {
        engine::Json data = BoardData();
        for (engine::Json& quest : data["quests"]) quest["q_goal"] = 1, quest["q_goal_num"] = 1;
        return data;
    }());
    // A new account, because `me` may already hold quests dealt from the earlier data.
    const std::string me2 = server.NewAccount(7);
    Board(me2); // handed out before the level is played
    Clear(me2, 7);
    // Claims slot 0 three times: a claimed quest leaves the board and the next one moves up. The
    // three claims match extra_box_steps, and `slot` serves only to label a failure.
    for (int slot = 0; slot < 3; ++slot)
        ASSERT_TRUE(server.Send("quest_claim", me2, {{"qid", Qid(me2, 0)}})["success"].get<bool>()) << slot;
    const std::string request = RequestId();
    const engine::Json box = server.Send("quest_extra_claim", me2, {{"request_id", request}});
    ASSERT_TRUE(box["success"].get<bool>());
    // The box list has one entry, so the draw can only give item 3. Its count of 2 is checked
    // below, after the retry, and would read 4 if the retry had granted it again.
    EXPECT_EQ(box["result"]["q_box_reward_1"], 3);
    EXPECT_EQ(server.Send("quest_extra_claim", me2, {{"request_id", request}}), box);
    // Without the request id this is a new claim, and the three steps went into the box already
    // opened.
    EXPECT_FALSE(server.Send("quest_extra_claim", me2)["success"].get<bool>());
    EXPECT_EQ(server.Items(me2, 3), 2);
}

} // namespace
