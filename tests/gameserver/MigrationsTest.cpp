// The schema's migrations on both engines: each version once, both engines' part before the
// engine's own, a newer database refused; and how a file splits into statements.
#include <gtest/gtest.h>

#include "TestDatabase.h"
#include "gameserver/Migrations.h"
#include "support/TempFolder.h"

namespace gameserver_tests {
namespace {

class Migrations : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        if (!database.Available()) GTEST_SKIP() << "PostgreSQL: run under scripts/with-postgres";
        store = database.Open();
    }
    std::vector<std::int64_t> Values() {
        std::vector<std::int64_t> values;
        store->Run([&](gameserver::Transaction& tx) {
            for (const gameserver::StoreRow& row : tx.Query("SELECT x FROM a ORDER BY x")) values.push_back(row.Int(0));
        });
        return values;
    }

    testing_support::TempFolder folder;
    TestDatabase database{GetParam(), folder.path()};
    std::unique_ptr<gameserver::Store> store;
};

TEST_P(Migrations, EachVersionRunsOnceWithTheEnginesOwnPartAndANewerDatabaseIsRefused) {
    const gameserver::Migration first[] = {
        {1, "first", "", "CREATE TABLE a (x BIGINT); -- one; two\nINSERT INTO a (x) VALUES (1);"}};
    EXPECT_EQ(gameserver::Migrate(*store, first), 1);
    EXPECT_EQ(gameserver::Migrate(*store, first), 1);
    EXPECT_EQ(Values(), (std::vector<std::int64_t>{1}));

    const gameserver::Migration second[] = {first[0],
                                            {2, "second", "sqlite", "INSERT INTO a (x) SELECT MAX(x) * 10 FROM a"},
                                            {2, "second", "postgresql", "INSERT INTO a (x) SELECT MAX(x) * 100 FROM a"},
                                            {2, "second", "", "INSERT INTO a (x) VALUES (2)"}};
    EXPECT_EQ(gameserver::Migrate(*store, second), 2);
    EXPECT_EQ(Values(), (std::vector<std::int64_t>{1, 2, GetParam() == Engine::Sqlite ? 20 : 200}));

    EXPECT_THROW(gameserver::Migrate(*store, first), gameserver::StoreError);
    EXPECT_EQ(Values().size(), 3u) << "a refused start changes nothing";
}

INSTANTIATE_TEST_SUITE_P(Engines, Migrations, ::testing::Values(Engine::Sqlite, Engine::Pg), EngineName);

TEST(MigrationStatements, SplitAtTheSemicolonsThatEndThem) {
    const struct {
        const char* sql;
        std::vector<std::string> statements;
    } cases[] = {
        {"", {}},
        {"-- only a note;\n\n", {}},
        {"SELECT 1;SELECT 2", {"SELECT 1", "SELECT 2"}},
        {"INSERT INTO t VALUES ('a;b', 'it''s'); -- done; really\nSELECT \"x;y\" FROM t;",
         {"INSERT INTO t VALUES ('a;b', 'it''s')", " \nSELECT \"x;y\" FROM t"}},
    };
    for (const auto& c : cases) EXPECT_EQ(gameserver::Statements(c.sql), c.statements) << c.sql;
}

} // namespace
} // namespace gameserver_tests
