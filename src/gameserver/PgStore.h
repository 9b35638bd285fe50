#pragma once
// The shared store: a PostgreSQL database that many server processes use at once. Each Run takes a
// connection of a small pool and runs its body in one serialisable transaction; a transaction the
// database refuses for a concurrent one's sake (a serialisation failure or a deadlock) runs afresh,
// so two processes never credit one request twice nor lose each other's updates.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "gameserver/Store.h"

namespace gameserver {

class PgStore : public Store {
public:
    // A libpq connection string: "postgresql://user@host:port/db" or "host=... dbname=...". The
    // password is best left to PGPASSWORD or ~/.pgpass. Connects once at once to check the
    // database is there (throws StoreError); opens up to `connections` as requests need them.
    explicit PgStore(std::string connection, int connections = 8);
    ~PgStore() override;
    PgStore(const PgStore&) = delete;
    PgStore& operator=(const PgStore&) = delete;

    void Run(const std::function<void(Transaction&)>& body) override;
    std::string_view Engine() const override { return "postgresql"; }

    // How often one Run tries before it gives up with a StoreError.
    static constexpr int kMostTries = 30;

private:
    class Connection;
    class PgTransaction;

    std::unique_ptr<Connection> Take();
    void Give(std::unique_ptr<Connection> connection);

    const std::string connection_;
    const int mostConnections_;
    std::mutex mutex_;
    std::condition_variable returned_;
    std::vector<std::unique_ptr<Connection>> idle_; // under mutex_
    int open_ = 0;                                  // under mutex_, idle and taken
};

} // namespace gameserver
