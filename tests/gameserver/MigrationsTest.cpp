// The schema's migrations on both engines: each version once, both engines' part before the
// engine's own, a newer database refused; and how a file splits into statements.
#include <gtest/gtest.h>

#include "TestDatabase.h"
#include "gameserver/Account.h"
#include "gameserver/Migrations.h"
#include "gameserver/SqliteStore.h"
#include "support/TempFolder.h"

namespace gameserver_tests {
namespace {

// Runs its tests once for each engine. SetUp opens the store through TestDatabase, and the tests
// reach the database only through that store.
class Migrations : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp, so `store` stays null on this path. That does no harm
        // because gtest does not run the body of a test skipped in SetUp.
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

    // The order of these three members matters. `database` is built from the folder's path, so the
    // folder comes first, and destruction runs backwards: the store goes before the database and
    // the folder it lives in.
    testing_support::TempFolder folder;
    TestDatabase database{GetParam(), folder.path()};
    std::unique_ptr<gameserver::Store> store;
};

TEST_P(Migrations, EachVersionRunsOnceWithTheEnginesOwnPartAndANewerDatabaseIsRefused) {
    // The note after the first statement holds a semicolon of its own. If the splitter cut there,
    // the rest of the note would be run as SQL and the migration would fail.
    const gameserver::Migration first[] = {
        {1, "first", "", "CREATE TABLE a (x BIGINT); -- one; two\nINSERT INTO a (x) VALUES (1);"}};
    EXPECT_EQ(gameserver::Migrate(*store, first), 1);
    // Migrate returns the version the database stands at, not the number of steps it ran, so the
    // second call also gives 1. A second run of the script would meet the existing table `a`.
    EXPECT_EQ(gameserver::Migrate(*store, first), 1);
    EXPECT_EQ(Values(), (std::vector<std::int64_t>{1}));

    // The engines' own parts are listed ahead of the shared one on purpose. The shared part still
    // has to run first: it adds 2, so MAX(x) is 2 and the engine's part adds 20 or 200. The other
    // order would see MAX(x) as 1 and add 10 or 100.
    const gameserver::Migration second[] = {first[0],
                                            {2, "second", "sqlite", "INSERT INTO a (x) SELECT MAX(x) * 10 FROM a"},
                                            {2, "second", "postgresql", "INSERT INTO a (x) SELECT MAX(x) * 100 FROM a"},
                                            {2, "second", "", "INSERT INTO a (x) VALUES (2)"}};
    EXPECT_EQ(gameserver::Migrate(*store, second), 2);
    EXPECT_EQ(Values(), (std::vector<std::int64_t>{1, 2, GetParam() == Engine::Sqlite ? 20 : 200}));

    // The database now stands at version 2 while this list ends at 1, which is how an older server
    // would meet a newer database.
    EXPECT_THROW(gameserver::Migrate(*store, first), gameserver::StoreError);
    EXPECT_EQ(Values().size(), 3u) << "a refused start changes nothing";
}

INSTANTIATE_TEST_SUITE_P(Engines, Migrations, ::testing::Values(Engine::Sqlite, Engine::Pg), EngineName);

TEST(MigrationsOnAnOlderFile, ADatabaseFromBeforeVersionsKeepsItsRowsAndComesUpToDate) {
    testing_support::TempFolder folder;
    {
        // The inner block destroys this store before the same file is opened again below, so the
        // second store finds the tables as an earlier run left them.
        gameserver::SqliteStore old(folder / "server.db");
        old.Run([](gameserver::Transaction& tx) {
            // As the server made its tables before there were migrations.
            tx.Execute("CREATE TABLE accounts (hv_uid TEXT PRIMARY KEY, fb_uid TEXT NOT NULL DEFAULT '',"
                       " name TEXT NOT NULL DEFAULT '', created_at INTEGER NOT NULL DEFAULT 0,"
                       " game_level INTEGER NOT NULL DEFAULT 1, star_point INTEGER NOT NULL DEFAULT 0,"
                       " gold_star_point INTEGER NOT NULL DEFAULT 0, crystal_star_point INTEGER NOT NULL DEFAULT 0,"
                       " coin INTEGER NOT NULL DEFAULT 0, pay_count INTEGER NOT NULL DEFAULT 0,"
                       " pay_price INTEGER NOT NULL DEFAULT 0, league_honor_point INTEGER NOT NULL DEFAULT 0,"
                       " game_level_tbox INTEGER NOT NULL DEFAULT 1, life_once_received INTEGER NOT NULL DEFAULT 0,"
                       " move_once_received INTEGER NOT NULL DEFAULT 0, tutorial_flags INTEGER NOT NULL DEFAULT 0,"
                       " coppa_year INTEGER NOT NULL DEFAULT 0)");
            tx.Execute("CREATE TABLE messages (mid INTEGER PRIMARY KEY, to_uid TEXT NOT NULL, from_uid TEXT NOT NULL,"
                       " message_type INTEGER NOT NULL, message_form INTEGER NOT NULL, sent_at INTEGER NOT NULL)");
            tx.Execute("INSERT INTO accounts (hv_uid, coin) VALUES ('0123456789abcdef0123456789abcdef', 77)");
        });
    }
    gameserver::SqliteStore store(folder / "server.db");
    // Without a list, Migrate applies the server's own migrations. The first has to cope with
    // tables that are already there, and both versions must be recorded.
    EXPECT_EQ(gameserver::Migrate(store), 2);
    store.Run([](gameserver::Transaction& tx) {
        EXPECT_EQ(gameserver::account::Coins(tx, "0123456789abcdef0123456789abcdef"), 77);
        EXPECT_TRUE(tx.QueryOne("SELECT 1 FROM schema_versions WHERE version = 1 AND name = 'initial'"));
        // Accounts made before public ids get one of their own.
        const std::string shown = tx.QueryOne("SELECT public_id FROM accounts")->Text(0);
        EXPECT_EQ(shown.size(), 32u);
        EXPECT_NE(shown, "0123456789abcdef0123456789abcdef");
        // The public id has to lead back to the account it was made for, so the lookup is checked
        // in that direction too.
        EXPECT_EQ(gameserver::account::ByPublicId(tx, shown), "0123456789abcdef0123456789abcdef");
    });
}

TEST(MigrationStatements, SplitAtTheSemicolonsThatEndThem) {
    // The cases cover empty text, text with nothing but a note, a last statement without a
    // semicolon, and semicolons inside quotes. In the last case the note is dropped but its line
    // break stays, so the second statement begins with a blank and a newline.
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
