#pragma once
// A game server for the feature modules' tests: an in-memory store, the dispatcher, the modules a
// test installs, and a manual clock (never the system's).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Json.h"
#include "gameserver/Command.h"
#include "gameserver/Dispatcher.h"
#include "gameserver/ServerConfig.h"
#include "gameserver/SqliteStore.h"

namespace gameserver_testing {

class FeatureServer {
public:
    // Monday 2027-01-04 12:00 UTC.
    static constexpr std::int64_t kStart = 1'799'064'000;

    FeatureServer();

    template <class M>
    M& Install() {
        auto module = std::make_unique<M>();
        M& installed = *module;
        dispatcher_.Install(installed);
        modules_.push_back(std::move(module));
        return installed;
    }

    // A new account at that level reached, with those coins.
    std::string NewAccount(std::int64_t level = 1, std::int64_t coins = 0);
    // One command's reply item; the caller's "hv_uid" goes into the params.
    engine::Json Send(const std::string& cmd, const std::string& hvUid, engine::Json params = engine::Json::object());
    std::int64_t Column(const std::string& hvUid, const std::string& column);
    void SetColumn(const std::string& hvUid, const std::string& column, std::int64_t value);
    // The id other players see the account by.
    std::string PublicId(const std::string& hvUid);
    std::int64_t Items(const std::string& hvUid, std::int64_t iid);
    // A level result as the level commands hand it to the modules.
    void CountResult(const std::string& hvUid, gameserver::LevelResult result, engine::Json params = {});
    // The installed modules' parts of the saved state.
    engine::Json GameInit(const std::string& hvUid);

    std::int64_t now = kStart;
    void Advance(std::int64_t seconds) { now += seconds; }

    gameserver::ServerConfig& config() { return config_; }
    gameserver::Store& store() { return store_; }

private:
    gameserver::ServerConfig config_;
    gameserver::SqliteStore store_{":memory:"};
    gameserver::Dispatcher dispatcher_;
    std::vector<std::unique_ptr<gameserver::Module>> modules_;
};

// A fresh request id, as a current client makes one per request.
std::string RequestId();

} // namespace gameserver_testing
