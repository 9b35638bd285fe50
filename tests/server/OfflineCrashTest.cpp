// Play results queued offline must survive the game being killed at any moment.
// The parent starts this test binary again as a child that plays results
// offline and prints each one once its frame has ended (the store commits at
// the end of the frame); the parent kills it with SIGKILL at a random point,
// restarts the game over the same data folder, replays the queue to the
// game-server double and checks that every printed result arrived and that no
// store or cache file was left unreadable.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/Singleton.h"
#include "engine/Debug.h"
#include "engine/KeyValueStore.h"
#include "engine/Settings.h"
#include "server/NetworkManager.h"
#include "server/OfflineDataManager.h"
#include "support/ChildProcess.h"
#include "support/EngineHarness.h"
#include "support/GameServerDouble.h"
#include "support/ScriptedNetworkReachability.h"
#include "support/TempFolder.h"


namespace {

using namespace std::chrono_literals;

constexpr const char* kChildDirVariable = "DORVANE_CRASH_CHILD_DIR";
constexpr const char* kChildFirstVariable = "DORVANE_CRASH_CHILD_FIRST";
constexpr int kRuns = 50;

// The child: plays results offline for as long as it lives.
TEST(OfflineCrashChild, PlaysResultsOffline) {
    const char* dir = std::getenv(kChildDirVariable);
    const char* first = std::getenv(kChildFirstVariable);
    if (!dir || !first) GTEST_SKIP() << "run by OfflineCrashTest only";
    ResetSingletonsForTest();
    GameGlobalData::ResetForTest();
    testing_support::ScopedNetworkReachability reachability;
    reachability->SetOnline(false);
    testing_support::EngineHarness h{std::filesystem::path(dir)};
    engine::Debug::SetConsoleOutput(false);
    GameDataManager::Instance()->SetOfflineGameData();
    NetworkManager* network = NetworkManager::Instance();
    for (int score = std::atoi(first);; ++score) {
        network->GameResult(true, score, 1, 0, 0, 0, 0, 0, 0, 0, 1);
        network->RefreshRankData(1, score, 1);   // writes the state cache too
        h.StepFrame();
        std::printf("result %d\n", score);
        std::fflush(stdout);
    }
}

using Child = testing_support::ChildProcess;

Child SpawnChild(const std::filesystem::path& dir, int firstScore) {
    return testing_support::SpawnTestChild("OfflineCrashChild.PlaysResultsOffline",
                                           {{std::string(kChildDirVariable), dir.string()},
                                            {std::string(kChildFirstVariable), std::to_string(firstScore)}});
}

// Lines the child printed before it was killed; the kill comes after a random
// number of them and a random pause, so it lands anywhere in a frame.
std::vector<int> RunAndKill(Child& child, std::mt19937& random) {
    std::vector<int> printed;
    const int before = std::uniform_int_distribution<int>(0, 12)(random);
    // Only the child's own lines; the test runner prints its banner to the same output.
    const auto take = [&printed](const char* line) {
        int score = 0;
        if (std::sscanf(line, "result %d", &score) == 1) printed.push_back(score);
    };
    char line[256];
    while (static_cast<int>(printed.size()) < before && std::fgets(line, sizeof line, child.out)) take(line);
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 3000)(random)));
    kill(child.pid, SIGKILL);
    int status = 0;
    waitpid(child.pid, &status, 0);
    while (std::fgets(line, sizeof line, child.out)) take(line);   // flushed before the kill
    std::fclose(child.out);
    return printed;
}

TEST(OfflineCrashTest, ResultsQueuedOfflineSurviveAKillAtAnyFrame) {
    if (std::getenv(kChildDirVariable)) GTEST_SKIP();
    testing_support::TempFolder data;
    testing_support::GameServerDouble server;
    ASSERT_TRUE(server.Start());
    const std::string account = server.CreateAccount();
    std::mt19937 random(testing_support::EngineHarness::kSeed);

    std::set<int> printedAll;
    int nextScore = 1;
    for (int run = 0; run < kRuns; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        {   // the account exists before the child plays
            ResetSingletonsForTest();
            testing_support::EngineHarness h{data.path()};
            LocalDataManager::Instance()->SetHVUID(account);
            h.StepFrame();
        }
        Child child = SpawnChild(data.path(), nextScore);
        ASSERT_GT(child.pid, 0);
        const std::vector<int> printed = RunAndKill(child, random);
        for (int score : printed) printedAll.insert(score);
        nextScore += 100000;   // the next child's results never collide with this one's

        // The restart: the store and the cache read, then the replay.
        ResetSingletonsForTest();
        GameGlobalData::ResetForTest();
        engine::Settings::ResetForTest();
        engine::Settings::Set(NetworkManager::kDevUrlSetting, server.Url());
        engine::Settings::Set(NetworkManager::kLiveUrlSetting, server.Url());
        testing_support::ScopedNetworkReachability reachability;
        testing_support::EngineHarness h{data.path()};
        testing_support::ExpectSavedStateReadable();
        testing_support::ReplayOfflineQueue(h);
        engine::Settings::ResetForTest();
    }
    ResetSingletonsForTest();
    GameGlobalData::ResetForTest();

    std::map<int, int> arrived;
    const auto received = server.AccountOf(account);
    ASSERT_TRUE(received.has_value());
    for (const engine::Json& result : received->results) ++arrived[result.value("score", -1)];
    int duplicates = 0;
    for (const auto& [score, count] : arrived) duplicates += count - 1;
    for (int score : printedAll) EXPECT_TRUE(arrived.count(score)) << "result " << score << " was lost";
    std::printf("[crash test] %d runs, %zu results printed, %zu arrived, %d duplicates\n", kRuns, printedAll.size(),
                arrived.size(), duplicates);
}

}   // namespace
