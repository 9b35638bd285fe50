/*
 * Turns a resource name into a file under one of two root folders and reads it. Find and the
 * loaders share Resolve, which checks the name, then probes the roots with each suffix until a
 * file exists. The loaders log a name that does not resolve and return the same text as the
 * failure; the result of the read itself goes back as it is. The roots sit behind one mutex, held
 * while they are read or changed but not during file access.
 */
#include "engine/Resources.h"

#include <array>
#include <mutex>
#include <string>

#include "engine/Debug.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

constexpr std::array<std::string_view, 4> kSuffixes = {"", ".bytes", ".txt", ".json"};

fs::path DefaultRoot() {
#ifdef DORVANE_ASSET_DIR
    return fs::path(DORVANE_ASSET_DIR);
#else
    // Relative, so it is taken from the process's working directory.
    return fs::path("assets");
#endif
}

fs::path DefaultGeneratedRoot() {
#ifdef DORVANE_GENERATED_ASSET_DIR
    return fs::path(DORVANE_GENERATED_ASSET_DIR);
#else
    return {};
#endif
}

struct Roots {
    std::mutex mutex;
    fs::path folder;   // empty: the default
    fs::path generated = DefaultGeneratedRoot();
};

Roots& roots() {
    static Roots value;
    return value;
}

// Resolves the name, or gives the error the caller logs and returns.
std::optional<fs::path> Resolve(std::string_view name, std::string* error) {
    if (!FileSystem::IsSafeRelativePath(name)) {
        if (error != nullptr) *error = "invalid resource name: " + FileSystem::PrintableName(name);
        return std::nullopt;
    }
    // Every suffix is tried in the generated root before the asset root, so a generated a.json
    // wins over an asset a. The getters lock the mutex themselves, so it must not be held here.
    for (const fs::path& folder : {Resources::GeneratedRoot(), Resources::Root()}) {
        if (folder.empty()) continue;
        for (std::string_view suffix : kSuffixes) {
            std::string candidate(name);
            candidate += suffix;
            // The suffix may push the last component past the name limit.
            std::optional<fs::path> file = FileSystem::SafeJoinRelative(folder, candidate);
            if (file && FileSystem::Exists(*file)) return file;
        }
    }
    if (error != nullptr) *error = "resource not found: " + FileSystem::PrintableName(name);
    return std::nullopt;
}

} // namespace

void Resources::SetRoot(fs::path folder) {
    std::lock_guard lock(roots().mutex);
    // Has to read folder before the move below empties it.
    roots().generated = folder.empty() ? DefaultGeneratedRoot() : fs::path();
    roots().folder = std::move(folder);
}

fs::path Resources::Root() {
    std::lock_guard lock(roots().mutex);
    return roots().folder.empty() ? DefaultRoot() : roots().folder;
}

void Resources::SetGeneratedRoot(fs::path folder) {
    std::lock_guard lock(roots().mutex);
    roots().generated = std::move(folder);
}

fs::path Resources::GeneratedRoot() {
    std::lock_guard lock(roots().mutex);
    return roots().generated;
}

std::optional<fs::path> Resources::Find(std::string_view name) { return Resolve(name, nullptr); }

BytesResult Resources::LoadBytes(std::string_view name) {
    std::string error;
    std::optional<fs::path> file = Resolve(name, &error);
    if (!file) {
        Debug::LogError(error);
        return BytesResult::Fail(std::move(error));
    }
    return FileSystem::ReadAllBytes(*file);
}

TextResult Resources::LoadText(std::string_view name) {
    std::string error;
    std::optional<fs::path> file = Resolve(name, &error);
    if (!file) {
        Debug::LogError(error);
        return TextResult::Fail(std::move(error));
    }
    return FileSystem::ReadAllText(*file);
}

} // namespace engine
