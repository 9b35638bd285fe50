// Start-up: from process start to the first frame that shows the board. The game is started
// offscreen on level 1 with a screenshot due at once; the picture is written at the first frame
// drawn after the play scene is built, so its modification time marks that frame (the PNG's
// encoding included). Also the child's CPU time, start to exit (rusage), and the time to exit.
// Goal: the first board frame under 150 ms.
//
//   startup_bench                          the game built beside this program
//   startup_bench --game=PATH              another build of the game
//   startup_bench --baseline=PATH          that build first, as the baseline, then ours
//
// Each start gets a fresh data folder (a new player: the stores are made) or, in the second
// case, one that a start has already filled (a returning player).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Start {
    bool ok = false;
    std::string error;
    double firstFrameMs = 0.0; // process start to the screenshot's last write
    double exitMs = 0.0;
    double cpuMs = 0.0; // user and system
};

double Ms(const timespec& from, const timespec& to) {
    return static_cast<double>(to.tv_sec - from.tv_sec) * 1e3 + static_cast<double>(to.tv_nsec - from.tv_nsec) / 1e6;
}

double Ms(const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; }

Start RunOnce(const std::string& game, const fs::path& dataDir) {
    Start result;
    const fs::path shot = dataDir / "first-board.png";
    std::error_code ignored;
    fs::remove(shot, ignored);
    std::vector<std::string> args = {
        game, "--offscreen",  "--level",     "1",          "--seed",        "1", "--screenshot-after",
        "0",  "--screenshot", shot.string(), "--data-dir", dataDir.string()};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    timespec started{};
    clock_gettime(CLOCK_REALTIME, &started); // the clock file times are stamped with
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, game.c_str(), &files, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0) {
        result.error = game + " not started: " + std::strerror(spawned);
        return result;
    }
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    timespec exited{};
    clock_gettime(CLOCK_REALTIME, &exited);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        result.error = game + " failed (status " + std::to_string(status) + ")";
        return result;
    }
    struct stat info {};
    if (stat(shot.c_str(), &info) != 0) {
        result.error = "no screenshot at " + shot.string();
        return result;
    }
    result.ok = true;
    result.firstFrameMs = Ms(started, info.st_mtim);
    result.exitMs = Ms(started, exited);
    result.cpuMs = Ms(usage.ru_utime) + Ms(usage.ru_stime);
    return result;
}

fs::path FreshFolder() {
    std::string pattern = (fs::temp_directory_path() / "dorvane-startup-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return {};
    return pattern;
}

void BM_FirstBoardFrame(benchmark::State& state, std::string game, bool returning) {
    if (access(game.c_str(), X_OK) != 0) {
        state.SkipWithError(("no game at " + game).c_str());
        return;
    }
    fs::path folder = FreshFolder();
    if (returning && !RunOnce(game, folder).ok) {
        state.SkipWithError("the first start failed");
        return;
    }
    double frame = 0.0, cpu = 0.0, exit = 0.0;
    int runs = 0;
    for (auto _ : state) {
        if (!returning) {
            std::error_code ignored;
            fs::remove_all(folder, ignored);
            folder = FreshFolder();
        }
        const Start s = RunOnce(game, folder);
        if (!s.ok) {
            state.SkipWithError(s.error.c_str());
            break;
        }
        state.SetIterationTime(s.firstFrameMs / 1e3);
        frame += s.firstFrameMs;
        cpu += s.cpuMs;
        exit += s.exitMs;
        ++runs;
    }
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    if (runs == 0) return;
    state.counters["first_frame_ms"] = frame / runs;
    state.counters["cpu_ms"] = cpu / runs;
    state.counters["exit_ms"] = exit / runs;
    state.counters["goal_pct"] = 100.0 * frame / runs / 150.0;
    state.SetLabel(std::string(returning ? "returning player " : "new player ") + game);
}

void Register(const std::string& name, const std::string& game) {
    for (const bool returning : {false, true})
        benchmark::RegisterBenchmark((name + (returning ? "/returning" : "/new")).c_str(), BM_FirstBoardFrame, game,
                                     returning)
            ->UseManualTime()
            ->Iterations(15)
            ->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char** argv) {
    std::string game = DORVANE_GAME_BINARY;
    std::string baseline;
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i)
        if (std::strncmp(argv[i], "--game=", 7) == 0)
            game = argv[i] + 7;
        else if (std::strncmp(argv[i], "--baseline=", 11) == 0)
            baseline = argv[i] + 11;
        else
            rest.push_back(argv[i]);
    int count = static_cast<int>(rest.size());
    benchmark::Initialize(&count, rest.data());
    if (benchmark::ReportUnrecognizedArguments(count, rest.data())) return 1;
    if (!baseline.empty()) Register("BM_FirstBoardFrame/baseline", baseline);
    Register("BM_FirstBoardFrame", game);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
