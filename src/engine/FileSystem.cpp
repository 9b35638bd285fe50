/*
 * Reads, writes and deletes files, and picks the data folder they live in by default.
 * PersistentFile and PersistentFileRelative check a name before joining it to that folder; the
 * calls that take a path use it as given. Writes go through WriteThroughTemp, which fills a hidden
 * temp file and renames it over the target, so readers find the old content or the new.
 * RemoveStaleTempFiles later clears temp files whose writer is gone, and depends on the name
 * format that TempName and TempNameOwner share. File failures are logged and returned as results.
 */
#include "engine/FileSystem.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <system_error>

#include "engine/Debug.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

// Both limits count bytes, not characters: 128 two-byte UTF-8 letters make 256 and are too long
// for a name.
constexpr std::size_t kMaxNameBytes = 255;
constexpr std::size_t kMaxPathBytes = 4095;

// An empty resolved means that no folder has been chosen yet. created turns true only on success,
// so a failed creation is tried again on the next call.
struct DataFolder {
    std::mutex mutex;
    fs::path overridden;
    fs::path resolved;
    bool created = false;
};

DataFolder& dataFolder() {
    static DataFolder folder;
    return folder;
}

std::atomic<WriteFailure> g_writeFailure{WriteFailure::None};
// Keeps temp names apart within the process, as the pid does between processes.
std::atomic<unsigned> g_tempCounter{0};

std::string ErrnoText(int error) { return std::error_code(error, std::generic_category()).message(); }

// A relative XDG_DATA_HOME is passed over, since its meaning would change with the working
// directory.
fs::path DefaultDataPath() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && xdg[0] != '\0') {
        fs::path base(xdg);
        if (base.is_absolute()) return base / "dorvane";
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0') return fs::path(home) / ".local" / "share" / "dorvane";
    // No home at all (a bare service account): keep the data next to where we run.
    return fs::current_path() / "dorvane-data";
}

// Owns one descriptor and closes it on every way out of the scope. Copies are barred because a
// second close could hit a number already reused for another file.
struct Fd {
    int fd = -1;
    explicit Fd(int value) : fd(value) {}
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    // Gives up ownership, so the caller can close the descriptor and see the result without the
    // destructor closing it again.
    int release() {
        int value = fd;
        fd = -1;
        return value;
    }
};

// write may take fewer bytes than asked, so the loop goes on where it stopped: 10 bytes may go as
// 6 and then 4. On false, errno still holds the reason.
bool WriteFully(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// The hidden name an atomic write gives its temp file, in the target's folder.
std::string TempName(std::string_view name, long pid, unsigned n) {
    // The cut at 200 leaves room for the rest: with a ten-digit pid and counter, 1 + 200 + 5 + 10
    // + 1 + 10 = 227 bytes, within the 255 of a name.
    return "." + std::string(name.substr(0, 200)) + ".tmp-" + std::to_string(pid) + "-" + std::to_string(n);
}

// The writing process of a name TempName made; none for any other name.
std::optional<long> TempNameOwner(std::string_view name) {
    // True for a non-empty range of digits only; npos, when no other character follows, also
    // counts as past the end.
    auto digitsAt = [&name](std::size_t from, std::size_t to) {
        return from < to && name.find_first_not_of("0123456789", from) >= to;
    };
    // Searched from the right, because the target's own name may contain dashes:
    // .save-1.txt.tmp-412-7 yields 412.
    const std::size_t dash = name.rfind('-');
    const std::size_t tmp = name.rfind(".tmp-", dash);
    // The order of tests matters: digitsAt proves that tmp + 5 is below dash before the unsigned
    // subtraction. Nine digits at most keep stol within even a 32-bit long.
    if (name.size() < 2 || name[0] != '.' || dash == std::string_view::npos || tmp == std::string_view::npos ||
        tmp < 2 || !digitsAt(dash + 1, name.size()) || !digitsAt(tmp + 5, dash) || dash - tmp - 5 > 9)
        return std::nullopt;
    return std::stol(std::string(name.substr(tmp + 5, dash - tmp - 5)));
}

FileStatus WriteFailed(const fs::path& file, std::string_view what) {
    std::string error = "cannot write " + file.string() + ": " + std::string(what);
    Debug::LogError(error);
    return FileStatus::Fail(std::move(error));
}

} // namespace

