/*
 * Checks file names, the choice of the data folder, whole-file reads and writes, and the clearing
 * of leftover temp files. The name tests are tables of input and verdict; the others use a fixture
 * that gives each test its own temp folder and captures the log, since a failure is expected both
 * as a returned result and as a log line. The injected write failure, the data folder and the line
 * capture are set through static calls and outlive a test, so the fixture puts them back
 * afterwards. Tests of writing also list the folder, which shows temp files that the calls
 * themselves do not report.
 */
#include "engine/FileSystem.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/Debug.h"
#include "support/TempFolder.h"

using engine::FileSystem;
using engine::WriteFailure;
namespace fs = std::filesystem;

namespace {

// Sets or clears an environment variable for one test and puts it back after.
class FileSystemScopedEnv {
public:
    // The name pointer is stored, not copied, so it must outlive the object; callers pass string
    // literals. The value need only last for the call, because setenv copies it. The old value is
    // copied into a string since a later setenv may change the storage that getenv points to. A
    // null value unsets the variable, while an empty string leaves it set but empty.
    FileSystemScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value != nullptr) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    // With no old value the variable was unset before, so it is unset again; setting it to an
    // empty string would leave a different environment behind.
    ~FileSystemScopedEnv() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    // A copy would restore the variable a second time, at the end of its own life.
    FileSystemScopedEnv(const FileSystemScopedEnv&) = delete;
    FileSystemScopedEnv& operator=(const FileSystemScopedEnv&) = delete;

private:
    const char* name_;
    // Empty when the variable was not set at all, which is kept apart from a variable set to an
    // empty string.
    std::optional<std::string> old_;
};

class FileSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Cleared after capturing starts, so HasLine can match only what this test has logged.
        engine::Debug::CaptureLines(true);
        engine::Debug::ClearCapturedLines();
    }
    void TearDown() override {
        // TearDown runs even when an ASSERT has ended the test early, so an injected failure or a
        // data folder cannot carry over into the next test.
        FileSystem::SetWriteFailureForTest(WriteFailure::None);
        FileSystem::SetPersistentDataPath({});
        engine::Debug::CaptureLines(false);
    }

    // Names of everything in the folder, to see that no temp file was left behind.
    std::vector<std::string> Entries() const {
        // directory_iterator gives entries in no fixed order, hence the sort, which lets tests
        // compare with a sorted list. It does not descend, so a subfolder counts as one name.
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(temp.path())) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Built before SetUp and destroyed after TearDown, so the data path no longer points into the
    // folder when it goes.
    testing_support::TempFolder temp;
};

} // namespace

TEST(FileSystemNames, SafeFileNameAcceptsOnlyPlainBaseNames) {
    struct Case {
        std::string name;
        bool safe;
    };
    // A length of 255 passes and 256 fails. One or two dots alone are refused because they name
    // folders, while three dots are an ordinary name. Bytes above 0x7f are not refused as such:
    // the Hangul name passes, but the pair c2 85 fails because it encodes a control character. The
    // name with a zero byte needs the explicit length 3, or the string would end after "a" and be
    // accepted.
    const Case cases[] = {
        {"save.json", true},
        {"ko-KR.txt", true},
        {".hidden", true},
        {"...", true},
        {"\xed\x95\x9c\xea\xb8\x80.txt", true},   // UTF-8 letters
        {std::string(255, 'a'), true},
        {std::string(256, 'a'), false},
        {"", false},
        {".", false},
        {"..", false},
        {"a/b", false},
        {"/etc", false},
        {"a\\b", false},
        {std::string("a\0b", 3), false},
        {"tab\there", false},
        {"line\n", false},
        {"del\x7f", false},
        {"c1\xc2\x85", false},   // U+0085 next line
    };
    for (const Case& c : cases) {
        // PrintableName is used for the message because some of these names hold control bytes.
        EXPECT_EQ(FileSystem::IsSafeFileName(c.name), c.safe) << '"' << FileSystem::PrintableName(c.name) << '"';
        // SafeJoin has to reach the same verdict as the check: a refused name gives an empty
        // result, not a path.
        EXPECT_EQ(FileSystem::SafeJoin("/data", c.name).has_value(), c.safe);
    }
}

