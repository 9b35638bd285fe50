// The daily mission's machine with its driver calls: against our game server, the first check
// of a player without a mission and the counts that start one; against the double, the scripted
// states and odd replies, off line and back, the window's end, the server's lists, and the
// mission commands and tutorial flags on their own.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "lobby/Lobby.h"
#include "progression/DailyMissionFixture.h"

namespace {

using namespace mission_tests;

class DailyMissionTest : public DailyMissionFixture {};
// A suite of its own, since googletest requires all tests of one suite to share the same fixture
// class.
class DailyMissionRunTest : public DailyMissionRunFixture {};

TEST_F(DailyMissionRunTest, WithoutAMissionTheFirstCheckChoosesByTheLevel) {
    struct Row {
        const char* name;
        int level;
        bool afterClear;
        int maxLevel;
        S expected;
    };
    // The rows sit in pairs around two limits. Level 25 is too low, but right after a clear it
    // counts as 26 and passes. With 80 levels, 80 - 34 = 46 left is enough and 80 - 35 = 45 is
    // not.
    const Row rows[] = {
        {"below the start level", 25, false, 200, S::NOT_A_TARGET},
        {"level 25 right after a clear counts as 26", 25, true, 200, S::READY},
        {"46 levels from the last one", 34, false, 80, S::READY},
        {"45 levels from the last one", 35, false, 80, S::DISABLED},
    };
    G::CURRENT_SCENE = G::INGAME_SCENE;   // no gift popup while the table runs
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetLevel(row.level);
        // This is global state, not part of the fixture's setup, so the test puts it back to false
        // after the table.
        G::isClearLevel = row.afterClear;
        G::GameMaxLevel = row.maxLevel;
        ASSERT_TRUE(Ask());
        EXPECT_EQ(stm->currentStateName, row.expected) << STMManger::ToString(stm->currentStateName);
    }
    G::isClearLevel = false;
    // One request for each row: the machine asks the server even when the level then rules a
    // mission out.
    EXPECT_EQ(Sent("get_mirel_happiness"), 4);
}

// The server's mission lies on the three levels after the player's; the first is one clear away.
TEST_F(DailyMissionRunTest, TwoClearsOrOneFailureStartAMissionAtTheNextCheck) {
    for (const bool byClears : {true, false}) {
        SCOPED_TRACE(byClears ? "two clears" : "one failure");
        // Each pass signs in anew, because the first pass leaves its player with a mission. The id
        // is then copied to the two places that the fixture's setup filled for the earlier player.
        ASSERT_TRUE(SignInAs(30)); // a player without a mission
        account = accountId;
        network->userInfo()->hv_uid = account;
        ASSERT_TRUE(Ask());
        ASSERT_EQ(stm->currentStateName, S::READY);
        // Drops the events of the pass before, so that exactly one start event is expected below.
        social->events.clear();
        STMManger::CountLevelResult(false, 3);   // a restart or a quit counts nothing
        if (byClears) STMManger::CountLevelResult(true, 0);
        // Init compares the counts while READY. In the failure pass nothing but the uncounted
        // result has come in so far, so this check also shows that such a result starts no
        // mission.
        stm->Init();
        EXPECT_EQ(stm->currentStateName, S::READY) << "one clear is not enough";
        if (byClears)
            STMManger::CountLevelResult(true, 0);
        else
            STMManger::CountLevelResult(false, 1);
        stm->Init();
        // The check only sends the start request; the reply brings the gift levels and moves the
        // machine to SHOW_FX.
        ASSERT_EQ(stm->currentStateName, S::REQUEST_MISSON_START);
        ASSERT_TRUE(Settle(S::REQUEST_MISSON_START));
        EXPECT_EQ(stm->currentStateName, S::SHOW_FX);
        EXPECT_EQ(stm->data.listGID, (std::vector<int>{31, 32, 33})) << "three levels above the player's";
        const auto started = EventsNamed("BOX_MISSION_STARTED_M");
        ASSERT_EQ(started.size(), 1u);
        EXPECT_EQ(ParamText(started[0], "MISSION_START_CONDITION"), byClears ? "Cleared 2 Levels" : "Failed 1 Level");
        // No start effect plays in this test, so its end is reported by hand; the machine would
        // otherwise stay in SHOW_FX.
        stm->OnFXFinished();
        EXPECT_EQ(stm->currentStateName, S::IN_PROGRESS);
        EXPECT_EQ(stm->GetGiftGIDByIndex(2), 33);
        // The first gift is at 31 and the player at 30: 31 - 30 = 1.
        EXPECT_EQ(stm->RemainLevelToFirstGift(), 1);
    }
}

