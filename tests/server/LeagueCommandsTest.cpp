// The league commands at the game-server double, in the lobby: the three forms of league_check
// against the four kinds of reply, the Beginner league's end level, league_join, the end-of-league
// reply, the two league_rank readers and their waits, and the failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupManager.h"
#include "engine/Engine.h"
#include "engine/HttpClient.h"
#include "engine/KeyValueStore.h"
#include "lobby/Lobby.h"
#include "lobby/LobbyScene.h"
#include "lobby/StageManager.h"
#include "ServerTestFixture.h"

namespace server_tests {
namespace {

using G = GameGlobalData;
using D = POPUP_DEFINE;
using testing_support::GameServerDouble;
using Json = engine::Json;
using Names = std::vector<std::string>;

// Some popup on screen: the lobby leaves its queue alone, so the tests read what was queued.
constexpr int kHeldPopup = 99;

// Calls the league methods of the real NetworkManager and lets a scripted server double answer. A
// test scripts replies by command name, makes the call, waits in Settle() and then compares the
// commands received, the popup queue and the league flags.
class LeagueCommandsTest : public ServerTest {
protected:
    void SetUp() override {
        // A returning device: on a first run the session timer posts its count every 5 s of game time.
        LocalDataManager::Instance()->SetAppEventFirstLaunchFunnel();
        ServerTest::SetUp();
        D::ResetForTest();
        // A fresh user record has to be in place before the User() lines below, which dereference
        // userInfo() without a null check.
        GameDataManager::Instance()->gameDataContainer = UserGameDataContainer{};
        // The same id stands in the second row of Rows(), which is how the player's own row is
        // recognised.
        User().hv_uid = "u-league";
        User().game_level = 30;
        User().league_type = 2;
        // The replies that follow a check, unless a test scripts its own: a reward reply that
        // changes nothing, the join accepted, three member rows.
        server.SetLeagueReply("league_check_reward", Json::object());
        server.SetLeagueReply("league_join", {{"result", 1}});
        // Tier 2 equals the league_type set above, so the default rows leave the player's tier as
        // it was.
        server.SetLeagueReply("league_rank", Rows(2));
    }
    void TearDown() override {
        D::ResetForTest();
        ServerTest::TearDown();
    }

    // Asks for the pointer at each call instead of keeping it, so a test that replaces the user
    // record does not write into the old one.
    static UserInfo_Jons& User() { return *NetworkManager::Instance()->userInfo(); }

    // The rows mix the value forms on purpose: the social id is a string, a number and null, the
    // honour points are numbers and once the string "40". `tier` is what the reply gives as the
    // player's tier; -1 stands for none.
    static Json Rows(int tier) {
        return GameServerDouble::LeagueRankReply(
            {GameServerDouble::LeagueMember("u-9", "fb-9", 50, "Ann", 1),
             GameServerDouble::LeagueMember("u-league", 1234567, "40", "Me", 2),
             GameServerDouble::LeagueMember("u-3", Json(), 30, "Bob", 3)},
            tier);
    }

    // The lobby scene, its own start-up league check (and its ask for the welcome-back series)
    // kept out of the way, its start-up popups already ordered, a popup on screen.
    Lobby& EnterLobby() {
        // With the league switched off while the scene loads, the commands a test counts come from
        // its own calls alone.
        network->includeLeague = false;
        G::isRequestWelcomebackOver7days = true;
        h.LoadScene(Lobby::kSceneName, &LobbyScene::Build);
        network->includeLeague = true;
        Lobby* lobby = Lobby::Existing();
        EXPECT_NE(lobby, nullptr);
        EXPECT_TRUE(G::isCheckedGameStartUpPopup);
        // The order matters: the reset comes first, because it would also wipe the held popup set
        // on the next line. The record is cleared last, so a test starts counting at zero
        // commands.
        D::ResetForTest();
        D::POPUP_STATE(kHeldPopup);
        server.ClearRecord();
        return *lobby;
    }

