// Dorvane: command line, settings, backend choice and the first scene (boot, or a level).
#include <CLI/CLI.hpp>

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/AutoPlayDriver.h"
#include "app/EmbeddedServer.h"
#include "app/GameWiring.h"
#include "app/LoopRun.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/Version_PL.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/Time.h"
#include "engine/FileSystem.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Settings.h"
#include "engine/StringFormat.h"
#include "engine/image/ImageCodec.h"
#include "engine/sdl/SdlBackend.h"
#include "gameserver/GameServer.h" // the embedded server lives to the end of main
#include "session/DevTestScene.h"
#include "session/GamePlayScene.h"
#include "title/GameStart.h"
#include "title/InputScript.h"

namespace {

struct Options {
    bool headless = false;
    std::string dataDir;
    std::string settingsFile;
    std::optional<std::uint64_t> seed;
    std::optional<double> quitAfter; // none: the boot scene's second headless, no limit in the window
    bool dev = false;
    bool offscreen = false;
    double screenshotAfter = -1.0;
    std::string screenshot;
    int level = 0; // 0: the boot scene
    bool autoplay = false;
    std::string script;
    bool testScene = false;                 // developer: the test scene
    std::optional<int> capture;             // developer: the level capture walk, after this level
    std::string dataFolderProblem;          // why nothing can be saved, told at start in the window
};

// Where the bot's run of a level leaves its pictures: every fifth move and the end.
struct AutoplayShots {
    engine::SdlBackend* backend = nullptr;
    std::filesystem::path folder;
    int written = 0;

