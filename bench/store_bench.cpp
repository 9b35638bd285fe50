// One frame's worth of preference writes: 20 keys (ints, floats, strings), 16 of them
// changing value each frame, then the end-of-frame Commit(). Goal: under 50 us a frame.
// Baseline in the same run: the same writes without the commit (memory only).
#include <benchmark/benchmark.h>

#include <array>
#include <string>

#include "engine/KeyValueStore.h"
#include "support/TempFolder.h"

namespace {

const std::array<std::string, 20> kKeys = [] {
    std::array<std::string, 20> keys;
    for (std::size_t i = 0; i < keys.size(); ++i) keys[i] = "Pref_Key_" + std::to_string(i);
    return keys;
}();

void WriteFrame(engine::KeyValueStore& store, int frame) {
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
        // The last four keep their value: a frame rewrites some settings unchanged.
        const int value = i >= 16 ? 7 : frame + static_cast<int>(i);
        switch (i % 3) {
            case 0: store.SetInt(kKeys[i], value); break;
            case 1: store.SetFloat(kKeys[i], static_cast<float>(value) * 0.25f); break;
            default: store.SetString(kKeys[i], "value-" + std::to_string(value)); break;
        }
    }
}

void BM_FrameWritesOnly(benchmark::State& state) {
    testing_support::TempFolder folder;
    engine::KeyValueStore store(folder.path());
    int frame = 0;
    for (auto _ : state) WriteFrame(store, ++frame);
}

void BM_FrameWritesAndCommit(benchmark::State& state) {
    testing_support::TempFolder folder;
    engine::KeyValueStore store(folder.path());
    WriteFrame(store, 0);
    store.Commit();
    int frame = 0;
    for (auto _ : state) {
        WriteFrame(store, ++frame);
        if (!store.Commit()) state.SkipWithError("commit failed");
    }
}

BENCHMARK(BM_FrameWritesOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameWritesAndCommit)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