    // Until the double has received `count` commands and no request is still running.
    bool Settle(std::size_t count) {
        // Both conditions are needed. Nothing may be pending for a moment between a reply and the
        // command that follows it, and a command may have been received while its reply is still
        // on the way.
        const bool done = PumpUntil([&] {
            return server.CommandNames().size() >= count && engine::Engine::Current().http().Pending() == 0;
        });
        // A few frames more, so the effects of the last reply are visible. The count is a lower
        // limit, so tests compare the names too, which shows up a command too many.
        PumpFrames(3);
        return done;
    }

    // A lobby without the button object counts as one that hides it.
    static bool ButtonShown(Lobby& lobby) { return lobby.leagueButton && lobby.leagueButton->activeSelf(); }
};

TEST_F(LeagueCommandsTest, TheThreeCheckFormsAgainstTheFourKindsOfReply) {
    // Join is CheckLeagueJoinable(), Start is CheckLeagueJoinableLogin() and Refresh is
    // LeagueAvailableCheck(). All three send the same league_check and differ in what they do with
    // the reply.
    enum Form { Join, Start, Refresh };
    enum Kind { NoMessage, Running, NoLeague, OtherMessage };
    // Indexed by Kind, so the replies must stay in the order of that enum.
    const Json replies[] = {
        {{"league_available", "Y"}, {"join_available", "Y"}, {"join_league_type", 2}},
        {{"league_available", "Y"}, {"join_available", "N"}, {"join_league_type", 2}, {"message", "joined"}},
        {{"message", "no league"}},
        {{"message", "maintenance"}},
    };
    struct Case {
        Form form;
        Kind kind;
        Names sent;         // after the check itself
        bool buttonOn;      // noLeague off, showLeagueIcon on, the button shown
        bool buttonOff;     // the reverse
        bool rankingQueued;
        bool rows;          // the member rows were read
        bool networking;
    };
    // One row for each pair of form and kind, 3 x 4 = 12. As an example, {Start, Running} sends
    // league_check and then league_rank, queues the ranking, reads three rows and ends with the
    // networking flag released. Refresh with the same reply does all of this but queue the
    // ranking.
    const std::vector<Case> cases = {
        {Join, NoMessage, {"league_join"}, true, false, false, false, true},
        {Join, Running, {}, true, false, false, false, true},
        {Join, NoLeague, {}, false, true, false, false, true},
        {Join, OtherMessage, {}, false, false, false, false, true},
        {Start, NoMessage, {"league_check_reward"}, true, false, false, false, true},
        {Start, Running, {"league_rank"}, true, false, true, true, false},
        {Start, NoLeague, {}, false, true, false, false, true},
        {Start, OtherMessage, {}, false, false, false, false, true},
        {Refresh, NoMessage, {"league_check_reward"}, true, false, false, false, true},
        {Refresh, Running, {"league_rank"}, true, false, false, true, false},
        {Refresh, NoLeague, {}, false, true, false, false, false},
        {Refresh, OtherMessage, {}, false, false, false, false, false},
    };
    // The lobby is entered once for all cases, which is why the loop sets the league state back
    // before each of them.
    Lobby& lobby = EnterLobby();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "form " << c.form << ", reply kind " << c.kind);
        // The league state before: no button, no rows, no request held.
        network->noLeague = true;
        network->showLeagueIcon = false;
        network->leagueMemberList.clear();
        G::isLeagueNetworking = false;
        G::leagueJoinComplete = false;
        // Empties the queue, so a ranking popup found afterwards was put there by this case.
        D::Clear();
        server.ClearRecord();
        server.SetLeagueReply("league_check", replies[c.kind]);
        if (c.form == Join) network->CheckLeagueJoinable();
        if (c.form == Start) network->CheckLeagueJoinableLogin();
        if (c.form == Refresh) network->LeagueAvailableCheck();
        // The exact sequence is compared: the check first, then what the reply leads to. A
        // follow-up that is missing, extra or out of order fails the case.
        Names expected = {"league_check"};
        expected.insert(expected.end(), c.sent.begin(), c.sent.end());
        ASSERT_TRUE(Settle(expected.size()));
        EXPECT_EQ(server.CommandNames(), expected);