    void Take(const std::string& name) {
        if (!backend) return;
        const std::filesystem::path file = folder / name;
        backend->RequestScreenshot(file);
        std::cout << "screenshot: " << file.string() << std::endl;
        ++written;
    }
};
AutoplayShots autoplayShots;

// The bot plays the level; it quits the game a moment after the level is decided.
void AddAutoplayer(std::uint64_t seed) {
    auto* driver = engine::GameObject::Create("AutoPlayDriver")->AddComponent<autoplay::AutoPlayDriver>();
    driver->Seed(static_cast<std::uint32_t>(seed));
    driver->onMove = [](int movesUsed) {
        if (movesUsed % 5 == 0) autoplayShots.Take(engine::Format("autoplay-move-{0:D2}.png", movesUsed));
    };
    driver->onFinished = [](const std::string& decision) {
        engine::Debug::Log("[Dorvane] the autoplayer's level ended: " + decision);
        autoplayShots.Take("autoplay-end.png"); // drawn at the end of this frame, the last one
        engine::Application::Quit();
    };
}

// The whole loop from the boot scene: a bot in every level, a picture of every scene.
void AddLoopRunner(std::uint64_t seed) {
    autoplay::LoopRun* run = autoplay::LoopRun::Launch(static_cast<std::uint32_t>(seed));
    run->onScreenshot = [](const std::string& name) { autoplayShots.Take(name); };
    run->onFinished = [](const std::string& why) {
        engine::Debug::Log("[Dorvane] the loop ended: " + why);
        engine::Application::Quit();
    };
}

// Offscreen with nothing else asked: long enough for a level's goal slide to hand over to play.
constexpr double kDefaultScreenshotAfter = 4.0;
// The longest an autoplayed level, or the whole autoplayed loop, may run before the game stops it.
constexpr double kAutoplayLimit = 300.0;
constexpr double kLoopLimit = 900.0;
// The level capture ends the run itself; this only stops a walk that hangs.
constexpr double kCaptureLimit = 3600.0;

// The window (or, without a display, the offscreen target). Offscreen with nothing else
// asked, it runs a few seconds, writes a screenshot and says where.
int RunWindowed(engine::Engine& e, const Options& options) {
    engine::SdlBackendOptions backendOptions;
    if (options.offscreen) backendOptions.mode = engine::SdlBackendOptions::Mode::Offscreen;
    engine::SdlBackend backend(e, backendOptions);
    if (!backend.ok()) {
        engine::Debug::LogError("[Dorvane] no display backend: " + backend.error() + " (try --headless)");
        return 1;
    }
    if (!options.dataFolderProblem.empty())
        backend.ShowWarning("Dorvane cannot save", "Your progress cannot be saved on this computer: " +
                                                       options.dataFolderProblem + ".");
    autoplayShots.backend = &backend;
    autoplayShots.folder = engine::FileSystem::persistentDataPath();
    engine::SdlBackend::RunOptions run;
    run.quitAfter = options.quitAfter.value_or(0.0);
    // The bot ends the run itself; this only stops a level that never ends.
    if (options.autoplay && !options.quitAfter) run.quitAfter = options.level > 0 ? kAutoplayLimit : kLoopLimit;
    if (options.capture && !options.quitAfter) run.quitAfter = kCaptureLimit;
    run.screenshotAfter = options.screenshotAfter;
    run.screenshot = options.screenshot;
    if (run.screenshotAfter < 0.0 && !run.screenshot.empty()) run.screenshotAfter = kDefaultScreenshotAfter;
    if (backend.offscreen() && !options.autoplay && !options.capture && !options.quitAfter && run.screenshotAfter < 0.0)
        run.screenshotAfter = kDefaultScreenshotAfter;
    // The picture that ends an offscreen scripted run waits for the script's last step, and as long again.
    if (!options.script.empty() && options.screenshotAfter < 0.0 && run.screenshotAfter >= 0.0)
        run.screenshotReady = [since = -1.0]() mutable {
            const auto scripts = engine::FindObjectsOfType<InputScript>();
            if (scripts.empty() || !scripts.front()->finished()) return false; // a failed script quits by itself
            const double now = engine::Time::realtimeSinceStartup();
            if (since < 0.0) since = now;
            return now - since >= kDefaultScreenshotAfter;
        };
    engine::Debug::Log(std::string("[Dorvane] started ") + (backend.offscreen() ? "offscreen" : "in a window"));
    const bool quitAtOnce = options.quitAfter == 0.0;
    const bool ok = quitAtOnce || backend.Run(run);
    autoplayShots.backend = nullptr;
    if (!ok) return 1;
    if (options.autoplay && autoplayShots.written == 0) {
        engine::Debug::LogWarning("[Dorvane] the autoplayer wrote no screenshot");
        return 1;
    }
    if (run.screenshotAfter >= 0.0) {
        if (!backend.lastScreenshot()) {
            engine::Debug::LogWarning("[Dorvane] quit before the screenshot was due; none written");
            return 1;
        }
        std::cout << "screenshot: " << backend.lastScreenshot()->string() << std::endl;
    }
    return 0;
}

// Runs frames at 60 a second on the system clock until quit is asked or time is up
// (none at all for 0).
void RunLoop(engine::Engine& e, double quitAfter) {
    if (quitAfter <= 0.0) return;
    using clock = std::chrono::steady_clock;
    const auto frame = std::chrono::microseconds(16'667);
    const auto start = clock::now();
    auto next = start;
    while (!e.quitRequested()) {
        e.Step();
        if (std::chrono::duration<double>(clock::now() - start).count() >= quitAfter) break;
        next += frame;
        const auto now = clock::now();
        if (next < now) next = now; // fell behind: don't try to catch up
        std::this_thread::sleep_until(next);
    }
}

// A time in seconds: a finite number, 0 or more ("nan" and "inf" read as numbers).
const CLI::Validator kSeconds(
    [](std::string& text) -> std::string {
        double value = 0.0;
        const char* end = text.data() + text.size();
        const auto [stop, error] = std::from_chars(text.data(), end, value);
        if (error != std::errc{} || stop != end || !std::isfinite(value) || value < 0.0)
            return "a number of seconds, 0 or more, is needed: " + text;
        return {};
    },
    "SECONDS");

// A seed: a whole number from 0 up to the largest 64-bit one, nothing around it.
const CLI::Validator kSeed(
    [](std::string& text) -> std::string {
        std::uint64_t value = 0;
        const char* end = text.data() + text.size();
        const auto [stop, error] = std::from_chars(text.data(), end, value);
        if (text.empty() || error != std::errc{} || stop != end)
            return "a whole number from 0 to " + std::to_string(std::numeric_limits<std::uint64_t>::max()) +
                   " is needed: " + text;
        return {};
    },
    "SEED");

// Why the game cannot keep its data, or nothing when it can. Without --data-dir the folder comes
// from XDG_DATA_HOME or HOME: with neither, the game would scatter its data in whatever folder it
// was started from.
std::optional<std::string> DataFolderProblem(bool dataDirGiven) {
    const auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr && value[0] == '/';
    };
    if (!dataDirGiven && !set("XDG_DATA_HOME") && !set("HOME"))
        return std::string("no data folder: neither HOME nor XDG_DATA_HOME is set; give one with --data-dir");
    // The folder is made on first use; a probe written through a temp file and a rename, as
    // every save is, tells whether saves can land there at all (read-only, full, a file in its
    // place). It is removed at once, so nothing waits for it to reach the disk.
    const std::filesystem::path folder = engine::FileSystem::persistentDataPath();
    const std::filesystem::path probe = folder / ".write-check";
    const engine::FileStatus written = engine::FileSystem::WriteScratchText(probe, "ok\n");
    std::error_code ignored;
    std::filesystem::remove(probe, ignored);
    if (!written) return "the data folder " + folder.string() + " cannot be written (" + written.error() + ")";
    return std::nullopt;
}

// The built-in levels, read now so that a --level past them stops the run before it starts.
std::size_t BuiltInLevelCount() {
    if (!GameDataManager::EnsureLevelData()) return 0;
    const GameLevelDataContainer* levels = GameDataManager::LevelData();
    return levels ? levels->gameRankList.size() : 0;
}

} // namespace

