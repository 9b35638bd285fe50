// Decoding the built-in level asset: 1,000 levels in the container frame (block size 9),
// unpacked and read into the level records. After the usual runs, `bzip2 -dc` of the same
// BZip2 stream (process start-up taken out), our codec and the readers take turns round after
// round, so that a busy machine weighs on all of them alike; the medians are reported.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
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

// Joins count draws from the inclusive range low to high with commas and no trailing one, such as
// "4,0,7" for three; a count of 0 gives an empty string. Each call moves the shared generator on,
// so adding, dropping or reordering calls changes the rest of the asset.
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
        // Two goals, "a_b/c_d": a is 1 to 10, b is 10 to 55 in steps of 5, c is 20 to 29 and d is
        // 5 to 14, as in "3_25/24_9".
        level.goal_data = std::to_string(1 + small(rng)) + "_" + std::to_string(10 + 5 * small(rng)) + "/" +
                          std::to_string(20 + small(rng)) + "_" + std::to_string(5 + small(rng));
        level.star_point_1 = score(rng);
        level.star_point_2 = level.star_point_1 * 2;
        level.star_point_3 = level.star_point_1 * 3;
        // Odd counts from 15 to 33, so taking 5 off below still leaves at least 10. Three draws in
        // ten give such a value, the others 0.
        level.move = 15 + 2 * small(rng);
        level.moves_crystal = small(rng) < 3 ? level.move - 5 : 0;
        levels.gameRankList.push_back(std::move(level));
    }
    // Both readers expect an array of containers, so the one container is wrapped in brackets.
    return "[" + engine::ToJson(levels) + "]";
}

// main fills these three before a benchmark runs, and the timed code only reads them.
ZipUtil::Bytes g_frame;
std::size_t g_textBytes = 0;
std::string g_text;

// The reader before the one-pass stream: the library's own parse, then the value reader.
engine::JsonResult<std::vector<GameLevelDataContainer>> ReadThroughTheLibrary(std::string_view text) {
    // Exceptions are off: malformed text yields a discarded value, which goes on to the value
    // reader instead of throwing here. The whole tree is built before the first record is read
    // from it.
    engine::Json parsed = engine::Json::parse(text.begin(), text.end(), nullptr, false);
    return engine::FromJsonValue<std::vector<GameLevelDataContainer>>(parsed);
}

// Views the unpacked bytes without a copy, so the result must hold a value and outlive the view;
// callers keep it in a local variable while the text is read.
std::string_view AsText(const engine::BytesResult& bytes) {
    return {reinterpret_cast<const char*>(bytes.value().data()), bytes.value().size()};
}

void BM_DecompressAndReadLevels(benchmark::State& state) {
    std::size_t levels = 0;
    for (auto _ : state) {
        engine::BytesResult text = ZipUtil::DecompressBytes(g_frame, ZipUtil::Content::LevelData);
        if (!text) {
            state.SkipWithError(text.error().c_str());
            return;
        }
        auto container = GameLevelDataContainer::FromArrayText(AsText(text));
        if (!container) {
            state.SkipWithError(container.error().c_str());
            return;
        }
        levels = container.value().gameRankList.size();
        benchmark::DoNotOptimize(container);
    }
    // Throughput counts unpacked text, not frame bytes, so the rates of the codec and of the
    // readers can be set side by side.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * g_textBytes));
    state.counters["levels"] = static_cast<double>(levels);
}
BENCHMARK(BM_DecompressAndReadLevels)->Unit(benchmark::kMillisecond);

// The codec's share alone.
void BM_DecompressOnly(benchmark::State& state) {
    for (auto _ : state) {
        engine::BytesResult text = ZipUtil::DecompressBytes(g_frame, ZipUtil::Content::LevelData);
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * g_textBytes));
}
BENCHMARK(BM_DecompressOnly)->Unit(benchmark::kMillisecond);

// The read alone: the one-pass stream, and the library parser it replaced.
void BM_ReadOnly(benchmark::State& state) {
    for (auto _ : state) {
        auto container = GameLevelDataContainer::FromArrayText(g_text);
        benchmark::DoNotOptimize(container);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * g_textBytes));
}
BENCHMARK(BM_ReadOnly)->Unit(benchmark::kMillisecond);

void BM_ReadOnlyThroughTheLibrary(benchmark::State& state) {
    for (auto _ : state) {
        auto container = ReadThroughTheLibrary(g_text);
        benchmark::DoNotOptimize(container);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * g_textBytes));
}
BENCHMARK(BM_ReadOnlyThroughTheLibrary)->Unit(benchmark::kMillisecond);

// ---- interleaved: bzip2 -dc, our codec and the readers take turns, round after round ----

template <class F>
double SecondsEach(int runs, F&& run) {
    // The steady clock is not moved by changes to the system time. The total is divided by runs,
    // which must be above zero; whatever run returns is ignored.
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i) run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / runs;
}

// Sorts its own copy. For an odd count this is the middle value, index 7 of 15; for an even count
// it is the upper of the two middle ones, and an empty list gives 0.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// One round's times, in seconds per call. bzip2 stays 0 when the tool can't be run, so nothing may
// divide by it without checking first.
struct Round {
    double bzip2 = 0;     // per decode, process start-up taken out
    double decode = 0;    // our codec alone
    double read = 0;      // the one-pass read alone
    double library = 0;   // the library parser's read alone
    double both = 0;      // decompress, then read
};

