// Frames of the offscreen software renderer on a busy board: 81 blocks in a 9 x 9 grid,
// 36 pieces flying and turning over it, a top bar with a gauge and a canvas of text whose
// score changes every few frames. Reported as the share of the 16.7 ms frame budget
// (goal: under 25 %, 4 ms a frame), with an empty frame of the same target as baseline.
//
//   render_bench --screenshot=board.png   writes one frame of the busy board and exits
//   render_bench --catalogue=looks.png    writes a sheet of every placeholder look
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Renderers.h"
#include "engine/sdl/PresentationRenderer.h"
#include "engine/sdl/SdlBackend.h"
#include "support/EngineHarness.h"

namespace {

using namespace engine;

constexpr double kBudgetMs = 1000.0 / 60.0;

struct BusyBoard {
    std::vector<GameObject*> flying;
    Text* score = nullptr;
    Image* gauge = nullptr;

    explicit BusyBoard(bool busy) {
        GameObject* cam = GameObject::Create("Main Camera");
        cam->transform().localPosition = {0.f, 0.f, -10.f};
        cam->AddComponent<Camera>()->orthographicSize = 8.f; // nine columns across
        if (!busy) return;
        SortingLayers::SetLayers({"Board", "Effect"});
        for (int col = 0; col < 9; ++col)
            for (int row = 0; row < 9; ++row) {
                const int colour = (col * 7 + row * 3 + (col * row) % 5) % 6;
                const int hint = (col + row) % 11 == 0 ? 1 + (col % 3) : 0;
                const std::string name = "GenericBlock_" + std::to_string(colour * 4 + hint);
                GameObject* o = GameObject::Create(name);
                o->transform().localPosition = {static_cast<float>(col - 4), static_cast<float>(row - 4), 0.f};
                auto* r = o->AddComponent<SpriteRenderer>();
                r->sprite = name;
                r->sortingLayerName = "Board";
                r->sortingOrder = -34 + 2 * row;
            }
        const char* kinds[] = {"RocketBlock_0", "RocketBlock_1", "TNTBlock_0",     "UFOBlock_2",    "BubbleBlock_1",
                               "IceCubeBlock_1", "PopcornBlock_2", "ChocolateBlock_14", "SaltJamBlock_4", "FX_BlockCrushR",
                               "CanBlock_0",    "PumpkinBlock_0"};
        for (int i = 0; i < 36; ++i) {
            const std::string name = kinds[i % 12];
            GameObject* o = GameObject::Create(name);
            auto* r = o->AddComponent<SpriteRenderer>();
            r->sprite = name;
            r->sortingLayerName = "Effect";
            r->sortingOrder = i;
            flying.push_back(o);
        }
        GameObject* canvas = GameObject::CreateUI("Canvas");
        canvas->AddComponent<Canvas>();
        GameObject* bar = GameObject::CreateUI("TopBar", canvas);
        bar->transform().rectData().anchoredPosition = {0.f, 560.f};
        bar->transform().rectData().sizeDelta = {720.f, 160.f};
        bar->AddComponent<Image>()->color = Color::FromBytes(40, 48, 72, 230);
        auto text = [&](const char* name, Vector2 at, Vector2 size, int fontSize, const std::string& s) {
            GameObject* o = GameObject::CreateUI(name, bar);
            o->transform().rectData().anchoredPosition = at;
            o->transform().rectData().sizeDelta = size;
            auto* t = o->AddComponent<Text>();
            t->text = s;
            t->fontSize = fontSize;
            return t;
        };
        text("Level", {-250.f, 30.f}, {200.f, 60.f}, 36, "Level 12");
        text("Moves", {250.f, 30.f}, {200.f, 60.f}, 36, "25 moves");
        score = text("Score", {0.f, 30.f}, {260.f, 60.f}, 44, "0");
        GameObject* goal = GameObject::CreateUI("Goal", canvas);
        goal->transform().rectData().anchoredPosition = {0.f, -560.f};
        goal->transform().rectData().sizeDelta = {640.f, 120.f};
        auto* goalText = goal->AddComponent<Text>();
        goalText->text = "Pop 40 red blocks and break every ice cube to clear the level";
        goalText->fontSize = 30;
        GameObject* g = GameObject::CreateUI("Gauge", bar);
        g->transform().rectData().anchoredPosition = {0.f, -45.f};
        g->transform().rectData().sizeDelta = {600.f, 24.f};
        gauge = g->AddComponent<Image>();
        gauge->color = Color::FromBytes(250, 200, 60);
        gauge->filled = true;
    }

