#pragma once
// A fixture for headless runs through the real scenes against the game-server double: the
// title, the lobby, the play scene and back, on the manual clock with real loopback sockets.
//
//     class QuestRunTest : public testing_support::SceneRunTest {};
//     TEST_F(QuestRunTest, ...) {
//         server.SetGameData("optionList", ...);
//         ASSERT_TRUE(EnterLobbyAs(12));
//         ASSERT_TRUE(Press("QuestButton"));
//         ASSERT_TRUE(Shown(POPUP_DEFINE::POPUP_QUEST));
//     }
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "support/EngineHarness.h"
#include "support/GameServerDouble.h"
#include "support/ScriptedNetworkReachability.h"
#include "support/ScriptedSocialNetwork.h"

namespace testing_support {

class SceneRunTest : public ::testing::Test {
protected:
    // Resets the run's singletons and statics, starts `server`, points the game at it,
    // registers the title and play scenes and records an adult age on the device.
    void SetUp() override;
    void TearDown() override;

    // Steps whole 60 Hz frames of the manual clock until done() or `seconds` of game time
    // have run, with a short breather per frame so the double's thread can answer.
    // After each frame `onFrame` runs when set.
    bool PumpUntil(const std::function<bool()>& done, double seconds = 60.0);
    // That popup on screen with its open animation over.
    bool Shown(int popupId);
    // Presses the active button of that object name, as a player would.
    bool Press(const std::string& name);
    // How many of that command the double has received.
    int Sent(const std::string& command) const;

    static bool Playing(); // the play scene up and its level in PLAY
    // A tap on the stage map's ball of that level, as a player would; false when it is not shown.
    static bool TapLevelBall(int level);
    static bool InLobby(); // the lobby scene has started

    // A returning guest at `level` on the double (`edit` sets more of the account), from the
    // title into the lobby. The login offer counts as made on an earlier run. False when the
    // lobby does not start.
    bool EnterLobbyAs(int level, const std::function<void(GameServerDouble::Account&)>& edit = {});
    // Closes what the scene shows (as the back key would) until nothing is on screen or
    // queued and no request is in flight; false when that does not happen within `seconds`.
    bool CloseUntilQuiet(double seconds = 30.0);
    // From now on each level plays an easy three-colour layout with these goals and moves,
    // placed for the player's level reached before the play scene loads; the double's starts
    // send no layout of their own.
    void PlayEasyLevels(const std::string& goals = "b1_2/", int moves = 20);

    std::string accountId;           // set by EnterLobbyAs
    std::function<void()> onFrame;   // runs after each pumped frame

    GameServerDouble server;         // outlives the engine's HTTP client
    ScopedNetworkReachability reachability;
    ScopedSocialNetwork sdk;
    EngineHarness h;

private:
    static void ResetRun();
    void PlaceEasyLevel();

    bool easyLevels_ = false;
    std::string easyGoals_;
    int easyMoves_ = 20;
    int placedFor_ = 0;
};

} // namespace testing_support
