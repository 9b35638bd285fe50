#pragma once
// The game's settings: web addresses, keys and switches that differ between
// deployments and must never be constants in the code.
//
// Values come from, in order of precedence:
//   1. Settings::Set (tests, command-line flags);
//   2. the environment: key "uploader.endpoint" is read from DORVANE_UPLOADER_ENDPOINT;
//   3. the settings file, "settings.json" in the data folder (or the file given with
//      --settings): one JSON object whose members are strings;
//   4. the default the caller passes.
// Values are never logged: several are secrets.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

class Settings {
public:
    static constexpr std::string_view kFileName = "settings.json";

    static std::string Get(std::string_view key, std::string_view fallback = {});
    static bool Has(std::string_view key);

    static void Set(std::string_view key, std::string value);
    // Reads the settings file; a missing file is an empty one, but one the player named
    // (`named`, from --settings) is warned about. A malformed file, or a folder or other
    // non-file in its place, is reported by path (never by content) and ignored.
    static bool LoadFile(const std::filesystem::path& file, bool named = false);
    static void ResetForTest();

    static std::string EnvironmentName(std::string_view key); // "DORVANE_" + upper-case, '.' and '-' as '_'

private:
    static std::optional<std::string> Lookup(std::string_view key);
};

} // namespace engine
