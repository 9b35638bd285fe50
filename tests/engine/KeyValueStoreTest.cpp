/*
 * Runs the SQLite-backed preference store through normal use, crashes and failures to open, and
 * checks the Prefs front that forwards to it. Setters change values in memory, Commit or the
 * destructor writes them to a database in the given folder, and a later store on that folder reads
 * them back. Most checks therefore close one store and open another. Some tests also use a plain
 * SQLite connection or a forked child to lock, damage or abandon the file. The fixture supplies a
 * temporary folder and captures log lines, which the tests search for the expected warnings.
 */
#include "engine/KeyValueStore.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstring>
#include <functional>
#include <iostream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Debug.h"
#include "engine/FileSystem.h"
#include "support/TempFolder.h"

using engine::FileSystem;
using engine::KeyValueStore;
using engine::Prefs;
namespace fs = std::filesystem;

namespace {

// GoogleTest builds a new fixture for each test, so each one gets its own folder. The captured log
// is shared by the whole process, which is why SetUp clears it and TearDown switches capturing
// off.
class KeyValueStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Debug::CaptureLines(true);
        engine::Debug::ClearCapturedLines();
    }
    void TearDown() override { engine::Debug::CaptureLines(false); }

    fs::path DatabaseFile() const { return temp / std::string(KeyValueStore::kFileName); }

    // Finds databases the store has set aside, by the fixed start of their names. Whatever follows
    // that prefix is ignored, and subfolders are not searched.
    std::vector<fs::path> MovedAside() const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(temp.path())) {
            if (entry.path().filename().string().starts_with("prefs.sqlite3.corrupt-")) found.push_back(entry.path());
        }
        return found;
    }

    // Opens the file with plain SQLite, as another program would.
    sqlite3* RawOpen() const {
        // The caller owns the handle and must close it. EXPECT is used because ASSERT macros
        // cannot appear in a function that returns a value.
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(DatabaseFile().c_str(), &db), SQLITE_OK);
        return db;
    }

    // As a fixture member it outlives the stores that tests create as locals, so their destructors
    // can still commit into the folder.
    testing_support::TempFolder temp;
};

// The quote and semicolon would end a statement early if the key were pasted into SQL text, so
// this key must go in and out as plain data.
const std::string kNastyKey = "'; DROP TABLE prefs; --";

// Root reads and writes any file whatever its mode; without these powers it obeys the
// mode like everyone else. Dropping them is allowed to any process.
void DropFilePowers() {
    // Version 3 splits the capability sets over two 32-bit halves, hence two data entries. Pid 0
    // means the calling thread.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    // On failure the powers simply stay. Callers find out by testing the condition itself, as
    // OpenElsewhere does with holds().
    if (::syscall(SYS_capget, &header, data) != 0) return;
    data[0].effective = 0;
    data[1].effective = 0;
    ::syscall(SYS_capset, &header, data);
}

// The file system's own answer, with this process's powers.
bool CanOpen(const std::string& file, int flags) {
    const int fd = ::open(file.c_str(), flags | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    ::close(fd);
    // Removes the probe file so that the folder is left as it was. This also deletes a file that
    // existed before, so pass O_CREAT only with a name that may go.
    if ((flags & O_CREAT) != 0) ::unlink(file.c_str());
    return true;
}

// What a store opened by another run of the game saw, as that run reports it.
struct Observed {
    bool made = false;   // the condition held inside that run
    bool persistent = false;
    // Counts values that came back correct, at most kKeys + 1: the levels and the nickname.
    int keysRead = 0;
    int storeLines = 0;   // log lines about the store
    bool causeNamed = false;
};

} // namespace

