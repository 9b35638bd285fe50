#pragma once
// Fixtures for headless runs through the real scenes: the title, the lobby, the play scene and
// back, on the manual clock with real loopback sockets. `GameServerRunTest` plays against our
// game server (normal play); `SceneRunTest` against the double (faults and odd replies).
//
//     class QuestRunTest : public testing_support::GameServerRunTest {};
//     TEST_F(QuestRunTest, ...) {
//         ASSERT_TRUE(EnterLobbyAs(12));
//         ASSERT_TRUE(Press("QuestButton"));
//         ASSERT_TRUE(Shown(POPUP_DEFINE::POPUP_QUEST));
//     }
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/Json.h"
#include "support/EngineHarness.h"
#include "support/GameServerDouble.h"
#include "support/LoopbackServer.h"
#include "support/ScriptedNetworkReachability.h"
#include "support/ScriptedSocialNetwork.h"
#include "support/TempFolder.h"

class NetworkManager;

namespace gameserver {
class GameServer;
}

namespace testing_support {

// The game server a run plays against; a base of the fixture, so that it outlives the engine's
// HTTP client.
struct DoubleServer {
    GameServerDouble server;
};
// Our game server with its shipped data, reached through a front that notes each command on its
// way in, so that a run can tell what the game asked.
struct LoopbackGameServer {
    LoopbackGameServer();
    ~LoopbackGameServer();
    bool Start();
    std::string Url() const; // the front's address
    // The names of the commands answered so far, in arrival order (the entries of an offline
    // sync are not named apart), and the params each command `cmd` came with.
    std::vector<std::string> CommandNames() const;
    std::vector<engine::Json> ParamsOf(const std::string& cmd) const;
    std::vector<engine::Json> Commands() const; // each {cmd, id, params} as it came
    void ForgetCommands();
    // A new account far in, as the server seeds one (AccountModule::Seed); returns its id.
    std::string SeedAccount(int level, std::int64_t coins = 500);
    // One integer column of an account's row ("coin", "game_level", ...), and its items held.
    std::int64_t AccountValue(const std::string& hvUid, const std::string& column) const;
    std::int64_t ItemCount(const std::string& hvUid, int iid) const;
    // Sets that column, as if earlier play had left it so.
    void SetAccountValue(const std::string& hvUid, const std::string& column, std::int64_t value);
    // The shipped store's package and coin-pack records (null when there is none).
    engine::Json PackageRecord(int pid) const;
    engine::Json CoinRecord(int cid) const;

    TempFolder serverFolder;
    std::int64_t serverNow = 1'767'398'400; // 2026-01-03 00:00 UTC: every shipped timed feature runs
    std::unique_ptr<gameserver::GameServer> game;

private:
    LoopbackServer front_;
    mutable std::mutex mutex_;
    std::vector<engine::Json> commands_;
};

// The manual clock must not run out a request's time while a server on real time still works on
// it: the requests in flight get some real milliseconds before the next frame.
void AwaitReplies(EngineHarness& h);

// What both fixtures share: the harness, the pump and the player's hands.
class SceneRun : public ::testing::Test {
protected:
    void TearDown() override;

    // Steps whole 60 Hz frames of the manual clock until done() or `seconds` of game time
    // have run, with a short breather per frame so the server's thread can answer.
    // After each frame `onFrame` runs when set.
    bool PumpUntil(const std::function<bool()>& done, double seconds = 60.0);
    // That popup on screen with its open animation over.
    bool Shown(int popupId);
    // Presses the active button of that object name, as a player would.
    bool Press(const std::string& name);
    // Presses the named button once it has been on screen for a second; a failure when it does not
    // come within `seconds`.
    bool PressWhenShown(const std::string& name, double seconds = 60.0);
    // Steps that many frames the same way, whatever happens.
    void PumpFrames(int frames);

    static bool Playing(); // the play scene up and its level in PLAY
    // A tap on the stage map's ball of that level, as a player would; false when it is not shown.
    static bool TapLevelBall(int level);
    static bool InLobby(); // the lobby scene has started

    // Closes what the scene shows (as the back key would; a notice with its OK, since the back key
    // only shows it again) until nothing is on screen or queued and no request is in flight; false
    // when that does not happen within `seconds`.
    bool CloseUntilQuiet(double seconds = 30.0);
    // Closes what comes before that popup the same way until it is on screen with its open
    // animation over; false when it does not come within `seconds`.
    bool CloseUntilShown(int popupId, double seconds = 30.0);
    // From now on each level plays an easy three-colour layout with these goals and moves,
    // placed for the player's level reached before the play scene loads.
    void PlayEasyLevels(const std::string& goals = "b1_2/", int moves = 20);

    std::string accountId;           // set by EnterLobbyAs
    std::function<void()> onFrame;   // runs after each pumped frame

    ScopedNetworkReachability reachability;
    ScopedSocialNetwork sdk;
    EngineHarness h;

    // Resets the run's singletons and statics, points the game at `url`, registers the title
    // and play scenes and records an adult age on the device.
    void StartRun(const std::string& url);
    // The device signs in as `accountId` and goes from the title into the lobby. The login
    // offer counts as made on an earlier run. False when the lobby does not start.
    bool EnterLobby();
    bool awaitReplies_ = false; // PumpUntil gives requests in flight real time before each frame

private:
    static void ResetRun();
    static bool CloseStep();
    void PlaceEasyLevel();

    bool easyLevels_ = false;
    std::string easyGoals_;
    int easyMoves_ = 20;
    int placedFor_ = 0;
};

// Against the double.
class SceneRunTest : public DoubleServer, public SceneRun {
protected:
    void SetUp() override;
    // A returning guest at `level` on the double (`edit` sets more of the account), from the
    // title into the lobby.
    bool EnterLobbyAs(int level, const std::function<void(GameServerDouble::Account&)>& edit = {});
    // The same with `coins`, as the game server's fixture takes it.
    bool EnterLobbyAs(int level, std::int64_t coins);
    // The easy levels, with the double's starts sending no layout of their own.
    void PlayEasyLevels(const std::string& goals = "b1_2/", int moves = 20);
    // How many of that command the double has received, and the params each came with.
    int Sent(const std::string& command) const;
    std::vector<engine::Json> ParamsOf(const std::string& command) const;
};

// Against our game server on loopback, its database in a temp folder and its calendar at `serverNow`.
class GameServerRunTest : public LoopbackGameServer, public SceneRun {
protected:
    void SetUp() override;
    // A returning guest at `level` with `coins` (three trophies on every level before) and
    // `items` (item id to count), from the title into the lobby.
    bool EnterLobbyAs(int level, std::int64_t coins = 500, const std::map<int, std::int64_t>& items = {});
    // Without the title and the lobby: the device signed in to a new account seeded as above, the
    // network manager (`network`) up and its start's version check answered, the commands so far
    // forgotten. For tests that open their popups in a bare scene and call the manager themselves.
    bool SignInAs(int level, std::int64_t coins = 500, const std::map<int, std::int64_t>& items = {});
    // How many of that command the server has answered.
    int Sent(const std::string& command) const;
    // The signed-in account's integer column and items held, as the server keeps them.
    std::int64_t Account(const std::string& column) const { return AccountValue(accountId, column); }
    std::int64_t Items(int iid) const { return ItemCount(accountId, iid); }
    void SetAccount(const std::string& column, std::int64_t value) { SetAccountValue(accountId, column, value); }

    NetworkManager* network = nullptr; // set by SignInAs

private:
    void SeedPlayer(int level, std::int64_t coins, const std::map<int, std::int64_t>& items);
};

} // namespace testing_support
