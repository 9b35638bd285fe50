#pragma once
// The data folder and whole-file access. Writes are atomic: temp file in the same
// folder, fsync, rename over the target, fsync the folder. A crash leaves the old
// file or the new one, never a mix.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

// Value or error text. Errors are also logged where they happen.
template <typename T>
class FileResult {
public:
    static FileResult Ok(T value) { return FileResult(std::move(value), {}); }
    static FileResult Fail(std::string error) { return FileResult(std::nullopt, std::move(error)); }

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    const T& value() const& { return *value_; }
    T& value() & { return *value_; }
    T&& value() && { return std::move(*value_); }
    const std::string& error() const { return error_; }

private:
    FileResult(std::optional<T> value, std::string error)
        : value_(std::move(value)), error_(std::move(error)) {}
    std::optional<T> value_;
    std::string error_;
};

template <>
class FileResult<void> {
public:
    static FileResult Ok() { return FileResult({}); }
    static FileResult Fail(std::string error) { return FileResult(std::move(error)); }

    bool ok() const { return error_.empty(); }
    explicit operator bool() const { return ok(); }
    const std::string& error() const { return error_; }

private:
    explicit FileResult(std::string error) : error_(std::move(error)) {}
    std::string error_;
};

using BytesResult = FileResult<std::vector<std::uint8_t>>;
using TextResult = FileResult<std::string>;
using FileStatus = FileResult<void>;

// Where a test can make the atomic write fail.
enum class WriteFailure {
    None,
    AfterPartialWrite,   // half the bytes reached the temp file
    BeforeRename,        // temp file complete and synced, target not yet replaced
};

class FileSystem {
public:
    using path = std::filesystem::path;

    // $XDG_DATA_HOME/dorvane (when set and absolute), else $HOME/.local/share/dorvane,
    // unless overridden. Created on first use.
    static path persistentDataPath();
    // The --data-dir flag. An empty path goes back to the default.
    static void SetPersistentDataPath(path folder);

    // A plain base name: non-empty, at most 255 bytes, no '/', '\\', NUL or control
    // characters, not "." or "..". Names that come from data must pass this.
    static bool IsSafeFileName(std::string_view name);
    // '/'-separated components that are each a safe file name (no leading '/', no empty part).
    static bool IsSafeRelativePath(std::string_view relative);
    static std::optional<path> SafeJoin(const path& folder, std::string_view name);
    static std::optional<path> SafeJoinRelative(const path& folder, std::string_view relative);
    // Control bytes shown as '?': names from data go into log lines through this.
    static std::string PrintableName(std::string_view name);

    // A file in the data folder; none (with a log line) for an unsafe name.
    static std::optional<path> PersistentFile(std::string_view name);
    static std::optional<path> PersistentFileRelative(std::string_view relative);

    static BytesResult ReadAllBytes(const path& file);
    // UTF-8 text; a leading byte-order mark is dropped.
    static TextResult ReadAllText(const path& file);
    // The folder must exist (see CreateDirectory).
    static FileStatus WriteAllBytes(const path& file, std::span<const std::uint8_t> bytes);
    static FileStatus WriteAllText(const path& file, std::string_view text);
    // The same atomic write without waiting for the disk, for a file whose loss in a crash costs nothing.
    static FileStatus WriteScratchText(const path& file, std::string_view text);

    static bool Exists(const path& file);   // a regular file
    static FileResult<std::uintmax_t> Length(const path& file);
    // Deleting a file that is not there succeeds.
    static FileStatus Delete(const path& file);
    static FileStatus CreateDirectory(const path& folder);   // with parents

    // Removes the temp files that interrupted writes left in `folder` (not below it):
    // ".<name>.tmp-<pid>-<n>", regular files of this user whose process is gone. A live
    // process's file is kept, its write may still finish. Returns how many were removed.
    static int RemoveStaleTempFiles(const path& folder);

    static void SetWriteFailureForTest(WriteFailure stage);
};

} // namespace engine