TEST_F(DailyMissionTest, TheFirstCheckAsksAndTheScriptedReplyChoosesTheState) {
    struct Row {
        const char* name;
        int level;
        bool afterClear;
        int maxLevel;
        std::optional<engine::Json> reply;   // none: the double's default, no mission
        bool serverDown;
        S expected;
    };
    // With gifts at 31, 33 and 36, level 30 has reached none, level 32 has reached the unclaimed
    // 31, and level 40 has passed all three with all of them claimed.
    const Row rows[] = {
        {"a refusal", 30, false, 200, engine::Json{{"code", 500}}, false, S::DISABLED},
        {"a transport failure while online", 30, false, 200, std::nullopt, true, S::DISABLED},
        {"a running mission", 30, false, 200, Happiness("31,33,36", ""), false, S::IN_PROGRESS},
        {"a reached gift", 32, false, 200, Happiness("31,33,36", ""), false, S::GIVE_REWARD},
        {"all gifts claimed", 40, false, 200, Happiness("31,33,36", "31,33,36"), false, S::ALL_REWARD_EARNED},
    };
    G::CURRENT_SCENE = G::INGAME_SCENE;   // no gift popup while the table runs
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetLevel(row.level);
        G::isClearLevel = row.afterClear;
        G::GameMaxLevel = row.maxLevel;
        // A row without a reply passes null, which also removes the script of the row before.
        Script(row.reply ? *row.reply : engine::Json());
        if (row.serverDown) server.QueueRaw(Reply::Status(500), 3);
        ASSERT_TRUE(Ask());
        // Clears what is left of the queued failures, so that they cannot answer the next row's
        // request.
        server.ClearScript();
        EXPECT_EQ(stm->currentStateName, row.expected) << STMManger::ToString(stm->currentStateName);
    }
    G::isClearLevel = false;
    // From UNKNOWN the first check goes to NOT_INIT, which asks.
    EXPECT_EQ(Sent("get_mirel_happiness"), 5);
}

TEST_F(DailyMissionTest, OffLineWaitsForTheNetworkAndReturnsToTheStateThatFailed) {
    // Being off line decides the outcome here: the same failed request while online leads to
    // DISABLED, as the table in the test above shows.
    reachability->SetOnline(false);
    server.QueueRaw(Reply::Status(500), 3);
    ASSERT_TRUE(Ask());
    server.ClearScript();
    ASSERT_EQ(stm->currentStateName, S::OFF_LINE);
    // The failed state is kept so that the machine can go back to it once the network returns.
    EXPECT_EQ(stm->beforeOfflineState, S::NOT_INIT);
    stm->Init();
    EXPECT_EQ(stm->currentStateName, S::OFF_LINE) << "still no network";
    reachability->SetOnline(true);
    stm->Init();
    // The remembered state is used up on return. Going back into NOT_INIT sends the request again,
    // and the double, with no mission for this player, leads to READY.
    EXPECT_EQ(stm->beforeOfflineState, S::UNKNOWN);
    ASSERT_TRUE(Settle(S::NOT_INIT));
    EXPECT_EQ(stm->currentStateName, S::READY);

    // A start without gift levels: online it stays put; off line it waits to ask again.
    stm->IncreaseFailCount();
    // The reply reports success but names no gift levels, so there is nothing to start.
    server.Handle("set_mirel_happiness_start", [](const GameServerDouble::Command&, GameServerDouble::Account*) {
        return engine::Json{{"success", true}, {"happinessGids", ""}};
    });
    stm->Init();
    // The state is expected not to change, so there is nothing to wait for; time and frames are
    // run to let the reply arrive.
    h.RunSeconds(0.5);
    PumpFrames(20);
    EXPECT_EQ(stm->currentStateName, S::REQUEST_MISSON_START);
    reachability->SetOnline(false);
    // Entering the state it is already in sends the request once more. The reply is still the
    // empty one, but this time the network is down, so the machine goes to OFF_LINE.
    stm->ChangeState(S::REQUEST_MISSON_START);
    ASSERT_TRUE(Settle(S::REQUEST_MISSON_START));
    EXPECT_EQ(stm->currentStateName, S::OFF_LINE);
    EXPECT_EQ(stm->beforeOfflineState, S::REQUEST_MISSON_START);

    // Back with no state to return to: asked afresh, with the error line.
    engine::Debug::ClearCapturedLines();
    reachability->SetOnline(true);
    // Set by hand to get the case in which the machine is off line without knowing where it came
    // from.
    stm->beforeOfflineState = S::UNKNOWN;
    stm->Init();
    EXPECT_EQ(stm->currentStateName, S::NOT_INIT);
    EXPECT_TRUE(HasLine("[STM] 오프라인에서 복구 - 이전 상태 모름 "));
}

