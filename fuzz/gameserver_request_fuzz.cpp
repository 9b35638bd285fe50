// The game server's request reader and dispatcher on arbitrary "commands" fields: never a
// crash, always either a bad-request answer or a JSON array of reply items.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "gameserver/GameServer.h"
#include "gameserver/SqliteStore.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static gameserver::GameServer* server = [] {
        gameserver::ServerConfig config;
        config.clock = [] { return std::int64_t{1'800'000'000}; };
        return new gameserver::GameServer(std::make_unique<gameserver::SqliteStore>(":memory:"), std::move(config));
    }();
    bool bad = false;
    const std::string reply =
        server->dispatcher().Answer(std::string_view(reinterpret_cast<const char*>(data), size), &bad);
    if (bad != reply.empty()) __builtin_trap();
    if (!bad && (reply.front() != '[' || reply.back() != ']')) __builtin_trap();
    return 0;
}