TEST_F(KeyValueStoreTest, ValuesOfEveryTypeSurviveReopen) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The explicit length keeps the NUL and the b; built from the literal alone, the string would
    // stop at "a".
    const std::string withNul("a\0b", 3);
    {
        KeyValueStore store(temp.path());
        EXPECT_TRUE(store.IsPersistent());
        EXPECT_EQ(store.DatabasePath(), DatabaseFile());
        store.SetInt("max", std::numeric_limits<std::int32_t>::max());
        store.SetInt("min", std::numeric_limits<std::int32_t>::min());
        store.SetFloat("pi", 3.14159274f);
        store.SetFloat("tiny", std::numeric_limits<float>::denorm_min());
        store.SetFloat("negzero", -0.0f);
        store.SetFloat("nan", nan);
        store.SetFloat("inf", std::numeric_limits<float>::infinity());
        store.SetString("empty", "");
        store.SetString("hangul", "\xed\x95\x9c\xea\xb8\x80");
        store.SetString(kNastyKey, "value with 'quotes'");
        store.SetString(withNul, withNul);
        ASSERT_TRUE(store.Commit());
    }
    KeyValueStore store(temp.path());
    EXPECT_EQ(store.GetInt("max"), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(store.GetInt("min"), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(store.GetFloat("pi"), 3.14159274f);
    EXPECT_EQ(store.GetFloat("tiny"), std::numeric_limits<float>::denorm_min());
    // -0.0f equals 0.0f, so only the sign bit tells them apart. The positive default makes a
    // missing key fail here as well.
    EXPECT_TRUE(std::signbit(store.GetFloat("negzero", 1.0f)));
    EXPECT_TRUE(std::isnan(store.GetFloat("nan")));
    EXPECT_EQ(store.GetFloat("inf"), std::numeric_limits<float>::infinity());
    EXPECT_TRUE(store.HasKey("empty"));
    // A stored empty string counts as a value, so the default must not replace it.
    EXPECT_EQ(store.GetString("empty", "default"), "");
    EXPECT_EQ(store.GetString("hangul"), "\xed\x95\x9c\xea\xb8\x80");
    EXPECT_EQ(store.GetString(kNastyKey), "value with 'quotes'");
    EXPECT_EQ(store.GetString(withNul), withNul);
    // Would be true if the key with the embedded NUL had been cut short on its way to disk.
    EXPECT_FALSE(store.HasKey("a"));
    EXPECT_FALSE(store.HasPendingChanges());

    // WAL mode is recorded in the database file, so a separate plain connection can see what the
    // store chose.
    sqlite3* raw = RawOpen();
    sqlite3_stmt* mode = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(raw, "PRAGMA journal_mode", -1, &mode, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(mode), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(mode, 0)), "wal");
    // The statement has to be finalized first; sqlite3_close refuses to close a connection that
    // still has one.
    sqlite3_finalize(mode);
    sqlite3_close(raw);
}

TEST_F(KeyValueStoreTest, ReadingAnotherTypeGivesTheDefault) {
    KeyValueStore store(temp.path());
    store.SetInt("i", 7);
    store.SetFloat("f", 2.5f);
    store.SetString("s", "12");
    // Types are not converted: the integer 7 does not read as 7.0f, and the caller's default comes
    // back.
    EXPECT_EQ(store.GetFloat("i", -1.0f), -1.0f);
    EXPECT_EQ(store.GetString("i", "d"), "d");
    EXPECT_EQ(store.GetInt("f", -1), -1);
    EXPECT_EQ(store.GetInt("s", -1), -1);   // no parsing of numeric text
    EXPECT_EQ(store.GetInt("missing", 99), 99);

    // A new type replaces the old one, also on disk.
    store.SetString("i", "now text");
    EXPECT_EQ(store.GetInt("i", -1), -1);
    ASSERT_TRUE(store.Commit());
    // Opened while the first store is still alive, so it can only see what the commit put on disk.
    KeyValueStore reopened(temp.path());
    EXPECT_EQ(reopened.GetString("i"), "now text");
    EXPECT_EQ(reopened.GetInt("i", -1), -1);
}

