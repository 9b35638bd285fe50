// Reading the server's level list (a ~1 MB top-level array) into records, against python's
// json.load on the same file and against the library parser the reader replaced, measured in
// the same run. Then hostile documents of outside data, read or refused: a settings file of
// 200,000 keys and a level asset whose container is an object of 300,000 keys.
#include "engine/Json.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/ZipUtil.h"
#include "core/records/LevelRecords.h"
#include "engine/Debug.h"
#include "engine/Settings.h"

namespace {

// Each key that MakeLevelList writes has a field of the same name here, listed again in
// DORVANE_RECORD. The macro marks crystal_moves with JsonNumericString because its number arrives
// in quotes, while the other int fields arrive as plain JSON numbers.
struct LevelRecord {
    int gid = 0;
    int mode = 0;
    std::string block_data;
    std::string cover_data;
    std::string drop_data;
    std::string drop_rate;
    int goal_type = 0;
    std::string goal_value;
    int star_point_1 = 0;
    int star_point_2 = 0;
    int star_point_3 = 0;
    int moves = 0;
    int crystal_moves = 0;
    DORVANE_RECORD(LevelRecord, gid, mode, block_data, cover_data, drop_data, drop_rate, goal_type, goal_value,
                   star_point_1, star_point_2, star_point_3, moves, (crystal_moves, engine::JsonNumericString))
};

// MakeLevelList adds whole levels until its running size reaches this, so the text ends up to one
// level longer than 1,048,576 bytes.
constexpr std::size_t kTargetBytes = 1 << 20;

// Both bounds are inclusive. The distribution draws int because the standard does not allow char
// as its type; the cast back is lossless, since each draw lies between two chars.
std::string Digits(std::mt19937& rng, std::size_t n, char first, char last) {
    std::uniform_int_distribution<int> pick(first, last);
    std::string s(n, ' ');
    for (char& c : s) c = static_cast<char>(pick(rng));
    return s;
}

// Values run from 0 to max inclusive. The comma goes before every value but the first, so there is
// none at the end, and a count of 0 gives an empty string.
std::string CommaList(std::mt19937& rng, int count, int max) {
    std::uniform_int_distribution<int> pick(0, max);
    std::string s;
    for (int i = 0; i < count; ++i) {
        if (i) s += ',';
        s += std::to_string(pick(rng));
    }
    return s;
}

// Same seed, same file, every run.
std::string MakeLevelList() {
    // All fields draw from this one generator in turn, so adding, removing or reordering a draw
    // changes every value after it, and figures from before and after such a change come from
    // different files.
    std::mt19937 rng(20240601u);
    std::uniform_int_distribution<int> small(0, 9);
    std::uniform_int_distribution<int> score(1000, 90000);
    engine::Json list = engine::Json::array();
    // Starts at 2 for the array's brackets; each level then adds its own length and one comma. Two
    // levels of 500 bytes count as 2 + 501 + 501 = 1,004, one more than the real 1,003, as the
    // last level has no comma after it.
    std::size_t size = 2;
    for (int gid = 1; size < kTargetBytes; ++gid) {
        engine::Json level = engine::Json::object();
        level["gid"] = gid;
        level["mode"] = small(rng) % 3;
        level["block_data"] = Digits(rng, 160, '0', '9');
        level["cover_data"] = Digits(rng, 81, '0', '3');
        level["drop_data"] = CommaList(rng, 6, 8);
        level["drop_rate"] = CommaList(rng, 6, 40);
        level["goal_type"] = small(rng);
        level["goal_value"] = CommaList(rng, 3, 60);
        // The three star scores rise in step: a draw of 1,000 gives 1,000, 2,000 and 3,000. The
        // largest possible, 90,000 * 3 = 270,000, fits easily in an int.
        int s1 = score(rng);
        level["star_point_1"] = s1;
        level["star_point_2"] = s1 * 2;
        level["star_point_3"] = s1 * 3;
        level["moves"] = 15 + small(rng) * 3;
        level["crystal_moves"] = std::to_string(small(rng));  // the server sends this one as text
        // Has to come before the push_back, which moves the level out and leaves nothing to
        // measure.
        size += level.dump().size() + 1;
        list.push_back(std::move(level));
    }
    return list.dump();
}

// Set by main before any benchmark runs, except g_our_mbps, which BM_ReadLevels leaves behind for
// main's closing summary. A g_python_mbps of 0 means there is no python figure, and the ratio is
// then left out.
std::string g_path;
std::size_t g_bytes = 0;
double g_python_mbps = 0;
double g_our_mbps = 0;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Wall time for `runs` runs of the command one after another, shell and process start-up included.
// The first run that exits with a non-zero status ends it with -1, which no real duration can be.
double Seconds(const std::string& command, int runs) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i) {
        if (std::system(command.c_str()) != 0) return -1;
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// python's json.load throughput in MB/s. Each process loads the file several times; the same
// process count that only imports json is subtracted to take out interpreter start-up.
double MeasurePython() {
    constexpr int kProcesses = 10;
    constexpr int kLoadsPerProcess = 10;
    // The \n puts a real line break inside the quoted program: python does not accept a for
    // statement after an import on the same line. The path goes in as an argument and is read from
    // sys.argv[1].
    const std::string load = "python3 -c 'import json,sys\nfor _ in range(" + std::to_string(kLoadsPerProcess) +
                             "): json.load(open(sys.argv[1]))' '" + g_path + "' >/dev/null 2>&1";
    // Takes the same path argument, though it never opens it, so the two commands differ in the
    // program text alone.
    const std::string base = "python3 -c 'import json,sys' '" + g_path + "' >/dev/null 2>&1";
    double best = 0;
    for (int rep = 0; rep < 3; ++rep) {
        double base_s = Seconds(base, kProcesses);
        double load_s = Seconds(load, kProcesses);
        if (base_s < 0 || load_s < 0) return 0;
        double parse_s = load_s - base_s;
        // Noise can make the loading runs come out no slower than the bare ones; such a repetition
        // is dropped, as it would give an infinite or negative speed.
        if (parse_s <= 0) continue;
        // One repetition parses the file 10 * 10 = 100 times. For a file of 1,050,000 bytes and
        // 1.0 s left after the subtraction, that is 105 MB/s. The fastest of the three repetitions
        // counts, being the one least disturbed by other work.
        double mbps = static_cast<double>(g_bytes) * kProcesses * kLoadsPerProcess / parse_s / 1e6;
        if (mbps > best) best = mbps;
    }
    return best;
}

// Reading the file is inside the timed loop because python's figure includes opening and reading
// it too. The function keeps its own wall clock around the loop to work out g_our_mbps. The
// library may call it several times with growing iteration counts; each call overwrites the
// figure, so the last one stands.
void BM_ReadLevels(benchmark::State& state) {
    std::size_t count = 0;
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        std::string text = ReadFile(g_path);
        auto levels = engine::FromJsonArray<LevelRecord>(text);
        if (!levels.ok()) {
            // SkipWithError does not leave the loop by itself, hence the return; g_our_mbps then
            // keeps its earlier value.
            state.SkipWithError(levels.error().c_str());
            return;
        }
        count = levels.value().size();
        benchmark::DoNotOptimize(levels);
    }
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * g_bytes));
    g_our_mbps = static_cast<double>(state.iterations() * g_bytes) / seconds / 1e6;
    state.counters["records"] = static_cast<double>(count);
    state.counters["MB_per_s"] = g_our_mbps;
    if (g_python_mbps > 0) {
        state.counters["python_MB_per_s"] = g_python_mbps;
        state.counters["ratio_vs_python"] = g_our_mbps / g_python_mbps;
    }
}
BENCHMARK(BM_ReadLevels)->Unit(benchmark::kMillisecond);

