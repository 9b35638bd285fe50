#pragma once
// The embedded store: one SQLite file in WAL mode, one connection shared by the server's
// threads, one transaction at a time (SQLite writes one at a time anyway).
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "gameserver/Store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace gameserver {

class SqliteStore : public Store {
public:
    // Opens (or makes) the database file; ":memory:" keeps it in memory. Throws StoreError.
    explicit SqliteStore(const std::filesystem::path& file);
    ~SqliteStore() override;
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

    void Run(const std::function<void(Transaction&)>& body) override;
    std::string_view Engine() const override { return "sqlite"; }

private:
    class SqliteTransaction;

    // The statement for `sql`, prepared once and kept (the server runs the same few texts).
    sqlite3_stmt* Prepared(std::string_view sql);

    std::mutex mutex_;
    sqlite3* db_ = nullptr;
    std::map<std::string, sqlite3_stmt*, std::less<>> statements_; // under mutex_
};

} // namespace gameserver
