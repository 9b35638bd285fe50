/*
 * Keeps typed preferences in memory and mirrors them to one SQLite table, with a static front end
 * that forwards to whichever store was set. Opening the database loads its rows into values_, and
 * reads are answered from there without touching SQLite. Setters and deletions change values_ at
 * once and queue the same change in pending_ (or clearAll_), which Commit() writes as one
 * transaction. A damaged file is moved aside and replaced; when the file cannot be written, db_
 * stays null and the store works from memory alone. Whoever sets the store keeps owning it and
 * must keep it alive while it is set.
 */
#include "engine/KeyValueStore.h"

#include <sqlite3.h>

#include <bit>
#include <cctype>
#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>
#include <system_error>

#include "engine/Debug.h"
#include "engine/FileSystem.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

// These labels are stored in the type column and matched again by LoadAll(). Changing one makes
// existing rows of that type unreadable, so they would be skipped on load.
constexpr std::string_view kTypeInt = "int";
constexpr std::string_view kTypeFloat = "float";
constexpr std::string_view kTypeString = "string";

// Keys come from game data: they are bound, never spliced into SQL.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL, value)";
// LoadAll() reads the columns by position, 0 to 2, so their order here has to match it.
constexpr const char* kSelectAll = "SELECT key, type, value FROM prefs";
constexpr const char* kUpsert =
    "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value";
constexpr const char* kDelete = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* kDeleteAll = "DELETE FROM prefs";

// Extended codes carry the primary code in their low byte: SQLITE_CORRUPT_VTAB is 267, and 267 &
// 0xff is 11, SQLITE_CORRUPT. Without the mask such variants would not count as damage.
bool IsDamage(int code) {
    code &= 0xff;
    return code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
}

// SQLite's words for a failure, with the system's where a file operation failed
// ("unable to open database file: Permission denied").
std::string Cause(sqlite3* db, int code, std::string text = {}) {
    // An open that failed for lack of memory can leave no handle, so the text then comes from the
    // code alone.
    if (text.empty()) text = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    const int primary = code & 0xff;
    const int system = db != nullptr ? sqlite3_system_errno(db) : 0;
    if (system != 0 && (primary == SQLITE_CANTOPEN || primary == SQLITE_IOERR))
        text += ": " + std::error_code(system, std::generic_category()).message();
    return text;
}

// The file as a "file:" URI path: everything but plain characters and '/' percent-encoded.
std::string UriPath(const fs::path& file) {
    // A space becomes "%20" and '?' becomes "%3F"; a bare '?' in a folder name would end the path
    // and start the URI's query. Bytes are taken as unsigned so that c >> 4 stays within 0 to 15
    // for non-ASCII names too.
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : file.string()) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xf];
        }
    }
    return out;
}

// The view points into memory SQLite owns and ends with the next step, reset or finalize, so
// callers copy what they keep. The text is fetched before its length, so that the byte count is
// that of the UTF-8 form. SQL NULL gives an empty view.
std::string_view ColumnText(sqlite3_stmt* statement, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    if (text == nullptr) return {};
    return {text, static_cast<std::size_t>(sqlite3_column_bytes(statement, column))};
}

// Steps once and resets so the statement is ready for its next use.
int Run(sqlite3_stmt* statement) {
    // The step's own code is what callers get; for the statements used here success is
    // SQLITE_DONE, not SQLITE_OK. Clearing the bindings drops the pointers bound as SQLITE_STATIC
    // before the strings behind them can go away.
    int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    return rc;
}

// Fixed-width fields make the names sort by time, and there are no colons to trouble a file name.
// It resolves to one second, so two calls can give the same text; MoveAside() handles that.
std::string UtcStamp() {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y%m%dT%H%M%SZ", &utc);
    return buffer;
}

// Float keys compare by bits so that -0 over 0 still counts as a change.
bool SameValue(const std::variant<std::int32_t, float, std::string>& a,
               const std::variant<std::int32_t, float, std::string>& b) {
    // Different types are never equal, even for int 1 and float 1. This test also guarantees that
    // b holds a float when a does, so std::get below cannot throw.
    if (a.index() != b.index()) return false;
    if (const float* fa = std::get_if<float>(&a)) {
        // Bits also make a NaN equal to the same NaN; with == each repeated set of it would queue
        // another write.
        return std::bit_cast<std::uint32_t>(*fa) == std::bit_cast<std::uint32_t>(std::get<float>(b));
    }
    return a == b;
}

} // namespace