        // When neither column is set the reply must leave both flags at the values given before
        // the call.
        if (c.buttonOn || c.buttonOff) {
            EXPECT_EQ(network->noLeague, c.buttonOff);
            EXPECT_EQ(network->showLeagueIcon, c.buttonOn);
            EXPECT_EQ(ButtonShown(lobby), c.buttonOn);
        } else {
            EXPECT_TRUE(network->noLeague) << "any other message changes nothing";
            EXPECT_FALSE(network->showLeagueIcon);
        }
        EXPECT_EQ(D::IsContain(D::POPUP_LEAGUERANKING), c.rankingQueued);
        EXPECT_EQ(network->leagueMemberList.size(), c.rows ? 3u : 0u);
        EXPECT_EQ(G::isLeagueNetworking, c.networking);
        if (c.form == Join && c.kind == NoMessage) {
            EXPECT_TRUE(G::leagueJoinComplete) << "the join's result 1";
        }
    }
    // Every command carried the common parameters.
    for (const auto& envelope : server.Envelopes())
        for (const auto& command : envelope) {
            // The fallback "?" makes a command without hv_uid fail the comparison instead of
            // throwing.
            EXPECT_EQ(command.params.value("hv_uid", std::string("?")), LocalDataManager::Instance()->GetHVUID());
            EXPECT_TRUE(command.params.contains("device") && command.params.contains("version"));
        }
}

