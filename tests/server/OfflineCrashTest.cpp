// Play results must survive the game being killed at any moment. The parent
// starts this test binary again as a child that plays results and prints each
// one once its frame has ended (the store commits at the end of the frame); the
// parent kills it with SIGKILL at a random point, restarts the game over the
// same data folder, replays the queue to the game-server double and checks that
// every printed result arrived and that no store or cache file was left
// unreadable. Played online against a server that answers slowly, refuses and
// hangs up, every result also arrives under one request id, in the order played.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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
constexpr const char* kChildServerVariable = "DORVANE_CRASH_CHILD_SERVER";
constexpr int kRuns = 50;
constexpr int kOnlineRuns = 12;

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

// The child online: each result is followed by frames enough for its post, its
// re-sends and the replays behind it, or for the kill to land among them.
TEST(OfflineCrashChild, PlaysResultsOnline) {
    const char* dir = std::getenv(kChildDirVariable);
    const char* first = std::getenv(kChildFirstVariable);
    const char* url = std::getenv(kChildServerVariable);
    if (!dir || !first || !url) GTEST_SKIP() << "run by OfflineCrashTest only";
    ResetSingletonsForTest();
    GameGlobalData::ResetForTest();
    engine::Settings::Set(NetworkManager::kDevUrlSetting, url);
    engine::Settings::Set(NetworkManager::kLiveUrlSetting, url);
    testing_support::ScopedNetworkReachability reachability;
    testing_support::EngineHarness h{std::filesystem::path(dir)};
    engine::Debug::SetConsoleOutput(false);
    GameDataManager::Instance()->SetOfflineGameData();
    NetworkManager* network = NetworkManager::Instance();
    h.StepFrame(); // its Start reads the stored timeouts; these come after
    network->retry = 1;
    network->connectionTimeout = 0.5;
    network->timeout = 0.25;
    OfflineDataManager* queue = OfflineDataManager::Instance();
    for (int score = std::atoi(first);; ++score) {
        network->GameResult(true, score, 1, 0, 0, 0, 0, 0, 0, 0, 1);
        h.StepFrame();
        std::printf("result %d\n", score);
        std::fflush(stdout);
        for (int frame = 0; frame < 60 && queue->IsOfflineDataExist(); ++frame) {
            h.StepFrame();
            std::this_thread::sleep_for(2ms);
        }
    }
}

using Child = testing_support::ChildProcess;

Child SpawnChild(const std::filesystem::path& dir, int firstScore, const std::string& serverUrl = {}) {
    std::vector<std::pair<std::string, std::string>> env = {
        {std::string(kChildDirVariable), dir.string()}, {std::string(kChildFirstVariable), std::to_string(firstScore)}};
    if (serverUrl.empty()) return testing_support::SpawnTestChild("OfflineCrashChild.PlaysResultsOffline", env);
    env.emplace_back(std::string(kChildServerVariable), serverUrl);
    return testing_support::SpawnTestChild("OfflineCrashChild.PlaysResultsOnline", env);
}

// Lines the child printed before it was killed; the kill comes after a random
// number of them and a random pause, so it lands anywhere in a frame.
std::vector<int> RunAndKill(Child& child, std::mt19937& random, int maxPauseMicroseconds = 3000) {
    std::vector<int> printed;
    const int before = std::uniform_int_distribution<int>(0, 12)(random);
    // Only the child's own lines; the test runner prints its banner to the same output.
    const auto take = [&printed](const char* line) {
        int score = 0;
        if (std::sscanf(line, "result %d", &score) == 1) printed.push_back(score);
    };
    char line[256];
    while (static_cast<int>(printed.size()) < before && std::fgets(line, sizeof line, child.out)) take(line);
    std::this_thread::sleep_for(
        std::chrono::microseconds(std::uniform_int_distribution<int>(0, maxPauseMicroseconds)(random)));
    kill(child.pid, SIGKILL);
    int status = 0;
    waitpid(child.pid, &status, 0);
    while (std::fgets(line, sizeof line, child.out)) take(line);   // flushed before the kill
    std::fclose(child.out);
    return printed;
}