int main(int argc, char** argv) {
    engine::image::Install();   // portraits, share pictures and level shots
    Options options;
    CLI::App app{"Dorvane: a tile-blast puzzle game"};
    app.footer("Controls:\n"
               "  Click or tap        pop a group, press a button\n"
               "  Drag, mouse wheel   scroll the level map and lists\n"
               "  Escape              back: close a popup, leave a screen\n"
               "  0-9, Backspace      type into a number field (the keypad too)\n"
               "  F11                 full screen on and off\n"
               "  F12                 screenshot into the data folder\n"
               "  F1                  debug console (with --dev)");
    app.add_flag("--headless", options.headless, "Run without a window (tests, tools, servers)");
    CLI::Option* dataDir = app.add_option("--data-dir", options.dataDir, "Folder for saved data (default $XDG_DATA_HOME/dorvane)");
    app.add_option("--settings", options.settingsFile, "Settings file (default settings.json in the data folder)");
    app.add_option("--seed", options.seed, "Seed every random generator, for repeatable runs")->check(kSeed);
    app.add_option("--quit-after", options.quitAfter, "Quit after this many seconds (0: at once)")->check(kSeconds);
    app.add_flag("--dev", options.dev, "Developer build: debug console and developer data");
    app.add_flag("--offscreen", options.offscreen, "Draw into memory even when a display exists");
    app.add_option("--screenshot-after", options.screenshotAfter, "Write a screenshot after this many seconds, then quit")
        ->check(kSeconds);
    app.add_option("--screenshot", options.screenshot, "Where --screenshot-after writes (default: the data folder)");
    app.add_flag("--autoplay", options.autoplay,
                 "Developer: the bot plays the --level, or every level from the title on, with screenshots in the "
                 "data folder");
    app.add_option("--level", options.level, "Developer: start straight on built-in level N")->check(CLI::Range(1, std::numeric_limits<int>::max()));
    app.add_option("--script", options.script, "Timed inputs from this file (presses, typed text, back key)")
        ->check(CLI::ExistingFile);
    app.add_flag("--test-scene", options.testScene, "Developer (with --dev): open the test scene");
    CLI::Option* capture =
        app.add_option("--capture", options.capture,
                       "Developer (with --dev): build, capture and upload the levels after N (default 0) up to 480")
            ->expected(0, 1)
            ->default_str("0")
            ->check(CLI::Range(0, std::numeric_limits<int>::max()));
    CLI11_PARSE(app, argc, argv);
    if (capture->count() > 0 && !options.capture) options.capture = 0;
    // Developer tools stay out of a release run.
    for (const auto& [asked, flag] : {std::pair{options.testScene, "--test-scene"},
                                      std::pair{options.capture.has_value(), "--capture"}}) {
        if (asked && !options.dev) {
            std::cerr << flag << " is a developer tool: it needs --dev" << std::endl;
            return 2;
        }
    }
    if (static_cast<int>(options.testScene) + static_cast<int>(options.capture.has_value()) +
            static_cast<int>(options.level > 0) > 1) {
        std::cerr << "--test-scene, --capture and --level each choose the first scene: give one" << std::endl;
        return 2;
    }
    if (options.autoplay && options.headless) {
        std::cerr << "--autoplay plays in the window or offscreen" << std::endl;
        return 2;
    }

    if (options.seed) engine::Random::SetGlobalSeed(*options.seed);

    if (dataDir->count() > 0 && options.dataDir.empty()) {
        std::cerr << "--data-dir needs a folder: it was given empty" << std::endl;
        return 2;
    }
    if (!options.dataDir.empty()) engine::FileSystem::SetPersistentDataPath(options.dataDir);
    if (const std::optional<std::string> problem = DataFolderProblem(dataDir->count() > 0)) {
        // Headless nobody would see a warning in time: the run stops before it plays a loop for nothing.
        engine::Debug::LogError("[Dorvane] " + *problem + "; nothing can be saved");
        if (options.headless) return 1;
        options.dataFolderProblem = *problem;
    }
    // What writes cut short by a crash or a kill left behind, screenshots included.
    engine::FileSystem::RemoveStaleTempFiles(engine::FileSystem::persistentDataPath());
    if (!options.screenshot.empty() && std::filesystem::path(options.screenshot).has_parent_path())
        engine::FileSystem::RemoveStaleTempFiles(std::filesystem::path(options.screenshot).parent_path());
    engine::Settings::LoadFile(options.settingsFile.empty()
                                   ? engine::FileSystem::persistentDataPath() / engine::Settings::kFileName
                                   : std::filesystem::path(options.settingsFile),
                               !options.settingsFile.empty());

    // The server starts while the game sets itself up; it outlives the engine, whose last requests it takes.
    EmbeddedServer::Starting startingServer = EmbeddedServer::Start();
    std::unique_ptr<gameserver::GameServer> gameServer;
    Version_PL::developerBuild = options.dev;
    engine::Engine e;
    if (options.level > 0) {
        const std::size_t levels = BuiltInLevelCount();
        if (static_cast<std::size_t>(options.level) > levels) {
            std::cerr << "--level " << options.level << " is past the built-in levels (" << levels << ")" << std::endl;
            return 2;
        }
    }
    e.OpenDeviceStore();
    // Up before the first scene wakes, where the client takes the server's address.
    gameServer = EmbeddedServer::Started(startingServer);
    EmbeddedServer::SeedPlayer(gameServer.get());
    GameWiring::Connect();
    GameStart::RegisterScenes();
    GamePlayScene::Register();
    if (options.testScene) {
        DevTestScene::Register();
        e.LoadScene(std::string(DevTestScene::kSceneName));
    } else if (options.capture) {
        // The play scene walks the levels from the developer server instead of playing one.
        const int after = *options.capture;
        e.RegisterScene(std::string(GamePlayScene::kSceneName),
                        [after](engine::Scene& scene) {
                            GamePlayScene::BuildCapture(scene, after, [] {
                                engine::Debug::Log("[Dorvane] the level capture ended");
                                engine::Application::Quit();
                            });
                        });
        e.LoadScene(std::string(GamePlayScene::kSceneName));
    } else if (options.level > 0) {
        // A developer's shortcut past the title and the lobby.
        GameGlobalData::NowPlayLevel = options.level;
        const bool autoplay = options.autoplay;
        const std::uint64_t seed = options.seed.value_or(1);
        e.RegisterScene(std::string(GamePlayScene::kSceneName), [autoplay, seed](engine::Scene& scene) {
            GamePlayScene::Build(scene);
            if (autoplay) AddAutoplayer(seed);
        });
        e.LoadScene(std::string(GamePlayScene::kSceneName));
    } else {
        if (options.autoplay) AddLoopRunner(options.seed.value_or(1));
        e.LoadScene(std::string(GameStart::kSceneName));
    }
    if (!options.script.empty()) {
        std::string error;
        std::optional<std::vector<InputScript::Step>> steps = InputScript::Load(options.script, &error);
        if (!steps) {
            std::cerr << "--script: " << error << std::endl;
            return 2;
        }
        InputScript::onShot = [](const std::string& file) { autoplayShots.Take(file); };
        InputScript::Run(std::move(*steps));
    }

    if (!options.headless) {
        const int code = RunWindowed(e, options);
        e.Quit();
        engine::Debug::Log(engine::Format("[Dorvane] ran {0} frames; bye", e.timeState().frame));
        return code != 0 ? code : (InputScript::failed ? 1 : 0);
    }

    const double quitAfter = options.quitAfter.value_or(options.capture ? kCaptureLimit : 1.0);
    engine::Debug::Log(engine::Format("[Dorvane] headless engine started; running the {0} scene for {1} s",
                                      options.level > 0 ? "play" : "boot", quitAfter));
    RunLoop(e, quitAfter);
    e.Quit();
    engine::Debug::Log(engine::Format("[Dorvane] ran {0} frames; bye", e.timeState().frame));
    return InputScript::failed ? 1 : 0;
}