// Never fails outwardly: each outcome leaves a usable store, and db_ tells whether it is backed by
// a file. The folder is made first because SQLite creates files but not directories.
KeyValueStore::KeyValueStore(const fs::path& folder) : file_(folder / kFileName) {
    FileSystem::CreateDirectory(folder);
    std::string error;
    OpenError result = OpenDatabase(error);
    if (result == OpenError::Damaged) {
        Debug::LogError("prefs database " + file_.string() + " is unreadable (" + error +
                        "); moving it aside and starting fresh");
        // The handle must be closed before the file is renamed. There is a single second attempt:
        // if the move failed, the same damaged file is found again and the store falls through to
        // memory only.
        CloseDatabase();
        MoveAside();
        result = OpenDatabase(error);
    }
    if (result == OpenError::None) return;
    CloseDatabase();
    // OpenDatabase() has already filled values_ here, and CloseDatabase() leaves them alone, so
    // the preferences outlive the connection.
    if (result == OpenError::ReadOnly) {
        Debug::LogWarning("prefs database " + file_.string() + " is read-only (" + error +
                          "); its preferences are read, changes are kept in memory only until the next start");
        return;
    }
    values_.clear();
    // Not ours to replace: the player's file stays as it is and is tried again next time.
    std::string readError;
    // A locked file is left out because another process may be writing it, and LoadReadOnly() may
    // open it as immutable, which takes no locks.
    const bool read = result == OpenError::Unavailable && LoadReadOnly(readError);
    Debug::LogWarning("prefs database " + file_.string() + " cannot be opened (" + error +
                      "); keeping preferences in memory only and leaving the file as it is until the next start" +
                      (read ? "; its preferences were read" : ""));
}

// Last chance to save: changes that still cannot be written here are lost. The commit needs the
// prepared statements, so it comes before the close.
KeyValueStore::~KeyValueStore() {
    if (HasPendingChanges()) Commit();
    CloseDatabase();
}

// Expects a failure code; SQLITE_OK would come out as Unavailable. Only Damaged lets the
// constructor replace the file, so every code that isn't clearly a lock or damage falls to
// Unavailable, which leaves the file in place.
KeyValueStore::OpenError KeyValueStore::Classify(int code) {
    const int primary = code & 0xff;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) return OpenError::Locked;
    return IsDamage(code) ? OpenError::Damaged : OpenError::Unavailable;
}