TEST_F(KeyValueStoreTest, CommitWritesExactlyWhatChanged) {
    {
        KeyValueStore store(temp.path());
        EXPECT_FALSE(store.HasPendingChanges());
        store.SetInt("keep", 1);
        store.SetInt("drop", 2);
        store.SetInt("flip", 3);
        EXPECT_TRUE(store.HasPendingChanges());
        ASSERT_TRUE(store.Commit());
        EXPECT_FALSE(store.HasPendingChanges());

        // Writing what is already there, or deleting what is not, changes nothing.
        store.SetInt("keep", 1);
        store.DeleteKey("never-set");
        EXPECT_FALSE(store.HasPendingChanges());

        // From here on several changes pile up before one commit. Flip goes 3, 4, 3 and brief
        // comes and goes, so the end state matters and not the steps.
        store.DeleteKey("drop");
        store.SetInt("flip", 4);
        store.SetInt("flip", 3);   // ends where it started
        store.SetInt("brief", 5);
        store.DeleteKey("brief");   // set and deleted in one frame
        // A deletion is visible to readers at once, before it is committed.
        EXPECT_FALSE(store.HasKey("drop"));
        ASSERT_TRUE(store.Commit());
    }
    KeyValueStore store(temp.path());
    EXPECT_EQ(store.GetInt("keep"), 1);
    EXPECT_FALSE(store.HasKey("drop"));
    EXPECT_EQ(store.GetInt("flip"), 3);
    EXPECT_FALSE(store.HasKey("brief"));
}

TEST_F(KeyValueStoreTest, DeleteAllAndDestructorCommitReachDisk) {
    {
        KeyValueStore store(temp.path());
        store.SetInt("old", 1);
        ASSERT_TRUE(store.Commit());
        store.DeleteAll();   // then new keys in the same frame: only those remain
        EXPECT_FALSE(store.HasKey("old"));
        store.SetString("after", "yes");
        ASSERT_TRUE(store.Commit());
        // Left without a Commit: the store's destructor at the end of this block has to write it.
        store.SetInt("at-quit", 8);
    }
    KeyValueStore store(temp.path());
    EXPECT_FALSE(store.HasKey("old"));
    EXPECT_EQ(store.GetString("after"), "yes");
    EXPECT_EQ(store.GetInt("at-quit"), 8);
}

TEST_F(KeyValueStoreTest, CommittedValueSurvivesTheProcessBeingKilled) {
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Child: one frame of play, its end-of-frame commit, then a hard kill.
        KeyValueStore store(temp.path());
        store.SetInt("coins", 1234);
        store.SetString("nickname", "tester");
        store.Commit();
        // Stays in memory only. SIGKILL cannot be caught and runs no destructors, so this key must
        // be missing afterwards, while the two committed ones must be there.
        store.SetInt("uncommitted", 1);
        ::raise(SIGKILL);
        ::_exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    // Confirms that the signal ended the child and not the _exit(3) after it.
    ASSERT_EQ(WTERMSIG(status), SIGKILL);

    KeyValueStore store(temp.path());
    EXPECT_TRUE(store.IsPersistent());
    EXPECT_EQ(store.GetInt("coins"), 1234);
    EXPECT_EQ(store.GetString("nickname"), "tester");
    EXPECT_FALSE(store.HasKey("uncommitted"));
    // Files left behind by a killed process must not be mistaken for damage.
    EXPECT_TRUE(MovedAside().empty());
}

