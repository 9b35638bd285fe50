/*
 * Resolves string settings from three layers: overrides set in code, environment variables and a
 * JSON file. Get and Has both go through Lookup, which takes the first layer that has the key and
 * reports the value to HttpRedaction before anyone can use it. LoadFile checks a file's type, size
 * and JSON form before it replaces the file layer, and it leaves the overrides alone.
 */
#include "engine/Settings.h"

#include <cctype>
#include <cstdlib>
#include <map>

#include "engine/Debug.h"
#include "engine/FileSystem.h"
#include "engine/HttpRedaction.h"
#include "engine/Json.h"

namespace engine {

namespace {

struct Store {
    std::map<std::string, std::string, std::less<>> overrides;
    std::map<std::string, std::string, std::less<>> file;
};

Store& TheStore() {
    static Store store;
    return store;
}

} // namespace

// Different keys can share one variable: "a.b" and "a-b" both give DORVANE_A_B. The cast to
// unsigned char is needed because toupper is undefined for negative char values.
std::string Settings::EnvironmentName(std::string_view key) {
    std::string name = "DORVANE_";
    for (char c : key)
        name += (c == '.' || c == '-') ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

std::optional<std::string> Settings::Lookup(std::string_view key) {
    Store& s = TheStore();
    std::optional<std::string> value;
    // An override counts even when it is empty, while an empty environment variable is passed over
    // and the file is asked next.
    if (auto it = s.overrides.find(key); it != s.overrides.end()) value = it->second;
    else if (const char* env = std::getenv(EnvironmentName(key).c_str()); env && *env) value = std::string(env);
    else if (auto at = s.file.find(key); at != s.file.end()) value = at->second;
    // Whatever reads a value may put it into an address that reaches the log.
    if (value) HttpRedaction::NoteSetting(key, *value);
    return value;
}

std::string Settings::Get(std::string_view key, std::string_view fallback) {
    auto value = Lookup(key);
    return value ? *value : std::string(fallback);
}

bool Settings::Has(std::string_view key) { return Lookup(key).has_value(); }

void Settings::Set(std::string_view key, std::string value) {
    TheStore().overrides.insert_or_assign(std::string(key), std::move(value));
}

bool Settings::LoadFile(const std::filesystem::path& file, bool named) {
    std::error_code ec;
    // With an error code given, status does not throw; a path that cannot be examined has neither
    // accepted type and ends in the "not a file" warning.
    const auto type = std::filesystem::status(file, ec).type();
    if (type == std::filesystem::file_type::not_found) {
        if (named) Debug::LogWarning("[Settings] " + file.string() + " does not exist; no settings read from it");
        return !named;
    }
    if (type != std::filesystem::file_type::regular) {
        Debug::LogWarning("[Settings] ignoring " + file.string() + ": not a file");
        return false;
    }
    // A settings file holds a few dozen short strings; far more is not one.
    constexpr JsonBudget kBudget = JsonBudget::ForBytes(std::size_t{1} << 20);
    // Checked before reading, so a file known to exceed 1,048,576 bytes is not loaded into memory.
    // If the length cannot be found, the read below decides.
    if (auto length = FileSystem::Length(file); length && length.value() > kBudget.maxBytes) {
        Debug::LogWarning("[Settings] ignoring " + file.string() + ": " + std::to_string(length.value()) +
                          " bytes is above the limit of " + std::to_string(kBudget.maxBytes));
        return false;
    }
    auto text = FileSystem::ReadAllText(file);
    if (!text) {
        Debug::LogWarning("[Settings] cannot read " + file.string());
        return false;
    }
    auto json = ParseJson(text.value(), kBudget);
    if (!json || !json.value().is_object()) {
        Debug::LogWarning("[Settings] ignoring " + file.string() + ": " +
                          (json ? std::string("not a JSON object") : json.error()));
        return false;
    }
    auto& values = TheStore().file;
    // Reached only once the new file has parsed to an object, so a rejected file leaves the values
    // of an earlier load in place.
    values.clear();
    for (const auto& [key, value] : json.value().items()) {
        // One bad member costs only itself. The warning names its key and leaves out the value.
        if (value.is_string())
            values.insert_or_assign(key, value.get<std::string>());
        else
            Debug::LogWarning("[Settings] " + file.string() + ": \"" + key + "\" is not a string; ignored");
    }
    return true;
}

void Settings::ResetForTest() {
    TheStore().overrides.clear();
    TheStore().file.clear();
    HttpRedaction::ForgetSettingsForTest();
}

} // namespace engine
