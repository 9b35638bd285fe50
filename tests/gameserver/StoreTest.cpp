// The stores behind the one interface: values round-trip alike on both engines, two stores on one
// database lose no update under concurrent read-modify-writes, and a database address never shows
// its password.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "TestDatabase.h"
#include "gameserver/Migrations.h"
#include "support/TempFolder.h"

namespace gameserver_tests {
namespace {

class Stores : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        if (!database.Available()) GTEST_SKIP() << "PostgreSQL: run under scripts/with-postgres";
    }
    testing_support::TempFolder folder;
    TestDatabase database{GetParam(), folder.path()};
};

TEST_P(Stores, ValuesComeBackAsTheyWentIn) {
    const std::unique_ptr<gameserver::Store> store = database.Open();
    store->Run([](gameserver::Transaction& tx) {
        tx.Execute("CREATE TABLE t (n BIGINT, s TEXT)");
        EXPECT_EQ(tx.Execute("INSERT INTO t (n, s) VALUES (?, ?), (?, ?)",
                             {std::int64_t{9'000'000'000}, std::string("it's? '?'"), nullptr, std::string("")}),
                  2);
        const auto rows = tx.Query("SELECT n, s, n > 5, '?' FROM t WHERE s <> ? ORDER BY n", {std::string("x")});
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_TRUE(rows[0].IsNull(0) || rows[1].IsNull(0));
        const gameserver::StoreRow& big = rows[0].IsNull(0) ? rows[1] : rows[0];
        EXPECT_EQ(big.Int(0), 9'000'000'000);
        EXPECT_EQ(big.Text(1), "it's? '?'");
        EXPECT_EQ(big.Int(2), 1);
        EXPECT_EQ(big.Text(3), "?");
        EXPECT_EQ(tx.QueryOne("SELECT COALESCE(SUM(n), 0) FROM t")->Int(0), 9'000'000'000);
        EXPECT_EQ(tx.Execute("UPDATE t SET n = n + ? WHERE n IS NOT NULL", {std::int64_t{1}}), 1);
    });
    EXPECT_THROW(store->Run([](gameserver::Transaction& tx) { tx.Execute("SELECT nothing FROM nowhere"); }),
                 gameserver::StoreError);
    // A throw rolls back the whole body.
    EXPECT_THROW(store->Run([](gameserver::Transaction& tx) {
        tx.Execute("DELETE FROM t");
        throw std::runtime_error("refused");
    }),
                 std::runtime_error);
    store->Run([](gameserver::Transaction& tx) { EXPECT_EQ(tx.QueryOne("SELECT COUNT(*) FROM t")->Int(0), 2); });
}

TEST_P(Stores, TwoStoresOnOneDatabaseLoseNoUpdate) {
    database.Open()->Run([](gameserver::Transaction& tx) {
        tx.Execute("CREATE TABLE counters (id BIGINT PRIMARY KEY, n BIGINT NOT NULL)");
        tx.Execute("INSERT INTO counters (id, n) VALUES (1, 0)");
    });
    // As two server processes would: each its own store, each of several threads reading then writing.
    constexpr int kThreads = 4, kIncrements = 50;
    std::unique_ptr<gameserver::Store> stores[] = {database.Open(), database.Open()};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kIncrements; ++i)
                stores[t % 2]->Run([](gameserver::Transaction& tx) {
                    const std::int64_t n = tx.QueryOne("SELECT n FROM counters WHERE id = 1")->Int(0);
                    tx.Execute("UPDATE counters SET n = ? WHERE id = 1", {n + 1});
                });
        });
    for (std::thread& thread : threads) thread.join();
    stores[0]->Run([](gameserver::Transaction& tx) {
        EXPECT_EQ(tx.QueryOne("SELECT n FROM counters WHERE id = 1")->Int(0), kThreads * kIncrements);
    });
}

INSTANTIATE_TEST_SUITE_P(Engines, Stores, ::testing::Values(Engine::Sqlite, Engine::Pg), EngineName);

TEST(StoreAddress, APasswordNeverReachesTheLog) {
    const struct {
        const char* database;
        const char* shown;
    } cases[] = {
        {"postgresql://game:s3cret@db.example:5432/dorvane", "postgresql://game:***@db.example:5432/dorvane"},
        {"postgres://game@db.example/dorvane?password=s3cret&sslmode=require", nullptr},
        {"/var/lib/dorvane/server.db", "/var/lib/dorvane/server.db"},
    };
    for (const auto& c : cases) {
        const std::string shown = gameserver::RedactedDatabase(c.database);
        EXPECT_EQ(shown.find("s3cret"), std::string::npos) << shown;
        if (c.shown) {
            EXPECT_EQ(shown, c.shown);
        }
    }
}

} // namespace
} // namespace gameserver_tests
