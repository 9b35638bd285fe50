// dorvane-server killed with SIGKILL while level results and purchases arrive: started again on
// the same database and sent everything again (as the client's retries and queue do), nothing
// is lost and nothing is doubled.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "TestDatabase.h"
#include "engine/Json.h"
#include "support/ServerProcess.h"
#include "support/TempFolder.h"

namespace gameserver_tests {
namespace {

using testing_support::Command;
using testing_support::Kill;
using testing_support::Post;
using testing_support::ServerProcess;
using testing_support::StartServer;
using testing_support::StorePurchase;

std::string RequestId(int n) {
    char text[33];
    std::snprintf(text, sizeof text, "%032x", n);
    return text;
}

class GameServerKill : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        if (!database.Available()) GTEST_SKIP() << "PostgreSQL: run under scripts/with-postgres";
    }
    testing_support::TempFolder folder;
    TestDatabase database{GetParam(), folder.path()};
};

TEST_P(GameServerKill, NothingIsLostOrDoubledAfterASigkill) {
    ServerProcess server = StartServer(DORVANE_SERVER_PROGRAM, database.Database());
    ASSERT_GT(server.port, 0);
    const engine::Json auth = Post(server.port, Command("check_auth", {{"hv_uid", ""}}));
    ASSERT_TRUE(auth.is_array());
    const std::string me = auth[0]["result"]["hv_uid"].get<std::string>();

    // Ten levels cleared, each followed by a purchase of 60 coins' pack under its own transaction.
    constexpr int kRounds = 10;
    std::vector<engine::Json> requests;
    for (int level = 1; level <= kRounds; ++level) {
        requests.push_back(Command("game_end", {{"hv_uid", me},
                                                {"gid", level},
                                                {"result", "success"},
                                                {"score", 100000},
                                                {"request_id", RequestId(level)}}));
        requests.push_back(StorePurchase(me, "dv2_coin_60", "kill-" + std::to_string(level), RequestId(100 + level)));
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

    server = StartServer(DORVANE_SERVER_PROGRAM, database.Database());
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

INSTANTIATE_TEST_SUITE_P(Engines, GameServerKill, ::testing::Values(Engine::Sqlite, Engine::Pg), EngineName);

} // namespace
} // namespace gameserver_tests
