// The autoplayer's cost per simulated level: whole plays of built-in levels from fixed seeds
// through the play scene, goal slide included (goal: under 50 ms of CPU per play on average in
// RelWithDebInfo), against the same number of frames stepped on an engine with an empty scene,
// measured in the same run. "frames" is the
// frames a play stepped; the baseline's ratio to a play shows what the board adds per frame.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "app/AutoPlayer.h"
#include "core/records/LevelRecords.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/Time.h"
#include "tools/levelcheck/LevelChecker.h"

namespace {

const std::vector<GameInfo_Json>& Levels() {
    static const std::vector<GameInfo_Json> levels = [] {
        engine::Debug::SetConsoleOutput(false);
        engine::Debug::CaptureLines(false);
        auto read = levelcheck::LevelChecker::ReadBuiltInAsset();
        if (!read) {
            std::fprintf(stderr, "autoplay_bench: %s\n", read.error().c_str());
            return std::vector<GameInfo_Json>{};
        }
        return read.value();
    }();
    return levels;
}

// One play per iteration, seeds 1, 2, 3 ... of level `state.range(0)`.
void BM_PlayLevel(benchmark::State& state) {
    const auto gid = static_cast<std::size_t>(state.range(0));
    if (Levels().size() < gid) {
        state.SkipWithError("level not in the built-in asset");
        return;
    }
    const autoplay::AutoPlayer bot;
    std::uint32_t seed = 1;
    long frames = 0;
    long wins = 0;
    for (auto _ : state) {
        const autoplay::PlayResult play = bot.Play(Levels()[gid - 1], seed++);
        frames += play.frames;
        wins += play.won() ? 1 : 0;
        benchmark::DoNotOptimize(play.score);
    }
    state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
    state.counters["wins"] = benchmark::Counter(static_cast<double>(wins), benchmark::Counter::kAvgIterations);
}
// Colours and specials, bubbles, popcorn, chocolate, jam, toasters, dome plates, coloured chocolate.
BENCHMARK(BM_PlayLevel)->Arg(5)->Arg(17)->Arg(31)->Arg(46)->Arg(53)->Arg(71)->Arg(82)->Arg(136)->Unit(benchmark::kMillisecond);

// The baseline: 1,500 frames (about a play's worth) of an engine with nothing in its scene.
void BM_EmptyFrames(benchmark::State& state) {
    for (auto _ : state) {
        auto clock = std::make_unique<engine::ManualClock>();
        engine::ManualClock* manual = clock.get();
        engine::Engine engine(std::move(clock));
        for (int i = 0; i < 1500; ++i) {
            manual->Advance(engine::kTicksPerFrame60);
            engine.Step();
        }
    }
    state.counters["frames"] = 1500;
}
BENCHMARK(BM_EmptyFrames)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
