// Frames of the offscreen software renderer on a busy board: 81 blocks in a 9 x 9 grid,
// 36 pieces flying and turning over it, a top bar with a gauge and a canvas of text whose
// score changes every few frames; and the play scene itself on a crowded level (covers,
// specials, obstacles, the whole HUD), tapped every third of a second so blocks pop, fall
// and refill. Reported as the share of the 16.7 ms frame budget (goal: under 25 %, 4 ms a
// frame), with an empty frame of the same target as baseline.
//
//   render_bench --screenshot=board.png      writes one frame of the busy board and exits
//   render_bench --play-screenshot=play.png  writes the play scene in the middle of a cascade
//   render_bench --catalogue=looks.png       writes a sheet of every placeholder look
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "board/IngameMapManager.h"
#include "core/GAME_STATIC_VARS.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/Singleton.h"
#include "core/records/LevelRecords.h"
#include "economy/LifeManager.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Renderers.h"
#include "engine/sdl/PresentationRenderer.h"
#include "engine/sdl/SdlBackend.h"
#include "session/GamePlayScene.h"
#include "session/IngameStateManager.h"
#include "support/EngineHarness.h"
#include "support/ScriptedSocialNetwork.h"

namespace {

using namespace engine;

// One frame at 60 a second, about 16.67 ms; a frame of 4 ms therefore shows as 24 % used.
constexpr double kBudgetMs = 1000.0 / 60.0;

// Builds its scene in the constructor and keeps plain pointers to the parts that move, without
// deleting them. With busy false the pointers stay null and the list empty, so Animate changes
// nothing.
struct BusyBoard {
    std::vector<GameObject*> flying;
    Text* score = nullptr;
    Image* gauge = nullptr;

