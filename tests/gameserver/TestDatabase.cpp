#include "TestDatabase.h"

#include <cstdlib>

#include "gameserver/Account.h"

namespace gameserver_tests {

std::string TestDatabase::PostgresAddress() {
    const char* address = std::getenv(kVariable);
    return address ? address : "";
}

TestDatabase::TestDatabase(Engine engine, const std::filesystem::path& folder) {
    if (engine == Engine::Sqlite) {
        database_ = (folder / "server.db").string();
        return;
    }
    const std::string address = PostgresAddress();
    if (address.empty()) return;
    schema_ = "test_" + gameserver::account::RandomHex32();
    gameserver::OpenStore(address)->Run([&](gameserver::Transaction& tx) { tx.Execute("CREATE SCHEMA " + schema_); });
    // Every connection of the test finds its tables in its own schema.
    database_ = address + (address.find('?') == std::string::npos ? "?" : "&") + "options=-csearch_path%3D" + schema_;
}

TestDatabase::~TestDatabase() {
    if (schema_.empty()) return;
    try {
        gameserver::OpenStore(PostgresAddress())->Run([&](gameserver::Transaction& tx) {
            tx.Execute("DROP SCHEMA " + schema_ + " CASCADE");
        });
    } catch (const std::exception& error) {
        ADD_FAILURE() << "the test schema stays: " << error.what();
    }
}

std::string EngineName(const ::testing::TestParamInfo<Engine>& info) {
    return info.param == Engine::Sqlite ? "Sqlite" : "Pg";
}

} // namespace gameserver_tests