TEST_F(DailyMissionTest, AWindowOfNoSecondsEndsAtTheFirstStepWhateverTheReplyChose) {
    // No time is left from the start, yet the reply still chooses IN_PROGRESS; the countdown alone
    // ends the window.
    Script(Happiness("31,33,36", "", 0));
    int timeOvers = 0;
    std::vector<int> told;
    stm->NotifierTimeOver.Add([&] { ++timeOvers; });
    stm->OnReaminTimeChange.Add([&](int left) { told.push_back(left); });
    G::CURRENT_SCENE = G::INGAME_SCENE;
    ASSERT_TRUE(Ask());
    EXPECT_EQ(stm->currentStateName, S::IN_PROGRESS);
    // Long enough for one step of the countdown, which takes the time from 0 to below zero and so
    // ends the window.
    h.RunSeconds(1.1);
    EXPECT_EQ(stm->currentStateName, S::TIMEOVER);
    EXPECT_EQ(timeOvers, 1);
    ASSERT_FALSE(told.empty());
    EXPECT_LE(told.back(), -1);
    EXPECT_EQ(stm->MirelFeeling(), STMManger::MirelStatus::ANGRY);
    // A countdown still running would step again in these two seconds and notify a second time.
    h.RunSeconds(2.0);
    EXPECT_EQ(timeOvers, 1) << "the countdown stopped";
    // Removes the scripted window, so that asking again finds no mission and the machine can reach
    // READY.
    Script(engine::Json());
    stm->Init();
    EXPECT_EQ(stm->currentStateName, S::NOT_INIT) << "the next check asks again";
    ASSERT_TRUE(Settle(S::NOT_INIT));
    EXPECT_EQ(stm->currentStateName, S::READY);
}

TEST_F(DailyMissionTest, TheServerListsAndGiftsAreReadAsSentAndReadOnlyWithinBounds) {
    // Before any mission: the fallbacks.
    EXPECT_EQ(stm->RemainLevelToFirstGift(), 2);
    EXPECT_EQ(stm->RemainLevelToSecondGift(), 7);
    EXPECT_EQ(stm->RemainLevelToThirdGift(), 14);
    int gids[3] = {0, 0, 0};
    stm->GetGiftBoxGids(gids);
    // -1 marks a place without a gift box to show, here because there is no mission at all.
    EXPECT_EQ(std::vector<int>(gids, gids + 3), (std::vector<int>{-1, -1, -1}));
    EXPECT_EQ(stm->GetRewardInfo(0), nullptr);

    // The entries mix numbers and text on purpose: "1800" and "2" have to be read as numbers. The
    // id 0 in the middle is skipped, so reward 10 moves up to index 1, and the second entry has a
    // step but no rewards.
    const engine::Json rewards = engine::Json::array(
        {{{"step", 1}, {"reward_1", 2}, {"reward_1_num", 3}, {"reward_2", 0}, {"reward_2_num", 9}, {"reward_3", 10},
          {"reward_3_num", "1800"}},
         {{"step", "2"}}});
    // The empty piece between the two commas is dropped, leaving 30 and 35 as claimed. Two claims
    // make the mood JOYFUL.
    Script(Happiness("30,32,35", "30,,35", 500, rewards));
    SetLevel(33);
    G::CURRENT_SCENE = G::INGAME_SCENE;
    ASSERT_TRUE(Ask());
    EXPECT_EQ(stm->data.ListRewardedGID, (std::vector<int>{30, 35}));
    EXPECT_EQ(stm->MirelFeeling(), STMManger::MirelStatus::JOYFUL);
    EXPECT_EQ(stm->currentStateName, S::GIVE_REWARD) << "32 is reached and not claimed";
    stm->GetGiftBoxGids(gids);
    // Only an unclaimed gift keeps its level here: 30 and 35 are claimed and become -1.
    EXPECT_EQ(std::vector<int>(gids, gids + 3), (std::vector<int>{-1, 32, -1}));
    // The distance ignores whether the gift is claimed: 35 - 33 = 2.
    EXPECT_EQ(stm->RemainLevelToThirdGift(), 2);
    ASSERT_NE(stm->GetRewardInfo(0), nullptr);
    const auto& first = stm->GetRewardInfo(0)->rewards;
    ASSERT_EQ(first.size(), 2u) << "an id of 0 is no reward";
    EXPECT_EQ(first[1].id, 10);
    EXPECT_EQ(first[1].count, 1800);
    EXPECT_EQ(stm->GetRewardInfo(1)->step, 2);
    EXPECT_TRUE(stm->GetRewardInfo(1)->rewards.empty());
    // An index past the end or below zero gives null, so callers have to check the result before
    // using it.
    EXPECT_EQ(stm->GetRewardInfo(2), nullptr);
    EXPECT_EQ(stm->GetRewardInfo(-1), nullptr);

    // One more gift makes HAPPIEST; another changes nothing.
    stm->MakeMirelHappier();
    EXPECT_EQ(stm->MirelFeeling(), STMManger::MirelStatus::HAPPIEST);
    stm->MakeMirelHappier();
    EXPECT_EQ(stm->MirelFeeling(), STMManger::MirelStatus::HAPPIEST);
    EXPECT_EQ(stm->data.ListRewardedGID.size(), 3u);

    // The start effect ends only from SHOW_FX.
    engine::Debug::ClearCapturedLines();
    // Called out of turn, it logs an error line.
    stm->OnFXFinished();
    EXPECT_TRUE(HasLine("[ERROR] OnFXFinished at : 7"));
}

