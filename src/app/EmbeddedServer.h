#pragma once
// The game server the game starts for itself. By the setting "server.mode":
//   "embedded" (the default): with no "server.live-url" set, a game server in this process on an
//       ephemeral loopback port, its database "gameserver.db" in the data folder; the client posts to it;
//   "remote": the server at "server.live-url";
//   "none": no server at all (the game plays offline and queues its results).
// For tours and demos, "server.date" (YYYY-MM-DD) sets the embedded server's calendar to start on that day,
// and "server.seed-level" (with "server.seed-coins") gives a device without an account one that far in.
#include <future>
#include <memory>

#include "gameserver/GameServer.h"

class EmbeddedServer {
public:
    static constexpr const char* kModeSetting = "server.mode";
    static constexpr const char* kDatabaseFile = "gameserver.db";
    using Starting = std::future<std::unique_ptr<gameserver::GameServer>>;

    // Starts what the settings ask for; an embedded server opens its database and starts on a
    // thread of its own while the game sets itself up.
    static Starting Start();
    // Waits for that start and points the client's address settings at the server. Keep the
    // answer for the length of the run; null when no server runs in this process.
    static std::unique_ptr<gameserver::GameServer> Started(Starting& starting);
    // With "server.seed-level" set and no account on this device yet: a seeded account on `server`,
    // whose id the device store keeps. Call once the device store is open.
    static void SeedPlayer(gameserver::GameServer* server);
};
