/*
 * Drives the offline queue against the server double and checks three things: the text kept in the
 * store, what a replay posts, and what is left queued afterwards. A test sets the account, adds
 * entries, starts a replay through Sync and pumps frames until a handler has reported the outcome.
 * Stored envelopes are compared as exact text, so the order of their fields matters as well as
 * their values. The account must be set before a replay starts, since it decides which entries may
 * go out.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/LocalDataManager.h"
#include "engine/KeyValueStore.h"
#include "server/OfflineDataManager.h"
#include "ServerTestFixture.h"

namespace server_tests {
namespace {

using testing_support::Reply;

// The lists other than game_start, in the order the envelope writes them. Tests append this after
// a filled game_start and close with two braces, one for params and one for the envelope.
constexpr const char* kSixEmpty =
    R"("game_end":[],"game_start_tbox":[],"game_end_tbox":[],"item_use":[],"game_start_champ":[],"game_end_champ":[])";

class OfflineQueueTest : public ServerTest {
protected:
    OfflineDataManager* Queue() { return OfflineDataManager::Instance(); }
    // Gives "none" when the key is absent, which is how the tests recognise an emptied queue. It
    // is unrelated to the account id "none" inside an envelope.
    static std::string Stored() { return engine::Prefs::GetString(OfflineDataManager::kStoreKey, "none"); }
    static void SetAccount(const std::string& id) { LocalDataManager::Instance()->SetHVUID(id); }

    // The queue as a new run finds it: a new manager reading the store.
    void Restart() {
        // The store outlives the manager. Once the old object has gone in the frame step, the next
        // Instance() call creates a manager that has only the stored text to start from.
        engine::Destroy(Queue()->gameObject());
        h.StepFrame();
        ASSERT_NE(Queue(), nullptr);
    }

    // Counts instead of flags, so a handler called twice for one attempt shows up as 2.
    struct SyncRun {
        int succeeded = 0;
        int failed = 0;
    };
    // The handlers hold a reference to run, so it must outlive the attempt; tests pump until Ended
    // before it leaves scope.
    void Sync(SyncRun& run) {
        Queue()->SyncOfflineData([&run](bool) { ++run.succeeded; }, [&run] { ++run.failed; });
    }
    // True after either outcome, so callers still have to check which counter moved.
    bool Ended(const SyncRun& run) const { return run.succeeded + run.failed > 0; }

    static engine::Json Start(int gid) { return engine::Json{{"gid", gid}}; }
    // An entry that names its owner, unlike Start, whose entries belong to no account and may be
    // replayed under the current one.
    static engine::Json StartOf(const std::string& id, int gid) { return engine::Json{{"hv_uid", id}, {"gid", gid}}; }
};

// The stored envelope, byte for byte, through a run's life: six [] beside the
// first entry, nulls once a replay has cleared the lists, nulls read back after
// a restart.
TEST_F(OfflineQueueTest, EnvelopeTextThroughAReplayAndARestart) {
    SetAccount("none");
    Queue()->AddOfflineData(EnumOfflineDataType::game_start, Start(3));
    EXPECT_EQ(Stored(),
              std::string(R"({"cmd":"game_offline_sync","hv_uid":"none","id":0,"params":{"game_start":[{"gid":3}],)") +
                  kSixEmpty + "}}");

    // The entry was queued under "none" and names no owner, so signing in afterwards lets it go
    // out under the new account.
    const std::string id = server.CreateAccount();
    SetAccount(id);
    SyncRun run;
    Sync(run);
    ASSERT_TRUE(PumpUntil([&] { return Ended(run); }));
    EXPECT_EQ(run.succeeded, 1);
    // With nothing left to send the key itself is removed; no envelope of nulls is stored.
    EXPECT_EQ(Stored(), "none");
    EXPECT_FALSE(Queue()->IsOfflineDataExist());
    EXPECT_EQ(server.AccountOf(id)->synced.at("game_start").size(), 1u);

    Queue()->AddOfflineData(EnumOfflineDataType::item_use, engine::Json{{"iid", 2}});
    // Clearing left the lists null, and adding an entry turns only its own list back into an
    // array, so item_use is filled while the other six stay null.
    const std::string afterClear =
        "{\"cmd\":\"game_offline_sync\",\"hv_uid\":\"" + id +
        R"(","id":0,"params":{"game_start":null,"game_end":null,"game_start_tbox":null,)"
        R"("game_end_tbox":null,"item_use":[{"iid":2}],"game_start_champ":null,"game_end_champ":null}})";
    EXPECT_EQ(Stored(), afterClear);

    Restart();
    EXPECT_TRUE(Queue()->IsOfflineDataExist());
    // Reading the store and writing it out again must give the same text, so null lists may not
    // become [] on the way.
    EXPECT_EQ(Queue()->GetOfflineDataToString(), afterClear);
}

// Entries queued while a replay is in flight are not part of it and survive its
// clear.
TEST_F(OfflineQueueTest, EntriesQueuedDuringAReplaySurviveItsClear) {
    const std::string id = server.CreateAccount();
    SetAccount(id);
    Queue()->AddOfflineData(EnumOfflineDataType::game_end, engine::Json{{"gid", 1}});
    // The held reply keeps the replay open long enough to queue a second entry during it.
    server.QueueDelay(150ms);
    SyncRun run;
    Sync(run);
    // These frames let the post leave with gid 1 alone before gid 2 is added.
    PumpFrames(2);
    Queue()->AddOfflineData(EnumOfflineDataType::game_end, engine::Json{{"gid", 2}});
    ASSERT_TRUE(PumpUntil([&] { return Ended(run); }));
    EXPECT_EQ(run.succeeded, 1);
    // Only what was posted is removed: gid 1 is gone, gid 2 remains in the same list, and the
    // server has one entry.
    EXPECT_EQ(Stored(), "{\"cmd\":\"game_offline_sync\",\"hv_uid\":\"" + id +
                            R"(","id":0,"params":{"game_start":null,"game_end":[{"gid":2}],"game_start_tbox":null,)"
                            R"("game_end_tbox":null,"item_use":null,"game_start_champ":null,"game_end_champ":null}})");
    EXPECT_EQ(server.AccountOf(id)->synced.at("game_end").size(), 1u);
}

TEST_F(OfflineQueueTest, AnUnreadableStoreIsSetAsideAndANewQueueStarts) {
    // The text breaks off inside the game_end list, as a partly written store would.
    const std::string broken = R"({"cmd":"game_offline_sync","params":{"game_end":[{"gid":4})";
    engine::Prefs::SetString(OfflineDataManager::kStoreKey, broken);
    Restart();
    EXPECT_FALSE(Queue()->HaveOfflineDataToSync());
    EXPECT_EQ(engine::Prefs::GetString(OfflineDataManager::kUnreadableKey), broken);
    EXPECT_TRUE(engine::Debug::HasLine("the stored offline queue is unreadable"));

    SetAccount("none");
    // The new queue starts with empty arrays, like a first run, not with the nulls a replay
    // leaves. Saving it must not overwrite the text set aside, which is checked last.
    Queue()->AddOfflineData(EnumOfflineDataType::game_start, Start(9));
    EXPECT_EQ(Stored(),
              std::string(R"({"cmd":"game_offline_sync","hv_uid":"none","id":0,"params":{"game_start":[{"gid":9}],)") +
                  kSixEmpty + "}}");
    EXPECT_EQ(engine::Prefs::GetString(OfflineDataManager::kUnreadableKey), broken);
}

TEST_F(OfflineQueueTest, WithoutAnAccountAReplayPostsNothingAndOnlyFails) {
    SetAccount("off");
    Queue()->AddOfflineData(EnumOfflineDataType::game_start, Start(1));
    SyncRun run;
    Sync(run);
    // No frame has been pumped yet, so the fail handler was called from within SyncOfflineData
    // itself.
    EXPECT_EQ(run.failed, 1);
    EXPECT_EQ(run.succeeded, 0);
    Queue()->SyncOfflineData({}, {});   // no handlers: nothing happens
    PumpFrames(5);
    EXPECT_EQ(server.PostCount(), 0u);
    // A flag left set here would make the next replay join an attempt that never ends.
    EXPECT_FALSE(Queue()->syncing);
}

// A second replay while one is in flight posts nothing and hears the first
// one's outcome; both handler lists end with the attempt.
TEST_F(OfflineQueueTest, AReplayInFlightIsJoined) {
    const std::string id = server.CreateAccount();
    SetAccount(id);
    Queue()->AddOfflineData(EnumOfflineDataType::game_start, Start(2));
    server.QueueDelay(100ms);
    SyncRun first, second;
    Sync(first);
    Sync(second);
    EXPECT_TRUE(engine::Debug::HasLine("[Sync] Already Syncing..."));
    ASSERT_TRUE(PumpUntil([&] { return Ended(first) && Ended(second); }));
    EXPECT_EQ(first.succeeded, 1);
    EXPECT_EQ(second.succeeded, 1);
    EXPECT_EQ(server.PostCount(), 1u);
    // Handlers left behind would be called again by a later replay, after the SyncRun they refer
    // to had gone.
    EXPECT_TRUE(Queue()->notifierSyncSuccess.IsEmpty());
    EXPECT_TRUE(Queue()->notifierSyncFail.IsEmpty());
}

// A refusal keeps the queue; the third refusal in a row of the same entries
// sets them aside.
TEST_F(OfflineQueueTest, RefusedReplaysKeepTheQueueUntilTheThirdSetsItAside) {
    const std::string id = server.CreateAccount();
    SetAccount(id);
    Queue()->AddOfflineData(EnumOfflineDataType::game_end, engine::Json{{"gid", 5}});
    // Taken before the first refusal, to show that a refused replay leaves the stored text
    // unchanged.
    const std::string stored = Stored();
    server.AnswerUnsuccessful("game_offline_sync");
    for (int attempt = 1; attempt <= 3; ++attempt) {
        SyncRun run;
        Sync(run);
        ASSERT_TRUE(PumpUntil([&] { return Ended(run); }));
        EXPECT_EQ(run.failed, 1) << attempt;
        // The first two refusals keep the queue. The third empties the store, so the comparison
        // holds only for attempts 1 and 2.
        if (attempt < 3) {
            EXPECT_EQ(Stored(), stored) << attempt;
        }
    }
    EXPECT_EQ(Stored(), "none");
    EXPECT_TRUE(engine::Debug::HasLine("set aside under \"offlineDataRefused\""));
    // The refused entries are kept as an array with one element for each time a queue was set
    // aside, its lists under their usual names.
    const engine::Json aside = engine::ParseJson(engine::Prefs::GetString(OfflineDataManager::kRefusedKey)).value();
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(aside[0]["game_end"], engine::Json::array({{{"gid", 5}}}));
}

// Results queued under another account are not replayed under this one, and
// stay queued.
TEST_F(OfflineQueueTest, AnotherAccountsEntriesAreHeldBack) {
    const std::string mine = server.CreateAccount();
    const std::string theirs = server.CreateAccount();
    SetAccount(mine);
    // Three owners in one list: another account, the current one and none. The replay must pick
    // the second and third and leave the first.
    Queue()->AddOfflineData(EnumOfflineDataType::game_start, StartOf(theirs, 1));
    Queue()->AddOfflineData(EnumOfflineDataType::game_start, StartOf(mine, 2));
    Queue()->AddOfflineData(EnumOfflineDataType::game_start,
                            Start(3));   // queued without an account
    SyncRun run;
    Sync(run);
    ASSERT_TRUE(PumpUntil([&] { return Ended(run); }));
    EXPECT_EQ(run.succeeded, 1);

    // The first envelope of the latest post.
    const auto sent = server.Envelopes().back().front();
    EXPECT_EQ(sent.hv_uid, mine);
    // The entries sent keep their queued order, gid 2 before gid 3, with the held-back one left
    // out.
    EXPECT_EQ(sent.params["game_start"], engine::Json::array({StartOf(mine, 2), Start(3)}));
    EXPECT_TRUE(server.AccountOf(theirs)->synced.empty());
    EXPECT_TRUE(Queue()->IsOfflineDataExist());
    EXPECT_FALSE(Queue()->HasOfflineDataFor(mine));
    EXPECT_TRUE(Queue()->HasOfflineDataFor(theirs));
    // The stored envelope names the stored account; the held-back entry is in it.
    EXPECT_NE(Stored().find(theirs), std::string::npos);
}

TEST_F(OfflineQueueTest, TheReplayIsLoggedWithoutTheAccount) {
    const std::string id = server.CreateAccount();
    SetAccount(id);
    // The id is in both the entry and the envelope around it, so logging either text whole would
    // reveal it.
    Queue()->AddOfflineData(EnumOfflineDataType::game_start, StartOf(id, 2));
    SyncRun run;
    Sync(run);
    ASSERT_TRUE(PumpUntil([&] { return Ended(run); }));
    EXPECT_TRUE(engine::Debug::HasLine("[Net] >>> REQ:SyncLocalData  "));
    EXPECT_TRUE(engine::Debug::HasLine("[Net] <<< RECV:SyncLocalData"));
    EXPECT_FALSE(engine::Debug::HasLine(id));
}

// A queue loaded from the store goes out as soon as the watcher reports the
// network.
TEST_F(OfflineQueueTest, TheWatcherGoingOnlineReplaysTheQueue) {
    const std::string id = server.CreateAccount();
    SetAccount(id);
    reachability->SetOnline(false);
    Queue()->AddOfflineData(EnumOfflineDataType::game_end, StartOf(id, 4));
    // With the network off, these frames must pass without a post; they also let the watcher see
    // the offline state before it changes.
    PumpFrames(3);
    EXPECT_EQ(server.PostCount(), 0u);
    reachability->SetOnline(true);
    // The test never calls Sync, so only the watcher can have emptied the store.
    ASSERT_TRUE(PumpUntil([&] { return Stored() == "none"; }));
    EXPECT_TRUE(engine::Debug::HasLine("[Sync] NET ONLINE"));
    EXPECT_EQ(server.AccountOf(id)->results.size(), 1u);
}

}   // namespace
}   // namespace server_tests