// The mission commands and the tutorial flags on their own.
TEST_F(DailyMissionTest, TheRewardClaimCountsOnlyCode200AndEveryCommandAnswersOnce) {
    struct Row {
        const char* name;
        engine::Json item;   // item 0 of the reply; null: a transport failure
        bool expected;
    };
    // Only 200 counts, as a number or as text. A reply marked as a success still fails the claim
    // if its code differs or is absent.
    const Row rows[] = {
        {"code 200", {{"success", true}, {"code", 200}}, true},
        {"code \"200\"", {{"success", true}, {"code", "200"}}, true},
        {"code 201", {{"success", true}, {"code", 201}}, false},
        {"no code", {{"success", true}}, false},
        {"transport failure", engine::Json(), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        server.ClearScript();
        if (row.item.is_null())
            server.QueueRaw(Reply::Status(500), 3);
        else
            server.Handle("set_mirel_happiness_reward",
                          [item = row.item](const GameServerDouble::Command&, GameServerDouble::Account*) {
                              // The handler holds its own copy of the reply, so it does not depend
                              // on the table row.
                              return item;
                          });
        std::vector<bool> results;
        engine::Debug::ClearCapturedLines();
        network->ReqSetMirelHappiness([&](bool ok) { results.push_back(ok); });
        ASSERT_TRUE(PumpUntil([&] { return !results.empty(); }));
        // Further frames after the first answer, so that a second call of the callback would show
        // up in results.
        PumpFrames(5);
        EXPECT_EQ(results, std::vector<bool>{row.expected});
        // The claim logs this line only when the transport fails; a reply with the wrong code does
        // not produce it.
        EXPECT_EQ(HasLine("get_mirel_happiness FAILED"), row.item.is_null());
    }

    // A start reply of an empty array gives none; so does a state reply without its member.
    server.ClearScript();
    // An empty array has no item 0 to read, so the callback must still be called, with no gift
    // levels.
    server.QueueRaw(Reply::Json("[]"));
    std::vector<std::optional<std::string>> starts;
    network->ReqMirelHappinessStart([&](std::optional<std::string> gids) { starts.push_back(gids); });
    ASSERT_TRUE(PumpUntil([&] { return !starts.empty(); }));
    EXPECT_EQ(starts, (std::vector<std::optional<std::string>>{std::nullopt}));
    // Item 0 reports success but lacks the mission's member, which counts as no state at all.
    server.QueueRaw(Reply::Json(R"([{"success": true, "id": 0}])"));
    int states = 0;
    bool none = false;
    network->ReqMirelHappiness([&](std::optional<RawGetMirelHappiness> raw) {
        ++states;
        none = !raw;
    });
    ASSERT_TRUE(PumpUntil([&] { return states > 0; }));
    PumpFrames(5);
    EXPECT_EQ(states, 1);
    EXPECT_TRUE(none);
}

TEST_F(DailyMissionTest, TutorialFlagsAreReadExactlyAndSetLocallyBeforeTheirPost) {
    using F = GameConstant::FlagType;
    UserGameDataContainer& data = *GameDataManager::GameData();
    int flag = -1;
    // A missing flag returns false and also writes 0 over the caller's value, here the -1 from
    // above.
    EXPECT_FALSE(network->GetTutorialFlag(F::MIREL_DAYLY_MISSION_TUTORIAL, flag));
    EXPECT_EQ(flag, 0);
    EXPECT_FALSE(network->IsShowMirelDailyMissionTutorial());
    // A stored 2 is found and returned as it is, but does not count as the tutorial having been
    // shown.
    data.dicFlag[F::MIREL_DAYLY_MISSION_TUTORIAL] = 2;
    EXPECT_TRUE(network->GetTutorialFlag(F::MIREL_DAYLY_MISSION_TUTORIAL, flag));
    EXPECT_EQ(flag, 2);
    EXPECT_FALSE(network->IsShowMirelDailyMissionTutorial()) << "only exactly 1 counts";

    // Without an account the post carries the stored id as it is and the flag is set here all the same.
    for (const char* id : {"none", "off"}) {
        SCOPED_TRACE(id);
        LocalDataManager::Instance()->SetHVUID(id);
        // Removed in each pass, so that the checks below see what this call sets and not the value
        // left by the pass before.
        data.dicFlag.erase(F::MIREL_DAYLY_MISSION_TUTORIAL);
        // The double keeps the posts of earlier passes, so a new one is recognised by the list
        // growing.
        const std::size_t before = server.TutorialFlags().size();
        network->SetShowMirelDailyMissionTutorial();
        // Checked before any frame is pumped: the flag and the device's mark are set without
        // waiting for the server.
        EXPECT_TRUE(network->IsShowMirelDailyMissionTutorial());
        EXPECT_EQ(LocalDataManager::Instance()->GetDailyTutorial(), 1);
        ASSERT_TRUE(PumpUntil([&] { return server.TutorialFlags().size() > before; }));
        const engine::Json posted = server.TutorialFlags().back();
        EXPECT_EQ(posted.value("hv_uid", ""), id);
        EXPECT_EQ(posted.value("type", -1), 0);
        EXPECT_EQ(posted.value("flag", -1), 1);
    }

    // A post that fails keeps the local flag.
    server.QueueRaw(Reply::Status(500));
    bool finished = false;
    // The callback also runs when the post fails, which lets the test wait for the failure and
    // then look at the flag.
    network->SendSetTutorialFlag(F::CLUB_LOBBY_TUTORIAL, 3, [&](const engine::HttpRequest&) { finished = true; });
    ASSERT_TRUE(PumpUntil([&] { return finished; }));
    EXPECT_TRUE(network->GetTutorialFlag(F::CLUB_LOBBY_TUTORIAL, flag));
    EXPECT_EQ(flag, 3);
}

} // namespace

