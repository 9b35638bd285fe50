#pragma once
// Built-in resources under the asset root, by the game's own names ("InitData/GameLevelData").
// The names carry no extension: the file is the name itself or the name with
// ".bytes", ".txt" or ".json", tried in that order.
//
// What the build makes from sources (the packed levels) lives in a second, generated root,
// searched before the asset root.
#include <filesystem>
#include <optional>
#include <string_view>

#include "engine/FileSystem.h"

namespace engine {

class Resources {
public:
    // Default DORVANE_ASSET_DIR. A root set here stands alone, without the generated root,
    // so a test's own asset folder is all it sees; an empty path goes back to both defaults.
    static void SetRoot(std::filesystem::path root);
    static std::filesystem::path Root();

    // Default DORVANE_GENERATED_ASSET_DIR when the build defines it; empty when off.
    // An empty path turns it off.
    static void SetGeneratedRoot(std::filesystem::path root);
    static std::filesystem::path GeneratedRoot();

    // The file a name resolves to; none when missing or when the name is not a
    // relative path of safe components. Quiet: no log line.
    static std::optional<std::filesystem::path> Find(std::string_view name);
    static bool Exists(std::string_view name) { return Find(name).has_value(); }

    // Missing: error "resource not found: <name>", logged.
    static BytesResult LoadBytes(std::string_view name);
    static TextResult LoadText(std::string_view name);   // a leading byte-order mark is dropped
};

} // namespace engine