TEST(FileSystemNames, SafeRelativePathNeedsEverySegmentSafe) {
    struct Case {
        std::string path;
        bool safe;
    };
    // Split at each slash, "a//b" is "a", "" and "b", and a leading or trailing slash also leaves
    // an empty segment, which the single-name rules refuse. "a/../b" is refused although it would
    // resolve to "b" inside the folder: the segments count, not where the path ends up. The
    // 256-letter segment shows that the length limit holds for each segment too.
    const Case cases[] = {
        {"lang/ko-KR.txt", true},
        {"InitData/GameLevelData", true},
        {"a", true},
        {"", false},
        {"/abs/path", false},
        {"a//b", false},
        {"a/", false},
        {"a/../b", false},
        {"../a", false},
        {"a/./b", false},
        {"a\\..\\b", false},
        {std::string(256, 'x') + "/b", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FileSystem::IsSafeRelativePath(c.path), c.safe) << '"' << c.path << '"';
    }
    EXPECT_EQ(FileSystem::SafeJoinRelative("/data", "lang/en.txt"), fs::path("/data/lang/en.txt"));
    // Resolved from /data this would be /etc/passwd: the first ".." leaves lang, the second leaves
    // /data.
    EXPECT_FALSE(FileSystem::SafeJoinRelative("/data", "lang/../../etc/passwd"));
}

TEST_F(FileSystemTest, DataFolderFollowsEnvironmentAndOverride) {
    // HOME points into the temp folder so that the fallback cases create their folders there and
    // not in the real home of whoever runs the tests.
    FileSystemScopedEnv home("HOME", (temp.path() / "home").c_str());
    // Kept in a named string because the table holds a bare pointer, which would dangle if it came
    // from a temporary.
    const std::string absoluteXdg = (temp / "xdg").string();
    struct Case {
        const char* xdg;
        fs::path expected;
    };
    const Case cases[] = {
        {absoluteXdg.c_str(), temp / "xdg" / "dorvane"},
        {"relative/xdg", temp / "home" / ".local/share/dorvane"},   // not absolute: ignored
        {"", temp / "home" / ".local/share/dorvane"},
        {nullptr, temp / "home" / ".local/share/dorvane"},
    };
    for (const Case& c : cases) {
        // The variable must be set before the folder is asked for, and the cached folder dropped
        // in between; otherwise the second case would still get the answer of the first.
        FileSystemScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        FileSystem::SetPersistentDataPath({});   // drops the cached folder
        EXPECT_EQ(FileSystem::persistentDataPath(), c.expected) << (c.xdg ? c.xdg : "(unset)");
        EXPECT_TRUE(fs::is_directory(c.expected));
    }

    const fs::path flag = temp / "flag" / "nested";
    FileSystem::SetPersistentDataPath(flag);
    // Setting the path creates nothing. The folder and its missing parent appear when
    // persistentDataPath is asked for it.
    EXPECT_FALSE(fs::exists(flag));
    EXPECT_EQ(FileSystem::persistentDataPath(), flag);
    EXPECT_TRUE(fs::is_directory(flag));
    EXPECT_EQ(FileSystem::PersistentFile("save.json"), flag / "save.json");
    EXPECT_EQ(FileSystem::PersistentFileRelative("lang/en.txt"), flag / "lang/en.txt");
}

TEST_F(FileSystemTest, PersistentFileRefusesNamesThatLeaveTheFolder) {
    FileSystem::SetPersistentDataPath(temp.path());
    EXPECT_FALSE(FileSystem::PersistentFile("../outside"));
    EXPECT_TRUE(engine::Debug::HasLine("unsafe file name: ../outside"));
    // This name would stay inside the folder, but the single-name call takes no slashes at all;
    // paths with subfolders go through PersistentFileRelative.
    EXPECT_FALSE(FileSystem::PersistentFile("sub/name"));
    EXPECT_FALSE(FileSystem::PersistentFileRelative("lang/../../x"));
    EXPECT_TRUE(engine::Debug::HasLine("unsafe file path: lang/../../x"));
    // Control bytes from data never reach the log as they are.
    EXPECT_FALSE(FileSystem::PersistentFile("evil\nforged line"));
    // The line feed comes out as one question mark, so the name stays on its log line and cannot
    // look like a second entry.
    EXPECT_TRUE(engine::Debug::HasLine("unsafe file name: evil?forged line"));
}