// The choice is cached until SetPersistentDataPath clears it, so later changes to the environment
// have no effect. The path is returned even when the folder can't be created, and as a copy,
// because the cached one may change once the lock is gone.
fs::path FileSystem::persistentDataPath() {
    DataFolder& folder = dataFolder();
    std::lock_guard lock(folder.mutex);
    if (folder.resolved.empty()) {
        folder.resolved = folder.overridden.empty() ? DefaultDataPath() : folder.overridden;
    }
    if (!folder.created) {
        std::error_code ec;
        fs::create_directories(folder.resolved, ec);
        if (ec) {
            Debug::LogError("cannot create data folder " + folder.resolved.string() + ": " + ec.message());
        } else {
            folder.created = true;
        }
    }
    return folder.resolved;
}

// Creates and moves nothing; the next persistentDataPath call acts on it. An empty path brings
// back the default.
void FileSystem::SetPersistentDataPath(path folderPath) {
    DataFolder& folder = dataFolder();
    std::lock_guard lock(folder.mutex);
    folder.overridden = std::move(folderPath);
    folder.resolved.clear();
    folder.created = false;
}

// Accepts one path component. Both kinds of slash, "." and ".." are refused because they could
// lead to another folder, while ".hidden" and "a..b" pass.
bool FileSystem::IsSafeFileName(std::string_view name) {
    if (name.empty() || name.size() > kMaxNameBytes || name == "." || name == "..") return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        auto byte = static_cast<unsigned char>(name[i]);
        // The range below 0x20 includes NUL, which would cut the name short in the C calls.
        if (byte < 0x20 || byte == 0x7f || byte == '/' || byte == '\\') return false;
        // C1 controls (U+0080..U+009F) in UTF-8.
        if (byte == 0xc2 && i + 1 < name.size()) {
            // For example, c2 85 is refused, while c2 a9 is an ordinary character and passes.
            auto next = static_cast<unsigned char>(name[i + 1]);
            if (next >= 0x80 && next <= 0x9f) return false;
        }
    }
    return true;
}

// Every part between slashes must pass IsSafeFileName. A leading, trailing or doubled slash leaves
// an empty part, so "/a", "a/" and "a//b" are all refused.
bool FileSystem::IsSafeRelativePath(std::string_view relative) {
    if (relative.empty() || relative.size() > kMaxPathBytes) return false;
    std::size_t start = 0;
    while (true) {
        std::size_t slash = relative.find('/', start);
        std::string_view part = relative.substr(start, slash == std::string_view::npos ? slash : slash - start);
        if (!IsSafeFileName(part)) return false;
        if (slash == std::string_view::npos) return true;
        start = slash + 1;
    }
}

// Refuses silently; PersistentFile does the logging for names that come through it.
std::optional<fs::path> FileSystem::SafeJoin(const path& folder, std::string_view name) {
    if (!IsSafeFileName(name)) return std::nullopt;
    return folder / fs::path(std::string(name));
}

std::optional<fs::path> FileSystem::SafeJoinRelative(const path& folder, std::string_view relative) {
    if (!IsSafeRelativePath(relative)) return std::nullopt;
    return folder / fs::path(std::string(relative));
}

// Keeps the length and leaves bytes from 0x80 up alone, so UTF-8 survives. A newline turns into ?,
// so a name can't add lines to the log.
std::string FileSystem::PrintableName(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (char c : name) {
        auto byte = static_cast<unsigned char>(c);
        out.push_back(byte < 0x20 || byte == 0x7f ? '?' : c);
    }
    return out;
}

std::optional<fs::path> FileSystem::PersistentFile(std::string_view name) {
    // Checked before the folder is asked for, so a refused name doesn't cause the data folder to
    // be created.
    if (!IsSafeFileName(name)) {
        Debug::LogError("unsafe file name: " + PrintableName(name));
        return std::nullopt;
    }
    return SafeJoin(persistentDataPath(), name);
}

std::optional<fs::path> FileSystem::PersistentFileRelative(std::string_view relative) {
    if (!IsSafeRelativePath(relative)) {
        Debug::LogError("unsafe file path: " + PrintableName(relative));
        return std::nullopt;
    }
    return SafeJoinRelative(persistentDataPath(), relative);
}