// The device holds `account` before a child plays on `dir`.
void SignIn(const std::filesystem::path& dir, const std::string& account) {
    ResetSingletonsForTest();
    testing_support::EngineHarness h{dir};
    LocalDataManager::Instance()->SetHVUID(account);
    h.StepFrame();
}

// The restart after a kill: the store and the cache read, then the queue replayed to `url`.
void RestartAndReplay(const std::filesystem::path& dir, const std::string& url) {
    ResetSingletonsForTest();
    GameGlobalData::ResetForTest();
    engine::Settings::ResetForTest();
    engine::Settings::Set(NetworkManager::kDevUrlSetting, url);
    engine::Settings::Set(NetworkManager::kLiveUrlSetting, url);
    testing_support::ScopedNetworkReachability reachability;
    testing_support::EngineHarness h{dir};
    testing_support::ExpectSavedStateReadable();
    testing_support::ReplayOfflineQueue(h);
    engine::Settings::ResetForTest();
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
        SignIn(data.path(), account); // the account exists before the child plays
        Child child = SpawnChild(data.path(), nextScore);
        ASSERT_GT(child.pid, 0);
        const std::vector<int> printed = RunAndKill(child, random);
        for (int score : printed) printedAll.insert(score);
        nextScore += 100000;   // the next child's results never collide with this one's

        RestartAndReplay(data.path(), server.Url());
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

// The game server answers late (after the client gave up), refuses, hangs up or
// answers, at random; the child is killed at any point of its posts and replays.
TEST(OfflineCrashTest, OnlineResultsReachAFlakyServerOnceEachAndInOrderAcrossKills) {
    if (std::getenv(kChildDirVariable)) GTEST_SKIP();
    using testing_support::Reply;
    testing_support::TempFolder data;
    testing_support::GameServerDouble server;
    ASSERT_TRUE(server.Start());
    const std::string account = server.CreateAccount();
    std::mt19937 random(testing_support::EngineHarness::kSeed);

    std::set<int> printedAll;
    int nextScore = 1;
    for (int run = 0; run < kOnlineRuns; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        SignIn(data.path(), account);
        for (int step = 0; step < 40; ++step) {
            switch (std::uniform_int_distribution<int>(0, 3)(random)) {
            case 0: server.QueueDelay(400ms); break;            // answered after the client gave up
            case 1: server.QueueRaw(Reply::Status(503)); break; // refused
            case 2: server.QueueRaw(Reply::Drop()); break;      // closed without a reply
            default: server.QueueDelay(0ms); break;             // answered
            }
        }
        Child child = SpawnChild(data.path(), nextScore, server.Url());
        ASSERT_GT(child.pid, 0);
        const std::vector<int> printed = RunAndKill(child, random, 150'000);
        for (int score : printed) printedAll.insert(score);
        nextScore += 100000;

        server.ClearScript();
        RestartAndReplay(data.path(), server.Url());
    }
    ResetSingletonsForTest();
    GameGlobalData::ResetForTest();

    const auto received = server.AccountOf(account);
    ASSERT_TRUE(received.has_value());
    std::map<int, std::set<std::string>> idsOfScore;
    std::vector<int> firstArrivals; // each request id's first arrival, in arrival order
    std::set<std::string> seen;
    for (const engine::Json& result : received->results) {
        const std::string id = result.value("request_id", std::string());
        const int score = result.value("score", -1);
        idsOfScore[score].insert(id);
        if (seen.insert(id).second) firstArrivals.push_back(score);
    }
    for (int score : printedAll) EXPECT_TRUE(idsOfScore.count(score)) << "result " << score << " was lost";
    for (const auto& [score, ids] : idsOfScore) EXPECT_EQ(ids.size(), 1u) << "result " << score << " under two ids";
    EXPECT_TRUE(std::is_sorted(firstArrivals.begin(), firstArrivals.end())) << "a result overtook an earlier one";
    std::printf("[crash test] %d online runs, %zu results printed, %zu arrived under %zu ids in %zu posts\n",
                kOnlineRuns, printedAll.size(), idsOfScore.size(), seen.size(), received->results.size());
}

}   // namespace