// The same read as it was: the library's own parse into a value, then the value reader.
void BM_ReadLevelsThroughTheLibrary(benchmark::State& state) {
    for (auto _ : state) {
        std::string text = ReadFile(g_path);
        // The last argument turns exceptions off, so malformed text would give a discarded value
        // instead of a throw.
        engine::Json parsed = engine::Json::parse(text, nullptr, false);
        auto levels = engine::FromJsonValue<std::vector<LevelRecord>>(parsed);
        benchmark::DoNotOptimize(levels);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * g_bytes));
}
BENCHMARK(BM_ReadLevelsThroughTheLibrary)->Unit(benchmark::kMillisecond);

// The share of the read spent building the value, before any record is filled.
void BM_ParseOnly(benchmark::State& state) {
    // Read once, outside the loop, so this figure has no file access in it, unlike that of
    // BM_ReadLevels.
    const std::string text = ReadFile(g_path);
    for (auto _ : state) {
        auto value = engine::ParseJson(text);
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseOnly)->Unit(benchmark::kMillisecond);

void BM_WriteLevels(benchmark::State& state) {
    const auto levels = engine::FromJsonArray<LevelRecord>(ReadFile(g_path)).value();
    // The throughput is based on the bytes ToJson produces, not on the input file's size, since
    // the two texts need not be equally long.
    std::size_t written = 0;
    for (auto _ : state) {
        std::string text = engine::ToJson(levels);
        written = text.size();
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * written));
}
BENCHMARK(BM_WriteLevels)->Unit(benchmark::kMillisecond);

