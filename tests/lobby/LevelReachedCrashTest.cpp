// The game killed after a clear of the frontier past the first levels, where the lobby's walk
// raises the level reached: a child (this test binary again) clears level 4 offline, goes back
// to the lobby and prints each frame of the walk; the parent kills it with SIGKILL at a random
// frame from the clear on, starts the game again over the same data folder and checks that
// level 5 is open.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/Singleton.h"
#include "core/popup/POPUP_DEFINE.h"
#include "engine/Debug.h"
#include "engine/KeyValueStore.h"
#include "lobby/Lobby.h"
#include "lobby/LobbyScene.h"
#include "server/NetworkManager.h"
#include "support/ChildProcess.h"
#include "support/EngineHarness.h"
#include "support/ScriptedNetworkReachability.h"
#include "support/TempFolder.h"

namespace {

using G = GameGlobalData;

constexpr const char* kChildDirVariable = "DORVANE_LEVEL_CRASH_DIR";
constexpr int kRuns = 8;
constexpr long kWalkFrames = 240;   // the walk hands over at 2.9 s, 174 frames

void ResetGame() {
    ResetSingletonsForTest();
    G::ResetForTest();
    POPUP_DEFINE::ResetForTest();
}

// The child: level 4 cleared, then the lobby's walk, until it is killed.
TEST(LevelReachedCrashChild, ClearsLevelFourAndWalks) {
    const char* dir = std::getenv(kChildDirVariable);
    if (!dir) GTEST_SKIP() << "run by LevelReachedCrashTest only";
    ResetGame();
    testing_support::ScopedNetworkReachability reachability;
    reachability->SetOnline(false);
    testing_support::EngineHarness h{std::filesystem::path(dir)};
    engine::Debug::SetConsoleOutput(false);
    GameDataManager* data = GameDataManager::Instance();
    data->SetOfflineGameData();
    ASSERT_TRUE(GameDataManager::EnsureLevelData());
    NetworkManager* network = NetworkManager::Instance();
    ASSERT_EQ(network->userInfo()->game_level, 4);
    G::isCheckedGameStartUpPopup = true;
    G::NowPlayLevel = 4;

    // What the level session does when the level is cleared.
    network->GameResult(true, 900, 4, 0, 0, 0, 0, 0, 0, 0, 0);
    network->RefreshRankData(4, 900, 3);
    h.StepFrame();
    std::printf("cleared\n");
    std::fflush(stdout);
    h.LoadScene(Lobby::kSceneName, &LobbyScene::Build);
    for (long frame = 1; frame <= kWalkFrames; ++frame) {
        h.StepFrame();
        std::printf("frame %ld\n", frame);
        std::fflush(stdout);
    }
    std::printf("level %d\n", network->userInfo()->game_level);
    std::fflush(stdout);
    for (;;) h.StepFrame();   // until the kill
}

// Reads the child's lines until it has printed `killFrame` frames of the walk, then kills it.
void RunAndKill(testing_support::ChildProcess& child, long killFrame) {
    char line[256];
    bool cleared = false;
    long frame = 0;
    while (std::fgets(line, sizeof line, child.out)) {
        if (std::string(line) == "cleared\n") cleared = true;
        long seen = 0;
        if (std::sscanf(line, "frame %ld", &seen) == 1) frame = seen;
        if (cleared && frame >= killFrame) break;
        if (std::string(line).starts_with("level ")) break;
    }
    kill(child.pid, SIGKILL);
    int status = 0;
    waitpid(child.pid, &status, 0);
    std::fclose(child.out);
    EXPECT_TRUE(cleared) << "the child ended before its clear";
}

TEST(LevelReachedCrashTest, AKillAfterAClearOfLevelFourKeepsLevelFiveOpen) {
    if (std::getenv(kChildDirVariable)) GTEST_SKIP();
    std::mt19937 random(testing_support::EngineHarness::kSeed);
    for (int run = 0; run < kRuns; ++run) {
        testing_support::TempFolder folder;
        // A player offline at level 4 with the state cache saved.
        {
            ResetGame();
            testing_support::EngineHarness h{folder.path()};
            GameDataManager* data = GameDataManager::Instance();
            data->SetOfflineGameData();
            NetworkManager::Instance()->userInfo()->game_level = 4;
            ASSERT_TRUE(data->SaveTextFileFromJsonData());
            h.StepFrame();
        }
        // The kill falls anywhere from the clear to the walk's end, both edges included.
        const long killFrame = run == 0 ? 0 : std::uniform_int_distribution<long>(0, kWalkFrames)(random);
        SCOPED_TRACE("run " + std::to_string(run) + ", killed at frame " + std::to_string(killFrame));
        testing_support::ChildProcess child = testing_support::SpawnTestChild(
            "LevelReachedCrashChild.ClearsLevelFourAndWalks", {{kChildDirVariable, folder.path().string()}});
        ASSERT_GT(child.pid, 0);
        RunAndKill(child, killFrame);

        ResetGame();
        testing_support::ScopedNetworkReachability reachability;
        reachability->SetOnline(false);
        testing_support::EngineHarness h{folder.path()};
        testing_support::ExpectSavedStateReadable();
        GameDataManager::Instance()->SetOfflineGameData();
        EXPECT_EQ(NetworkManager::Instance()->userInfo()->game_level, 5) << "level 5 is locked again";
    }
    ResetGame();
}

} // namespace
