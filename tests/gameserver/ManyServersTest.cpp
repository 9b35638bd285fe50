// Two dorvane-server processes on one database, many clients at once posting level results,
// purchases, claims and messages to both, every request twice: at the end every balance holds
// each credit exactly once. And a server refuses a database newer than it knows.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "TestDatabase.h"
#include "engine/Json.h"
#include "gameserver/Account.h"
#include "support/ServerProcess.h"
#include "support/TempFolder.h"

namespace gameserver_tests {
namespace {

using testing_support::Command;
using testing_support::Kill;
using testing_support::Post;
using testing_support::ServerProcess;
using testing_support::StartServer;
using testing_support::StorePurchase;
using testing_support::Wait;

// Starts real server processes and talks to them over their ports, while the test also opens the
// same database itself to set balances and read the final rows. The large test first measures what
// a share claim and a purchase are worth, then builds the requests, sends them from several
// threads, and compares the totals with those measured values. The small one edits the schema
// version between two starts. Servers kept in the vector are killed at the end, also when an
// assertion stops a test early.
class ManyServers : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        if (!database.Available()) GTEST_SKIP() << "PostgreSQL: run under scripts/with-postgres";
    }
    void TearDown() override {
        for (ServerProcess& server : servers) Kill(server);
    }

    std::string NewAccount(int port) {
        const engine::Json auth = Post(port, Command("check_auth", {{"hv_uid", ""}}));
        return auth.is_array() ? auth[0]["result"]["hv_uid"].get<std::string>() : std::string();
    }
    std::int64_t Coins(int port, const std::string& hvUid) {
        const engine::Json info = Post(port, Command("user_info", {{"hv_uid", hvUid}}));
        return std::stoll(info[0]["result"]["coin"].get<std::string>());
    }

    testing_support::TempFolder folder;
    TestDatabase database{GetParam(), folder.path()};
    std::vector<ServerProcess> servers;
};