// Loads values_ on None and ReadOnly, and sets error on every other result too. It leaves db_ open
// whatever it returns, even after a failed open, so the caller must call CloseDatabase() before
// trying again or giving up.
KeyValueStore::OpenError KeyValueStore::OpenDatabase(std::string& error) {
    std::error_code ignored;
    // Asked before opening, since SQLITE_OPEN_CREATE may make the file.
    const bool fresh = !fs::exists(file_, ignored);
    int rc = sqlite3_open_v2(file_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        error = Cause(db_, rc);
        return Classify(rc);
    }
    sqlite3_extended_result_codes(db_, 1);
    // Another copy of the game may hold a lock for a moment; never treat that as damage.
    sqlite3_busy_timeout(db_, 100);
    // SQLite falls back to reading a file it may not write.
    const bool readOnly = sqlite3_db_readonly(db_, "main") == 1;

    // Returns SQLite's code and fills error only on failure. The message is copied by Cause()
    // before it is freed, and freeing null does nothing.
    auto exec = [&](const char* sql) {
        char* message = nullptr;
        int code = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
        if (code != SQLITE_OK) {
            error = Cause(db_, code, message != nullptr ? message : sqlite3_errstr(code));
            sqlite3_free(message);
        }
        return code;
    };

    // WAL with synchronous=NORMAL: a commit is in the log file before Commit() returns,
    // so it survives the process being killed; only a power cut can lose the last
    // frames. That is the promise we make, and it keeps a frame's commit cheap.
    // A file made just now holds nothing a crash could take: it is set up without
    // waiting for the disk, and the promise holds from its first commit on.
    if (!readOnly) {
        if (fresh && (rc = exec("PRAGMA synchronous=OFF")) != SQLITE_OK) return Classify(rc);
        // sqlite3_open_v2 does not read the header, so a file that is no database at all is first
        // noticed by a statement such as this one.
        if ((rc = exec("PRAGMA journal_mode=WAL")) != SQLITE_OK) return Classify(rc);
        if (!fresh && (rc = exec("PRAGMA synchronous=NORMAL")) != SQLITE_OK) return Classify(rc);
    }

    // Garbage past the header only shows when the pages are read.
    sqlite3_stmt* check = nullptr;
    rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &check, nullptr);
    if (rc != SQLITE_OK) {
        error = Cause(db_, rc);
        return Classify(rc);
    }
    rc = sqlite3_step(check);
    // Copied into a string because the column's text is gone after the finalize below. A sound
    // database gives the single row "ok".
    std::string verdict = rc == SQLITE_ROW ? std::string(ColumnText(check, 0)) : std::string();
    if (rc != SQLITE_ROW) error = Cause(db_, rc);
    sqlite3_finalize(check);
    if (rc != SQLITE_ROW) return Classify(rc);
    if (verdict != "ok") {
        // The check lists every bad page; the first few words tell enough.
        for (char& c : verdict) {
            if (c == '\n') c = ' ';
        }
        if (verdict.size() > 120) verdict = verdict.substr(0, 120) + "...";
        error = "integrity check: " + verdict;
        return OpenError::Damaged;
    }

    // A table of the same name with other columns is not ours to read.
    std::string columns;
    // table_info gives one row per column, in declared order, with the name in column 1. A missing
    // table gives no rows, which leaves columns empty and is accepted.
    sqlite3_stmt* info = nullptr;
    rc = sqlite3_prepare_v2(db_, "PRAGMA table_info(prefs)", -1, &info, nullptr);
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(info)) == SQLITE_ROW)
            columns += (columns.empty() ? "" : ", ") + std::string(ColumnText(info, 1));
    }
    // A failed prepare and a failed step both leave rc other than SQLITE_DONE, so one test covers
    // the two.
    if (rc != SQLITE_DONE) error = Cause(db_, rc);
    sqlite3_finalize(info);
    if (rc != SQLITE_DONE) return Classify(rc);
    if (!columns.empty() && columns != "key, type, value") {
        error = "a prefs table of other columns (" + columns + ")";
        return OpenError::Damaged;
    }

    // Nothing can be created here, so a missing table simply means no preferences. The write
    // statements are not prepared either, as the constructor closes the database on ReadOnly.
    if (readOnly) {
        values_.clear();
        if (columns.empty()) {
            error = "attempt to write a readonly database";
            return OpenError::ReadOnly;
        }
        const OpenError loaded = LoadAll(error);
        if (loaded != OpenError::None) return loaded;
        error = "attempt to write a readonly database";
        return OpenError::ReadOnly;
    }

    if ((rc = exec(kCreateTable)) != SQLITE_OK) return Classify(rc);
    // Has to follow the table's creation and precede the first commit of preferences, which would
    // otherwise run with synchronous=OFF.
    if (fresh && (rc = exec("PRAGMA synchronous=NORMAL")) != SQLITE_OK) return Classify(rc);

    // Preparing resolves table and column names, so the table must exist by now. The statements
    // live until CloseDatabase(), which is what the persistent flag tells SQLite.
    for (auto [sql, statement] : {std::pair{"BEGIN", &begin_}, std::pair{"COMMIT", &commit_},
                                  std::pair{"ROLLBACK", &rollback_}, std::pair{kUpsert, &upsert_},
                                  std::pair{kDelete, &delete_}, std::pair{kDeleteAll, &deleteAll_}}) {
        rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, statement, nullptr);
        if (rc != SQLITE_OK) {
            error = Cause(db_, rc);
            return Classify(rc);
        }
    }
    return LoadAll(error);
}

