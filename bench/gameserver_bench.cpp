// Round trips to the game server on loopback, one request thread: a level end ("game_end",
// with its request id) and an item purchase ("item_buy" with "user_info" and "user_item"), as
// the client posts them. Prints requests per second and the 99th-percentile latency.
// Goal: at least 2,000 requests/s and p99 under 5 ms.
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "engine/Json.h"
#include "gameserver/Account.h"
#include "gameserver/GameServer.h"
#include "gameserver/SqliteStore.h"
#include "support/TempFolder.h"

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(10, std::atoi(argv[1])) : 2000;
    testing_support::TempFolder folder;
    gameserver::GameServer server(std::make_unique<gameserver::SqliteStore>(folder / "bench.db"), {});
    gameserver::ListenOptions options;
    options.threads = 1;
    if (!server.Start(options)) return 1;

    const auto command = [](const char* cmd, int id, engine::Json params) {
        return engine::Json{{"cmd", cmd}, {"id", id}, {"params", std::move(params)}};
    };
    httplib::Client client("127.0.0.1", server.Port());
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true); // as curl, the game's client, does
    const auto post = [&](const engine::Json& commands) {
        const auto reply = client.Post("/dorvane/api.php", httplib::Params{{"commands", engine::DumpJson(commands)}});
        return reply && reply->status == 200;
    };
    if (!post(command("check_auth", 0, {{"hv_uid", ""}}))) return 1;
    std::string me;
    server.store().Run([&](gameserver::Transaction& tx) {
        me = tx.QueryOne("SELECT hv_uid FROM accounts")->Text(0);
        gameserver::account::AddCoins(tx, me, 1'000'000'000);
    });

    std::vector<double> millis;
    millis.reserve(static_cast<std::size_t>(rounds) * 2);
    const auto started = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) {
        char id[33];
        std::snprintf(id, sizeof id, "%032x", i + 1);
        const engine::Json end =
            command("game_end", 0,
                    {{"hv_uid", me}, {"gid", 1}, {"result", "success"}, {"score", 1500 + i}, {"request_id", id}});
        const engine::Json buy =
            engine::Json::array({command("item_buy", 0, {{"hv_uid", me}, {"iid", 2}, {"bundle_id", 1}}),
                                 command("user_info", 1, {{"hv_uid", me}}), command("user_item", 2, {{"hv_uid", me}})});
        for (const engine::Json* request : {&end, &buy}) {
            const auto before = std::chrono::steady_clock::now();
            if (!post(*request)) return 1;
            millis.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - before).count());
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::sort(millis.begin(), millis.end());
    const double p99 = millis[static_cast<std::size_t>(static_cast<double>(millis.size() - 1) * 0.99)];
    std::printf("gameserver_bench: %zu requests in %.2f s: %.0f requests/s, p50 %.3f ms, p99 %.3f ms\n", millis.size(),
                seconds, static_cast<double>(millis.size()) / seconds, millis[millis.size() / 2], p99);
    return 0;
}
