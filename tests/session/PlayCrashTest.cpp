// The game killed while it plays: a child (this test binary again) plays the built-in levels
// offline with the autoplay bot, the clears of a new player going straight on to the next
// level and every other end retried, and prints each frame it has finished and each result it
// has queued; the parent kills it with SIGKILL at a random frame, starts the game again over
// the same data folder, replays the queue to the game-server double and checks that every
// printed result arrived, that the level reached agrees with the server's, and that no store
// or cache file was left unreadable.
//
// DORVANE_PLAY_CRASH_RUNS sets the number of runs (50 by default, 8 under the address sanitizer).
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
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "app/AutoPlayDriver.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/Singleton.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/KeyValueStore.h"
#include "engine/Scene.h"
#include "engine/Settings.h"
#include "server/NetworkManager.h"
#include "server/OfflineDataManager.h"
#include "session/GamePlayScene.h"
#include "session/InGameLoadingPopup.h"
#include "session/IngameStateManager.h"
#include "support/ChildProcess.h"
#include "support/EngineHarness.h"
#include "support/GameServerDouble.h"
#include "support/PlaySceneSetup.h"
#include "support/ScriptedNetworkReachability.h"
#include "support/TempFolder.h"


namespace {

using namespace std::chrono_literals;
using GAME_STATE = IngameStateManager::GAME_STATE;
using G = GameGlobalData;

constexpr const char* kChildDirVariable = "DORVANE_PLAY_CRASH_DIR";
constexpr const char* kChildSeedVariable = "DORVANE_PLAY_CRASH_SEED";
constexpr int kDefaultRuns = 50;
// Under the address sanitizer a child runs several times slower; fewer kills still let it check
// every frame of the runs it does.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kSanitizedRuns = 8;
#else
constexpr int kSanitizedRuns = kDefaultRuns;
#endif
constexpr int kMaxKillFrame = 5000;

// (gid, score, "success"/"fail") of one queued result.
using ResultKey = std::tuple<int, int, std::string>;

ResultKey KeyOf(const engine::Json& params) {
    return {params.value("gid", -1), params.value("score", -1), params.value("result", std::string())};
}

engine::Json QueuedEnds() {
    const std::string text = engine::Prefs::GetString(OfflineDataManager::kStoreKey, "none");
    if (text == "none") return engine::Json::array();
    const engine::JsonResult<engine::Json> stored = engine::ParseJson(text);
    if (!stored.ok()) return engine::Json::array();
    const engine::Json& value = stored.value();
    const engine::Json& params = value.contains("params") ? value["params"] : value;
    return params.contains("game_end") ? params["game_end"] : engine::Json::array();
}

// The child: plays until it is killed.
TEST(PlayCrashChild, PlaysLevelsOffline) {
    const char* dir = std::getenv(kChildDirVariable);
    const char* seed = std::getenv(kChildSeedVariable);
    if (!dir || !seed) GTEST_SKIP() << "run by PlayCrashTest only";
    testing_support::ResetPlayScene();
    testing_support::ScopedNetworkReachability reachability;
    reachability->SetOnline(false);
    testing_support::EngineHarness h{std::filesystem::path(dir)};
    engine::Debug::SetConsoleOutput(false);
    GameDataManager::Instance()->SetOfflineGameData();
    NetworkManager* network = NetworkManager::Instance();
    const std::uint32_t botSeed = static_cast<std::uint32_t>(std::atoi(seed));
    engine::SceneManager::RegisterScene(std::string(GamePlayScene::kSceneName), [botSeed](engine::Scene& scene) {
        GamePlayScene::Build(scene);
        auto* bot = engine::GameObject::Create("AutoPlayDriver")->AddComponent<autoplay::AutoPlayDriver>();
        bot->thinkFrames = 6;
        bot->Seed(botSeed + static_cast<std::uint32_t>(G::NowPlayLevel));
    });
    G::NowPlayLevel = network->userInfo()->game_level;
    engine::SceneManager::LoadScene(GamePlayScene::kSceneName);

    std::size_t printed = QueuedEnds().size();
    engine::Ref<IngameStateManager> handled; // the scene whose end was answered
    for (long frame = 1;; ++frame) {
        h.StepFrame();
        // The frame has ended, its store commit with it: what is queued now survives a kill.
        const engine::Json ends = QueuedEnds();
        for (; printed < ends.size(); ++printed) {
            const auto [gid, score, result] = KeyOf(ends[printed]);
            std::printf("result %d %d %s\n", gid, score, result.c_str());
        }
        std::printf("frame %ld\n", frame);
        std::fflush(stdout);

        IngameStateManager* state = IngameStateManager::Instance();
        if (!state || handled.get() == state) continue;
        const bool clearPopup = state->GetGameState() == GAME_STATE::AFTER_FINALE;
        const bool failPopup = engine::Debug::HasLine("[LevelFailPopup] level ");
        const bool offer = engine::Debug::HasLine("ComtinuePopup::ShowPopup");
        if (!clearPopup && !failPopup && !offer) continue;
        handled = state;
        // What the popups still to come would do: the offers declined report the failure, and
        // every end plays the level reached (a retry, or the next level after a later clear).
        if (offer)
            network->GameResult(false, state->GetScore(), G::NowPlayLevel, 0, state->GetAddMoveCnt(), 0, 0, 0, 0, 0, 1);
        engine::Debug::ClearCapturedLines();
        G::NowPlayLevel = network->userInfo()->game_level;
        InGameLoadingPopup::Instance()->ShowPopup(true, false, false);
    }
}

using Child = testing_support::ChildProcess;

Child SpawnChild(const std::filesystem::path& dir, int seed) {
    return testing_support::SpawnTestChild(
        "PlayCrashChild.PlaysLevelsOffline",
        {{std::string(kChildDirVariable), dir.string()}, {std::string(kChildSeedVariable), std::to_string(seed)}});
}

// The results the child printed before the kill, which comes once it has printed `killFrame`
// frames (or ended).
std::vector<ResultKey> RunAndKill(Child& child, long killFrame, long& framesSeen) {
    std::vector<ResultKey> printed;
    char line[256];
    framesSeen = 0;
    const auto take = [&](const char* text) {
        int gid = 0, score = 0;
        char result[32] = {};
        long frame = 0;
        if (std::sscanf(text, "result %d %d %31s", &gid, &score, result) == 3)
            printed.emplace_back(gid, score, result);
        else if (std::sscanf(text, "frame %ld", &frame) == 1)
            framesSeen = frame;
    };
    while (framesSeen < killFrame && std::fgets(line, sizeof line, child.out)) take(line);
    kill(child.pid, SIGKILL);
    int status = 0;
    waitpid(child.pid, &status, 0);
    while (std::fgets(line, sizeof line, child.out)) take(line);
    std::fclose(child.out);
    return printed;
}

int RunCount() {
    const char* runs = std::getenv("DORVANE_PLAY_CRASH_RUNS");
    const int n = runs ? std::atoi(runs) : 0;
    return n > 0 ? n : kSanitizedRuns;
}

TEST(PlayCrashTest, PlayKilledAtRandomFramesLosesNoQueuedResultAndNoLevelReached) {
    if (std::getenv(kChildDirVariable)) GTEST_SKIP();
    testing_support::TempFolder data;
    testing_support::GameServerDouble server;
    ASSERT_TRUE(server.Start());
    const std::string account = server.CreateAccount();
    std::mt19937 random(testing_support::EngineHarness::kSeed);
    const int runs = RunCount();

    int printedAll = 0, arrivedAll = 0, beyondPrinted = 0, betweenWrites = 0, maxReached = 1;
    for (int run = 0; run < runs; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        { // the account exists before the child plays
            testing_support::ResetPlayScene();
            testing_support::EngineHarness h{data.path()};
            LocalDataManager::Instance()->SetHVUID(account);
            h.StepFrame();
        }
        const std::size_t before = server.AccountOf(account)->results.size();
        Child child = SpawnChild(data.path(), run + 1);
        ASSERT_GT(child.pid, 0);
        long framesSeen = 0;
        const long killFrame = std::uniform_int_distribution<long>(1, kMaxKillFrame)(random);
        const std::vector<ResultKey> printed = RunAndKill(child, killFrame, framesSeen);
        printedAll += static_cast<int>(printed.size());

        // The restart: the store and the cache read back, then the replay.
        testing_support::ResetPlayScene();
        engine::Settings::ResetForTest();
        engine::Settings::Set(NetworkManager::kDevUrlSetting, server.Url());
        engine::Settings::Set(NetworkManager::kLiveUrlSetting, server.Url());
        testing_support::ScopedNetworkReachability reachability;
        testing_support::EngineHarness h{data.path()};
        testing_support::ExpectSavedStateReadable();
        GameDataManager* cache = GameDataManager::Instance();
        cache->SetOfflineGameData();
        const int reachedHere = NetworkManager::Instance()->userInfo()->game_level;
        testing_support::ReplayOfflineQueue(h);

        const auto stored = server.AccountOf(account);
        ASSERT_TRUE(stored.has_value());
        std::map<ResultKey, int> arrived;
        for (std::size_t i = before; i < stored->results.size(); ++i) ++arrived[KeyOf(stored->results[i])];
        const int arrivedHere = static_cast<int>(stored->results.size() - before);
        arrivedAll += arrivedHere;
        std::map<ResultKey, int> wanted;
        for (const ResultKey& key : printed) ++wanted[key];
        for (const auto& [key, count] : wanted)
            EXPECT_GE(arrived[key], count)
                << "result of level " << std::get<0>(key) << " with score " << std::get<1>(key) << " was lost";
        // Results of the frame the kill fell in may be queued but not printed yet: one or two.
        beyondPrinted += arrivedHere - static_cast<int>(printed.size());
        EXPECT_LE(arrivedHere - static_cast<int>(printed.size()), 2) << "more arrived than were queued";

        // A clear of the frontier saves the level it opens with its result, so the level read back
        // agrees with the server's even where the child replays its frontier level without the lobby.
        const int serverReached = stored->game_level;
        if (reachedHere != serverReached) {
            // The one gap left: killed after the clear's result was committed and before its level
            // reached was saved, in the same frame. The result is safe; the level is replayed.
            EXPECT_EQ(reachedHere, serverReached - 1) << "the level reached disagrees with the server's";
            ++betweenWrites;
        }
        maxReached = std::max(maxReached, reachedHere);
        engine::Settings::ResetForTest();
    }
    testing_support::ResetPlayScene();
    std::printf("[play crash test] %d runs: %d results printed, %d arrived (%d beyond the printed, queued in the "
                "kill's frame), %d kills between a clear's result and its level reached, level reached %d\n",
                runs, printedAll, arrivedAll, beyondPrinted, betweenWrites, maxReached);
    EXPECT_GT(printedAll, 0) << "the children queued nothing";
}

} // namespace