// ---- hostile documents ----

std::string WideObject(int keys, bool strings) {
    // Every pair ends in a comma and the last one is overwritten by the closing brace: 2 keys with
    // strings give {"k0":"v","k1":"v"}. Needs at least one key, because with none the opening
    // brace would be the character replaced.
    std::string text = "{";
    for (int i = 0; i < keys; ++i) text += "\"k" + std::to_string(i) + (strings ? "\":\"v\"," : "\":0,");
    text.back() = '}';
    return text;
}

// Filled by main before the benchmarks run. g_wideAssetText holds the asset's length before
// compression and serves the printed summary.
std::string g_settingsPath;
std::string g_wideSettings;
ZipUtil::Bytes g_wideAsset;
std::size_t g_wideAssetText = 0;

// The settings file as the game loads it at start: refused by its size.
void BM_Settings200kKeys(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(engine::Settings::LoadFile(g_settingsPath));
}
BENCHMARK(BM_Settings200kKeys)->Unit(benchmark::kMillisecond);

// The same text parsed under the default budget: read, in one pass.
void BM_Settings200kKeysParsed(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(engine::ParseJson(g_wideSettings));
}
BENCHMARK(BM_Settings200kKeysParsed)->Unit(benchmark::kMillisecond);

// The built-in level asset's path: decompress within the level data's cap, then read.
bool ReadWideAsset() {
    // Looked up on every call, so main can change the setting between measurements and send the
    // same function down the other path. The one cap bounds both the decompressed bytes and the
    // JSON budget.
    const std::size_t cap = ZipUtil::MaxDecompressedBytes(ZipUtil::Content::LevelData);
    engine::BytesResult text = ZipUtil::DecompressBytes(g_wideAsset, cap);
    if (!text) return false;
    // The reader gets a pointer and length into text's bytes, so text has to stay alive until the
    // call returns. A false result can come from either stage, decompression or reading.
    auto levels = GameLevelDataContainer::FromArrayText(
        {reinterpret_cast<const char*>(text.value().data()), text.value().size()}, engine::JsonBudget::ForBytes(cap));
    return levels.ok();
}

void BM_LevelAsset300kKeys(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(ReadWideAsset());
}
BENCHMARK(BM_LevelAsset300kKeys)->Unit(benchmark::kMillisecond);