int RunInterleaved(const std::string& streamPath, const std::string& emptyStreamPath) {
    constexpr int kRounds = 15;
    constexpr int kRuns = 10;
    const std::string decode = "bzip2 -dc '" + streamPath + "' >/dev/null 2>&1";
    const std::string startUp = "bzip2 -dc '" + emptyStreamPath + "' >/dev/null 2>&1";
    // Decoding the empty stream doubles as the test for the tool: a shell that can't find it
    // returns a nonzero status, and the rounds then go on without it.
    bool bzip2 = std::system(startUp.c_str()) == 0;
    std::vector<Round> rounds;
    for (int r = 0; r < kRounds; ++r) {
        Round round;
        if (bzip2) {
            // Both commands pay for the shell and the process, so the difference leaves the
            // decoding: 3 ms for the empty stream and 15 ms for the full one give 12 ms.
            const double base = SecondsEach(kRuns, [&] { return std::system(startUp.c_str()); });
            const double full = SecondsEach(kRuns, [&] { return std::system(decode.c_str()); });
            round.bzip2 = full - base;
        }
        round.decode = SecondsEach(kRuns, [] {
            benchmark::DoNotOptimize(ZipUtil::DecompressBytes(g_frame, ZipUtil::Content::LevelData));
        });
        round.read = SecondsEach(kRuns, [] { benchmark::DoNotOptimize(GameLevelDataContainer::FromArrayText(g_text)); });
        round.library = SecondsEach(kRuns, [] { benchmark::DoNotOptimize(ReadThroughTheLibrary(g_text)); });
        round.both = SecondsEach(kRuns, [] {
            engine::BytesResult text = ZipUtil::DecompressBytes(g_frame, ZipUtil::Content::LevelData);
            benchmark::DoNotOptimize(GameLevelDataContainer::FromArrayText(AsText(text)));
        });
        rounds.push_back(round);
    }
    const auto median = [&](auto field) {
        std::vector<double> values;
        for (const Round& round : rounds) values.push_back(field(round));
        return Median(values);
    };
    const double decodeMs = median([](const Round& x) { return x.decode; }) * 1e3;
    const double readMs = median([](const Round& x) { return x.read; }) * 1e3;
    const double libraryMs = median([](const Round& x) { return x.library; }) * 1e3;
    const double bothMs = median([](const Round& x) { return x.both; }) * 1e3;
    // Ratios are formed inside a round before the median is taken: a round slowed to twice its
    // time, 20 ms and 2 ms in place of 10 and 1, still gives 0.1.
    const double readShare = median([](const Round& x) { return x.read / x.decode; });
    // This one includes the decoding itself, so 1 is taken off when printing: 1.08 shows as 8.0 %.
    const double bothShare = median([](const Round& x) { return x.both / x.decode; });
    std::printf("interleaved, median of %d rounds of %d runs each:\n", kRounds, kRuns);
    std::printf("  our codec %.2f ms, one-pass read %.2f ms, library read %.2f ms, decompress + read %.2f ms\n",
                decodeMs, readMs, libraryMs, bothMs);
    std::printf("  the read adds %.1f %% to our codec (decompress + read: %.1f %%; goal: at most 10 %%)\n",
                readShare * 100, (bothShare - 1) * 100);
    std::printf("  the one-pass read takes %.2fx the library parser's time\n",
                median([](const Round& x) { return x.read / x.library; }));
    if (bzip2) {
        const double bzip2Ms = median([](const Round& x) { return x.bzip2; }) * 1e3;
        std::printf("  bzip2 -dc %.2f ms: the read adds %.1f %% to it; ours/bzip2 %.2f with the read, %.2f codec only\n",
                    bzip2Ms, median([](const Round& x) { return x.read / x.bzip2; }) * 100,
                    median([](const Round& x) { return x.both / x.bzip2; }),
                    median([](const Round& x) { return x.decode / x.bzip2; }));
    } else {
        std::printf("  bzip2 not available: no comparison with it\n");
    }
    return 0;
}

// Drops the length field in front of the frame, leaving the bare BZip2 stream that the
// command-line tool reads; the frame must be at least that long. The file is closed on return, so
// the data is out before a command opens it.
void WriteStream(const std::string& path, const ZipUtil::Bytes& frame) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(frame.data() + ZipUtil::kLengthFieldBytes),
              static_cast<std::streamsize>(frame.size() - ZipUtil::kLengthFieldBytes));
}

} // namespace

int main(int argc, char** argv) {
    g_text = MakeLevelAssetText();
    g_textBytes = g_text.size();
    g_frame = ZipUtil::CompressBytes(ZipUtil::Bytes(g_text.begin(), g_text.end()), 9).value();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("level asset: %d levels, %zu bytes of text, %zu bytes compressed\n", kLevels, g_textBytes,
                g_frame.size());
    const auto folder = std::filesystem::temp_directory_path();
    // The process id keeps the files of two runs at the same time apart.
    const std::string tag = std::to_string(getpid());
    const std::string streamPath = (folder / ("dorvane_level_decode_" + tag + ".bz2")).string();
    const std::string emptyStreamPath = (folder / ("dorvane_level_decode_empty_" + tag + ".bz2")).string();
    WriteStream(streamPath, g_frame);
    // A stream that unpacks to nothing: decoding it costs the start-up and little else.
    WriteStream(emptyStreamPath, ZipUtil::CompressBytes({}, 9).value());
    const int rc = RunInterleaved(streamPath, emptyStreamPath);
    std::filesystem::remove(streamPath);
    std::filesystem::remove(emptyStreamPath);
    return rc;
}