// Replaces values_ with the table's rows. A failure partway clears them again, so callers see the
// whole table or nothing, apart from rows skipped as unreadable.
KeyValueStore::OpenError KeyValueStore::LoadAll(std::string& error) {
    values_.clear();
    sqlite3_stmt* select = nullptr;
    int rc = sqlite3_prepare_v2(db_, kSelectAll, -1, &select, nullptr);
    if (rc != SQLITE_OK) {
        error = Cause(db_, rc);
        return Classify(rc);
    }
    int skipped = 0;
    while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
        std::string key(ColumnText(select, 0));
        std::string_view type = ColumnText(select, 1);
        // The value column has no declared type, so SQLite keeps whatever kind was stored; label
        // and storage must agree before a row is accepted.
        int storage = sqlite3_column_type(select, 2);
        if (type == kTypeInt && storage == SQLITE_INTEGER) {
            sqlite3_int64 value = sqlite3_column_int64(select, 2);
            // A stored 3000000000 exceeds 2147483647, so it falls through to the skip count
            // instead of being cut down to a wrong number.
            if (value >= std::numeric_limits<std::int32_t>::min() &&
                value <= std::numeric_limits<std::int32_t>::max()) {
                values_.insert_or_assign(std::move(key), static_cast<std::int32_t>(value));
                continue;
            }
        } else if (type == kTypeFloat && (storage == SQLITE_FLOAT || storage == SQLITE_INTEGER)) {
            // Floats are written widened to double, which is exact, so narrowing gives back the
            // same value. An integer such as 2 is accepted and read as 2.0.
            values_.insert_or_assign(std::move(key), static_cast<float>(sqlite3_column_double(select, 2)));
            continue;
        } else if (type == kTypeFloat && storage == SQLITE_NULL) {
            // SQLite keeps NaN as NULL.
            values_.insert_or_assign(std::move(key), std::numeric_limits<float>::quiet_NaN());
            continue;
        } else if (type == kTypeString && storage == SQLITE_TEXT) {
            values_.insert_or_assign(std::move(key), std::string(ColumnText(select, 2)));
            continue;
        }
        ++skipped;
    }
    // The message is taken before the statement is finalized, while it still belongs to this
    // failure.
    if (rc != SQLITE_DONE) error = Cause(db_, rc);
    sqlite3_finalize(select);
    if (rc != SQLITE_DONE) {
        values_.clear();
        return Classify(rc);
    }
    // Skipped rows stay in the table but HasKey() denies them. Setting the same key overwrites
    // such a row.
    if (skipped > 0) {
        Debug::LogWarning("prefs database: skipped " + std::to_string(skipped) + " unreadable entries");
    }
    return OpenError::None;
}