TEST_F(FileSystemTest, WriteReadRoundTripAndFileQueries) {
    const fs::path file = temp / "blob.bin";
    // Zero bytes at the start and in the middle, and 0xff, would be cut off or changed by code
    // that handled the content as a C string or as text.
    const std::vector<std::uint8_t> bytes = {0x00, 0xff, 0x10, 0x00, 0x7f};
    ASSERT_TRUE(FileSystem::WriteAllBytes(file, bytes));
    EXPECT_EQ(FileSystem::ReadAllBytes(file).value(), bytes);
    EXPECT_TRUE(FileSystem::Exists(file));
    EXPECT_EQ(FileSystem::Length(file).value(), 5u);

    // Overwrite with something shorter: no tail of the old content remains.
    ASSERT_TRUE(FileSystem::WriteAllText(file, "hi"));
    EXPECT_EQ(FileSystem::ReadAllText(file).value(), "hi");
    EXPECT_EQ(FileSystem::Length(file).value(), 2u);

    // Reading an empty file succeeds with no bytes; it is not an error.
    ASSERT_TRUE(FileSystem::WriteAllText(file, ""));
    EXPECT_EQ(FileSystem::ReadAllBytes(file).value().size(), 0u);

    // A byte-order mark is not part of the text.
    ASSERT_TRUE(FileSystem::WriteAllText(file, "\xef\xbb\xbf\xed\x95\x9c"));
    EXPECT_EQ(FileSystem::ReadAllText(file).value(), "\xed\x95\x9c");
    // The file holds six bytes, three for the mark and three for one Hangul letter. The mark is
    // written as given and dropped only when reading as text, so a raw read still returns all six.
    EXPECT_EQ(FileSystem::ReadAllBytes(file).value().size(), 6u);

    EXPECT_TRUE(FileSystem::Delete(file));
    EXPECT_FALSE(FileSystem::Exists(file));
    EXPECT_TRUE(FileSystem::Delete(file));   // already gone
    // The folder is empty again, so none of the four writes left a temp file either.
    EXPECT_EQ(Entries(), std::vector<std::string>{});
}

TEST_F(FileSystemTest, FailuresAreResultsWithLogLines) {
    const fs::path missing = temp / "missing.txt";
    auto read = FileSystem::ReadAllText(missing);
    ASSERT_FALSE(read);
    EXPECT_NE(read.error().find("cannot read " + missing.string()), std::string::npos);
    EXPECT_TRUE(engine::Debug::HasLine("cannot read " + missing.string()));
    EXPECT_FALSE(FileSystem::Exists(missing));
    // The result is empty and not a length of 0, so a missing file cannot be taken for an empty
    // one.
    EXPECT_FALSE(FileSystem::Length(missing));

    // A folder is not a file for any of these.
    const fs::path folder = temp / "folder";
    fs::create_directory(folder);
    EXPECT_FALSE(FileSystem::ReadAllBytes(folder));
    EXPECT_FALSE(FileSystem::Exists(folder));
    EXPECT_FALSE(FileSystem::Length(folder));
    // Deleting a missing file counts as success, but a folder is refused. This one is empty, so a
    // plain remove would have taken it away.
    EXPECT_FALSE(FileSystem::Delete(folder));
    EXPECT_FALSE(FileSystem::WriteAllText(folder, "x"));
    EXPECT_TRUE(fs::is_directory(folder));

    // A write does not create missing parent folders; the listing below shows that nothing was
    // added.
    auto write = FileSystem::WriteAllText(temp / "no-such-folder" / "a.txt", "x");
    ASSERT_FALSE(write);
    EXPECT_NE(write.error().find("cannot write"), std::string::npos);
    EXPECT_EQ(Entries(), std::vector<std::string>{"folder"});
}