TEST_F(KeyValueStoreTest, DamagedDatabaseIsMovedAsideAndReplaced) {
    struct Case {
        const char* what;
        // Leaves the database file broken in its own way. A failed ASSERT inside one of these
        // lambdas ends only that lambda, not the test.
        std::function<void()> damage;
    };
    const Case cases[] = {
        {"garbage text",
         [&] { ASSERT_TRUE(FileSystem::WriteAllText(DatabaseFile(), std::string(5000, 'G'))); }},
        {"someone else's table",
         [&] {
             // This is a valid SQLite file, but its prefs table has foreign columns; the store is
             // expected to replace it too.
             sqlite3* raw = RawOpen();
             ASSERT_EQ(sqlite3_exec(raw, "CREATE TABLE prefs(a, b)", nullptr, nullptr, nullptr), SQLITE_OK);
             sqlite3_close(raw);
         }},
        {"pages overwritten past the header",
         [&] {
             {
                 KeyValueStore store(temp.path());
                 // 400 values of 100 characters make 40,000 bytes, well over the 16,384 that the
                 // size check below asks for.
                 for (int i = 0; i < 400; ++i) store.SetString("key" + std::to_string(i), std::string(100, 'v'));
                 ASSERT_TRUE(store.Commit());
             }
             ASSERT_GT(fs::file_size(DatabaseFile()), 4u * 4096u);
             auto bytes = FileSystem::ReadAllBytes(DatabaseFile()).value();
             // Overwrites bytes 4096 to 16383. The SQLite header at the start of the file stays
             // intact, so the file still looks like a database and the damage shows only when
             // later pages are read.
             std::memset(bytes.data() + 4096, 0xab, 3 * 4096);
             ASSERT_TRUE(FileSystem::WriteAllBytes(DatabaseFile(), bytes));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous case left, since the counts below expect one moved file per
        // case. remove_all accepts a path that does not exist.
        fs::remove_all(DatabaseFile());
        for (const fs::path& old : MovedAside()) fs::remove_all(old);
        c.damage();
        // The damage step may itself open a store, so the log is cleared to leave only lines from
        // the opening under test.
        engine::Debug::ClearCapturedLines();
        {
            KeyValueStore store(temp.path());
            EXPECT_TRUE(store.IsPersistent());
            EXPECT_FALSE(store.HasKey("key1"));
            EXPECT_TRUE(engine::Debug::HasLine("moving it aside and starting fresh"));
            EXPECT_EQ(MovedAside().size(), 1u);
            store.SetInt("fresh", 1);
            ASSERT_TRUE(store.Commit());
        }
        KeyValueStore reopened(temp.path());
        EXPECT_EQ(reopened.GetInt("fresh"), 1);
        // Still one: the replacement database opens normally and is not moved aside in turn.
        EXPECT_EQ(MovedAside().size(), 1u);
    }
}

TEST_F(KeyValueStoreTest, EmptyFileIsAFreshDatabaseNotDamage) {
    // SQLite treats a file of zero length as a new, empty database, so nothing is moved and
    // nothing logged.
    ASSERT_TRUE(FileSystem::WriteAllText(DatabaseFile(), ""));
    KeyValueStore store(temp.path());
    EXPECT_TRUE(store.IsPersistent());
    EXPECT_TRUE(MovedAside().empty());
    EXPECT_FALSE(engine::Debug::HasLine("prefs database"));
}

TEST_F(KeyValueStoreTest, WithoutADatabaseTheStoreKeepsWorkingInMemory) {
    // The data folder cannot be created: a file sits where it should be.
    ASSERT_TRUE(FileSystem::WriteAllText(temp / "blocked", "x"));
    KeyValueStore store(temp / "blocked" / "data");
    EXPECT_FALSE(store.IsPersistent());
    EXPECT_TRUE(engine::Debug::HasLine("keeping preferences in memory only"));
    store.SetInt("a", 1);
    EXPECT_EQ(store.GetInt("a"), 1);
    // False tells the caller that nothing was saved, even though the pending mark is cleared and
    // the values remain readable.
    EXPECT_FALSE(store.Commit());
    EXPECT_FALSE(store.HasPendingChanges());   // the engine is not asked to retry every frame
    EXPECT_EQ(store.GetInt("a"), 1);
}

TEST_F(KeyValueStoreTest, FailedCommitStaysPendingAndRetries) {
    KeyValueStore store(temp.path());
    store.SetInt("a", 1);
    ASSERT_TRUE(store.Commit());

    // Another connection holds the write lock longer than the store waits for it.
    sqlite3* other = RawOpen();
    // BEGIN IMMEDIATE takes the write lock at once, without waiting for a first write. The store's
    // own commit then cannot start until the rollback below.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    engine::Debug::ClearCapturedLines();
    store.SetInt("a", 2);
    store.SetString("b", "x");
    EXPECT_FALSE(store.Commit());
    // The second attempt shows that a failure neither drops the changes nor logs the same warning
    // again.
    EXPECT_FALSE(store.Commit());
    EXPECT_TRUE(store.HasPendingChanges());
    EXPECT_EQ(engine::Debug::CapturedLines().size(), 1u);   // logged once, not every frame
    EXPECT_TRUE(engine::Debug::HasLine("prefs commit failed: database is locked"));
    EXPECT_EQ(store.GetInt("a"), 2);

    ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    // No value is set again before this call, so a and b can reach disk only if the failed commits
    // kept them pending.
    EXPECT_TRUE(store.Commit());
    EXPECT_FALSE(store.HasPendingChanges());

    KeyValueStore reopened(temp.path());
    EXPECT_EQ(reopened.GetInt("a"), 2);
    EXPECT_EQ(reopened.GetString("b"), "x");
}

TEST_F(KeyValueStoreTest, PrefsForwardsToTheStoreTheEngineSet) {
    // The store pointer is shared by the whole process, so the test sets it explicitly and does
    // not rely on what ran before.
    Prefs::SetStore(nullptr);
    EXPECT_EQ(Prefs::GetInt("a", 5), 5);
    Prefs::SetInt("a", 1);
    EXPECT_EQ(Prefs::GetString("s", "d"), "d");
    EXPECT_FALSE(Prefs::HasKey("a"));
    Prefs::Save();
    // Five calls without a store give one warning in total. Reads return the caller's default, and
    // the written key is not kept.
    EXPECT_EQ(engine::Debug::CapturedLines().size(), 1u);
    EXPECT_TRUE(engine::Debug::HasLine("Prefs used before a store was set"));

    {
        KeyValueStore store(temp.path());
        Prefs::SetStore(&store);
        EXPECT_EQ(Prefs::Store(), &store);
        Prefs::SetInt("a", 1);
        Prefs::SetFloat("f", 0.5f);
        Prefs::SetString("s", "text");
        EXPECT_EQ(store.GetInt("a"), 1);
        EXPECT_EQ(Prefs::GetFloat("f"), 0.5f);
        EXPECT_EQ(Prefs::GetString("s"), "text");
        Prefs::DeleteKey("f");
        EXPECT_FALSE(Prefs::HasKey("f"));
        Prefs::Save();
        EXPECT_FALSE(store.HasPendingChanges());
        Prefs::DeleteAll();
        EXPECT_FALSE(Prefs::HasKey("a"));
        // Prefs holds a plain pointer to this local store, so it must be reset before the block
        // ends or it would point to a destroyed object.
        Prefs::SetStore(nullptr);
    }
    KeyValueStore reopened(temp.path());
    // Save had already put "s" on disk, so an empty result shows that the later delete-all was
    // written as well.
    EXPECT_EQ(reopened.GetString("s"), "");   // delete-all committed by the destructor
}

namespace {

// Adds known player data and a way to open the store in another process, for failures that depend
// on file permissions or locks.
class StoreOpenFailureTest : public KeyValueStoreTest {
protected:
    static constexpr int kKeys = 30;

    // Stores level0 to level29 as 0, 7, 14 up to 203, plus the nickname. The store closes on
    // return, which frees the file for whatever the case does to it next.
    void WritePlayerData() {
        KeyValueStore store(temp.path());
        for (int i = 0; i < kKeys; ++i) store.SetInt("level" + std::to_string(i), i * 7);
        store.SetString("nickname", "tester");
        ASSERT_TRUE(store.Commit());
    }
    int KeysMatching(const KeyValueStore& store) const {
        int found = 0;
        // The default -1 can never equal i * 7, so a missing level0, whose value is 0, is not
        // counted as found.
        for (int i = 0; i < kKeys; ++i) found += store.GetInt("level" + std::to_string(i), -1) == i * 7;
        return found + (store.GetString("nickname") == "tester");
    }
    std::vector<std::uint8_t> Bytes() const {
        // A file that cannot be read gives an empty vector and does not stop the test.
        auto bytes = FileSystem::ReadAllBytes(DatabaseFile());
        return bytes ? bytes.value() : std::vector<std::uint8_t>{};
    }

    // Opens the store in a child process without root's file powers, plays a frame that
    // writes, commits and quits, and reports what it saw. `holds` tells whether the
    // condition is real in there (root keeps some powers in some sandboxes).
    Observed OpenElsewhere(const std::function<bool()>& holds, const std::string& cause) {
        int out[2];
        EXPECT_EQ(::pipe(out), 0);
        pid_t child = ::fork();
        if (child == 0) {
            ::close(out[0]);
            // Only the child gives up its powers; the parent keeps its own and can restore the
            // file modes afterwards.
            DropFilePowers();
            // Fork copies the parent's memory, including lines already captured, and these must
            // not be counted as the child's.
            engine::Debug::ClearCapturedLines();
            Observed seen;
            // Tested after the powers are dropped and before the store opens, so it describes the
            // conditions the store will meet.
            seen.made = holds();
            {
                // The inner block ends the store before the log is counted, so warnings from its
                // closing commit are included.
                KeyValueStore store(temp.path());
                seen.persistent = store.IsPersistent();
                // Counted before the writes below, because setting level0 to 999 would lower the
                // number.
                seen.keysRead = KeysMatching(store);
                store.SetInt("level0", 999);
                store.SetString("written-meanwhile", "x");
                store.Commit();
                // The repeated commit would expose a warning that is logged each time instead of
                // once.
                store.Commit();
            }
            for (const auto& line : engine::Debug::CapturedLines()) {
                if (line.text.find("prefs") == std::string::npos) continue;
                ++seen.storeLines;
                seen.causeNamed = seen.causeNamed || line.text.find(cause) != std::string::npos;
            }
            std::ostringstream report;
            // Five values separated by spaces, with booleans as 0 or 1. The parent extracts them
            // in the same order, so both places must change together.
            report << seen.made << ' ' << seen.persistent << ' ' << seen.keysRead << ' ' << seen.storeLines << ' '
                   << seen.causeNamed;
            const std::string text = report.str();
            // The child then leaves through _exit, which runs no destructors, so its copy of the
            // fixture does not remove the folder the parent still uses.
            [[maybe_unused]] auto written = ::write(out[1], text.data(), text.size());
            ::_exit(0);
        }
        ::close(out[1]);
        std::string text;
        char buffer[256];
        // Reads until the pipe ends. That happens only once every write end is closed, which is
        // why the parent closed its own copy first.
        for (ssize_t got; (got = ::read(out[0], buffer, sizeof buffer)) > 0;) text.append(buffer, buffer + got);
        ::close(out[0]);
        int status = 0;
        EXPECT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        Observed seen;
        std::istringstream(text) >> seen.made >> seen.persistent >> seen.keysRead >> seen.storeLines >> seen.causeNamed;
        return seen;
    }
};

} // namespace

// Only a file SQLite calls not a database, or corrupt, is moved aside. Every other failure
// leaves the player's file exactly as it is, runs on memory with one warning that names
// the cause, and a later start with the cause gone reads every key.
TEST_F(StoreOpenFailureTest, OnlyDamageMovesTheFileAsideEveryOtherFailureKeepsIt) {
    // Shared by the locked case's make and lift. The connection has to stay open between them,
    // because it holds the lock while the child runs.
    sqlite3* holder = nullptr;
    // One way of failing to open. The order is make, then holds inside the child, then lift, which
    // undoes make so that a later start can succeed.
    struct Case {
        const char* what;
        std::function<void()> make;
        std::function<bool()> holds;   // inside the other run
        std::function<void()> lift;
        bool movedAside;
        const char* cause;
        int keysRead;   // while the condition holds
    };
    const std::string file = DatabaseFile().string();
    // For conditions that do not depend on file permissions and so hold in any process.
    auto always = [] { return true; };
    const Case cases[] = {
        {"not a database", [&] { ASSERT_TRUE(FileSystem::WriteAllText(DatabaseFile(), std::string(5000, 'G'))); },
         always, [] {}, true, "file is not a database", 0},
        {"corrupt page",
         [&] {
             {
                 KeyValueStore store(temp.path());
                 for (int i = 0; i < 400; ++i) store.SetString("pad" + std::to_string(i), std::string(100, 'v'));
                 ASSERT_TRUE(store.Commit());
             }
             auto bytes = Bytes();
             ASSERT_GT(bytes.size(), 4u * 4096u);
             // Spares the first 4096 bytes, so this case tests damage found inside the file,
             // unlike the one above, where the file is not a database at all.
             std::memset(bytes.data() + 4096, 0xab, 3 * 4096);
             ASSERT_TRUE(FileSystem::WriteAllBytes(DatabaseFile(), bytes));
         },
         always, [] {}, true, "moving it aside", 0},
        {"permission denied", [&] { ::chmod(file.c_str(), 0); },
         [&] { return !CanOpen(file, O_RDONLY); }, [&] { ::chmod(file.c_str(), 0644); }, false,
         "Permission denied", 0},
        {"locked by another program",
         [&] {
             holder = RawOpen();
             // Under WAL, BEGIN EXCLUSIVE alone still lets other connections read. The exclusive
             // locking mode shuts them out as well, so the store cannot even load.
             ASSERT_EQ(sqlite3_exec(holder, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE", nullptr, nullptr, nullptr),
                       SQLITE_OK);
         },
         always,
         [&] {
             sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
             // In exclusive locking mode the rollback does not give up the file lock; closing the
             // connection does.
             sqlite3_close(holder);
         },
         false, "database is locked", 0},
        {"read-only folder", [&] { ::chmod(temp.path().c_str(), 0555); },
         [&] { return !CanOpen((temp / "probe").string(), O_WRONLY | O_CREAT); },
         [&] { ::chmod(temp.path().c_str(), 0755); }, false,
         "readonly", kKeys + 1},
        {"read-only file", [&] { ::chmod(file.c_str(), 0444); }, [&] { return !CanOpen(file, O_WRONLY); },
         [&] { ::chmod(file.c_str(), 0644); }, false, "read-only", kKeys + 1},
        {"a folder in its place",
         [&] {
             // The real database waits under another name while an empty folder takes its place;
             // lift removes that folder and moves the file back.
             fs::rename(DatabaseFile(), temp / "kept");
             fs::create_directory(DatabaseFile());
         },
         always,
         [&] {
             fs::remove(DatabaseFile());
             fs::rename(temp / "kept", DatabaseFile());
         },
         false, "Is a directory", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts each case from an empty folder, including moved-aside files. This relies on the
        // previous case having lifted its condition, since a read-only folder could not be
        // emptied.
        for (const auto& entry : fs::directory_iterator(temp.path())) fs::remove_all(entry.path());
        WritePlayerData();
        c.make();
        // Taken after make, so the later comparison shows only what the child's run did to the
        // file.
        const auto before = Bytes();

        const Observed seen = OpenElsewhere(c.holds, c.cause);
        if (!seen.made) {
            // Lifted even when skipped, because the next case has to clear this folder.
            c.lift();
            std::cout << "[  SKIPPED ] " << c.what << ": this process keeps powers over file modes that a player "
                      << "lacks, so the condition cannot be made here" << std::endl;
            continue;
        }
        EXPECT_TRUE(seen.causeNamed);
        EXPECT_EQ(MovedAside().size(), c.movedAside ? 1u : 0u);
        // Damaged files end here: the data was replaced, so there is nothing for a later start to
        // get back.
        if (c.movedAside) {
            EXPECT_TRUE(seen.persistent);   // a fresh database in its place
            EXPECT_EQ(seen.keysRead, 0);
            c.lift();
            continue;
        }
        EXPECT_FALSE(seen.persistent);
        // The read-only cases still expect all 31 values, since reading works there; the other
        // failures expect none.
        EXPECT_EQ(seen.keysRead, c.keysRead);
        EXPECT_EQ(seen.storeLines, 1);   // said once, not at every commit
        EXPECT_EQ(Bytes(), before);      // nothing of that run reached the file

        c.lift();
        KeyValueStore later(temp.path());
        EXPECT_TRUE(later.IsPersistent());
        // A full count also proves that level0 still holds 0 and not the 999 the child wrote in
        // memory.
        EXPECT_EQ(KeysMatching(later), kKeys + 1);
        EXPECT_FALSE(later.HasKey("written-meanwhile"));
        EXPECT_TRUE(MovedAside().empty());
    }
}
