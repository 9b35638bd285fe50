// dorvane-server: the game server on its own, for several players on one network.
#include <CLI/CLI.hpp>

#include <pthread.h>

#include <csignal>
#include <cstdio>
#include <memory>

#include "engine/Settings.h"
#include "gameserver/GameServer.h"
#include "gameserver/Store.h"

// Checks the command line, opens the store, starts the GameServer and then sleeps until SIGINT or
// SIGTERM asks it to stop. The address and TLS checks come before the store is opened, so a bad
// value there exits with 2 without touching the database. A failed start, or an exception while
// the store and server are in use, exits with 1. The stop signals have to be blocked before the
// server is built, because a new thread copies the signal mask of the thread that creates it.
int main(int argc, char** argv) {
    CLI::App app{"Dorvane game server"};
    std::string listen = "127.0.0.1:8080";
    std::string database = "dorvane-server.db";
    std::string cert;
    std::string key;
    bool insecurePublic = false;
    int threads = 8;
    std::string publicUrl;
    app.add_option("--listen", listen, "HOST:PORT to listen on (loopback unless told otherwise)");
    app.add_option("--database", database,
                   "the SQLite database file, or a PostgreSQL address (postgresql://USER@HOST:PORT/DB, the password "
                   "best in PGPASSWORD or ~/.pgpass) that many servers may share");
    app.add_option("--tls-cert", cert, "certificate (PEM) for HTTPS")->check(CLI::ExistingFile);
    app.add_option("--tls-key", key, "private key (PEM) for HTTPS")->check(CLI::ExistingFile);
    app.add_option("--public-url", publicUrl,
                   "scheme://host:port players reach the server at (default: the --listen address)");
    app.add_option("--threads", threads, "request threads")->check(CLI::Range(1, 256));
    app.add_flag("--insecure-public", insecurePublic,
                 "serve plain HTTP on a non-loopback address (player ids travel unencrypted)");
    // On --help or a parse error this macro returns from main itself with CLI11's own exit code.
    CLI11_PARSE(app, argc, argv);

    gameserver::ListenOptions options;
    // The last colon is the separator, so "[::1]:8080" splits into "[::1]" and "8080" despite the
    // colons in the host.
    const std::size_t colon = listen.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == listen.size()) {
        std::fprintf(stderr, "dorvane-server: --listen takes HOST:PORT\n");
        return 2;
    }
    options.host = listen.substr(0, colon);
    // Brackets only set an IPv6 host apart from its port; "[::1]" becomes "::1" before the
    // loopback check sees it.
    if (options.host.size() > 2 && options.host.front() == '[' && options.host.back() == ']')
        options.host = options.host.substr(1, options.host.size() - 2);
    try {
        options.port = std::stoi(listen.substr(colon + 1));
    } catch (const std::exception&) {
        // Text without a number, or one too big for int, becomes -1, so the range check below
        // reports it.
        options.port = -1;
    }
    if (options.port < 0 || options.port > 65535) {
        std::fprintf(stderr, "dorvane-server: the port of --listen must be 0..65535\n");
        return 2;
    }
    if (cert.empty() != key.empty()) {
        std::fprintf(stderr, "dorvane-server: --tls-cert and --tls-key go together\n");
        return 2;
    }
    options.tlsCert = cert;
    options.tlsKey = key;
    options.threads = threads;
    // Looking at the certificate alone is enough, since the pair check above has ruled out one
    // without a key.
    if (!gameserver::IsLoopbackHost(options.host) && cert.empty() && !insecurePublic) {
        std::fprintf(stderr,
                     "dorvane-server: %s is not a loopback address; give --tls-cert and --tls-key, or "
                     "--insecure-public to serve plain HTTP on it\n",
                     options.host.c_str());
        return 2;
    }

    gameserver::ServerConfig config;
    config.receiptKey = engine::Settings::Get("store.receipt-key", config.receiptKey);
    config.publicUrl = publicUrl;
    // The request threads inherit the blocked signals; this thread waits for them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Left unblocked, either signal would end the process by its default action, and server.Stop()
    // would not run.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    try {
        std::fprintf(stderr, "dorvane-server: database %s\n", gameserver::RedactedDatabase(database).c_str());
        gameserver::GameServer server(gameserver::OpenStore(database, threads), std::move(config));
        if (!server.Start(options)) return 1;
        std::printf("dorvane-server: serving %s\n", server.Url().c_str());
        // Output to a pipe is buffered, and main sleeps next, so without the flush a waiting
        // script would not see this line.
        std::fflush(stdout);
        int signal = 0;
        sigwait(&stopSignals, &signal);
        server.Stop();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "dorvane-server: %s\n", error.what());
        return 1;
    }
    return 0;
}