TEST_F(LeagueCommandsTest, TheBeginnerLeaguesEndLevelAndTheTierKeys) {
    struct Case {
        const char* name;
        Json keys;
        int startLevel;
        int stored;     // before
        int expected;   // "BeginnerLeagueEndLevel" after
        int tier;       // league_type after
    };
    // The tier 0 rows agree with the highest of the sent end level, the start level + 5 and 21.
    // End 18 with start 20 gives 25, end 18 with start 10 gives 21, and end 40 with start 16 stays
    // 40. For the other tiers a sent end level sets the stored one to 0, while a missing one
    // leaves it alone.
    const std::vector<Case> cases = {
        {"end level 18, the league starts at 20", {{"join_league_type", 0}, {"league_end_level", 18}}, 20, 0, 25, 0},
        {"end level 18, the league starts at 10", {{"join_league_type", "0"}, {"league_end_level", "18"}}, 10, 0, 21, 0},
        {"a later end level stands", {{"join_league_type", 0}, {"league_end_level", 40}}, 16, 0, 40, 0},
        {"an end level in another form reads as 0", {{"join_league_type", 0}, {"league_end_level", true}}, 16, 0, 21, 0},
        {"a tier clears the stored level", {{"join_league_type", 2}, {"league_end_level", 18}}, 16, 25, 0, 2},
        {"without the end level the stored one stays", {{"join_league_type", 2}}, 16, 25, 25, 2},
        {"join_league stands in alone", {{"join_league", 3}, {"league_end_level", 18}}, 16, 25, 0, 3},
        {"join_league is ignored beside join_league_type", {{"join_league_type", 1}, {"join_league", 4}}, 16, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.ClearRecord();
        G::leagueStartLevel = c.startLevel;
        // A value that no row expects, so the tier compared below must have come from the reply.
        User().league_type = -1;
        LocalDataManager::Instance()->SetBeginnerEndLevel(c.stored);
        Json reply = c.keys;
        reply["message"] = "maintenance"; // nothing follows the check
        // Sent as a string where the two keys below are numbers. The reader has to take both
        // forms, as the second row also asks for the tier and the end level.
        reply["gap_time"] = "600";
        reply["max_league_type"] = 3;
        reply["league_end_time"] = 1900000000;
        server.SetLeagueReply("league_check", reply);
        network->LeagueAvailableCheck();
        ASSERT_TRUE(Settle(1));
        EXPECT_EQ(LocalDataManager::Instance()->GetBeginnerEndLevel(), c.expected);
        EXPECT_EQ(User().league_type, c.tier);
        EXPECT_EQ(network->gapTime, 600);
        EXPECT_EQ(network->myMaxLeagueType, 3);
        EXPECT_EQ(network->leagueEndTime, 1900000000);
    }
}

TEST_F(LeagueCommandsTest, NothingIsSentWithoutAnAccountButTheRankingRows) {
    // Each of these ids counts as having no account.
    for (const char* id : {"", "none", "off"}) {
        SCOPED_TRACE(id);
        User().hv_uid = id;
        server.ClearRecord();
        network->CheckLeagueJoinable();
        network->RequestLeagueJoin();
        network->CheckLeagueJoinableLogin();
        network->LeagueAvailableCheck();
        network->CheckLeagueReward();
        network->RequestLeagueRankDataOnly();
        // Called last on purpose: it does send without an account, so waiting for this one command
        // also gives the calls above the time to show a command they should not have sent.
        network->RequestLeagueRank();
        ASSERT_TRUE(Settle(1));
        EXPECT_EQ(server.CommandNames(), Names{"league_rank"});
    }
}

TEST_F(LeagueCommandsTest, TheEndOfALeague) {
    Lobby& lobby = EnterLobby();
    (void)lobby;
    // Numbers and numeric strings are mixed, as in "league_rank": "3" beside "reward_value": 95,
    // and the result must still be recognised as complete.
    const Json result = {{"league_rank", "3"},      {"reward_value", 95},        {"extra_reward_type", 6},
                         {"extra_reward_value", 1}, {"at_honor_point", "1234"}, {"league_result", 1},
                         {"league_before_type", 1}, {"league_after_type", "2"}, {"at_level", "40"},
                         {"league_day_spent", "7"}, {"notice_term_reduce", "Y"}};
    struct Case {
        const char* name;
        Json reply;
        int queued;            // the popup queued, 0 none
        bool resultRead;       // the rows emptied, tier and rank -1
        bool reduce;           // league_reduce_target
        bool networking;       // isLeagueNetworking after
        bool icon;             // showLeagueIcon after
    };
    // A single missing key is enough for the reply not to count as a result: no popup is queued
    // and rows, tier and rank stay, yet league_reduce_target is still taken from it.
    Json withoutResult = result;
    withoutResult.erase("league_result");
    const std::vector<Case> cases = {
        {"the result", result, D::POPUP_LEAGUEREWARD, true, true, true, true},
        {"a result key missing, no message", withoutResult, 0, false, true, true, true},
        {"no league", {{"message", "no league"}}, 0, false, false, false, false},
        {"already received", {{"message", "already received reward"}}, D::POPUP_LEAGUEREJOIN, false, false, true, true},
        {"another message", {{"message", "not yet"}}, D::POPUP_LEAGUESTARTINFORM, false, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The starting values differ from those after a read result: three rows against none, tier
        // 2 and rank 7 against -1. That tells a result that was read from one that was passed
        // over.
        network->leagueMemberList.assign(3, UserInfo{});
        User().league_type = 2;
        User().leagueRank = 7;
        network->showLeagueIcon = true;
        // Starts at the opposite of the expected value, so the check passes only if the reply
        // wrote it.
        G::league_reduce_target = !c.reduce;
        G::CheckingLeagueReward = true;
        D::Clear();
        server.ClearRecord();
        server.SetLeagueReply("league_check_reward", c.reply);
        network->CheckLeagueReward();
        // The flag is raised within the call itself, before any reply can have arrived.
        EXPECT_TRUE(G::isLeagueNetworking);
        ASSERT_TRUE(Settle(1));
        EXPECT_FALSE(G::CheckingLeagueReward);
        EXPECT_EQ(G::league_reduce_target, c.reduce);
        EXPECT_EQ(network->leagueMemberList.empty(), c.resultRead);
        EXPECT_EQ(User().league_type, c.resultRead ? -1 : 2);
        EXPECT_EQ(User().leagueRank, c.resultRead ? -1 : 7);
        // Only "no league" releases the flag here. After the other replies it stays raised, with a
        // popup queued or not.
        EXPECT_EQ(G::isLeagueNetworking, c.networking);
        EXPECT_EQ(network->showLeagueIcon, c.icon);
        // All three popups are looked at in each case, so a wrong one queued beside the right one
        // fails as well.
        for (int id : {D::POPUP_LEAGUEREWARD, D::POPUP_LEAGUEREJOIN, D::POPUP_LEAGUESTARTINFORM})
            EXPECT_EQ(D::IsContain(id), id == c.queued) << id;
    }
}

// CheckingLeagueReward is raised by hand before each call. It has to come down on both bad paths,
// a reply that cannot be read and a request that fails.
TEST_F(LeagueCommandsTest, AnUnreadableOrFailedRewardCheckReleasesTheEndOfLevelPopups) {
    EnterLobby();
    G::CheckingLeagueReward = true;
    // The text also lacks its closing brace, so it is not valid JSON either.
    server.QueueRaw(testing_support::Reply::Text("{\"not\": \"a list\""));
    network->CheckLeagueReward();
    ASSERT_TRUE(Settle(1));
    EXPECT_FALSE(G::CheckingLeagueReward) << "a reply that is no list";

    G::CheckingLeagueReward = true;
    // Set to false so that the checks made after the failed request can be seen to set it again.
    G::isCheckQuestPopup = false;
    server.FailTransport("league_check_reward");
    network->CheckLeagueReward();
    // Waits for the flag itself and not for a number of commands, because this request is made to
    // fail in transport.
    ASSERT_TRUE(PumpUntil([] { return !G::CheckingLeagueReward; }));
    EXPECT_TRUE(G::isCheckQuestPopup) << "the first-time lobby checks ran";
    EXPECT_FALSE(network->isNetWorking);
}

// While moveNextLevelFlag is up, an outcome is stored as a number in leaguePopupNum instead of
// being queued: 0 for the reward, 1 for a reward not yet due, 2 for a league that is running.
TEST_F(LeagueCommandsTest, TheRewardDuringTheWalkWaitsUnlessAReviewPopupIsQueued) {
    EnterLobby();
    StageManager* stages = StageManager::Existing();
    ASSERT_NE(stages, nullptr);
    // Shorter than the full result of the test above: without the extra reward, the honour points
    // and the level it still counts as a result.
    server.SetLeagueReply("league_check_reward", {{"league_rank", 3},
                                                  {"reward_value", 10},
                                                  {"league_result", 0},
                                                  {"league_before_type", 1},
                                                  {"league_after_type", 1}});
    // Without a review popup the reward is stored (-1 becomes 0), nothing is queued and the walk
    // flag stays up. With one queued, the reward popup joins the queue at once, leaguePopupNum
    // stays -1 and the flag comes down.
    for (const bool review : {false, true}) {
        SCOPED_TRACE(review ? "a review popup queued" : "no review popup");
        D::Clear();
        if (review) D::Add(D::POPUP_REVIEW);
        stages->moveNextLevelFlag = true;
        // -1 means that nothing is stored, so a 0 afterwards can only be the reward.
        stages->leaguePopupNum = -1;
        server.ClearRecord();
        network->CheckLeagueReward();
        ASSERT_TRUE(Settle(1));
        EXPECT_EQ(stages->leaguePopupNum, review ? -1 : 0);
        EXPECT_EQ(D::IsContain(D::POPUP_LEAGUEREWARD), review);
        EXPECT_EQ(stages->moveNextLevelFlag, !review);
    }
    // The other outcomes are remembered for the walk's end as well.
    stages->moveNextLevelFlag = true;
    // The pass with the review popup took the walk flag down, so it had to be raised again for
    // this step. The queue is not cleared in between.
    server.SetLeagueReply("league_check_reward", {{"message", "not yet"}});
    server.ClearRecord();
    network->CheckLeagueReward();
    ASSERT_TRUE(Settle(1));
    EXPECT_EQ(stages->leaguePopupNum, 1);
    server.SetLeagueReply("league_check",
                          {{"league_available", "Y"}, {"join_available", "N"}, {"message", "joined"}});
    server.ClearRecord();
    network->CheckLeagueJoinableLogin();
    ASSERT_TRUE(Settle(1));
    EXPECT_EQ(stages->leaguePopupNum, 2);
    EXPECT_EQ(server.CommandNames(), Names{"league_check"}) << "the rows are asked for when the walk ends";
}

TEST_F(LeagueCommandsTest, TheMemberRows) {
    Lobby& lobby = EnterLobby();
    (void)lobby;
    // Differs from the 2 in the player's own row, so the later check proves that the rank was
    // copied from there.
    User().leagueRank = 0;
    // The rank-only reader: the player's own row gives the rank, a numeric social id is none.
    network->getLeagueDataLastTime = 0;
    network->RequestLeagueRankDataOnly();
    ASSERT_TRUE(Settle(1));
    // Stops the test on a wrong number of rows, because the lines below index into them.
    ASSERT_EQ(network->leagueMemberList.size(), 3u);
    // A reference to the live list and not a copy, so it is read only before the next request can
    // replace the rows.
    const std::vector<UserInfo>& rows = network->leagueMemberList;
    EXPECT_EQ(rows[0].hv_uid, "u-9");
    EXPECT_EQ(rows[0].fb_uid, "fb-9");
    EXPECT_EQ(rows[0].fname, "Ann");
    EXPECT_EQ(rows[0].honor_point, 50);
    EXPECT_EQ(rows[1].fb_uid, "") << "a numeric fb_uid is no social id";
    EXPECT_EQ(rows[1].honor_point, 40) << "honour points as a numeric string";
    EXPECT_EQ(rows[1].leagueRank, 2);
    EXPECT_EQ(rows[2].fb_uid, "");
    // Taken from the second row, the one whose hv_uid is the player's "u-league".
    EXPECT_EQ(User().leagueRank, 2);
    EXPECT_NE(network->getLeagueDataLastTime, 0);

    // Tier -1: the rank-only reader stamps the time, the ranking reader does not.
    server.SetLeagueReply("league_rank", Rows(-1));
    for (const bool rankOnly : {true, false}) {
        SCOPED_TRACE(rankOnly ? "rows only" : "for the ranking");
        network->getLeagueDataLastTime = 0;
        server.ClearRecord();
        if (rankOnly)
            network->RequestLeagueRankDataOnly();
        else
            network->RequestLeagueRank();
        ASSERT_TRUE(Settle(1));
        EXPECT_EQ(User().league_type, -1);
        // The time was set to 0 before the call, so any other value means that the reader stamped
        // it.
        EXPECT_EQ(network->getLeagueDataLastTime != 0, rankOnly);
    }

    // A message keeps the rows held.
    server.SetLeagueReply("league_rank", {{"message", "no league"}, {"result", Json::array()}});
    server.ClearRecord();
    // The reply carries an empty result list beside its message. The message decides, so the three
    // rows from before must survive it.
    network->RequestLeagueRank();
    ASSERT_TRUE(Settle(1));
    EXPECT_EQ(network->leagueMemberList.size(), 3u);
    // "not joined league" asks for the league's end.
    server.SetLeagueReply("league_rank", {{"message", "not joined league"}});
    server.ClearRecord();
    network->RequestLeagueRank();
    // Two commands are expected from one call: the reward check is sent by the handling of the
    // reply.
    ASSERT_TRUE(Settle(2));
    EXPECT_EQ(server.CommandNames(), (Names{"league_rank", "league_check_reward"}));
}

TEST_F(LeagueCommandsTest, TheRankingRowsWaitForAQuestPopupToMakeWayForTheRanking) {
    EnterLobby();
    // Replaces the popup that EnterLobby() holds on screen; the wait depends on which popup is
    // shown.
    D::POPUP_STATE(D::POPUP_QUEST);
    // Raised by hand, because the check that would normally raise it is not part of this test.
    G::isLeagueNetworking = true;
    network->RequestLeagueRank();
    ASSERT_TRUE(Settle(1));
    // The rows are stored as soon as they arrive; only the release of the flag waits.
    EXPECT_EQ(network->leagueMemberList.size(), 3u);
    PumpFrames(30);
    EXPECT_TRUE(G::isLeagueNetworking) << "held while the quest popup is up";
    D::POPUP_STATE(D::POPUP_LEAGUERANKING);
    // The release need not come in the very next frame, but it must come within seven.
    PumpFrames(7);
    EXPECT_FALSE(G::isLeagueNetworking) << "released once the ranking is on screen";
}

TEST_F(LeagueCommandsTest, AFailedRankingRequestLeavesTheLeagueButtonUsable) {
    Lobby& lobby = EnterLobby();
    // Takes down the popup that EnterLobby() holds, so the lobby has nothing on screen when the
    // button is tapped.
    D::POPUP_STATE(0);
    G::leagueStartLevel = 16;
    // These lines build a lobby whose button leads to the rows: the icon on, a league known and
    // time left. The player's level 30 is above the start level 16.
    network->showLeagueIcon = true;
    network->noLeague = false;
    network->leagueEndTime = 0;
    network->gapTime = -1;
    lobby.remainTime = 1000;
    server.FailTransport("league_rank");
    lobby.LeagueButton();
    EXPECT_TRUE(G::isLeagueNetworking);
    // The appevent is sent after league_rank has failed, so its arrival shows that the failure was
    // handled. Asking for exactly one makes a second report run into the time limit.
    ASSERT_TRUE(PumpUntil([this] {
        const Names names = server.CommandNames();
        return std::count(names.begin(), names.end(), "appevent") == 1 &&
               engine::Engine::Current().http().Pending() == 0;
    }));
    PumpFrames(3);
    EXPECT_FALSE(G::isLeagueNetworking);
    bool reported = false;
    for (const auto& envelope : server.Envelopes())
        for (const auto& command : envelope)
            if (command.cmd == "appevent")
                reported = command.params.value("STEP", std::string()).find("league_rank") != std::string::npos;
    EXPECT_TRUE(reported) << "the failed request is counted on the server";

    // The ranking, left without rows, goes (closed by hand if it stays); then the button takes
    // the next tap and asks again.
    server.FailTransport("league_rank", false);
    // Either way of closing is accepted: up to a second for the popup to go by itself, then it is
    // closed by hand. The assertion below it requires the screen to be free.
    if (!PumpUntil([] { return !D::IsDisplayed(); }, 1000ms))
        if (PopupManager* popups = PopupManager::Instance()) popups->ClosePopup(D::POPUP_LEAGUERANKING);
    ASSERT_TRUE(PumpUntil([] { return !D::IsDisplayed(); }));
    PumpFrames(30);
    D::Clear();
    server.ClearRecord();
    // This tap proves the recovery: had the failure left isLeagueNetworking raised, the button
    // could not ask again.
    lobby.LeagueButton();
    ASSERT_TRUE(Settle(1));
    EXPECT_EQ(server.CommandNames(), Names{"league_rank"});
}

TEST_F(LeagueCommandsTest, TheQuestCheckRunsOnceARun) {
    // The progress of 5 equals the goal of 5, so the quest is finished and the check has something
    // to show.
    QuestInfo_Json done;
    done.qid = "q1";
    done.q_goal_num = 5;
    done.process_value = 5;
    GameDataManager::Instance()->gameDataContainer->questProcessList = std::vector<QuestInfo_Json>{done};
    // Entered after the quest is in the record, so it is there for the first league reply to find.
    EnterLobby();
    server.SetLeagueReply("league_check", {{"message", "no league"}});
    network->CheckLeagueJoinableLogin();
    ASSERT_TRUE(Settle(1));
    EXPECT_TRUE(D::IsContain(D::POPUP_QUEST)) << "the first league reply checks the quests";
    // A new lobby of the same run, another league reply: no quest popup again.
    EnterLobby();
    // EnterLobby() has emptied the popup queue again, so a quest popup found below would have been
    // added by this second reply.
    network->CheckLeagueJoinableLogin();
    ASSERT_TRUE(Settle(1));
    EXPECT_FALSE(D::IsContain(D::POPUP_QUEST));
}

TEST_F(LeagueCommandsTest, RepliesAfterTheLobbyHasGoneOnlyKeepTheState) {
    // No lobby: the scene is some other one.
    G::CURRENT_SCENE = G::MAIN_SCENE;
    // Raised beforehand to show the contrast with the lobby, where the flag may stay up until the
    // ranking is on screen.
    G::isLeagueNetworking = true;
    server.SetLeagueReply("league_check", {{"message", "no league"}});
    network->CheckLeagueJoinableLogin();
    ASSERT_TRUE(Settle(1));
    EXPECT_TRUE(network->noLeague);
    EXPECT_FALSE(network->showLeagueIcon);
    network->RequestLeagueRank();
    // The record is not cleared in this test, so the count includes the league_check from before:
    // one and one make two.
    ASSERT_TRUE(Settle(2));
    EXPECT_FALSE(G::isLeagueNetworking) << "outside the lobby the rows release the flag at once";
    EXPECT_EQ(network->leagueMemberList.size(), 3u);
}

} // namespace
} // namespace server_tests
