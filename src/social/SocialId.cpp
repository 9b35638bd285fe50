/*
 * Checks social ids and picture addresses before they become file names or requests. PortraitFile
 * takes an id only if IsSafe accepts it, and IsGraphAddress measures an address against GraphUrl,
 * which reads the setting anew on each call. An empty optional or string tells the caller there is
 * nothing to use.
 */
#include "social/SocialId.h"

#include "core/ServerPicture.h"
#include "engine/Debug.h"
#include "engine/Settings.h"

namespace SocialId {
namespace {

bool IsIdChar(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '-';
}

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

} // namespace

bool IsSafe(std::string_view id) {
    // With the character test below, neither a dot nor a slash gets through, so an id stays a
    // single file name: "a_1-B" passes, "../a" does not. 64 characters pass, 65 do not.
    if (id.empty() || id.size() > 64) return false;
    for (char c : id)
        if (!IsIdChar(c)) return false;
    return true;
}

std::string UrlEncode(std::string_view text) { return ServerPicture::EncodeForUrl(text); }

std::string GraphUrl() {
    std::string url = engine::Settings::Get(kGraphUrlSetting);
    while (!url.empty() && url.back() == '/') url.pop_back();
    if (url.empty()) return url;
    const bool secure = StartsWith(url, "https://");
    // The colon or slash belongs to the prefix, so a longer host such as "127.0.0.1.example" does
    // not count as loopback.
    const bool loopback = StartsWith(url, "http://127.0.0.1:") || StartsWith(url, "http://127.0.0.1/") ||
                          url == "http://127.0.0.1" || StartsWith(url, "http://localhost:");
    if (!secure && !loopback) {
        engine::Debug::LogWarning("[PORTRAIT] the graph address is not https; no pictures are downloaded");
        return {};
    }
    return url;
}

bool IsGraphAddress(std::string_view url) {
    const std::string graph = GraphUrl();
    if (graph.empty() || !StartsWith(url, graph)) return false;
    // The host must end where the graph address ends: "https://graph.example" is not a
    // prefix of a host "https://graph.example.evil".
    const std::string_view rest = url.substr(graph.size());
    return rest.empty() || rest.front() == '/' || rest.front() == '?';
}

std::optional<engine::FileSystem::path> PortraitFile(std::string_view id, std::string_view suffix) {
    if (!IsSafe(id)) return std::nullopt;
    const auto folder = engine::FileSystem::PersistentFile(kPortraitFolder);
    if (!folder) return std::nullopt;
    // The folder is created before the path is handed out; id "12" with suffix ".png" then gives
    // "12.png" inside it.
    if (const engine::FileStatus made = engine::FileSystem::CreateDirectory(*folder); !made.ok()) return std::nullopt;
    return *folder / (std::string(id) + std::string(suffix));
}

} // namespace SocialId
