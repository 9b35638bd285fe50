/*
 * Serves the dispatcher over HTTP, with one route for posted commands and one for pictures. Start
 * and Run both go through Bind, which creates the server, sets its limits and routes and takes the
 * port; Start then listens on a thread of its own, while Run blocks the caller. Stop ends the loop
 * and frees the server, after which Start can bind anew.
 */
#include "gameserver/GameServer.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>

#include "engine/Debug.h"
#include "gameserver/GameData.h"
#include "gameserver/modules/Modules.h"

namespace gameserver {

// Compares the text only and resolves no names; IPv6 loopback is accepted with or without
// brackets.
bool IsLoopbackHost(std::string_view host) {
    return host == "localhost" || host == "::1" || host == "[::1]" || host.starts_with("127.");
}

namespace {

// Data already set by the caller is kept, so the asset folders are read only when there is none.
ServerConfig WithData(ServerConfig config) {
    if (!config.data)
        config.data = std::make_shared<GameData>(GameData::Load(config.Assets(), config.GeneratedAssets()));
    return config;
}

} // namespace

// The dispatcher keeps references to the store and the config, so both members must be initialised
// before it. Whether a public URL was given is noted now, because Bind may fill it in later.
GameServer::GameServer(std::unique_ptr<Store> store, ServerConfig config)
    : store_(std::move(store)), config_(WithData(std::move(config))), dispatcher_(*store_, config_),
      modules_(AllModules()), publicUrlGiven_(!config_.publicUrl.empty()) {
    for (const std::unique_ptr<Module>& module : modules_) dispatcher_.Install(*module);
}

// The listening thread must be joined before the members it uses go away.
GameServer::~GameServer() { Stop(); }

bool GameServer::Bind(const ListenOptions& options) {
    // One of the two paths is enough to ask for TLS, so a lone certificate or key ends in an error
    // instead of plain HTTP.
    const bool tls = !options.tlsCert.empty() || !options.tlsKey.empty();
    if (tls) {
#ifdef CPPHTTPLIB_OPENSSL_SUPPORT
        auto secure =
            std::make_unique<httplib::SSLServer>(options.tlsCert.string().c_str(), options.tlsKey.string().c_str());
        if (!secure->is_valid()) {
            engine::Debug::LogError("[GameServer] the TLS certificate or key does not load");
            return false;
        }
        http_ = std::move(secure);
#else
        engine::Debug::LogError("[GameServer] this build has no TLS");
        return false;
#endif
    } else {
        http_ = std::make_unique<httplib::Server>();
    }
    tls_ = tls;
    const int threads = std::max(1, options.threads);
    // The server calls this factory when it starts listening, after Bind has returned, so the
    // count is captured by value. The server owns the pool it gets.
    http_->new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
    http_->set_payload_max_length(config_.maxBodyBytes);
    // Small replies go out at once instead of waiting on the peer's delayed acknowledgement.
    http_->set_tcp_nodelay(true);
    http_->Post(std::string(kPath), [this](const httplib::Request& request, httplib::Response& response) {
        // The field may come from a query or form, or as a multipart part. If it is absent the
        // text stays empty, which is not JSON, and the answer is a 400.
        std::string field;
        if (request.has_param(std::string(kCommandsField)))
            field = request.get_param_value(std::string(kCommandsField));
        else if (request.has_file(std::string(kCommandsField)))
            field = request.get_file_value(std::string(kCommandsField)).content;
        bool bad = false;
        std::string body = dispatcher_.Answer(field, &bad);
        if (bad) {
            response.status = 400;
            response.set_content("commands must hold one command or an array of commands", "text/plain");
            return;
        }
        // Refused commands also go out with the normal HTTP status; each item carries its own
        // "success".
        response.set_content(body, "application/json");
    });
    // Only plain file names reach the folder: no separators, no leading dot.
    http_->Get(std::string(ServerConfig::kPicturesPath) + R"(/([A-Za-z0-9_\-][A-Za-z0-9._\-]{0,127}))",
               [this](const httplib::Request& request, httplib::Response& response) {
                   std::ifstream file(config_.Assets() / "GameServer" / "pictures" / request.matches[1].str(),
                                      std::ios::binary);
                   if (!file) {
                       response.status = 404;
                       return;
                   }
                   response.set_content(std::string(std::istreambuf_iterator<char>(file), {}), "image/png");
               });
    host_ = options.host;
    // Port 0 lets the system choose a free one. Both branches end in the bound port or -1.
    port_ = options.port == 0 ? http_->bind_to_any_port(options.host.c_str())
                              : (http_->bind_to_port(options.host.c_str(), options.port) ? options.port : -1);
    if (port_ <= 0) {
        engine::Debug::LogError("[GameServer] cannot listen on " + options.host + ":" + std::to_string(options.port));
        // Start takes a non-null server as already running, so a failed one must not stay behind.
        http_.reset();
        port_ = 0;
        return false;
    }
    // This waits for the bind because a port chosen by the system is known only now. A URL from
    // the config is left alone.
    if (!publicUrlGiven_) config_.publicUrl = BaseUrl();
    return true;
}

bool GameServer::Start(const ListenOptions& options) {
    // A second call changes nothing, even with other options.
    if (http_) return true;
    if (!Bind(options)) return false;
    // The thread holds a plain pointer, which stays valid because Stop joins the thread before it
    // frees the server.
    thread_ = std::thread([server = http_.get()] { server->listen_after_bind(); });
    // Stop() before the loop runs would be lost: start only counts once it does.
    while (!http_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

bool GameServer::Run(const ListenOptions& options) {
    if (!Bind(options)) return false;
    return http_->listen_after_bind();
}

// The order matters: stop ends the loop, join waits for it, and only then is the server freed.
// Calling it twice or before Start does nothing.
void GameServer::Stop() {
    if (http_) http_->stop();
    if (thread_.joinable()) thread_.join();
    http_.reset();
}

std::string GameServer::Url() const { return BaseUrl() + std::string(kPath); }

std::string GameServer::BaseUrl() const {
    const std::string host = host_.find(':') != std::string::npos && !host_.starts_with("[") ? "[" + host_ + "]" : host_;
    return std::string(tls_ ? "https://" : "http://") + host + ":" + std::to_string(port_);
}

} // namespace gameserver
