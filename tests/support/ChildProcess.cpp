/*
 * Starts the running test binary again as a child limited to one test, and holds the checks a test
 * makes on what such a run left behind. SpawnTestChild prepares the pipe, environment and
 * arguments first, so that the spawn itself is a single call, and returns the pid with a stream on
 * the child's output. Waiting for the child and closing the stream are left to the caller. The
 * other two functions work in the calling process and need its engine running over the data folder
 * in question.
 */
#include "support/ChildProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "core/GameDataManager.h"
#include "engine/Debug.h"
#include "engine/KeyValueStore.h"
#include "server/OfflineDataManager.h"
#include "support/EngineHarness.h"

extern char** environ;

namespace testing_support {

ChildProcess SpawnTestChild(const std::string& testName,
                            const std::vector<std::pair<std::string, std::string>>& extraEnv,
                            const std::vector<std::string>& launcher) {
    // The actions run in the child in the order they are added: its standard output becomes the
    // pipe's write end, then its copy of the read end is closed.
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    for (const auto& [name, value] : extraEnv) env.push_back(name + "=" + value);
    // The pointers are taken only once env is complete. A later push_back could move the strings
    // and leave these pointers dangling. The args vector below follows the same order.
    std::vector<char*> envp;
    for (std::string& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    // The link is resolved here, in the parent: passed on as it stands, a launcher that opened it
    // would find itself.
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string filter = "--gtest_filter=" + testName;
    std::vector<std::string> args = launcher;
    args.push_back(self);
    args.push_back(filter);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);

    ChildProcess child;
    // Without a launcher the full path is run directly; with one, argv[0] is looked up on the
    // PATH. The launcher {"dbus-run-session", "--"} gives: dbus-run-session -- <self>
    // --gtest_filter=<testName>.
    const int spawned = launcher.empty()
                            ? posix_spawn(&child.pid, self.c_str(), &actions, nullptr, argv.data(), envp.data())
                            : posix_spawnp(&child.pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent gives up its write end, or a reader of child.out would never reach end of file
    // after the child exits.
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        child.pid = -1;
        return child;
    }
    child.out = fdopen(pipeFds[0], "r");
    return child;
}

void ExpectSavedStateReadable() {
    EXPECT_FALSE(engine::Debug::HasLine("is unreadable")) << "the device store was left unreadable";
    EXPECT_FALSE(engine::Prefs::HasKey(OfflineDataManager::kUnreadableKey));
    GameDataManager* cache = GameDataManager::Instance();
    // A run may end before it has written a cache, so a missing file passes; one that exists must
    // both load and parse.
    if (std::filesystem::exists(cache->PATH_PREVIOUS_GAME_INIT)) {
        const engine::TextResult saved = cache->LoadSavedGameInitFileData();
        ASSERT_TRUE(saved.ok()) << "the state cache was left unreadable";
        EXPECT_TRUE(GameDataManager::ReadGameInitText(saved.value()).ok());
    }
}

void ReplayOfflineQueue(EngineHarness& h) {
    using namespace std::chrono_literals;
    OfflineDataManager* queue = OfflineDataManager::Instance();
    if (!queue->IsOfflineDataExist()) return;
    bool ended = false;
    queue->SyncOfflineData([&ended](bool) { ended = true; }, [&ended] { ended = true; });
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    // Each pass moves game time by one frame of a sixtieth of a second but sleeps only 1 ms, which
    // leaves real time for replies from outside the engine. Either callback ends the wait.
    while (!ended && std::chrono::steady_clock::now() < deadline) {
        h.StepFrame();
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(ended);
    EXPECT_EQ(engine::Prefs::GetString(OfflineDataManager::kStoreKey), "none");
}

} // namespace testing_support
