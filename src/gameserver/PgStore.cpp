/*
 * Keeps the store in PostgreSQL through a bounded pool of libpq connections. Run takes a
 * connection, wraps the body in a serialisable transaction and gives the connection back, whether
 * it passed or threw. Statements go from PgTransaction to Connection, which renumbers their
 * parameters, prepares them once and turns a refusal into a PgError; its SQLSTATE decides between
 * another try and a throw. The pool's counters are shared under mutex_, while a taken connection
 * belongs to one Run alone.
 */
#include "gameserver/PgStore.h"

#include <libpq-fe.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <random>
#include <thread>
#include <utility>

#include "engine/Debug.h"

namespace gameserver {
namespace {

// The type ids of pg_type that read as numbers (int8, int2, int4) and as a truth (bool).
constexpr Oid kInt8 = 20, kInt2 = 21, kInt4 = 23, kBool = 16;

// A statement the database refused, with its SQLSTATE.
class PgError : public StoreError {
public:
    // An empty state, as when the server gave no answer at all, counts as not retryable.
    PgError(const std::string& message, std::string state) : StoreError(message), state_(std::move(state)) {}
    // A serialisation failure or a deadlock: the same transaction may well pass when run again.
    bool Retryable() const { return state_ == "40001" || state_ == "40P01"; }

private:
    std::string state_;
};

struct ResultDeleter {
    void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

// `?` parameters as PostgreSQL numbers them ($1, $2...); quoted text and names are left alone.
std::string Numbered(std::string_view sql) {
    // Example: "a = ? AND b = '?'" becomes "a = $1 AND b = '?'"; the second mark is inside quotes
    // and uses up no number.
    std::string out;
    out.reserve(sql.size() + 16);
    int next = 1;
    char quote = 0;
    for (const char c : sql) {
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '?') {
            out += '$';
            out += std::to_string(next++);
            continue;
        }
        out += c;
    }
    return out;
}

} // namespace

class PgStore::Connection {
public:
    explicit Connection(const std::string& connection) : conn_(PQconnectdb(connection.c_str())) {
        if (!conn_) throw StoreError("the store cannot reach PostgreSQL: out of memory");
        if (PQstatus(conn_) != CONNECTION_OK) {
            // The message lives in the connection, so it is copied before PQfinish frees it.
            const std::string error = Trimmed(PQerrorMessage(conn_));
            PQfinish(conn_);
            throw StoreError("the store cannot connect to PostgreSQL: " + error);
        }
        // Notices ("already exists, skipping") would go to stderr line by line; the log keeps warnings only.
        PQsetNoticeProcessor(
            conn_, [](void*, const char* message) { engine::Debug::LogWarning("[PgStore] " + Trimmed(message)); },
            nullptr);
        Simple("SET client_min_messages = warning");
    }
    ~Connection() { PQfinish(conn_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Fit for the next transaction: connected, and no transaction left open.
    bool Healthy() const { return PQstatus(conn_) == CONNECTION_OK && PQtransactionStatus(conn_) == PQTRANS_IDLE; }

    void Simple(const char* sql) { Checked(Result(PQexec(conn_, sql)), sql); }
    // The answer is not checked, since this runs while another error is being handled. Should the
    // rollback fail, Healthy sees it and Give drops the connection.
    void RollBack() {
        if (PQstatus(conn_) == CONNECTION_OK && PQtransactionStatus(conn_) != PQTRANS_IDLE)
            Result(PQexec(conn_, "ROLLBACK"));
    }

    Result Run(std::string_view sql, const std::vector<StoreValue>& params) {
        const std::string& name = Prepared(sql);
        // texts owns the digits that values points into. It has its full size from the start, so
        // no string moves while libpq still needs the pointers; a null value keeps its nullptr,
        // which libpq sends as NULL.
        std::vector<std::string> texts(params.size());
        std::vector<const char*> values(params.size(), nullptr);
        for (std::size_t i = 0; i < params.size(); ++i) {
            if (const auto* number = std::get_if<std::int64_t>(&params[i])) {
                texts[i] = std::to_string(*number);
                values[i] = texts[i].c_str();
            } else if (const auto* text = std::get_if<std::string>(&params[i])) {
                values[i] = text->c_str();
            }
        }
        return Checked(Result(PQexecPrepared(conn_, name.c_str(), static_cast<int>(params.size()), values.data(),
                                             nullptr, nullptr, 0)),
                       sql);
    }

private:
    static std::string Trimmed(const char* text) {
        std::string out = text ? text : "";
        while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
        return out;
    }

    Result Checked(Result result, std::string_view sql) {
        // libpq answers a null result when it could not send the command or ran out of memory; the
        // error text then comes from the connection, and there is no SQLSTATE.
        const ExecStatusType status = result ? PQresultStatus(result.get()) : PGRES_FATAL_ERROR;
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return result;
        const char* state = result ? PQresultErrorField(result.get(), PG_DIAG_SQLSTATE) : nullptr;
        throw PgError("the store failed \"" + std::string(sql.substr(0, 120)) +
                          "\": " + Trimmed(result ? PQresultErrorMessage(result.get()) : PQerrorMessage(conn_)),
                      state ? state : "");
    }

    // The server-side statement for `sql`, prepared once per connection (the server runs the same few texts).
    const std::string& Prepared(std::string_view sql) {
        if (const auto kept = statements_.find(sql); kept != statements_.end()) return kept->second;
        // Texts built at run time could grow the cache without end: start it afresh past a bound.
        constexpr std::size_t kMostKept = 512;
        if (statements_.size() >= kMostKept) {
            // The server's statements and the map must go together: a name kept here but unknown
            // there would fail when executed. Clearing also ends references handed out earlier, so
            // a caller uses the name before it asks for another.
            Simple("DEALLOCATE ALL");
            statements_.clear();
        }
        // The counter runs on after the cache is cleared or a prepare fails, so a name is not used
        // twice on one connection.
        std::string name = "s" + std::to_string(++prepared_);
        // No parameter types are given, so the server infers them from the statement; that lets
        // Run send numbers as text.
        Checked(Result(PQprepare(conn_, name.c_str(), Numbered(sql).c_str(), 0, nullptr)), sql);
        return statements_.emplace(std::string(sql), std::move(name)).first->second;
    }

    PGconn* conn_;
    std::map<std::string, std::string, std::less<>> statements_;
    std::int64_t prepared_ = 0;
};

class PgStore::PgTransaction : public Transaction {
public:
    explicit PgTransaction(Connection& connection) : connection_(connection) {}

    std::int64_t Execute(std::string_view sql, const std::vector<StoreValue>& params) override {
        const Result result = connection_.Run(sql, params);
        // PQcmdTuples is an empty string for commands that count no rows, such as CREATE TABLE,
        // and atoll makes that 0.
        return std::atoll(PQcmdTuples(result.get()));
    }

    std::vector<StoreRow> Query(std::string_view sql, const std::vector<StoreValue>& params) override {
        const Result result = connection_.Run(sql, params);
        const int rows = PQntuples(result.get());
        const int columns = PQnfields(result.get());
        std::vector<StoreRow> out;
        out.reserve(static_cast<std::size_t>(rows));
        for (int r = 0; r < rows; ++r) {
            std::vector<StoreValue> values;
            values.reserve(static_cast<std::size_t>(columns));
            for (int c = 0; c < columns; ++c) {
                if (PQgetisnull(result.get(), r, c)) {
                    values.emplace_back(nullptr);
                    continue;
                }
                const char* text = PQgetvalue(result.get(), r, c);
                // Values arrive as text. Integer columns are parsed, a bool becomes 1 or 0 as
                // SQLite would hold it, and every other type stays a string, numeric included.
                switch (PQftype(result.get(), c)) {
                case kInt8:
                case kInt4:
                case kInt2: values.emplace_back(static_cast<std::int64_t>(std::atoll(text))); break;
                case kBool: values.emplace_back(static_cast<std::int64_t>(text[0] == 't')); break;
                default:
                    values.emplace_back(std::string(text, static_cast<std::size_t>(PQgetlength(result.get(), r, c))));
                }
            }
            out.emplace_back(std::move(values));
        }
        return out;
    }

private:
    Connection& connection_;
};

// At least one connection is allowed, because with a bound of 0 Take would wait forever. Taking
// one and giving it back makes the first connection here, so a bad address throws from the
// constructor.
PgStore::PgStore(std::string connection, int connections)
    : connection_(std::move(connection)), mostConnections_(std::max(1, connections)) {
    Give(Take());
}

PgStore::~PgStore() = default;

std::unique_ptr<PgStore::Connection> PgStore::Take() {
    std::unique_lock lock(mutex_);
    // Waits until a connection is idle or there is room to open another; there is no time limit.
    returned_.wait(lock, [this] { return !idle_.empty() || open_ < mostConnections_; });
    if (!idle_.empty()) {
        std::unique_ptr<Connection> connection = std::move(idle_.back());
        idle_.pop_back();
        return connection;
    }
    // The slot is claimed before the lock is released, so threads that connect at the same time
    // cannot exceed the bound. Connecting may be slow and is done unlocked, so others can still
    // take and give.
    ++open_;
    lock.unlock();
    try {
        return std::make_unique<Connection>(connection_);
    } catch (...) {
        // The claimed slot is handed back and one waiter woken, as it may now try to connect
        // itself.
        lock.lock();
        --open_;
        returned_.notify_one();
        throw;
    }
}

// Every connection that Take returned has to come back through here, or its slot stays counted in
// open_ and the pool shrinks.
void PgStore::Give(std::unique_ptr<Connection> connection) {
    std::lock_guard lock(mutex_);
    if (connection && connection->Healthy())
        idle_.push_back(std::move(connection));
    else
        --open_; // a broken one is dropped; the next Take opens a new one
    // Either outcome helps a waiter: there is an idle connection or a free slot.
    returned_.notify_one();
}

void PgStore::Run(const std::function<void(Transaction&)>& body) {
    // One generator per thread needs no lock and gives threads different seeds.
    thread_local std::minstd_rand jitter(std::random_device{}());
    for (int attempt = 1;; ++attempt) {
        std::unique_ptr<Connection> connection = Take();
        try {
            connection->Simple("BEGIN ISOLATION LEVEL SERIALIZABLE");
            PgTransaction transaction(*connection);
            body(transaction);
            // PostgreSQL may report a serialisation failure only at the commit, so this stands
            // inside the try and leads to another run like a refused statement.
            connection->Simple("COMMIT");
            Give(std::move(connection));
            return;
        } catch (const PgError& error) {
            connection->RollBack();
            // The connection goes back before the pause, so other threads can use it while this
            // one sleeps.
            Give(std::move(connection));
            if (!error.Retryable()) throw;
            if (attempt == kMostTries)
                throw StoreError("the store gave up after " + std::to_string(attempt) + " tries: " + error.what());
        } catch (...) {
            // Whatever else the body throws ends the Run at once, without another try.
            connection->RollBack();
            Give(std::move(connection));
            throw;
        }
        // Transactions that collided once would collide again in step: each waits a little, at random.
        const int most = 1 << std::min(attempt, 6);
        // The upper limit doubles per attempt up to the sixth: 1000 microseconds after the first,
        // 2000 after the second, 32000 from the sixth on.
        std::this_thread::sleep_for(
            std::chrono::microseconds(std::uniform_int_distribution<int>(0, most * 500)(jitter)));
    }
}

} // namespace gameserver