// The fastest of `runs` calls, in milliseconds: times of 12, 9 and 11 give 9. The first call
// always sets best, otherwise the initial 0 would win every comparison.
template <class F>
double BestMs(int runs, F&& run) {
    double best = 0;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run();
        const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        if (i == 0 || ms < best) best = ms;
    }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    engine::Debug::SetConsoleOutput(false);
    g_wideSettings = WideObject(200'000, true);
    // The process id in the name keeps two benches running at once from overwriting each other's
    // files.
    g_settingsPath = (std::filesystem::temp_directory_path() /
                      ("dorvane_json_bench_settings_" + std::to_string(getpid()) + ".json"))
                         .string();
    {
        // The enclosing block closes the stream, which flushes the text to disk before anything
        // loads the file.
        std::ofstream out(g_settingsPath, std::ios::binary);
        out << g_wideSettings;
    }
    // An array holding a single object, 3,488,893 bytes in all: the width is in the keys, not in
    // the number of levels.
    const std::string wideAsset = "[" + WideObject(300'000, false) + "]";
    g_wideAssetText = wideAsset.size();
    g_wideAsset = ZipUtil::CompressBytes(ZipUtil::Bytes(wideAsset.begin(), wideAsset.end()), 9).value();

    const std::string text = MakeLevelList();
    g_bytes = text.size();
    g_path = (std::filesystem::temp_directory_path() /
              ("dorvane_json_bench_" + std::to_string(getpid()) + ".json"))
                 .string();
    {
        std::ofstream out(g_path, std::ios::binary);
        out << text;
    }
    // Has to run before the benchmarks, as BM_ReadLevels puts the ratio into its counters. It
    // starts up to 60 python processes, whichever benchmarks are selected.
    g_python_mbps = MeasurePython();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("level list: %zu bytes\n", g_bytes);
    if (g_python_mbps > 0) {
        // If a filter on the command line leaves BM_ReadLevels out, our speed and the ratio are
        // still 0 here.
        std::printf("record read: %.1f MB/s, python json.load: %.1f MB/s, ratio %.2f\n", g_our_mbps, g_python_mbps,
                    g_our_mbps / g_python_mbps);
    } else {
        std::printf("record read: %.1f MB/s (python3 not available, no ratio)\n", g_our_mbps);
    }
    // The outcome comes from a call of its own, because BestMs discards what its function returns.
    const bool settingsRead = engine::Settings::LoadFile(g_settingsPath);
    const double settingsMs = BestMs(5, [] { engine::Settings::LoadFile(g_settingsPath); });
    const double settingsParsedMs = BestMs(5, [] { engine::ParseJson(g_wideSettings); });
    const bool assetRead = ReadWideAsset();
    const double assetMs = BestMs(5, [] { ReadWideAsset(); });
    // With the level data's cap raised so that the asset is decompressed and read in full.
    engine::Settings::Set(ZipUtil::kLevelDataCapSetting, std::to_string(8 << 20));
    // Comes after the measurements under the normal cap, since the raised setting stays in force
    // until ResetForTest. The new cap of 8,388,608 bytes leaves room for the 3,488,893 bytes of
    // text.
    const bool raisedRead = ReadWideAsset();
    const double raisedMs = BestMs(5, [] { ReadWideAsset(); });
    // Decompression alone under the same 8 MiB; the rest of raisedMs is roughly the cost of
    // reading the JSON.
    const double decodeMs = BestMs(5, [] { ZipUtil::DecompressBytes(g_wideAsset, std::size_t{8} << 20); });
    engine::Settings::ResetForTest();
    std::printf("settings of 200,000 keys (%zu bytes): %s in %.2f ms (goal: under 50 ms)\n", g_wideSettings.size(),
                settingsRead ? "read" : "refused", settingsMs);
    std::printf("  the same text as a value without the file's limit, for comparison: %.2f ms\n", settingsParsedMs);
    std::printf("level asset of 300,000 keys (%zu bytes of text, %zu compressed): %s in %.2f ms (goal: under 50 ms)\n",
                g_wideAssetText, g_wideAsset.size(), assetRead ? "read" : "refused", assetMs);
    std::printf("  with the cap raised to 8 MiB: %s in %.2f ms, of which decompression %.2f ms\n",
                raisedRead ? "read" : "refused", raisedMs, decodeMs);
    std::filesystem::remove(g_path);
    std::filesystem::remove(g_settingsPath);
    return 0;
}
