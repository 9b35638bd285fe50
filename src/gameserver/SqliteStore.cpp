/*
 * Keeps the store in one SQLite database on a single connection. Run holds mutex_ from BEGIN to
 * COMMIT or ROLLBACK, and that lock also guards the statement cache. Inside it, SqliteTransaction
 * fetches a kept statement from Prepared, and a Statement binds, steps and resets it for one call.
 * SQLite's error codes become StoreError, which makes Run roll back and pass the error on.
 */
#include "gameserver/SqliteStore.h"

#include <sqlite3.h>

#include <utility>

namespace gameserver {
namespace {

// Uses a kept statement for the length of a call and leaves it reset, its values unbound.
class Statement {
public:
    Statement(sqlite3* db, sqlite3_stmt* stmt) : db_(db), stmt_(stmt) {}
    // Runs on a throw as well. A statement left unreset would stay active and refuse new bindings
    // when the cache hands it out again.
    ~Statement() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void Bind(const std::vector<StoreValue>& params) {
        for (std::size_t i = 0; i < params.size(); ++i) {
            // SQLite numbers parameters from 1, so params[0] goes to parameter 1. Text is bound as
            // SQLITE_TRANSIENT, which has SQLite make its own copy.
            const int at = static_cast<int>(i) + 1;
            int rc = SQLITE_OK;
            if (const auto* number = std::get_if<std::int64_t>(&params[i]))
                rc = sqlite3_bind_int64(stmt_, at, *number);
            else if (const auto* text = std::get_if<std::string>(&params[i]))
                rc = sqlite3_bind_text(stmt_, at, text->data(), static_cast<int>(text->size()), SQLITE_TRANSIENT);
            else
                rc = sqlite3_bind_null(stmt_, at);
            if (rc != SQLITE_OK) throw StoreError(std::string("the store cannot bind a value: ") + sqlite3_errmsg(db_));
        }
    }

    // True means a row is ready for Row, false that the statement has finished.
    bool Step() {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        throw StoreError(std::string("the store failed a statement: ") + sqlite3_errmsg(db_));
    }

    StoreRow Row() const {
        const int columns = sqlite3_column_count(stmt_);
        std::vector<StoreValue> values;
        values.reserve(static_cast<std::size_t>(columns));
        for (int c = 0; c < columns; ++c) {
            switch (sqlite3_column_type(stmt_, c)) {
            case SQLITE_INTEGER: values.emplace_back(static_cast<std::int64_t>(sqlite3_column_int64(stmt_, c))); break;
            case SQLITE_NULL: values.emplace_back(nullptr); break;
            default: {
                // The text is asked for before its length, since sqlite3_column_text may convert
                // the value and sqlite3_column_bytes then measures the converted form.
                // Floating-point columns come out as text this way.
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, c));
                values.emplace_back(
                    std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt_, c))));
            }
            }
        }
        return StoreRow(std::move(values));
    }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

void Exec(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        // SQLite allocated the message, so it is copied and freed before the throw.
        std::string text = error ? error : "unknown error";
        sqlite3_free(error);
        throw StoreError("the store failed \"" + std::string(sql) + "\": " + text);
    }
}

} // namespace

class SqliteStore::SqliteTransaction : public Transaction {
public:
    explicit SqliteTransaction(SqliteStore& store) : store_(store), db_(store.db_) {}

    std::int64_t Execute(std::string_view sql, const std::vector<StoreValue>& params) override {
        // The cache keeps ownership of the prepared statement; this object only borrows it until
        // the call ends.
        Statement statement(db_, store_.Prepared(sql));
        statement.Bind(params);
        // Rows, if the statement yields some, are stepped over and dropped so that it runs to its
        // end.
        while (statement.Step()) {
        }
        return sqlite3_changes64(db_);
    }

    std::vector<StoreRow> Query(std::string_view sql, const std::vector<StoreValue>& params) override {
        Statement statement(db_, store_.Prepared(sql));
        statement.Bind(params);
        std::vector<StoreRow> rows;
        while (statement.Step()) rows.push_back(statement.Row());
        return rows;
    }

private:
    SqliteStore& store_;
    sqlite3* db_;
};

// Call with mutex_ held, as Run does. The pointer stays good until the cache is started afresh or
// the store is destroyed, so it is fetched anew for each call.
sqlite3_stmt* SqliteStore::Prepared(std::string_view sql) {
    if (const auto kept = statements_.find(sql); kept != statements_.end()) return kept->second;
    // Texts built at run time could grow the cache without end: start it afresh past a bound.
    constexpr std::size_t kMostKept = 512;
    if (statements_.size() >= kMostKept) {
        for (const auto& [text, stmt] : statements_) sqlite3_finalize(stmt);
        statements_.clear();
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt);
        throw StoreError(std::string("the store cannot prepare a statement: ") + sqlite3_errmsg(db_));
    }
    // Stored only after a successful prepare, under its own copy of the text, as the caller's view
    // may not last.
    statements_.emplace(std::string(sql), stmt);
    return stmt;
}

SqliteStore::SqliteStore(const std::filesystem::path& file) {
    // NOMUTEX turns off SQLite's own locking of the connection, so mutex_ has to keep threads
    // apart.
    if (sqlite3_open_v2(file.string().c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        std::string error = db_ ? sqlite3_errmsg(db_) : "out of memory";
        // SQLite usually hands out a handle even when opening fails, and it must be closed;
        // closing a null one does nothing.
        sqlite3_close(db_);
        db_ = nullptr;
        throw StoreError("the store cannot open its database: " + error);
    }
    // A lock held by another connection is waited for up to 5000 milliseconds before SQLite
    // reports busy.
    sqlite3_busy_timeout(db_, 5000);
    try {
        Exec(db_, "PRAGMA journal_mode=WAL");
        // In WAL mode a commit survives a kill of the process once it returns; only a power cut
        // may lose the last ones (the client's request ids then bring them back once).
        Exec(db_, "PRAGMA synchronous=NORMAL");
        // SQLite keeps this setting per connection, not in the file, so it is set at every
        // opening.
        Exec(db_, "PRAGMA foreign_keys=ON");
    } catch (...) {
        // The destructor does not run when the constructor throws, so the handle is closed here.
        sqlite3_close(db_);
        db_ = nullptr;
        throw;
    }
}

SqliteStore::~SqliteStore() {
    // Statements go first: sqlite3_close refuses to close a connection that still has some.
    for (const auto& [text, stmt] : statements_) sqlite3_finalize(stmt);
    sqlite3_close(db_);
}

void SqliteStore::Run(const std::function<void(Transaction&)>& body) {
    // The mutex is not recursive, so a body must not call Run on the same store.
    std::lock_guard lock(mutex_);
    // IMMEDIATE takes the write lock at the start, so waiting for another writer happens before
    // the body has read anything. It stands outside the try because a failed BEGIN leaves nothing
    // to roll back.
    Exec(db_, "BEGIN IMMEDIATE");
    try {
        SqliteTransaction transaction(*this);
        body(transaction);
        Exec(db_, "COMMIT");
    } catch (...) {
        // Called directly rather than through Exec, so a failing rollback cannot replace the error
        // being passed on.
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

} // namespace gameserver