BytesResult FileSystem::ReadAllBytes(const path& file) {
    auto fail = [&](std::string_view what) {
        std::string error = "cannot read " + file.string() + ": " + std::string(what);
        Debug::LogError(error);
        return BytesResult::Fail(std::move(error));
    };
    Fd in(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.fd < 0) return fail(ErrnoText(errno));
    struct stat info {};
    // Asks about the open descriptor, not the path, so the file tested is the file read even if
    // the path is replaced meanwhile.
    if (::fstat(in.fd, &info) != 0) return fail(ErrnoText(errno));
    if (!S_ISREG(info.st_mode)) return fail("not a regular file");

    std::vector<std::uint8_t> bytes;
    // Only a hint: the loop below reads to the end of the file, whatever size was reported.
    bytes.reserve(static_cast<std::size_t>(info.st_size));
    std::uint8_t buffer[64 * 1024];
    while (true) {
        ssize_t got = ::read(in.fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            return fail(ErrnoText(errno));
        }
        if (got == 0) break;
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    return BytesResult::Ok(std::move(bytes));
}

TextResult FileSystem::ReadAllText(const path& file) {
    BytesResult bytes = ReadAllBytes(file);
    if (!bytes) return TextResult::Fail(bytes.error());
    const std::vector<std::uint8_t>& data = bytes.value();
    std::size_t skip = 0;
    // Skips a UTF-8 byte order mark, which would otherwise become the start of the text. A file
    // holding just these three bytes gives an empty string.
    if (data.size() >= 3 && data[0] == 0xef && data[1] == 0xbb && data[2] == 0xbf) skip = 3;
    return TextResult::Ok(std::string(data.begin() + static_cast<std::ptrdiff_t>(skip), data.end()));
}

namespace {

// The order is write, sync, close, rename, sync the folder. Renaming before the data is on disk
// could leave the target incomplete after a power loss. Without durable both syncs are left out:
// readers still see whole files, but a system crash may lose the write. A failure up to the rename
// leaves the target as it was.
FileStatus WriteThroughTemp(const fs::path& file, std::span<const std::uint8_t> bytes, bool durable) {
    // A bare name has an empty parent path, which the folder sync at the end couldn't open.
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    const std::string name = file.filename().string();
    if (name.empty() || name == "." || name == "..") return WriteFailed(file, "not a file name");

    // Hidden temp name in the same folder so the rename stays on one file system.
    const fs::path temp = folder / TempName(name, ::getpid(), g_tempCounter.fetch_add(1));

    // O_EXCL makes an existing entry of that name an error, so nothing is overwritten here.
    Fd out(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (out.fd < 0) return WriteFailed(file, ErrnoText(errno));

    // Callers pass ErrnoText(errno), which is evaluated before close and unlink can change errno.
    auto abandon = [&](std::string_view what) {
        ::close(out.release());
        ::unlink(temp.c_str());
        return WriteFailed(file, what);
    };

    const WriteFailure failure = g_writeFailure.load();
    if (failure == WriteFailure::AfterPartialWrite) {
        WriteFully(out.fd, bytes.data(), bytes.size() / 2);
        return abandon("injected failure after partial write");
    }
    if (!WriteFully(out.fd, bytes.data(), bytes.size())) return abandon(ErrnoText(errno));
    if (durable && ::fsync(out.fd) != 0) return abandon(ErrnoText(errno));
    // close may be the first call to report a failed write, on network file systems for example,
    // so the target isn't replaced until it succeeds.
    if (::close(out.release()) != 0) {
        int error = errno;
        ::unlink(temp.c_str());
        return WriteFailed(file, ErrnoText(error));
    }
    if (failure == WriteFailure::BeforeRename) {
        ::unlink(temp.c_str());
        return WriteFailed(file, "injected failure before rename");
    }
    if (::rename(temp.c_str(), file.c_str()) != 0) {
        // Saved first, because unlink may overwrite errno.
        int error = errno;
        ::unlink(temp.c_str());
        return WriteFailed(file, ErrnoText(error));
    }

    if (!durable) return FileStatus::Ok();
    // The rename is only durable once the folder entry is on disk.
    Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // The new content is already in place by now, so this is a warning and the write still counts
    // as done.
    if (dir.fd < 0 || ::fsync(dir.fd) != 0) {
        Debug::LogWarning("cannot sync folder " + folder.string() + ": " + ErrnoText(errno));
    }
    return FileStatus::Ok();
}

// Views the text's own memory without a copy, so the span must not outlive the text.
std::span<const std::uint8_t> BytesOf(std::string_view text) {
    return std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

} // namespace

FileStatus FileSystem::WriteAllBytes(const path& file, std::span<const std::uint8_t> bytes) {
    return WriteThroughTemp(file, bytes, true);
}

FileStatus FileSystem::WriteAllText(const path& file, std::string_view text) {
    return WriteThroughTemp(file, BytesOf(text), true);
}

FileStatus FileSystem::WriteScratchText(const path& file, std::string_view text) {
    return WriteThroughTemp(file, BytesOf(text), false);
}

// Links are followed. Folders give false, and so does a path whose status can't be read.
bool FileSystem::Exists(const path& file) {
    std::error_code ec;
    return fs::is_regular_file(file, ec);
}

// A missing file is a failure, which leaves a length of 0 to mean an empty file. file_size is
// checked separately, since the file may vanish after the first test.
FileResult<std::uintmax_t> FileSystem::Length(const path& file) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
        std::string error = "no such file: " + file.string();
        Debug::LogError(error);
        return FileResult<std::uintmax_t>::Fail(std::move(error));
    }
    std::uintmax_t size = fs::file_size(file, ec);
    if (ec) {
        std::string error = "cannot get length of " + file.string() + ": " + ec.message();
        Debug::LogError(error);
        return FileResult<std::uintmax_t>::Fail(std::move(error));
    }
    return FileResult<std::uintmax_t>::Ok(size);
}

// A missing file counts as success, so deleting twice does no harm. The status is that of a link
// itself, so a link to a folder is removed and the folder stays.
FileStatus FileSystem::Delete(const path& file) {
    std::error_code ec;
    auto status = fs::symlink_status(file, ec);
    if (ec || !fs::exists(status)) return FileStatus::Ok();
    if (fs::is_directory(status)) {
        std::string error = "cannot delete " + file.string() + ": is a folder";
        Debug::LogError(error);
        return FileStatus::Fail(std::move(error));
    }
    // ENOENT means the file went away after the check, which is the result wanted.
    if (::unlink(file.c_str()) != 0 && errno != ENOENT) {
        std::string error = "cannot delete " + file.string() + ": " + ErrnoText(errno);
        Debug::LogError(error);
        return FileStatus::Fail(std::move(error));
    }
    return FileStatus::Ok();
}

// Creates missing parents too, and succeeds if the folder already exists.
FileStatus FileSystem::CreateDirectory(const path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        std::string error = "cannot create folder " + folder.string() + ": " + ec.message();
        Debug::LogError(error);
        return FileStatus::Fail(std::move(error));
    }
    return FileStatus::Ok();
}

