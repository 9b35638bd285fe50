#pragma once
// A fresh database for one test on either engine: a SQLite file in the test's temp folder, or a
// schema of its own in the PostgreSQL that DORVANE_TEST_PG names (scripts/with-postgres starts one),
// dropped when the test ends. Without the variable the PostgreSQL cases are skipped.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "gameserver/Store.h"

namespace gameserver_tests {

enum class Engine { Sqlite, Pg };

class TestDatabase {
public:
    static constexpr const char* kVariable = "DORVANE_TEST_PG";
    // The PostgreSQL address of DORVANE_TEST_PG, or "" when it is unset.
    static std::string PostgresAddress();

    TestDatabase(Engine engine, const std::filesystem::path& folder);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    // False for PostgreSQL without DORVANE_TEST_PG: the test skips.
    bool Available() const { return !database_.empty(); }
    // What dorvane-server takes as --database.
    const std::string& Database() const { return database_; }
    std::unique_ptr<gameserver::Store> Open() const { return gameserver::OpenStore(database_); }

private:
    std::string database_;
    std::string schema_; // PostgreSQL: the test's own
};

// "Sqlite" / "Pg", the names of the parameterised cases ("--gtest_filter=*Pg*" picks PostgreSQL's).
std::string EngineName(const ::testing::TestParamInfo<Engine>& info);

} // namespace gameserver_tests
