#pragma once
// The device key-value store: int, float and string values by key, in one SQLite file
// ("prefs.sqlite3") in the data folder. Every read and write goes to memory; Commit()
// writes what changed since the last commit in one transaction. The engine calls it
// at the end of every frame that changed something, at focus loss and at quit.
//
// Prefs is the static face the game calls; it forwards to the store the engine set.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class KeyValueStore {
public:
    static constexpr std::string_view kFileName = "prefs.sqlite3";

    // Opens (or starts) the database in `folder`. A file that SQLite finds is not a
    // database, or corrupt, is moved aside as "prefs.sqlite3.corrupt-<timestamp>" and a
    // fresh one started. Any other failure (no permission, a lock held by another
    // program, a read-only folder, an I/O error) leaves the file as it is: the store
    // keeps working in memory only, with what it could read of the file, says why once,
    // and tries the file again at the next start.
    explicit KeyValueStore(const std::filesystem::path& folder);
    ~KeyValueStore();   // commits what is pending
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    // A value stored under another type reads as the default.
    std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    void SetInt(std::string_view key, std::int32_t value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Writes the pending changes in one transaction; true when they are on disk. On
    // failure they stay pending (logged once) and the next commit tries again. In
    // memory-only mode the changes are dropped from pending and it returns false.
    bool Commit();
    bool HasPendingChanges() const { return clearAll_ || !pending_.empty(); }

    bool IsPersistent() const { return db_ != nullptr; }
    const std::filesystem::path& DatabasePath() const { return file_; }

private:
    using Value = std::variant<std::int32_t, float, std::string>;

    // Damaged: SQLite says the file is not a database or is corrupt, or it is not ours.
    // ReadOnly: opened and read, but it cannot be written.
    enum class OpenError { None, Damaged, Unavailable, Locked, ReadOnly };
    static OpenError Classify(int code);
    OpenError OpenDatabase(std::string& error);
    OpenError LoadAll(std::string& error);
    bool LoadReadOnly(std::string& error);
    void CloseDatabase();
    void MoveAside();
    void Set(std::string_view key, Value value);
    const Value* Find(std::string_view key) const;
    bool WritePending();

    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    sqlite3_stmt* deleteAll_ = nullptr;

    std::map<std::string, Value, std::less<>> values_;
    // Changed keys since the last commit; none means deleted.
    std::map<std::string, std::optional<Value>, std::less<>> pending_;
    bool clearAll_ = false;
    bool commitFailureLogged_ = false;
    std::string commitError_;
};

// Static face over the engine's current store. With no store set, reads give the
// default and writes do nothing; the first such call logs one error.
class Prefs {
public:
    static void SetStore(KeyValueStore* store);
    static KeyValueStore* Store();

    static std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    static std::string GetString(std::string_view key, std::string_view defaultValue = {});
    static void SetInt(std::string_view key, std::int32_t value);
    static void SetFloat(std::string_view key, float value);
    static void SetString(std::string_view key, std::string_view value);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    // Commits now rather than at the end of the frame.
    static void Save();
};

} // namespace engine