TEST_P(ManyServers, TwoServersOnOneDatabaseApplyEveryCreditOnceUnderManyClients) {
    // A port of 0 means the server did not start, as the refused start in the last test shows.
    for (int i = 0; i < 2; ++i) {
        servers.push_back(StartServer(DORVANE_SERVER_PROGRAM, database.Database(), {"--threads", "8"}));
        ASSERT_GT(servers.back().port, 0);
    }
    const int first = servers[0].port;

    // What one share claim and one item bundle are worth, from an account of its own.
    const std::string probe = NewAccount(first);
    // The worth of each step is the difference between two balances, so no amount from the game's
    // data is written here and a change of prices does not break the test.
    const std::int64_t start = Coins(first, probe);
    ASSERT_TRUE(Post(first, Command("set_claim_hwshare", {{"hv_uid", probe}}))[0]["success"].get<bool>());
    const std::int64_t share = Coins(first, probe) - start;
    ASSERT_TRUE(
        Post(first, Command("item_buy", {{"hv_uid", probe}, {"iid", 2}, {"bundle_id", 1}}))[0]["success"].get<bool>());
    // Taking away the start and the share leaves the cost of one bundle as a negative number,
    // which is why the final sum adds it.
    const std::int64_t price = Coins(first, probe) - start - share;
    // If either were 0, the final balance could not tell one claim or purchase from several.
    ASSERT_GT(share, 0);
    ASSERT_LT(price, 0);

    constexpr int kAccounts = 4;
    constexpr int kRounds = 6;
    constexpr std::int64_t kFunds = 100'000; // so no purchase waits on a credit
    std::vector<std::string> accounts;
    for (int a = 0; a < kAccounts; ++a) accounts.push_back(NewAccount(first));
    {
        // Set replaces the first-run coins, so the final sum starts from kFunds alone. The block
        // closes this store before any client begins.
        const std::unique_ptr<gameserver::Store> store = database.Open();
        store->Run([&](gameserver::Transaction& tx) {
            for (const std::string& hvUid : accounts) gameserver::account::Set(tx, hvUid, "coin", kFunds);
        });
    }

    // Each request under its own id, every one sent twice; a store transaction also comes again
    // under a new request id, as a client that lost its queue would send it.
    int nextId = 1;
    // Called only while the list is built, on one thread, so the plain counter needs no lock.
    const auto requestId = [&] {
        char text[33];
        std::snprintf(text, sizeof text, "%032x", nextId++);
        return std::string(text);
    };
    struct Sent {
        std::string kind;
        std::string hvUid;
        engine::Json request;
    };
    std::vector<Sent> unique;
    for (int a = 0; a < kAccounts; ++a) {
        const std::string& me = accounts[static_cast<std::size_t>(a)];
        for (int k = 0; k < kRounds; ++k) {
            // The offset runs through 1, 2 and 3, so an account never sends to itself. Account 3
            // in round 1 gives (3 + 1 + 1) % 4 = 1. Over six rounds each friend is chosen twice,
            // under two request ids.
            const std::string& friendId = accounts[static_cast<std::size_t>((a + 1 + k % 3) % kAccounts)];
            // Shared by the purchase and the one marked again, and by no other account or round,
            // so twelve requests of an account name six transactions.
            const std::string transaction = "many-" + std::to_string(a) + "-" + std::to_string(k);
            unique.push_back({"level", me,
                              Command("game_end", {{"hv_uid", me},
                                                   {"gid", 1},
                                                   {"result", "success"},
                                                   {"score", 1000 + k},
                                                   {"request_id", requestId()}})});
            unique.push_back({"purchase", me, StorePurchase(me, "dv2_coin_60", transaction, requestId())});
            unique.push_back({"again", me, StorePurchase(me, "dv2_coin_60", transaction, requestId())});
            unique.push_back(
                {"buy", me,
                 Command("item_buy", {{"hv_uid", me}, {"iid", 2}, {"bundle_id", 1}, {"request_id", requestId()}})});
            unique.push_back(
                {"claim", me, Command("set_claim_hwshare", {{"hv_uid", me}, {"request_id", requestId()}})});
            unique.push_back(
                {"life", me, Command("social_life", {{"hv_uid", me}, {"to", friendId}, {"request_id", requestId()}})});
        }
    }
    std::vector<std::size_t> order;
    // Puts each index in twice: 4 accounts, 6 rounds and 6 kinds make 144 requests and 288 posts.
    for (std::size_t i = 0; i < unique.size(); ++i) order.insert(order.end(), {i, i});
    // The shuffle spreads the two copies of a request apart and mixes the accounts. The fixed seed
    // keeps the order the same between runs with one library, though the threads still interleave
    // differently.
    std::shuffle(order.begin(), order.end(), std::mt19937(20'260'628));

    constexpr int kClients = 8;
    std::atomic<std::size_t> next = 0;
    std::mutex mutex;
    std::map<std::size_t, engine::Json> replies; // the first reply of each request, under mutex
    std::atomic<int> failures = 0;
    std::vector<std::thread> clients;
    for (int t = 0; t < kClients; ++t)
        clients.emplace_back([&, t] {
            // The atomic counter hands each position to exactly one client, and each client stops
            // at its first position past the end.
            for (std::size_t at = next++; at < order.size(); at = next++) {
                const std::size_t i = order[at];
                // Position and client number choose the server, so the two copies of a request may
                // reach different processes. The memory of one server is then not enough to spot a
                // repeat; the database must do it.
                const engine::Json reply =
                    Post(servers[(at + static_cast<std::size_t>(t)) % 2].port, unique[i].request);
                // Only counted here, because an ASSERT in a client thread would leave that
                // thread's function and not the test; the check comes after the joins.
                if (!reply.is_array() || reply.empty()) {
                    ++failures;
                    continue;
                }
                // Taken after the reply has arrived, so the posts themselves run side by side and
                // only the map is guarded.
                std::lock_guard lock(mutex);
                // The copy whose reply gets here first is kept, and emplace leaves it in place
                // when the second comes.
                const auto [seen, fresh] = replies.emplace(i, reply[0]);
                if (!fresh && seen->second != reply[0]) ++failures; // a repeat answers what the first got
            }
        });
    for (std::thread& client : clients) client.join();
    ASSERT_EQ(failures, 0);
    ASSERT_EQ(replies.size(), unique.size());

    std::map<std::string, std::int64_t> credited, claims;
    for (const auto& [i, reply] : replies) {
        const Sent& sent = unique[i];
        // An account claims under six different ids but is paid once, so a refused claim is a
        // right answer; the other kinds must all succeed.
        EXPECT_TRUE(reply["success"].get<bool>() || sent.kind == "claim") << sent.kind << ": " << reply.dump();
        if (sent.kind == "purchase" || sent.kind == "again")
            credited[sent.hvUid] += reply["result"]["credited"].get<std::int64_t>();
        if (sent.kind == "claim" && reply["success"].get<bool>()) ++claims[sent.hvUid];
    }
    // Twelve replies are added up but divided by six transactions. If both requests of a
    // transaction reported a credit, pack would come out too large, and the balance check below
    // would fail because the coins were not there.
    const std::int64_t pack = credited[accounts[0]] / kRounds;
    ASSERT_GT(pack, 0);

    const std::unique_ptr<gameserver::Store> store = database.Open();
    store->Run([&](gameserver::Transaction& tx) {
        for (const std::string& me : accounts) {
            SCOPED_TRACE(me);
            EXPECT_EQ(claims[me], 1) << "the share reward is paid once";
            EXPECT_EQ(credited[me], pack * kRounds) << "each store transaction credits once";
            // Level results have no term here. For each account this is 100000, one share, six
            // packs and six bundle prices, the last being negative.
            EXPECT_EQ(gameserver::account::Coins(tx, me), kFunds + share + pack * kRounds + price * kRounds);
            EXPECT_EQ(gameserver::account::Get(tx, me, "pay_count"), kRounds);
            // One bundle holds 3 of item 2, so six purchases make 18, with the repeats adding
            // none.
            EXPECT_EQ(gameserver::account::ItemCount(tx, me, 2), 3 * kRounds);
            EXPECT_EQ(tx.QueryOne("SELECT clears FROM level_results WHERE hv_uid = ? AND gid = 1", {me})->Int(0),
                      kRounds);
            // A life a day to each friend: three friends, however often it was sent.
            EXPECT_EQ(tx.QueryOne("SELECT COUNT(*) FROM messages WHERE from_uid = ?", {me})->Int(0), 3);
        }
        // 4 accounts with 6 transactions each leave 24 rows, although each transaction was posted
        // four times.
        EXPECT_EQ(tx.QueryOne("SELECT COUNT(*) FROM store_credits")->Int(0), kAccounts * kRounds);
    });
}

// A first start leaves a database the program accepts, and one added row then makes it look newer.
// The only difference between the accepted and the refused start is that row.
TEST_P(ManyServers, AServerRefusesADatabaseNewerThanItKnows) {
    servers.push_back(StartServer(DORVANE_SERVER_PROGRAM, database.Database()));
    ASSERT_GT(servers.back().port, 0);
    // Stopped before the row is written, so no running server is using the database while its
    // version changes.
    Kill(servers.back());
    database.Open()->Run([](gameserver::Transaction& tx) {
        tx.Execute("INSERT INTO schema_versions (version, name, applied_at) VALUES (9999, 'from_the_future', 0)");
    });
    // Kept out of the vector because this process is expected to end by itself: it reports no
    // port, and Wait gives its exit code of 1.
    ServerProcess refused = StartServer(DORVANE_SERVER_PROGRAM, database.Database());
    EXPECT_EQ(refused.port, 0);
    EXPECT_EQ(Wait(refused), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, ManyServers, ::testing::Values(Engine::Sqlite, Engine::Pg), EngineName);

} // namespace
} // namespace gameserver_tests