namespace {

using namespace mission_tests;

class DailyTutorialSyncTest : public DailyMissionFixture {};

// The lobby reconciles the device's daily-tutorial mark with the server's flag at its start.
TEST_F(DailyTutorialSyncTest, TheLobbyCopiesTheFlagToWhicheverSideLacksIt) {
    using F = GameConstant::FlagType;
    // The sync is called directly on a lobby that never starts, so nothing else the lobby does can
    // touch the flags or the server.
    engine::GameObject* object = engine::GameObject::Create("Lobby");
    object->SetActive(false);   // its scene start stays out of this
    Lobby* lobby = object->AddComponent<Lobby>();
    UserGameDataContainer& data = *GameDataManager::GameData();

    data.dicFlag[F::MIREL_DAYLY_MISSION_TUTORIAL] = 1;
    lobby->SyncMirelDailyTutorialLocalData();
    EXPECT_EQ(LocalDataManager::Instance()->GetDailyTutorial(), 1) << "the server's flag marks the device";
    // Frames for a post that should not come; without them an empty list would prove little.
    PumpFrames(10);
    EXPECT_TRUE(server.TutorialFlags().empty()) << "nothing to tell the server";

    // Any value other than exactly 1 counts as not set. The device's mark is still there from the
    // first half, so now the server is the side that lacks it, and the order of the two halves
    // matters.
    data.dicFlag[F::MIREL_DAYLY_MISSION_TUTORIAL] = 2;
    lobby->SyncMirelDailyTutorialLocalData();
    ASSERT_TRUE(PumpUntil([this] { return !server.TutorialFlags().empty(); }));
    EXPECT_EQ(server.TutorialFlags()[0].value("flag", 0), 1) << "the device's mark tells the server";
    EXPECT_TRUE(network->IsShowMirelDailyMissionTutorial());
}

} // namespace
