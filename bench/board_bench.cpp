// One whole turn on a full 9 × 9 board of four colours: the tap, its pang pass, the fall to
// rest, the refill and the end of turn, stepping the manual clock one 60 Hz frame at a time.
// Reported as CPU per turn and per frame: worst, median and 99th percentile of every frame of
// the turns, the same for the tap frames alone, and the first tap on the fresh board (goal for
// the worst frame: under 0.1 ms), against an idle frame of the same engine measured in the same run.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "board/BlockBase.h"
#include "board/BoardTemplates.h"
#include "board/IngameImageManager.h"
#include "board/IngameMapManager.h"
#include "board/IngameMatchManager.h"
#include "board/TileBase.h"
#include "core/GAME_STATIC_VARS.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/Singleton.h"
#include "core/audio/SoundToolkit.h"
#include "core/records/LevelRecords.h"
#include "engine/Debug.h"
#include "session/GamePlayScene.h"
#include "session/IngameStateManager.h"
#include "social/FacebookManager.h"
#include "support/EngineHarness.h"

namespace {

std::int64_t ThreadCpuNanos() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

GameInfo_Json FullBoard() {
    GameInfo_Json record;
    record.gid = 1;
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 9; ++y) record.block_data += "b" + std::to_string((x * 5 + y * 3 + x * y) % 4 + 1) + "/";
    for (int x = 0; x < 9; ++x) record.drop_rate += std::string(x ? "|" : "") + "b1_1/b2_1/b3_1/b4_1/";
    record.goal_data = "b1_30000/";
    record.move = 30000;
    return record;
}

// The play scene's board managers over a headless engine, with the level loaded.
class Board {
public:
    Board() {
        engine::Debug::SetConsoleOutput(false);
        engine::Debug::CaptureLines(false);
        ResetSingletonsForTest();
        GameGlobalData::ResetForTest();
        GAME_STATIC_VARS::ResetForTest();
        // As the play scene is built: sounds first, then the board's templates and sprites.
        SoundToolkit::Preload();
        BoardTemplates::Register();
        BoardTemplates::FillSprites(*IngameImageManager::Instance());
        GameDataManager* data = GameDataManager::Instance();
        data->gameDataContainer.emplace();
        data->gameDataContainer->userInfo.game_level = 1; // every cluster pops plainly
        map = IngameMapManager::Instance();
        state = IngameStateManager::Instance();
        GamePlayScene::ConnectBoard(*map, *state);
        match = IngameMatchManager::Instance();
        FacebookManager::Instance(); // up before the level's first frame, as the session's level start has it
        Load();
        // The scene's first frame, where its managers start, comes before any tap can.
        h.StepFrame();
    }
    ~Board() { ResetSingletonsForTest(); }

    void Load() {
        if (!map->StartLevel(FullBoard())) std::fprintf(stderr, "the bench level was refused\n");
        state->gameState = IngameStateManager::GAME_STATE::PLAY;
        map->UpdateBlockImage(false);
        Settle();
    }

    // A cell whose cluster pops, from a rotating start; none (false) when the board has no move.
    bool FindTap(int turn, int& tapX, int& tapY) {
        for (int k = 0; k < 81; ++k) {
            const int cell = (k + turn * 23) % 81;
            const int x = cell / 9, y = cell % 9;
            BlockBase* bb = map->GetBlock(x, y);
            if (bb && bb->GetBlockState() == BLOCK_STATE_TYPE::IDLE &&
                match->GetMatchCount(x, y, bb->GetColor(), 2000 + turn % 1000) >= 2) {
                tapX = x;
                tapY = y;
                return true;
            }
        }
        return false;
    }

    void Settle() {
        for (int frames = 0; map->isAnyDropState() && frames < 600; ++frames) h.StepFrame();
    }

    testing_support::EngineHarness h;
    IngameMapManager* map = nullptr;
    IngameStateManager* state = nullptr;
    IngameMatchManager* match = nullptr;
};

void BM_IdleFrame(benchmark::State& bench) {
    Board board;
    for (auto _ : bench) board.h.StepFrame();
}
BENCHMARK(BM_IdleFrame);

void BM_WholeTurn(benchmark::State& bench) {
    Board board;
    std::int64_t worstFrame = 0;
    std::int64_t totalCpu = 0;
    std::int64_t frames = 0;
    std::int64_t tapFrames = 0;
    std::vector<std::int64_t> frameTimes;
    frameTimes.reserve(200'000);
    std::vector<std::int64_t> tapTimes;
    tapTimes.reserve(4'000);
    std::int64_t firstTap = -1;
    int turn = 0;
    for (auto _ : bench) {
        int x = 0, y = 0;
        if (!board.FindTap(turn++, x, y)) {
            bench.PauseTiming();
            board.Load();
            bench.ResumeTiming();
            continue;
        }
        // The tap arrives in a frame of its own: its pass, the refill and the end of turn run
        // there, on top of the frame's own work.
        std::int64_t start = ThreadCpuNanos();
        board.map->GetTile(x, y)->TryMove();
        board.h.StepFrame();
        std::int64_t frameCpu = ThreadCpuNanos() - start;
        std::int64_t turnCpu = frameCpu;
        worstFrame = std::max(worstFrame, frameCpu);
        tapFrames += frameCpu;
        if (firstTap < 0) firstTap = frameCpu;
        tapTimes.push_back(frameCpu);
        frameTimes.push_back(frameCpu);
        ++frames;
        for (int f = 0; board.map->isAnyDropState() && f < 600; ++f) {
            start = ThreadCpuNanos();
            board.h.StepFrame();
            frameCpu = ThreadCpuNanos() - start;
            turnCpu += frameCpu;
            worstFrame = std::max(worstFrame, frameCpu);
            frameTimes.push_back(frameCpu);
            ++frames;
        }
        totalCpu += turnCpu;
    }
    const double turns = static_cast<double>(bench.iterations());
    bench.counters["turn_cpu_us"] = static_cast<double>(totalCpu) / 1e3 / turns;
    bench.counters["worst_frame_us"] = static_cast<double>(worstFrame) / 1e3;
    bench.counters["frames_per_turn"] = static_cast<double>(frames) / turns;
    bench.counters["tap_frame_us"] = static_cast<double>(tapFrames) / 1e3 / turns;
    bench.counters["first_tap_us"] = static_cast<double>(firstTap) / 1e3;
    const auto at = [](std::vector<std::int64_t>& times, int perMille) {
        return static_cast<double>(times[times.size() * static_cast<std::size_t>(perMille) / 1000]) / 1e3;
    };
    if (!frameTimes.empty()) {
        std::sort(frameTimes.begin(), frameTimes.end());
        bench.counters["median_frame_us"] = at(frameTimes, 500);
        bench.counters["p99_frame_us"] = at(frameTimes, 990);
        // The worst frame but for the slowest 0.1 %: what the board costs, not the machine's hiccups.
        bench.counters["p999_frame_us"] = at(frameTimes, 999);
    }
    if (!tapTimes.empty()) {
        std::sort(tapTimes.begin(), tapTimes.end());
        bench.counters["tap_median_us"] = at(tapTimes, 500);
        bench.counters["tap_p99_us"] = at(tapTimes, 990);
    }
}
BENCHMARK(BM_WholeTurn)->Iterations(2000);

} // namespace

BENCHMARK_MAIN();
