/*
 * Turns the server settings into at most one game server inside this process, built on a worker
 * thread so the caller can go on with its own setup. Start reads the settings and hands back a
 * future, Started waits on it and writes the server's address into the settings, and SeedPlayer
 * may then put an account into that server's store. The calls belong in that order, as each needs
 * what the one before produced; a failed start comes out as a null server.
 */
#include "app/EmbeddedServer.h"

#include <chrono>
#include <exception>
#include <optional>
#include <string>

#include "core/GameConstant.h"
#include "engine/Debug.h"
#include "engine/FileSystem.h"
#include "engine/KeyValueStore.h"
#include "engine/Settings.h"
#include "gameserver/GameServer.h"
#include "gameserver/SqliteStore.h"
#include "gameserver/modules/AccountModule.h"
#include "gameserver/modules/FeatureData.h"

namespace {

// Read and written: a value that Start finds here means a server is already chosen, and Started
// later stores the embedded server's address in it.
constexpr const char* kLiveUrl = "server.live-url";
constexpr const char* kDevUrl = "server.dev-url";
constexpr const char* kReceiptKey = "store.receipt-key";
constexpr const char* kDate = "server.date";
constexpr const char* kSeedLevel = "server.seed-level";
constexpr const char* kSeedCoins = "server.seed-coins";
constexpr const char* kAccountKey = "hv_uid"; // the device store's account id

std::int64_t SystemSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A whole number from a setting; none when it is empty or not a number in [low, high].
std::optional<std::int64_t> NumberSetting(const char* name, std::int64_t low, std::int64_t high) {
    const std::string text = engine::Settings::Get(name);
    if (text.empty()) return std::nullopt;
    std::size_t used = 0;
    std::int64_t value = 0;
    try {
        value = std::stoll(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    // stoll stops at the first character it can't use, so used tells whether the whole text was
    // read: "12abc" gives 12 with used at 3 of 5 and is refused. After an exception used is 0,
    // which never equals the size of a text that is not empty.
    if (used != text.size() || value < low || value > high) {
        engine::Debug::LogWarning(std::string("[GameServer] ") + name + " is not a number from " + std::to_string(low) +
                                  " to " + std::to_string(high) + "; ignored");
        return std::nullopt;
    }
    return value;
}

} // namespace

EmbeddedServer::Starting EmbeddedServer::Start() {
    // A deferred future is valid but starts no thread; its lambda runs inside Started's get() and
    // yields null, so the caller handles every mode alike.
    const auto none = [] {
        return std::async(std::launch::deferred, [] { return std::unique_ptr<gameserver::GameServer>(); });
    };
    const std::string mode = engine::Settings::Get(kModeSetting, "embedded");
    if (mode == "none") {
        engine::Settings::Set(kLiveUrl, "");
        engine::Settings::Set(kDevUrl, "");
        engine::Debug::Log("[GameServer] server.mode is none: playing offline");
        return none();
    }
    if (mode == "remote") {
        if (engine::Settings::Get(kLiveUrl).empty())
            engine::Debug::LogWarning(
                "[GameServer] server.mode is remote but server.live-url is empty: playing offline");
        return none();
    }
    // An unknown mode warns and then goes on as embedded.
    if (mode != "embedded")
        engine::Debug::LogWarning("[GameServer] server.mode \"" + engine::FileSystem::PrintableName(mode) +
                                  "\" is not embedded, remote or none; starting the embedded server");
    if (!engine::Settings::Get(kLiveUrl).empty()) return none(); // a server of the player's own is set

    gameserver::ServerConfig config;
    if (const std::string key = engine::Settings::Get(kReceiptKey); !key.empty()) config.receiptKey = key;
    if (const std::string date = engine::Settings::Get(kDate); !date.empty()) {
        if (const std::optional<std::int64_t> day = gameserver::feature::ParseDate(date)) {
            // The calendar starts on that day and runs on from the moment the game started.
            const std::int64_t offset = *day - SystemSeconds();
            // The offset is captured by value because the clock is called after Start has
            // returned. With a date 1,000 seconds ahead of the system clock the offset is 1,000,
            // and a minute later the server reads the date plus 60.
            config.clock = [offset] { return SystemSeconds() + offset; };
            engine::Debug::Log("[GameServer] the embedded server's calendar starts on " + date);
        } else {
            engine::Debug::LogWarning("[GameServer] server.date is not a YYYY-MM-DD date; the real date holds");
        }
    }
    // The server keeps to its own store and settings, so nothing of the game's is shared meanwhile.
    const std::filesystem::path database = engine::FileSystem::persistentDataPath() / kDatabaseFile;
    // The task owns its path and config, as Start's locals may be gone while it runs. A future
    // from std::async waits in its destructor, so dropping it unread still blocks until the start
    // has ended.
    return std::async(std::launch::async, [database, config = std::move(config)]() mutable {
        try {
            auto server = std::make_unique<gameserver::GameServer>(std::make_unique<gameserver::SqliteStore>(database),
                                                                   std::move(config));
            gameserver::ListenOptions options;
            options.threads = 2;
            return server->Start(options) ? std::move(server) : nullptr;
        } catch (const std::exception& error) {
            engine::Debug::LogError(std::string("[GameServer] the embedded server did not start; playing offline: ") +
                                    error.what());
            return std::unique_ptr<gameserver::GameServer>();
        }
    });
}

std::unique_ptr<gameserver::GameServer> EmbeddedServer::Started(Starting& starting) {
    // get() leaves the future invalid, so a second call returns null here.
    std::unique_ptr<gameserver::GameServer> server = starting.valid() ? starting.get() : nullptr;
    if (!server) return nullptr;
    engine::Settings::Set(kLiveUrl, server->Url());
    // A development address that is already set is kept, unlike the live one.
    if (engine::Settings::Get(kDevUrl).empty()) engine::Settings::Set(kDevUrl, server->Url());
    engine::Debug::Log("[GameServer] embedded game server on port " + std::to_string(server->Port()));
    return server;
}

void EmbeddedServer::SeedPlayer(gameserver::GameServer* server) {
    // The upper bound keeps the later cast to int exact.
    const std::optional<std::int64_t> level = NumberSetting(kSeedLevel, 1, 100'000);
    if (!level || !server) return;
    const std::string known = engine::Prefs::GetString(kAccountKey, GameConstant::EMPTY_HV_UID);
    if (!known.empty() && known != GameConstant::EMPTY_HV_UID) return; // this device plays its own account
    // The default of 5000 also applies when the setting is refused.
    const std::int64_t coins = NumberSetting(kSeedCoins, 0, 100'000'000).value_or(5000);
    try {
        const std::string id =
            gameserver::AccountModule::Seed(server->store(), server->config().Now(), static_cast<int>(*level), coins);
        // The id is stored after Seed has returned, so an exception leaves the device without an
        // account and a later run can try again.
        engine::Prefs::SetString(kAccountKey, id);
        engine::Prefs::Save();
        engine::Debug::Log("[GameServer] a seeded account at level " + std::to_string(*level) + " with " +
                           std::to_string(coins) + " coins");
    } catch (const std::exception& error) {
        engine::Debug::LogError(std::string("[GameServer] the seeded account was not made: ") + error.what());
    }
}