// Looks at the folder itself, not its subfolders. If it can't be opened, the loop doesn't run and
// the result is 0.
int FileSystem::RemoveStaleTempFiles(const path& folder) {
    int removed = 0;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::optional<long> owner = TempNameOwner(it->path().filename().string());
        // kill takes 0 to mean the caller's process group, so 0 must not get that far. Files of
        // this process are left alone because another thread may still be writing them.
        if (!owner || *owner <= 0 || *owner == ::getpid()) continue;
        struct stat info {};
        // lstat doesn't follow links, so a link with a matching name is left in place, as are
        // other users' files.
        if (::lstat(it->path().c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) continue;
        // No signal is sent: this only asks whether the process exists.
        if (::kill(static_cast<pid_t>(*owner), 0) == 0 || errno == EPERM) continue;
        // Reached only if kill found no such process; EPERM means one exists under another user. A
        // reused pid merely keeps the file until a later call.
        if (::unlink(it->path().c_str()) == 0) {
            ++removed;
        } else if (errno != ENOENT) {
            Debug::LogWarning("cannot remove " + it->path().string() + " of an interrupted write: " + ErrnoText(errno));
        }
    }
    if (removed > 0)
        Debug::Log("removed " + std::to_string(removed) + " temp files of interrupted writes from " + folder.string());
    return removed;
}

// Stays in force for later writes until it is set back to None.
void FileSystem::SetWriteFailureForTest(WriteFailure stage) { g_writeFailure.store(stage); }

} // namespace engine
