#pragma once
// The server's state behind one interface: a store runs a body of SQL inside one transaction,
// committed when the body returns and rolled back when it throws. Statements use `?` for their
// parameters and keep to SQL that SQLite and PostgreSQL both read: SqliteStore and PgStore stand
// behind the same interface.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace gameserver {

using StoreValue = std::variant<std::nullptr_t, std::int64_t, std::string>;

// One row of a query's answer, by column position.
class StoreRow {
public:
    explicit StoreRow(std::vector<StoreValue> values) : values_(std::move(values)) {}

    std::size_t size() const { return values_.size(); }
    bool IsNull(std::size_t column) const;
    std::int64_t Int(std::size_t column) const; // 0 for null; a text column read as a number
    std::string Text(std::size_t column) const; // "" for null; a number column as text

private:
    std::vector<StoreValue> values_;
};

// A statement the store could not run: a fault of the server, never of the request.
class StoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Transaction {
public:
    virtual ~Transaction() = default;

    // Runs one statement; answers the number of rows it changed.
    virtual std::int64_t Execute(std::string_view sql, const std::vector<StoreValue>& params = {}) = 0;
    virtual std::vector<StoreRow> Query(std::string_view sql, const std::vector<StoreValue>& params = {}) = 0;

    // The first row, or none.
    std::optional<StoreRow> QueryOne(std::string_view sql, const std::vector<StoreValue>& params = {});
};

class Store {
public:
    virtual ~Store() = default;

    // Runs `body` in one transaction. A throw rolls everything back and is passed on. An engine
    // that refuses a transaction for a concurrent one's sake runs `body` afresh: it must not keep
    // anything of a try but what it wrote through the transaction.
    virtual void Run(const std::function<void(Transaction&)>& body) = 0;

    // "sqlite" or "postgresql": picks an engine's own part of a migration.
    virtual std::string_view Engine() const = 0;
};

// The store a database setting names: a "postgresql://" (or "postgres://") address opens a PgStore
// of up to `connections` connections (one per request thread), anything else is a SQLite file.
// Throws StoreError.
std::unique_ptr<Store> OpenStore(const std::string& database, int connections = 8);
// The database setting as a log line may show it: the password masked.
std::string RedactedDatabase(std::string_view database);

} // namespace gameserver
