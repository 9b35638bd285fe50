#pragma once
// What a game server is started with. The game (embedded) and dorvane-server fill it from
// their settings and flags; tests set their own clock.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace gameserver {

class GameData;

struct ServerConfig {
    // Receipts of the desktop store are signed with this key (the setting "store.receipt-key";
    // the store's own default until it is set).
    std::string receiptKey = "dorvane-desktop-store";
    // The built-in resources (level data, schedules); empty: the build's asset folder.
    std::filesystem::path assetDir;
    std::filesystem::path generatedAssetDir; // what the build makes (the level table); empty: the build's
    // The game data; GameServer loads it from the asset folders when unset.
    std::shared_ptr<const GameData> data;
    // Seconds since 1970; the system clock when unset.
    std::function<std::int64_t()> clock;

    // "scheme://host:port" players reach this server at, for the addresses it hands out (the
    // pictures); empty: the address it listens on.
    std::string publicUrl;
    // The pictures the server names (the event sale's) are served under this path, from the
    // asset folder's "GameServer/pictures".
    static constexpr std::string_view kPicturesPath = "/dorvane/pictures";

    // Caps on one request, over the wire and in the JSON reader.
    std::size_t maxBodyBytes = std::size_t{1} << 20;
    std::size_t maxDepth = 32;
    std::size_t maxCommands = 64;

    std::int64_t Now() const;
    std::filesystem::path Assets() const;
    std::filesystem::path GeneratedAssets() const;
    const GameData& Data() const;
};

} // namespace gameserver