TEST_F(FileSystemTest, FailedWriteLeavesOldContentWhole) {
    const fs::path file = temp / "save.json";
    const std::string old(100000, 'o');   // large enough that half a write is visible
    ASSERT_TRUE(FileSystem::WriteAllText(file, old));

    // The scratch write skips only the wait for the disk: it is as atomic as a save.
    for (auto write : {&FileSystem::WriteAllText, &FileSystem::WriteScratchText})
        for (WriteFailure stage : {WriteFailure::AfterPartialWrite, WriteFailure::BeforeRename}) {
            FileSystem::SetWriteFailureForTest(stage);
            auto result = write(file, std::string(200000, 'n'));
            EXPECT_FALSE(result);
            EXPECT_NE(result.error().find("injected failure"), std::string::npos);
            // The old content is 100000 letters 'o' and the new one 200000 letters 'n', so a cut,
            // mixed or replaced file would differ from old whichever stage failed.
            EXPECT_EQ(FileSystem::ReadAllText(file).value(), old);
            EXPECT_EQ(Entries(), std::vector<std::string>{"save.json"});   // temp file cleaned up
        }

    // And a brand-new file is not created half-way either.
    FileSystem::SetWriteFailureForTest(WriteFailure::BeforeRename);
    EXPECT_FALSE(FileSystem::WriteAllText(temp / "fresh.json", "{}"));
    EXPECT_FALSE(FileSystem::Exists(temp / "fresh.json"));

    // The same file is now written both ways, to show that the failed attempts do not block later
    // writes.
    FileSystem::SetWriteFailureForTest(WriteFailure::None);
    ASSERT_TRUE(FileSystem::WriteAllText(file, "new"));
    EXPECT_EQ(FileSystem::ReadAllText(file).value(), "new");
    ASSERT_TRUE(FileSystem::WriteScratchText(file, "scratch"));
    EXPECT_EQ(FileSystem::ReadAllText(file).value(), "scratch");
    EXPECT_EQ(Entries(), std::vector<std::string>{"save.json"});
}

TEST_F(FileSystemTest, StartUpRemovesOnlyTheTempFilesOfWritesWhoseProcessIsGone) {
    // A process that has ended, for its pid.
    const pid_t gone = ::fork();
    ASSERT_GE(gone, 0);
    // _exit ends the child at once, without the exit handlers and buffered output it inherited
    // from the test process.
    if (gone == 0) ::_exit(0);
    // Until it is waited for, an ended child remains as a zombie and its pid still counts as
    // existing. Only after this call is the process really gone.
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    const std::string dead = std::to_string(gone);
    // The parent, usually the shell or runner that waits for this test, serves as a live process
    // other than our own.
    const std::string live = std::to_string(::getppid());
    const std::string self = std::to_string(::getpid());

    // The names are a dot, the target's name, ".tmp-", a pid, a dash and a counter. With pid 4242,
    // save.json gives .save.json.tmp-4242-0, and .hidden gives a name that starts with two dots.
    const std::vector<std::string> removed = {".save.json.tmp-" + dead + "-0", ".gameinit.z.tmp-" + dead + "-17",
                                              "..hidden.tmp-" + dead + "-3"};
    const std::vector<std::string> kept = {
        "save.json",
        ".save.json.tmp-" + live + "-0",    // a live process may still finish its write
        ".save.json.tmp-" + self + "-1",    // nor ours
        "save.json.tmp-" + dead + "-0",     // not hidden: not a name we make
        ".save.json.tmp-" + dead,           // no counter
        ".save.json.tmp-x" + dead + "-0",   // not a pid
        ".tmp-" + dead + "-0",              // no name
        ".save.json.tmp-" + dead + "-0.bak",
    };
    for (const auto& name : removed) ASSERT_TRUE(FileSystem::WriteAllText(temp / name, "partial"));
    for (const auto& name : kept) ASSERT_TRUE(FileSystem::WriteAllText(temp / name, "keep"));
    // Only files, only in the folder itself.
    const std::string folderLike = ".folder.tmp-" + dead + "-0";
    const std::string linkLike = ".link.tmp-" + dead + "-0";
    fs::create_directory(temp / folderLike);
    fs::create_directory(temp / "sub");
    ASSERT_TRUE(FileSystem::WriteAllText(temp / "sub" / removed[0], "below"));
    // The link has the name of a stale temp file but leads to a regular file. A check that
    // followed it would see that file and remove the link, so the entry itself has to be looked
    // at.
    fs::create_symlink(temp / "save.json", temp / linkLike);

    // The result is the number of files removed, here the three names in removed.
    EXPECT_EQ(FileSystem::RemoveStaleTempFiles(temp.path()), 3);
    // Eight kept files plus the folder, the link and sub. They are sorted again because Entries
    // returns its names sorted.
    std::vector<std::string> expected = kept;
    expected.insert(expected.end(), {folderLike, linkLike, "sub"});
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Entries(), expected);
    EXPECT_TRUE(FileSystem::Exists(temp / "sub" / removed[0]));
    EXPECT_TRUE(engine::Debug::HasLine("removed 3 temp files of interrupted writes"));

    // A folder that does not exist has nothing to clear, so the answer is 0.
    EXPECT_EQ(FileSystem::RemoveStaleTempFiles(temp / "no-such-folder"), 0);
}
