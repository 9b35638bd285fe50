// Round trips to the game server on loopback: a level end ("game_end", with its request id) and an
// item purchase ("item_buy" with "user_info" and "user_item"), as the client posts them. Prints
// requests per second and the 99th-percentile latency of:
//   - SQLite: the server in this process, one request thread, one client.
//     Goal: at least 2,000 requests/s and p99 under 5 ms.
//   - PostgreSQL, when DORVANE_TEST_PG names one (scripts/with-postgres build/gameserver_bench):
//     one and four dorvane-server processes on one database, four clients on each, every client
//     on an account of its own.
// gameserver_bench [ROUNDS]: ROUNDS round trips of the two posts per client (2000 by default).
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/Json.h"
#include "gameserver/Account.h"
#include "gameserver/GameServer.h"
#include "gameserver/SqliteStore.h"
#include "support/ServerProcess.h"
#include "support/TempFolder.h"

namespace {

engine::Json Command(const char* cmd, int id, engine::Json params) {
    return engine::Json{{"cmd", cmd}, {"id", id}, {"params", std::move(params)}};
}

// A new account on the server at `port`, with coins enough for every purchase of the run.
std::string FundedAccount(int port, gameserver::Store& store) {
    const engine::Json auth = testing_support::Post(port, Command("check_auth", 0, {{"hv_uid", ""}}));
    if (!auth.is_array()) return {};
    const std::string me = auth[0]["result"]["hv_uid"].get<std::string>();
    store.Run([&](gameserver::Transaction& tx) { gameserver::account::AddCoins(tx, me, 1'000'000'000); });
    return me;
}

// One client's rounds on its own keep-alive connection; each request's time in milliseconds.
bool Drive(int port, const std::string& me, int rounds, int client, std::vector<double>& millis) {
    httplib::Client http("127.0.0.1", port);
    http.set_keep_alive(true);
    http.set_tcp_nodelay(true); // as curl, the game's client, does
    http.set_read_timeout(30);
    for (int i = 0; i < rounds; ++i) {
        char id[33];
        std::snprintf(id, sizeof id, "%08x%024x", client, i + 1);
        const engine::Json end =
            Command("game_end", 0,
                    {{"hv_uid", me}, {"gid", 1}, {"result", "success"}, {"score", 1500 + i}, {"request_id", id}});
        const engine::Json buy =
            engine::Json::array({Command("item_buy", 0, {{"hv_uid", me}, {"iid", 2}, {"bundle_id", 1}}),
                                 Command("user_info", 1, {{"hv_uid", me}}), Command("user_item", 2, {{"hv_uid", me}})});
        for (const engine::Json* request : {&end, &buy}) {
            const auto before = std::chrono::steady_clock::now();
            const auto reply = http.Post("/dorvane/api.php", httplib::Params{{"commands", engine::DumpJson(*request)}});
            if (!reply || reply->status != 200 || reply->body.find("\"success\":false") != std::string::npos) {
                std::fprintf(stderr, "gameserver_bench: a request failed: %s\n",
                             reply ? reply->body.substr(0, 200).c_str() : httplib::to_string(reply.error()).c_str());
                return false;
            }
            millis.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before).count());
        }
    }
    return true;
}

// Every client on its own thread, each on the server `ports[client % ports.size()]`; prints the figures.
bool Measure(const char* label, const std::vector<int>& ports, int clients, int rounds, gameserver::Store& store) {
    std::vector<std::string> accounts;
    for (int c = 0; c < clients; ++c) {
        accounts.push_back(FundedAccount(ports[static_cast<std::size_t>(c) % ports.size()], store));
        if (accounts.back().empty()) return false;
    }
    // Request ids stay unique across the runs on one database.
    static int clientsBefore = 0;
    const int firstClient = clientsBefore;
    clientsBefore += clients;
    std::vector<std::vector<double>> millis(static_cast<std::size_t>(clients));
    std::vector<char> passed(static_cast<std::size_t>(clients), 0);
    std::vector<std::thread> threads;
    const auto started = std::chrono::steady_clock::now();
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&, c] {
            const auto at = static_cast<std::size_t>(c);
            passed[at] = Drive(ports[at % ports.size()], accounts[at], rounds, firstClient + c, millis[at]);
        });
    for (std::thread& thread : threads) thread.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (std::count(passed.begin(), passed.end(), 0) > 0) return false;
    std::vector<double> all;
    for (const std::vector<double>& one : millis) all.insert(all.end(), one.begin(), one.end());
    std::sort(all.begin(), all.end());
    const double p99 = all[static_cast<std::size_t>(static_cast<double>(all.size() - 1) * 0.99)];
    std::printf("gameserver_bench: %s: %zu requests in %.2f s: %.0f requests/s, p50 %.3f ms, p99 %.3f ms\n", label,
                all.size(), seconds, static_cast<double>(all.size()) / seconds, all[all.size() / 2], p99);
    std::fflush(stdout);
    return true;
}

// One and four dorvane-server processes on a schema of their own in the PostgreSQL at `address`.
bool MeasurePostgres(const std::string& address, int rounds) {
    const std::string schema = "bench_" + gameserver::account::RandomHex32();
    std::unique_ptr<gameserver::Store> admin = gameserver::OpenStore(address);
    admin->Run([&](gameserver::Transaction& tx) { tx.Execute("CREATE SCHEMA " + schema); });
    const std::string database =
        address + (address.find('?') == std::string::npos ? "?" : "&") + "options=-csearch_path%3D" + schema;
    bool passed = true;
    for (const int processes : {1, 4}) {
        std::vector<testing_support::ServerProcess> servers;
        std::vector<int> ports;
        for (int i = 0; i < processes; ++i) {
            servers.push_back(testing_support::StartServer(DORVANE_SERVER_PROGRAM, database, {"--threads", "4"}));
            ports.push_back(servers.back().port);
        }
        if (std::count(ports.begin(), ports.end(), 0) > 0) {
            std::fprintf(stderr, "gameserver_bench: dorvane-server did not start on PostgreSQL\n");
            passed = false;
        } else {
            const std::string label = "PostgreSQL, " + std::to_string(processes) + " server process" +
                                      (processes > 1 ? "es" : "") + ", " + std::to_string(4 * processes) + " clients";
            std::unique_ptr<gameserver::Store> store = gameserver::OpenStore(database);
            passed = Measure(label.c_str(), ports, 4 * processes, rounds, *store) && passed;
        }
        for (testing_support::ServerProcess& server : servers) testing_support::Kill(server);
    }
    admin->Run([&](gameserver::Transaction& tx) { tx.Execute("DROP SCHEMA " + schema + " CASCADE"); });
    return passed;
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(10, std::atoi(argv[1])) : 2000;
    {
        testing_support::TempFolder folder;
        gameserver::GameServer server(std::make_unique<gameserver::SqliteStore>(folder / "bench.db"), {});
        gameserver::ListenOptions options;
        options.threads = 1;
        if (!server.Start(options)) return 1;
        if (!Measure("SQLite, in process, 1 client", {server.Port()}, 1, rounds, server.store())) return 1;
    }
    const char* postgres = std::getenv("DORVANE_TEST_PG");
    if (!postgres || !*postgres) {
        std::printf("gameserver_bench: PostgreSQL skipped (run under scripts/with-postgres for its figures)\n");
        return 0;
    }
    try {
        return MeasurePostgres(postgres, rounds) ? 0 : 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "gameserver_bench: %s\n", error.what());
        return 1;
    }
}
