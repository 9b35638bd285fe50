// dorvane-server killed with SIGKILL while level results and purchases arrive: started again on
// the same database and sent everything again (as the client's retries and queue do), nothing
// is lost and nothing is doubled.
#include <gtest/gtest.h>

#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>

#include "engine/Json.h"
#include "platform/ReceiptSignature.h"
#include "support/TempFolder.h"

extern char** environ;

namespace gameserver_tests {
namespace {

struct Server {
    pid_t pid = -1;
    int port = 0;
};

// Starts dorvane-server on an ephemeral loopback port and reads the port from its first line.
Server Start(const std::string& database) {
    int out[2];
    if (pipe(out) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string program = DORVANE_SERVER_PROGRAM;
    std::string listen = "127.0.0.1:0";
    char* argv[] = {program.data(),
                    const_cast<char*>("--listen"),
                    listen.data(),
                    const_cast<char*>("--database"),
                    const_cast<char*>(database.c_str()),
                    nullptr};
    Server server;
    if (posix_spawn(&server.pid, program.c_str(), &actions, nullptr, argv, environ) != 0) server.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    FILE* lines = fdopen(out[0], "r");
    char line[256] = {};
    if (lines && std::fgets(line, sizeof line, lines)) {
        const std::string text = line;
        const std::size_t colon = text.rfind(':');
        if (colon != std::string::npos) server.port = std::atoi(text.c_str() + colon + 1);
    }
    if (lines) std::fclose(lines);
    return server;
}

void Kill(Server& server) {
    if (server.pid <= 0) return;
    kill(server.pid, SIGKILL);
    waitpid(server.pid, nullptr, 0);
    server.pid = -1;
}

std::string RequestId(int n) {
    char text[33];
    std::snprintf(text, sizeof text, "%032x", n);
    return text;
}

engine::Json Post(int port, const engine::Json& commands) {
    httplib::Client client("127.0.0.1", port);
    client.set_connection_timeout(2);
    client.set_read_timeout(5);
    const auto reply = client.Post("/dorvane/api.php", httplib::Params{{"commands", engine::DumpJson(commands)}});
    if (!reply || reply->status != 200) return {};
    engine::JsonResult<engine::Json> parsed = engine::ParseJson(reply->body);
    return parsed.ok() ? parsed.value() : engine::Json();
}

engine::Json Command(const std::string& cmd, engine::Json params) {
    return {{"cmd", cmd}, {"id", 0}, {"params", params}};
}

TEST(GameServerKill, NothingIsLostOrDoubledAfterASigkill) {
    testing_support::TempFolder folder;
    const std::string database = (folder / "server.db").string();
    Server server = Start(database);
    ASSERT_GT(server.port, 0);
    const engine::Json auth = Post(server.port, Command("check_auth", {{"hv_uid", ""}}));
    ASSERT_TRUE(auth.is_array());
    const std::string me = auth[0]["result"]["hv_uid"].get<std::string>();

    // Ten levels cleared, each followed by a purchase of 60 coins' pack under its own transaction.
    constexpr int kRounds = 10;
    const std::string key(platform::ReceiptSignature::kDefaultKey);
    std::vector<engine::Json> requests;
    for (int level = 1; level <= kRounds; ++level) {
        requests.push_back(Command("game_end", {{"hv_uid", me},
                                                {"gid", level},
                                                {"result", "success"},
                                                {"score", 100000},
                                                {"request_id", RequestId(level)}}));
        const std::string transaction = "kill-" + std::to_string(level);
        requests.push_back(Command(
            "store_purchase",
            {{"hv_uid", me},
             {"product_id", "dv2_coin_60"},
             {"item_id", 1},
             {"transaction_id", transaction},
             {"receipt", platform::ReceiptSignature::Sign(
                             key, engine::DumpJson({{"transaction_id", transaction}, {"product_id", "dv2_coin_60"}}))},
             {"request_id", RequestId(100 + level)}}));
    }

    // Killed while the client is still sending: after the seventh reply.
    std::atomic<int> answered = 0;
    std::atomic<bool> done = false;
    std::thread client([&] {
        for (const engine::Json& request : requests) {
            if (!Post(server.port, request).is_array()) break;
            ++answered;
        }
        done = true;
    });
    while (answered < 7 && !done) std::this_thread::yield();
    Kill(server);
    client.join();

    server = Start(database);
    ASSERT_GT(server.port, 0);
    for (const engine::Json& request : requests) ASSERT_TRUE(Post(server.port, request).is_array());
    for (const engine::Json& request : requests) ASSERT_TRUE(Post(server.port, request).is_array());
    const engine::Json info = Post(server.port, Command("user_info", {{"hv_uid", me}}));
    const engine::Json credited = Post(server.port, requests[1]);
    Kill(server);

    ASSERT_TRUE(info.is_array());
    const engine::Json& user = info[0]["result"];
    const std::int64_t pack = credited[0]["result"]["credited"].get<std::int64_t>();
    EXPECT_EQ(user["game_level"], std::to_string(kRounds + 1));
    EXPECT_EQ(user["pay_count"], std::to_string(kRounds));
    EXPECT_GT(pack, 0);
    EXPECT_EQ(std::stoll(user["coin"].get<std::string>()), 30 + pack * kRounds); // the first-run coins too
}

} // namespace
} // namespace gameserver_tests
