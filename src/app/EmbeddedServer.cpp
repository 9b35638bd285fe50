#include "app/EmbeddedServer.h"

#include "engine/Debug.h"
#include "engine/FileSystem.h"
#include "engine/Settings.h"
#include "gameserver/GameServer.h"
#include "gameserver/SqliteStore.h"

namespace {

constexpr const char* kLiveUrl = "server.live-url";
constexpr const char* kDevUrl = "server.dev-url";
constexpr const char* kReceiptKey = "store.receipt-key";

} // namespace

std::unique_ptr<gameserver::GameServer> EmbeddedServer::Start() {
    const std::string mode = engine::Settings::Get(kModeSetting, "embedded");
    if (mode == "none") {
        engine::Settings::Set(kLiveUrl, "");
        engine::Settings::Set(kDevUrl, "");
        engine::Debug::Log("[GameServer] server.mode is none: playing offline");
        return nullptr;
    }
    if (mode == "remote") {
        if (engine::Settings::Get(kLiveUrl).empty())
            engine::Debug::LogWarning(
                "[GameServer] server.mode is remote but server.live-url is empty: playing offline");
        return nullptr;
    }
    if (mode != "embedded")
        engine::Debug::LogWarning("[GameServer] server.mode \"" + engine::FileSystem::PrintableName(mode) +
                                  "\" is not embedded, remote or none; starting the embedded server");
    if (!engine::Settings::Get(kLiveUrl).empty()) return nullptr; // a server of the player's own is set

    gameserver::ServerConfig config;
    if (const std::string key = engine::Settings::Get(kReceiptKey); !key.empty()) config.receiptKey = key;
    try {
        const std::filesystem::path database = engine::FileSystem::persistentDataPath() / kDatabaseFile;
        auto server = std::make_unique<gameserver::GameServer>(std::make_unique<gameserver::SqliteStore>(database),
                                                               std::move(config));
        gameserver::ListenOptions options;
        options.threads = 2;
        if (!server->Start(options)) return nullptr;
        engine::Settings::Set(kLiveUrl, server->Url());
        if (engine::Settings::Get(kDevUrl).empty()) engine::Settings::Set(kDevUrl, server->Url());
        engine::Debug::Log("[GameServer] embedded game server on port " + std::to_string(server->Port()));
        return server;
    } catch (const std::exception& error) {
        engine::Debug::LogError(std::string("[GameServer] the embedded server did not start; playing offline: ") +
                                error.what());
        return nullptr;
    }
}
