#pragma once
// The game server the game starts for itself. By the setting "server.mode":
//   "embedded" (the default): with no "server.live-url" set, a game server in this process on an
//       ephemeral loopback port, its database "gameserver.db" in the data folder; the client posts to it;
//   "remote": the server at "server.live-url";
//   "none": no server at all (the game plays offline and queues its results).
// For tours and demos, "server.date" (YYYY-MM-DD) sets the embedded server's calendar to start on that day,
// and "server.seed-level" (with "server.seed-coins") gives a device without an account one that far in.
#include <memory>

#include "gameserver/GameServer.h"

class EmbeddedServer {
public:
    static constexpr const char* kModeSetting = "server.mode";
    static constexpr const char* kDatabaseFile = "gameserver.db";

    // Starts what the settings ask for and points the client's address settings at it. Keep the
    // answer for the length of the run; null when no server runs in this process.
    static std::unique_ptr<gameserver::GameServer> Start();
    // With "server.seed-level" set and no account on this device yet: a seeded account on `server`,
    // whose id the device store keeps. Call once the device store is open.
    static void SeedPlayer(gameserver::GameServer* server);
};
