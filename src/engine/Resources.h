#pragma once
// Built-in resources under the asset root, by the game's own names ("InitData/GameLevelData").
// The names carry no extension: the file is the name itself or the name with
// ".bytes", ".txt" or ".json", tried in that order.
#include <filesystem>
#include <optional>
#include <string_view>

#include "engine/FileSystem.h"

namespace engine {

class Resources {
public:
    // Default DORVANE_ASSET_DIR; an empty path goes back to it.
    static void SetRoot(std::filesystem::path root);
    static std::filesystem::path Root();

    // The file a name resolves to; none when missing or when the name is not a
    // relative path of safe components. Quiet: no log line.
    static std::optional<std::filesystem::path> Find(std::string_view name);
    static bool Exists(std::string_view name) { return Find(name).has_value(); }

    // Missing: error "resource not found: <name>", logged.
    static BytesResult LoadBytes(std::string_view name);
    static TextResult LoadText(std::string_view name);   // a leading byte-order mark is dropped
};

} // namespace engine
