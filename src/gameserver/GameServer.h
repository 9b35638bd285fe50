#pragma once
// The game server: the store, the command modules and the HTTP front that serves
// "/dorvane/api.php". The game embeds one on a loopback port; dorvane-server runs one alone.
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "gameserver/Command.h"
#include "gameserver/Dispatcher.h"
#include "gameserver/ServerConfig.h"
#include "gameserver/Store.h"

namespace httplib {
class Server;
}

namespace gameserver {

struct ListenOptions {
    std::string host = "127.0.0.1";
    int port = 0;                  // 0: an ephemeral port
    std::filesystem::path tlsCert; // both set: HTTPS
    std::filesystem::path tlsKey;
    int threads = 8; // request threads
};

class GameServer {
public:
    static constexpr std::string_view kPath = "/dorvane/api.php";
    static constexpr std::string_view kCommandsField = "commands";

    // Every module of the game, installed on `store`. Throws StoreError when the store fails.
    GameServer(std::unique_ptr<Store> store, ServerConfig config);
    ~GameServer(); // stops
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;

    // Binds and serves in a thread of its own; false (with a log line) when it cannot.
    bool Start(const ListenOptions& options = {});
    // Serves on the calling thread until Stop(); false when it cannot bind.
    bool Run(const ListenOptions& options);
    void Stop();

    int Port() const { return port_; }
    std::string Url() const; // "http(s)://host:port/dorvane/api.php"
    std::string BaseUrl() const; // "http(s)://host:port"

    // One post's "commands" field answered without HTTP.
    std::string Answer(std::string_view commandsField) { return dispatcher_.Answer(commandsField); }
    Dispatcher& dispatcher() { return dispatcher_; }
    Store& store() { return *store_; }
    const ServerConfig& config() const { return config_; }

private:
    bool Bind(const ListenOptions& options);

    std::unique_ptr<Store> store_;
    ServerConfig config_;
    Dispatcher dispatcher_;
    std::vector<std::unique_ptr<Module>> modules_;
    std::unique_ptr<httplib::Server> http_;
    std::thread thread_;
    std::string host_;
    bool tls_ = false;
    bool publicUrlGiven_ = false; // else the listen address is handed out
    int port_ = 0;
};

// True for 127.0.0.0/8, ::1 and "localhost".
bool IsLoopbackHost(std::string_view host);

} // namespace gameserver
