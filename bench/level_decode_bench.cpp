// Decoding the built-in level asset: 1,000 levels in the container frame (block size 9),
// unpacked and read into the level records, against `bzip2 -dc` of the same BZip2 stream
// measured in the same run (process start-up taken out).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "core/ZipUtil.h"
#include "core/records/LevelRecords.h"

namespace {

constexpr int kLevels = 1'000;

std::string Codes(std::mt19937& rng, int count, int low, int high) {
    std::uniform_int_distribution<int> pick(low, high);
    std::string out;
    for (int i = 0; i < count; ++i) {
        if (i) out += ',';
        out += std::to_string(pick(rng));
    }
    return out;
}

// Same seed, same asset, every run.
std::string MakeLevelAssetText() {
    std::mt19937 rng(20261226u);
    std::uniform_int_distribution<int> small(0, 9);
    std::uniform_int_distribution<int> score(800, 40'000);
    GameLevelDataContainer levels;
    for (int gid = 1; gid <= kLevels; ++gid) {
        GameInfo_Json level;
        level.gid = gid;
        level.block_data = Codes(rng, 81, 0, 85);          // 9 x 9 map codes
        level.block_cover_data = Codes(rng, 81, 0, 3);
        level.drop_block_data = Codes(rng, 9, 0, 12);      // one queue head per column
        level.drop_rate = Codes(rng, 6, 0, 40);
        level.game_mode = small(rng) % 4;
        level.goal_data = std::to_string(1 + small(rng)) + "_" + std::to_string(10 + 5 * small(rng)) + "/" +
                          std::to_string(20 + small(rng)) + "_" + std::to_string(5 + small(rng));
        level.star_point_1 = score(rng);
        level.star_point_2 = level.star_point_1 * 2;
        level.star_point_3 = level.star_point_1 * 3;
        level.move = 15 + 2 * small(rng);
        level.moves_crystal = small(rng) < 3 ? level.move - 5 : 0;
        levels.gameRankList.push_back(std::move(level));
    }
    return "[" + engine::ToJson(levels) + "]";
}

ZipUtil::Bytes g_frame;
std::size_t g_textBytes = 0;
std::string g_streamPath;
std::string g_emptyStreamPath;
double g_bzip2Seconds = 0;   // per decode, start-up excluded
double g_decodeReadSeconds = 0;
double g_decodeOnlySeconds = 0;

double RunSeconds(const std::string& command, int runs) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i)
        if (std::system(command.c_str()) != 0) return -1;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Best of three: n decodes of the asset's stream, less n decodes of an empty stream.
double MeasureBzip2() {
    constexpr int kRuns = 40;
    const std::string decode = "bzip2 -dc '" + g_streamPath + "' >/dev/null 2>&1";
    const std::string startUp = "bzip2 -dc '" + g_emptyStreamPath + "' >/dev/null 2>&1";
    double best = 0;
    for (int rep = 0; rep < 3; ++rep) {
        const double base = RunSeconds(startUp, kRuns);
        const double full = RunSeconds(decode, kRuns);
        if (base < 0 || full < 0) return 0;
        const double each = (full - base) / kRuns;
        if (each > 0 && (best == 0 || each < best)) best = each;
    }
    return best;
}

void WriteStream(const std::string& path, const ZipUtil::Bytes& frame) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(frame.data() + ZipUtil::kLengthFieldBytes),
              static_cast<std::streamsize>(frame.size() - ZipUtil::kLengthFieldBytes));
}

void BM_DecompressAndReadLevels(benchmark::State& state) {
    std::size_t levels = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        engine::BytesResult text = ZipUtil::DecompressBytes(g_frame);
        if (!text) {
            state.SkipWithError(text.error().c_str());
            return;
        }
        auto container = GameLevelDataContainer::FromArrayText(
            {reinterpret_cast<const char*>(text.value().data()), text.value().size()});
        if (!container) {
            state.SkipWithError(container.error().c_str());
            return;
        }
        levels = container.value().gameRankList.size();
        benchmark::DoNotOptimize(container);
    }
    g_decodeReadSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                          static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * g_textBytes));
    state.counters["levels"] = static_cast<double>(levels);
    if (g_bzip2Seconds > 0) state.counters["ratio_vs_bzip2"] = g_decodeReadSeconds / g_bzip2Seconds;
}
BENCHMARK(BM_DecompressAndReadLevels)->Unit(benchmark::kMillisecond);

// The codec's share alone.
void BM_DecompressOnly(benchmark::State& state) {
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        engine::BytesResult text = ZipUtil::DecompressBytes(g_frame);
        benchmark::DoNotOptimize(text);
    }
    g_decodeOnlySeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                          static_cast<double>(state.iterations());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * g_textBytes));
    if (g_bzip2Seconds > 0) state.counters["ratio_vs_bzip2"] = g_decodeOnlySeconds / g_bzip2Seconds;
}
BENCHMARK(BM_DecompressOnly)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    const std::string text = MakeLevelAssetText();
    g_textBytes = text.size();
    g_frame = ZipUtil::CompressBytes(ZipUtil::Bytes(text.begin(), text.end()), 9).value();

    const auto folder = std::filesystem::temp_directory_path();
    const std::string tag = std::to_string(getpid());
    g_streamPath = (folder / ("dorvane_level_decode_" + tag + ".bz2")).string();
    g_emptyStreamPath = (folder / ("dorvane_level_decode_empty_" + tag + ".bz2")).string();
    WriteStream(g_streamPath, g_frame);
    WriteStream(g_emptyStreamPath, ZipUtil::CompressBytes({}, 9).value());
    g_bzip2Seconds = MeasureBzip2();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("level asset: %d levels, %zu bytes of text, %zu bytes compressed\n", kLevels, g_textBytes,
                g_frame.size());
    if (g_bzip2Seconds > 0) {
        std::printf("decompress + read: %.2f ms, decompress only: %.2f ms, bzip2 -dc: %.2f ms\n",
                    g_decodeReadSeconds * 1e3, g_decodeOnlySeconds * 1e3, g_bzip2Seconds * 1e3);
        std::printf("ratio ours/bzip2: %.2f with the read, %.2f codec only (goal: within 2)\n",
                    g_decodeReadSeconds / g_bzip2Seconds, g_decodeOnlySeconds / g_bzip2Seconds);
    } else {
        std::printf("decompress + read: %.2f ms (bzip2 not available, no ratio)\n", g_decodeReadSeconds * 1e3);
    }
    std::filesystem::remove(g_streamPath);
    std::filesystem::remove(g_emptyStreamPath);
    return 0;
}
