#pragma once
// The windowed backend: an SDL2 window (or, with no display, an offscreen software
// target) that shows the game's design resolution letterboxed, draws the presentation
// model at the engine's present phase, feeds mouse, touch and keys to Input, reports
// focus, minimise and close to the engine, plays sound through SDL_mixer and writes
// PNG screenshots.
//
// The design resolution is what the game sees as its screen: pointer positions come
// in design pixels with the letterbox undone.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/Engine.h"
#include "engine/FileSystem.h"
#include "engine/RuntimeSprites.h"
#include "engine/sdl/FramePacer.h"
#include "engine/sdl/Letterbox.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Window;
union SDL_Event;

namespace engine {

class PresentationRenderer;
class SdlAudioBackend;

struct SdlBackendOptions {
    enum class Mode {
        Auto,      // a window when a display exists, else offscreen
        Window,
        Offscreen, // software rendering into memory: servers, tests, screenshots
    };
    Mode mode = Mode::Auto;
    int width = 540; // window (or offscreen target) size in pixels
    int height = 960;
    std::string title = "Dorvane";
    std::string iconSprite = "GenericBlock_0"; // a baked sprite, shown by the window manager
    bool audio = true;
};

class SdlBackend {
public:
    struct RunOptions {
        double quitAfter = 0.0;        // seconds; 0: until the window closes or quit is asked
        double screenshotAfter = -1.0; // seconds; < 0: none. Writes `screenshot`, then quits
        std::filesystem::path screenshot;
        std::function<bool()> screenshotReady; // when set, the screenshot also waits until it holds
    };

    // DISPLAY or WAYLAND_DISPLAY is set.
    static bool DisplayAvailable();

    // Takes over the engine's presentation, input feed, focus and sound. On failure ok()
    // is false and error() says why; the engine keeps running headless then.
    explicit SdlBackend(Engine& engine, SdlBackendOptions options = {});
    ~SdlBackend();
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    bool ok() const { return renderer_ != nullptr; }
    const std::string& error() const { return error_; }
    bool offscreen() const { return window_ == nullptr; }
    bool vsync() const { return vsync_; }
    const Letterbox& letterbox() const { return letterbox_; }
    PresentationRenderer* presentation() { return presentation_.get(); }
    SdlAudioBackend* audio() { return audio_.get(); }

    // Hands SDL's queued events to the engine; call before each Step.
    void PumpEvents();
    // Events, then one engine step (drawn at its present phase).
    void Frame();
    // Frames, at most 60 a second, until quit is asked or a limit in `options` is reached.
    // False when the screenshot asked for could not be written.
    bool Run(const RunOptions& options);

    // Written when the next frame has been drawn, or, while a scene load is pending, the
    // first frame drawn after it.
    void RequestScreenshot(std::filesystem::path file);
    // A message the player must see before play starts, in a box over the window; offscreen it
    // is left to the log.
    void ShowWarning(const std::string& title, const std::string& text);
    // screenshot-<UTC date and time>.png in the data folder (F12 writes there).
    static std::filesystem::path DefaultScreenshotPath();
    // The last screenshot written, and the outcome of the last one asked for.
    const std::optional<std::filesystem::path>& lastScreenshot() const { return lastScreenshot_; }
    const FileStatus& lastScreenshotStatus() const { return lastStatus_; }

    // A window pixel in design pixels (origin bottom left).
    Vector2 WindowToDesign(float x, float y) const;

private:
    bool OpenWindow();
    void SetWindowIcon();
    void ToggleFullscreen(); // F11: the desktop's full screen and back
    bool OpenOffscreen();
    void UpdateLetterbox();
    void Present();
    FileStatus WriteScreenshot(const std::filesystem::path& file);
    // The frame just drawn, for ScreenCapture.
    std::optional<RgbaImage> ReadScreen();
    void Handle(const SDL_Event& event);

    Engine& engine_;
    SdlBackendOptions options_;
    std::string error_;
    bool startedEvents_ = false;
    bool startedVideo_ = false;
    bool startedTtf_ = false;
    bool startedImage_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Surface* target_ = nullptr; // offscreen
    SDL_Renderer* renderer_ = nullptr;
    bool vsync_ = false;
    Letterbox letterbox_;
    std::unique_ptr<PresentationRenderer> presentation_;
    std::shared_ptr<SdlAudioBackend> audio_;
    PhaseHook presentHook_;

    bool minimized_ = false;
    long long finger_ = -1; // the touch that drives the pointer
    bool fingerDown_ = false;
    std::optional<std::filesystem::path> pendingScreenshot_;
    std::optional<std::filesystem::path> lastScreenshot_;
    FileStatus lastStatus_ = FileStatus::Ok();
};

} // namespace engine
