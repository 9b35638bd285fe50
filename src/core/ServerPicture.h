#pragma once
// Pictures the game server names (sale art, offer banners, promotion icons), fetched over
// HTTP and turned into runtime sprites. A picture with a name is kept as a file in a
// sub-folder of the data folder and read from there on later runs without a request; one
// without a name lives in memory only.
//
// Names and folders come from server data, so only plain names are used as file names:
// letters, digits, '.', '_' and '-', 1 to 100 characters, never "." or "..". Anything else
// is refused before a path is built.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/HttpClient.h"

class ServerPicture {
public:
    // Largest picture body accepted, in bytes (default 4 MiB).
    static constexpr std::string_view kMaxBytesSetting = "images.max-bytes";
    static constexpr std::size_t kDefaultMaxBytes = 4u * 1024u * 1024u;
    // Pictures wider or taller than this are refused: the server's art is far smaller, and
    // a huge decoded picture would cost more memory than the body cap suggests.
    static constexpr int kMaxSide = 4096;
    static constexpr std::size_t kMaxNameLength = 100;
    static constexpr double kConnectTimeout = 10.0;
    static constexpr double kTimeout = 30.0;

    // The sprite name of the picture, or none when it could not be had.
    using Done = std::function<void(std::optional<std::string> spriteName)>;

    static bool IsPlainName(std::string_view name);
    // Only http and https addresses are fetched.
    static bool IsWebAddress(std::string_view url);
    static std::size_t MaxBytes();
    // Decodes and checks the size; none for anything that is not a picture we keep.
    static std::optional<std::string> Decode(std::span<const std::uint8_t> bytes);
    // Percent-encodes everything but unreserved characters, for a name put into an address.
    static std::string EncodeForUrl(std::string_view text);

    // Calls `done` once on the main thread, unless `owner` has expired by then (no call).
    // With a plain `name` and a stored `<data>/<folder>/<name>` that decodes, `done` runs
    // before Fetch returns and nothing is requested; otherwise the picture is downloaded,
    // and with a name written there. An empty `folder` is the data folder itself. A refused
    // address, folder or name calls `done` with none at once. Returns the request, if any.
    static engine::HttpRequestPtr Fetch(std::string url, std::string folder, std::string name,
                                        std::weak_ptr<const void> owner, Done done);
};
