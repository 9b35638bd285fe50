/*
 * Runs a whole server inside the test process: commands go in as JSON text through Answer and come
 * back parsed. SetUp opens the server, Send fills in the current account, and the small readers
 * turn reply strings into numbers. A test must set account itself after NewAccount, since the
 * helpers below read it from there.
 */
#pragma once
// A game server on a fresh database of either engine with a manual clock, answered without HTTP,
// and the helpers the rule tests share. Each test runs once per engine.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "engine/Json.h"
#include "gameserver/GameServer.h"
#include "TestDatabase.h"
#include "support/TempFolder.h"

namespace gameserver_tests {

class GameServerTest : public ::testing::TestWithParam<Engine> {
protected:
    // GTEST_SKIP returns from here, so without its engine a test has no server and its body does
    // not run.
    void SetUp() override {
        if (!database.Available()) GTEST_SKIP() << "PostgreSQL: run under scripts/with-postgres";
        Open();
    }

    void Open() {
        gameserver::ServerConfig config;
        // The server reads now through this pointer, so a test moves time by changing the field,
        // before or after a Reopen.
        config.clock = [this] { return now; };
        server = std::make_unique<gameserver::GameServer>(database.Open(), std::move(config));
    }
    void Reopen() {
        // The old server is gone before the new one opens the same database; now and account carry
        // over.
        server.reset();
        Open();
    }

    // One post: the reply array.
    engine::Json Post(const engine::Json& commands) {
        engine::JsonResult<engine::Json> reply = engine::ParseJson(server->Answer(engine::DumpJson(commands)));
        EXPECT_TRUE(reply.ok()) << reply.error();
        return reply.value();
    }
    // One command: its reply item.
    engine::Json Send(const std::string& cmd, engine::Json params = engine::Json::object()) {
        // An explicit hv_uid wins, even an empty one, which is how NewAccount asks for a new
        // account while another is current.
        if (!account.empty() && !params.contains("hv_uid")) params["hv_uid"] = account;
        engine::Json reply = Post({{"cmd", cmd}, {"id", 0}, {"params", params}});
        // A reply without items gives a null value instead of an index past the end.
        return reply.is_array() && !reply.empty() ? reply[0] : engine::Json();
    }
    std::string NewAccount() {
        const engine::Json item = Send("check_auth", {{"hv_uid", ""}});
        return item["result"]["hv_uid"].get<std::string>();
    }
    engine::Json UserInfo() { return Send("user_info")["result"]; }
    std::int64_t Number(const std::string& key) { return std::stoll(UserInfo()[key].get<std::string>()); }
    std::int64_t Items(std::int64_t iid) {
        const engine::Json items = Send("user_item");
        for (const engine::Json& row : items["result"])
            if (std::stoll(row["iid"].get<std::string>()) == iid) return std::stoll(row["item_cnt"].get<std::string>());
        // An item without a row counts as none owned.
        return 0;
    }
    void SetCoins(std::int64_t coins);
    // Pads n to 32 hexadecimal digits: 10 gives thirty zeros and then 0a.
    static std::string RequestId(int n);

    // The order matters: the database is built from the folder's path, and on the way out the
    // server goes first, then the database, then the folder.
    testing_support::TempFolder folder;
    TestDatabase database{GetParam(), folder.path()};
    std::int64_t now = 1'800'000'000;
    std::unique_ptr<gameserver::GameServer> server;
    std::string account;
};

} // namespace gameserver_tests