    explicit BusyBoard(bool busy) {
        GameObject* cam = GameObject::Create("Main Camera");
        cam->transform().localPosition = {0.f, 0.f, -10.f};
        // Half the view's height in units: 16 units high, and 16 * 540 / 960 = 9 wide at these
        // portrait targets. The catalogue's layout counts on the same scale.
        cam->AddComponent<Camera>()->orthographicSize = 8.f; // nine columns across
        if (!busy) return;
        SortingLayers::SetLayers({"Board", "Effect"});
        for (int col = 0; col < 9; ++col)
            for (int row = 0; row < 9; ++row) {
                // A fixed mix of the six colours, four sprite numbers to a colour. Column 4, row 7
                // gives 28 + 21 + 3 = 52, colour 4; 4 + 7 = 11 makes the hint 1 + 1 = 2, so the
                // name ends in 4 * 4 + 2 = 18.
                const int colour = (col * 7 + row * 3 + (col * row) % 5) % 6;
                const int hint = (col + row) % 11 == 0 ? 1 + (col % 3) : 0;
                const std::string name = "GenericBlock_" + std::to_string(colour * 4 + hint);
                GameObject* o = GameObject::Create(name);
                o->transform().localPosition = {static_cast<float>(col - 4), static_cast<float>(row - 4), 0.f};
                auto* r = o->AddComponent<SpriteRenderer>();
                r->sprite = name;
                r->sortingLayerName = "Board";
                // From -34 in row 0 to -18 in row 8, so a higher row is drawn over the one beneath
                // it.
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
        // Centred at 560 and 160 high, the bar runs from 480 to 640, the top edge of a canvas 1280
        // high; the goal text sits at the same distance below the middle.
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

    // Everything follows from the frame number, not from a clock, so a given run of frames draws
    // the same pictures on a slow machine and a fast one.
    void Animate(int frame) {
        const float t = static_cast<float>(frame) / 60.f;
        for (std::size_t i = 0; i < flying.size(); ++i) {
            // The phase sets the pieces apart on their paths. Every third one, 12 of 36, also
            // turns at 90 degrees a second: piece 3 has phase 2.1, starts at 105 degrees and
            // stands at 195 after 60 frames.
            const float phase = static_cast<float>(i) * 0.7f;
            auto& tr = flying[i]->transform();
            tr.localPosition = {3.5f * std::sin(t * 0.9f + phase), 3.5f * std::cos(t * 1.3f + phase * 1.7f), 0.f};
            tr.localRotationZ = (i % 3 == 0) ? std::fmod(t * 90.f + phase * 50.f, 360.f) : 0.f;
        }
        // The string changes on one frame in six, to 120 at frame 6. The gauge fills in 300
        // frames, then starts again.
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
    // The backend and the board work on the harness's engine, so the harness is declared first and
    // destroyed last.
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

// A crowded level: every colour, rockets, TNT and a UFO, popcorn, chocolate, salt jam and
// dome plates, ice and bubbles over a third of the board.
GameInfo_Json CrowdedLevel() {
    GameInfo_Json record;
    record.gid = 1;
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 9; ++y) {
            // Columns are the outer loop, so a cell's number is x * 9 + y and 40 is the centre. At
            // x 3, y 2 this gives (1 + 2 + 0) % 6 + 1, "b4".
            std::string code = "b" + std::to_string((x / 2 + y + (x * y) % 3) % 6 + 1);
            const int cell = x * 9 + y;
            // The tests run in order and the last match wins: cell 20 first becomes "srv" and then
            // "oc3", while 3, 37 and 71 stay "srh" and 54 stays "srv".
            if (cell % 17 == 3) code = (cell % 2) ? "srh" : "srv";
            if (cell == 40) code = "st";
            if (cell == 58) code = "su2";
            if (cell == 10 || cell == 70) code = "opc2";
            if (cell == 20 || cell == 60) code = "oc3";
            if (cell == 30 || cell == 50) code = "ojb1";
            if (cell == 8 || cell == 80) code = "odp";
            record.block_data += code + "/";
            // Ice goes in rows 0 to 2 and on plain blocks only, whose codes alone start with b.
            // Bubbles go in rows 6 to 8 on whatever is there: cell 60, at x 6 and y 6, holds "oc3"
            // and gets one.
            if (y < 3 && code[0] == 'b' && (x + y) % 2 == 0)
                record.block_cover_data += std::to_string(x) + "_" + std::to_string(y) + "_oic/";
            else if (y > 5 && (x + y) % 3 == 0)
                record.block_cover_data += std::to_string(x) + "_" + std::to_string(y) + "_obu/";
        }
    record.goal_data = "b1_60/oic_12/obu_10/";
    for (int x = 0; x < 9; ++x) record.drop_rate += std::string(x ? "|" : "") + "b1_1/b2_1/b3_1/b4_1/b5_1/b6_1/";
    record.star_point_1 = 5000;
    record.star_point_2 = 10000;
    record.star_point_3 = 15000;
    // Far more than the 45 taps of the timed run, so the moves don't run out midway.
    record.move = 999;
    return record;
}

// The play scene on the crowded level, in play.
struct PlayScene {
    // Declared first, so it is destroyed last and is still there while the destructor resets the
    // singletons.
    testing_support::ScopedSocialNetwork sdk;
    testing_support::EngineHarness& h;
    bool ok = false;

    explicit PlayScene(testing_support::EngineHarness& harness) : h(harness) {
        // Clears what an earlier scene left behind. It must come before the lines that fill the
        // managers, since it would wipe what they set.
        ResetSingletonsForTest();
        GameGlobalData::ResetForTest();
        GAME_STATIC_VARS::ResetForTest();
        sdk->Init([] {}, [](bool) {});
        GameDataManager::Instance()->gameDataContainer.emplace();
        LifeManager::Instance()->life = 3;
        GamePlayScene::UseLevelRecord(CrowdedLevel());
        GameGlobalData::NowPlayLevel = 1;
        h.LoadScene(GamePlayScene::kSceneName, GamePlayScene::Build);
        // Steps at most 300 frames, 5 s at 60 a second, and stops at the first one in play. The
        // manager may not exist yet, hence the null test. At the limit ok stays false and the
        // callers give up.
        for (int i = 0; i < 300 && !ok; ++i) {
            h.StepFrame();
            const IngameStateManager* state = IngameStateManager::Instance();
            ok = state && state->GetGameState() == IngameStateManager::GAME_STATE::PLAY;
        }
    }
    ~PlayScene() {
        GamePlayScene::ClearLevelRecord();
        ResetSingletonsForTest();
        GameGlobalData::ResetForTest();
    }

    // One frame; every 20th presses on a cell that walks the board, the next releases.
    void Frame(int frame) {
        // Press and release share a cell, since 20 / 20 and 21 / 20 are both 1: cell 7, column 0,
        // row 7. The next tap goes to cell 14. 7 and 81 have no common factor, so 81 taps touch
        // every cell before one repeats.
        const int cell = (frame / 20 * 7) % 81;
        const Vector2 at =
            Camera::main()->WorldToScreenPoint(IngameMapManager::CellPosition(cell / 9, cell % 9)).xy();
        if (frame % 20 == 0) h.PointerDown(at);
        else if (frame % 20 == 1) h.PointerUp(at);
        else h.StepFrame();
    }
};

void BM_PlayScene(benchmark::State& state) {
    const int w = static_cast<int>(state.range(0));
    const int h = static_cast<int>(state.range(1));
    testing_support::EngineHarness harness;
    // 0 x 0: no backend, the game's own share of the frame.
    std::optional<SdlBackend> backend;
    if (w > 0) {
        backend.emplace(harness.engine(), Offscreen(w, h));
        if (!backend->ok()) {
            state.SkipWithError(backend->error().c_str());
            return;
        }
    }
    PlayScene play(harness);
    if (!play.ok) {
        state.SkipWithError("the crowded level did not come into play");
        return;
    }
    // Counts from 1, so the 900 iterations press at frames 20, 40 and so on up to 900, 45 times.
    int frame = 0;
    int sprites = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        play.Frame(++frame);
        if (backend) sprites += backend->presentation()->stats().sprites;
    }
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() /
        static_cast<double>(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["ms_per_frame"] = ms;
    state.counters["fps"] = 1000.0 / ms;
    state.counters["budget_used_pct"] = 100.0 * ms / kBudgetMs;
    state.counters["sprites"] = static_cast<double>(sprites) / static_cast<double>(std::max(1, frame));
    state.SetLabel(w > 0 ? "play scene " + std::to_string(w) + "x" + std::to_string(h) : "play scene, not drawn");
}

// A fixed run: 15 s of play, 45 taps, the same frames every time.
BENCHMARK(BM_PlayScene)->Args({0, 0})->Args({540, 960})->Args({720, 1280})->Iterations(900)->Unit(benchmark::kMillisecond);

int WritePlayScreenshot(const char* file) {
    testing_support::EngineHarness harness;
    SdlBackend backend(harness.engine(), Offscreen(540, 960));
    if (!backend.ok()) return 1;
    PlayScene play(harness);
    if (!play.ok) return 1;
    // Taps until one pops a group, then a few frames into its fall and refill.
    const IngameStateManager* state = IngameStateManager::Instance();
    // The count before the first tap. The loop ends once it has changed and frame % 20 is 1, so
    // the pointer is up again: a change seen at frame 21 stops there at once, one seen at 22 runs
    // on to 41. After 600 frames the picture is taken anyway.
    const int moves = state->GetMoveCount();
    int frame = 0;
    while (frame < 600 && (state->GetMoveCount() == moves || frame % 20 != 1)) play.Frame(++frame);
    // No tap falls within these: from frame 21 they are 22 to 30.
    for (int i = 0; i < 9; ++i) play.Frame(++frame);
    // Only asks for the picture; it is made with the next frame, so the status is read after
    // StepFrame.
    backend.RequestScreenshot(file);
    harness.StepFrame();
    if (!backend.lastScreenshotStatus().ok() || !backend.lastScreenshot()) return 1;
    std::printf("screenshot: %s\n", file);
    return 0;
}

int WriteScreenshot(const char* file) {
    testing_support::EngineHarness harness;
    SdlBackend backend(harness.engine(), Offscreen(540, 960));
    if (!backend.ok()) return 1;
    BusyBoard board(true);
    // 45 frames put the scene at 0.75 s: the score reads 840, set at frame 42, and the gauge is 15
    // % full.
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
        // Six columns from -3.75 to 3.75, and rows 1.2 apart from 7.2 down. Row 12 lies at -7.2,
        // so 13 rows, or 78 looks, fit the view of 16 units.
        const float x = -3.75f + 1.5f * static_cast<float>(col);
        const float y = 7.2f - 1.2f * static_cast<float>(row);
        GameObject* o = GameObject::Create(names[i]);
        o->transform().localPosition = {x, y, 0.f};
        o->transform().localScale = {0.75f, 0.75f, 1.f};
        o->AddComponent<SpriteRenderer>()->sprite = names[i];
        GameObject* label = GameObject::CreateUI("Label", canvas);
        // 1280 pixels over 16 units make 80 to a unit, so the label sits half a unit under its
        // sprite: the first at -300, 536. The width of 118 stays inside the column pitch of 120.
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
    // The first picture option found ends the program before the benchmark library sees the
    // arguments. Each length must equal that of its prefix, as it also marks where the file name
    // starts.
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--screenshot=", 13) == 0) return WriteScreenshot(argv[i] + 13);
        else if (std::strncmp(argv[i], "--catalogue=", 12) == 0) return WriteCatalogue(argv[i] + 12);
        else if (std::strncmp(argv[i], "--play-screenshot=", 18) == 0) return WritePlayScreenshot(argv[i] + 18);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