// A folder we may not write keeps SQLite from making its shared-memory file, so the
// file is read as one that cannot change, which is sound only while no write-ahead log
// waits beside it; with one, an ordinary read-only open is the most we try.
bool KeyValueStore::LoadReadOnly(std::string& error) {
    std::error_code ec;
    if (!fs::is_regular_file(file_, ec)) return false;
    const fs::path log = file_.string() + "-wal";
    // A log of zero bytes holds no changes and counts as none. With an empty log, "/a b/p.db" is
    // opened as "file:/a%20b/p.db?immutable=1".
    const bool logWaiting = fs::exists(log, ec) && fs::file_size(log, ec) > 0;
    const std::string uri = "file:" + UriPath(file_) + (logWaiting ? "?mode=ro" : "?immutable=1");
    int rc = sqlite3_open_v2(uri.c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    OpenError result = OpenError::Unavailable;
    if (rc == SQLITE_OK) {
        sqlite3_extended_result_codes(db_, 1);
        result = LoadAll(error);
    } else {
        error = Cause(db_, rc);
    }
    CloseDatabase();
    if (result != OpenError::None) values_.clear();
    return result == OpenError::None;
}

// Can be called repeatedly and after a partial open: finalizing null does nothing, and the
// pointers are nulled. Statements go before the connection they belong to. values_ and pending_
// are untouched.
void KeyValueStore::CloseDatabase() {
    for (sqlite3_stmt** statement : {&begin_, &commit_, &rollback_, &upsert_, &delete_, &deleteAll_}) {
        sqlite3_finalize(*statement);
        *statement = nullptr;
    }
    if (db_ != nullptr) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

void KeyValueStore::MoveAside() {
    std::error_code ec;
    std::string base = file_.string() + ".corrupt-" + UtcStamp();
    std::string aside = base;
    // Names already taken are passed over: base, then base-1, then base-2, so an earlier damaged
    // copy is never overwritten.
    for (int n = 1; fs::exists(aside, ec); ++n) aside = base + "-" + std::to_string(n);

    // If this fails, the log files stay too, since they belong with the database that stayed.
    fs::rename(file_, aside, ec);
    if (ec) {
        Debug::LogError("cannot move prefs database aside: " + ec.message());
        return;
    }
    Debug::LogWarning("prefs database moved aside to " + aside);
    // A stale log next to a fresh database would be replayed into it.
    for (std::string_view side : {"-wal", "-journal"}) {
        // The log takes the moved file's full name plus its suffix, which is where SQLite looks
        // for it if that copy is opened later.
        fs::path from = file_.string() + std::string(side);
        if (fs::exists(from, ec)) fs::rename(from, aside + std::string(side), ec);
    }
    // The shared-memory file is only an index of the log and can be rebuilt, so it is dropped
    // rather than kept.
    fs::remove(file_.string() + "-shm", ec);
}

// The pointer leads into values_ and must not be held across a change to the store.
const KeyValueStore::Value* KeyValueStore::Find(std::string_view key) const {
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

// A key of another type counts as absent, with no conversion: after SetFloat("x", 2), GetInt("x",
// 7) returns 7.
std::int32_t KeyValueStore::GetInt(std::string_view key, std::int32_t defaultValue) const {
    const Value* value = Find(key);
    const auto* found = value != nullptr ? std::get_if<std::int32_t>(value) : nullptr;
    return found != nullptr ? *found : defaultValue;
}

float KeyValueStore::GetFloat(std::string_view key, float defaultValue) const {
    const Value* value = Find(key);
    const auto* found = value != nullptr ? std::get_if<float>(value) : nullptr;
    return found != nullptr ? *found : defaultValue;
}

std::string KeyValueStore::GetString(std::string_view key, std::string_view defaultValue) const {
    const Value* value = Find(key);
    const auto* found = value != nullptr ? std::get_if<std::string>(value) : nullptr;
    return found != nullptr ? *found : std::string(defaultValue);
}

void KeyValueStore::SetInt(std::string_view key, std::int32_t value) { Set(key, value); }
void KeyValueStore::SetFloat(std::string_view key, float value) { Set(key, value); }
void KeyValueStore::SetString(std::string_view key, std::string_view value) { Set(key, std::string(value)); }

// values_ shows the new value at once, while pending_ keeps one entry per key. Setting "a" to 1
// and then to 2 before a commit writes a single row holding 2.
void KeyValueStore::Set(std::string_view key, Value value) {
    auto it = values_.find(key);
    if (it != values_.end()) {
        // Same value as memory holds: the database ends up the same without a write.
        if (SameValue(it->second, value)) return;
        it->second = value;
    } else {
        values_.emplace(std::string(key), value);
    }
    auto pending = pending_.find(key);
    if (pending != pending_.end()) {
        // This also replaces a queued deletion, so deleting a key and setting it again ends as a
        // plain write.
        pending->second = std::move(value);
    } else {
        pending_.emplace(std::string(key), std::move(value));
    }
}

bool KeyValueStore::HasKey(std::string_view key) const { return Find(key) != nullptr; }

// An empty optional in pending_ stands for a deletion. It replaces a queued write, even for a key
// that never reached the table, where the DELETE then matches no row and does no harm.
void KeyValueStore::DeleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) return;
    values_.erase(it);
    auto pending = pending_.find(key);
    if (pending != pending_.end()) {
        pending->second.reset();
    } else {
        pending_.emplace(std::string(key), std::nullopt);
    }
}

// Queued changes are dropped because the table-wide delete covers them. Sets made afterwards queue
// as usual and survive, since WritePending() runs that delete first.
void KeyValueStore::DeleteAll() {
    values_.clear();
    pending_.clear();
    clearAll_ = true;
}

// Needs an open database with its statements prepared. All changes go in together or not at all,
// and the queue is left as it was, so a failed attempt can be repeated whole.
bool KeyValueStore::WritePending() {
    if (Run(begin_) != SQLITE_DONE) return false;
    bool ok = !clearAll_ || Run(deleteAll_) == SQLITE_DONE;
    for (auto it = pending_.begin(); ok && it != pending_.end(); ++it) {
        const std::string& key = it->first;
        if (!it->second) {
            // SQLITE_STATIC makes SQLite keep the pointer without copying. That holds because the
            // key lives in pending_, which does not change during the loop, and Run() clears the
            // binding.
            sqlite3_bind_text(delete_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
            ok = Run(delete_) == SQLITE_DONE;
            continue;
        }
        const Value& value = *it->second;
        sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (const auto* i = std::get_if<std::int32_t>(&value)) {
            sqlite3_bind_text(upsert_, 2, kTypeInt.data(), static_cast<int>(kTypeInt.size()), SQLITE_STATIC);
            sqlite3_bind_int(upsert_, 3, *i);
        } else if (const auto* f = std::get_if<float>(&value)) {
            sqlite3_bind_text(upsert_, 2, kTypeFloat.data(), static_cast<int>(kTypeFloat.size()), SQLITE_STATIC);
            sqlite3_bind_double(upsert_, 3, static_cast<double>(*f));
        } else {
            const std::string& s = std::get<std::string>(value);
            sqlite3_bind_text(upsert_, 2, kTypeString.data(), static_cast<int>(kTypeString.size()), SQLITE_STATIC);
            sqlite3_bind_text(upsert_, 3, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
        }
        ok = Run(upsert_) == SQLITE_DONE;
    }
    if (ok && Run(commit_) == SQLITE_DONE) return true;
    // The reason, before the rollback clears it.
    commitError_ = sqlite3_errmsg(db_);
    // Some failures make SQLite roll back by itself, which turns autocommit on again. Where the
    // transaction is still open it must be ended here, or the next BEGIN would fail inside it.
    if (!sqlite3_get_autocommit(db_)) Run(rollback_);
    return false;
}

// True means the database holds everything set so far, so with nothing pending the answer depends
// on there being a database.
bool KeyValueStore::Commit() {
    if (!HasPendingChanges()) return db_ != nullptr;
    if (db_ == nullptr) {
        // Without a database the queue could never be written and would only grow. values_ still
        // holds the changes for this run.
        pending_.clear();
        clearAll_ = false;
        return false;
    }
    if (!WritePending()) {
        // The engine retries every frame; one line is enough until it works again.
        if (!commitFailureLogged_) {
            Debug::LogError("prefs commit failed: " + commitError_);
            commitFailureLogged_ = true;
        }
        return false;
    }
    commitFailureLogged_ = false;
    // Cleared only after a successful commit; on failure the changes wait for the next call.
    pending_.clear();
    clearAll_ = false;
    return true;
}

// ---- Prefs ----

namespace {

KeyValueStore* g_store = nullptr;
bool g_missingLogged = false;

// Used by every forwarding call, so a missing store is reported once rather than on each access.
// Null sends the caller to its default, or makes a write do nothing.
KeyValueStore* Current() {
    if (g_store == nullptr && !g_missingLogged) {
        Debug::LogError("Prefs used before a store was set; values are not kept");
        g_missingLogged = true;
    }
    return g_store;
}

} // namespace

// Null is allowed and detaches the store. Resetting the flag lets a later use without a store be
// reported again.
void Prefs::SetStore(KeyValueStore* store) {
    g_store = store;
    g_missingLogged = false;
}

// Bypasses Current(), so asking whether a store is set logs nothing.
KeyValueStore* Prefs::Store() { return g_store; }

std::int32_t Prefs::GetInt(std::string_view key, std::int32_t defaultValue) {
    KeyValueStore* store = Current();
    return store != nullptr ? store->GetInt(key, defaultValue) : defaultValue;
}

float Prefs::GetFloat(std::string_view key, float defaultValue) {
    KeyValueStore* store = Current();
    return store != nullptr ? store->GetFloat(key, defaultValue) : defaultValue;
}

std::string Prefs::GetString(std::string_view key, std::string_view defaultValue) {
    KeyValueStore* store = Current();
    return store != nullptr ? store->GetString(key, defaultValue) : std::string(defaultValue);
}

void Prefs::SetInt(std::string_view key, std::int32_t value) {
    if (KeyValueStore* store = Current()) store->SetInt(key, value);
}

void Prefs::SetFloat(std::string_view key, float value) {
    if (KeyValueStore* store = Current()) store->SetFloat(key, value);
}

void Prefs::SetString(std::string_view key, std::string_view value) {
    if (KeyValueStore* store = Current()) store->SetString(key, value);
}

bool Prefs::HasKey(std::string_view key) {
    KeyValueStore* store = Current();
    return store != nullptr && store->HasKey(key);
}

void Prefs::DeleteKey(std::string_view key) {
    if (KeyValueStore* store = Current()) store->DeleteKey(key);
}

void Prefs::DeleteAll() {
    if (KeyValueStore* store = Current()) store->DeleteAll();
}

// Commit()'s result is dropped. A failed write shows up in the log at most, and its changes stay
// queued for the next save as long as the store has a database.
void Prefs::Save() {
    if (KeyValueStore* store = Current()) store->Commit();
}

} // namespace engine