    void Animate(int frame) {
        const float t = static_cast<float>(frame) / 60.f;
        for (std::size_t i = 0; i < flying.size(); ++i) {
            const float phase = static_cast<float>(i) * 0.7f;
            auto& tr = flying[i]->transform();
            tr.localPosition = {3.5f * std::sin(t * 0.9f + phase), 3.5f * std::cos(t * 1.3f + phase * 1.7f), 0.f};
            tr.localRotationZ = (i % 3 == 0) ? std::fmod(t * 90.f + phase * 50.f, 360.f) : 0.f;
        }
        if (score && frame % 6 == 0) score->text = std::to_string(frame * 20);
        if (gauge) gauge->fillAmount = std::fmod(t * 0.2f, 1.f);
    }
};

SdlBackendOptions Offscreen(int w, int h) {
    SdlBackendOptions o;
    o.mode = SdlBackendOptions::Mode::Offscreen;
    o.width = w;
    o.height = h;
    o.audio = false;
    return o;
}

void BM_Frame(benchmark::State& state) {
    const bool busy = state.range(0) != 0;
    const int w = static_cast<int>(state.range(1));
    const int h = static_cast<int>(state.range(2));
    testing_support::EngineHarness harness;
    SdlBackend backend(harness.engine(), Offscreen(w, h));
    if (!backend.ok()) {
        state.SkipWithError(backend.error().c_str());
        return;
    }
    BusyBoard board(busy);
    int frame = 0;
    harness.StepFrames(3); // textures made before timing
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        board.Animate(++frame);
        harness.StepFrame();
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() /
        static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["ms_per_frame"] = ms;
    state.counters["fps"] = 1000.0 / ms;
    state.counters["budget_used_pct"] = 100.0 * ms / kBudgetMs;
    state.SetLabel(std::string(busy ? "busy board " : "empty frame ") + std::to_string(w) + "x" + std::to_string(h));
}

// Baseline first: the same target with nothing on it.
BENCHMARK(BM_Frame)
    ->Args({0, 540, 960})
    ->Args({1, 540, 960})
    ->Args({0, 720, 1280})
    ->Args({1, 720, 1280})
    ->Unit(benchmark::kMillisecond);

int WriteScreenshot(const char* file) {
    testing_support::EngineHarness harness;
    SdlBackend backend(harness.engine(), Offscreen(540, 960));
    if (!backend.ok()) return 1;
    BusyBoard board(true);
    for (int frame = 1; frame <= 45; ++frame) {
        board.Animate(frame);
        harness.StepFrame();
    }
    backend.RequestScreenshot(file);
    harness.StepFrame();
    if (!backend.lastScreenshotStatus().ok() || !backend.lastScreenshot()) return 1;
    std::printf("screenshot: %s\n", file);
    return 0;
}

// Every rule of the placeholder table once, labelled, at the design resolution.
int WriteCatalogue(const char* file) {
    testing_support::EngineHarness harness;
    SdlBackend backend(harness.engine(), Offscreen(720, 1280));
    if (!backend.ok()) return 1;
    BusyBoard camera(false);
    GameObject* canvas = GameObject::CreateUI("Canvas");
    canvas->AddComponent<Canvas>();
    const auto& names = backend.presentation()->sprites().art().examples();
    constexpr int kColumns = 6;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const int col = static_cast<int>(i) % kColumns;
        const int row = static_cast<int>(i) / kColumns;
        const float x = -3.75f + 1.5f * static_cast<float>(col);
        const float y = 7.2f - 1.2f * static_cast<float>(row);
        GameObject* o = GameObject::Create(names[i]);
        o->transform().localPosition = {x, y, 0.f};
        o->transform().localScale = {0.75f, 0.75f, 1.f};
        o->AddComponent<SpriteRenderer>()->sprite = names[i];
        GameObject* label = GameObject::CreateUI("Label", canvas);
        label->transform().rectData().anchoredPosition = {x * 80.f, y * 80.f - 40.f};
        label->transform().rectData().sizeDelta = {118.f, 20.f};
        auto* t = label->AddComponent<Text>();
        t->text = names[i];
        t->fontSize = 13;
    }
    harness.StepFrames(2);
    backend.RequestScreenshot(file);
    harness.StepFrame();
    if (!backend.lastScreenshotStatus().ok() || !backend.lastScreenshot()) return 1;
    std::printf("catalogue: %s\n", file);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--screenshot=", 13) == 0) return WriteScreenshot(argv[i] + 13);
        else if (std::strncmp(argv[i], "--catalogue=", 12) == 0) return WriteCatalogue(argv[i] + 12);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
