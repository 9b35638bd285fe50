/*
 * Connects the engine to SDL: it opens a window or an offscreen surface, turns SDL events into
 * engine input, and shows each drawn frame. Run repeats Frame, which pumps events and then steps
 * the engine; the step reaches Present through the hook registered in the constructor. Present
 * refreshes the letterbox, draws, takes captures and only then shows the picture. The letterbox is
 * shared by drawing and by pointer conversion, so both use the same mapping. Each subsystem
 * started sets a flag, which lets the destructor clean up after a constructor that returned early.
 */
#include "engine/sdl/SdlBackend.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <cstddef>
#include <cstdlib>
#include <ctime>
#include <system_error>
#include <thread>

#include "engine/Application.h"
#include "engine/Audio.h"
#include "engine/Canvas.h"
#include "engine/Debug.h"
#include "engine/Input.h"
#include "engine/Resources.h"
#include "engine/ScreenCapture.h"
#include "engine/image/ImageCodec.h"
#include "engine/sdl/PresentationRenderer.h"
#include "engine/sdl/SdlAudioBackend.h"

namespace engine {

namespace {

// Ranges are mapped by offset, so SDLK_c, two after SDLK_a, becomes the code two after KeyCode::A.
// This relies on letters, digits and function keys being consecutive in KeyCode. Keys without a
// mapping give None, which Handle drops.
KeyCode FromSdl(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + static_cast<int>(key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + static_cast<int>(key - SDLK_0));
    // The keypad's digits type the same digits as the row above the letters.
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha1) + static_cast<int>(key - SDLK_KP_1));
    // SDL places keypad 0 after keypad 9, so it falls outside the range above and needs its own
    // line.
    if (key == SDLK_KP_0) return KeyCode::Alpha0;
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + static_cast<int>(key - SDLK_F1));
    switch (key) {
    case SDLK_ESCAPE:
    // The Android back button acts as Escape.
    case SDLK_AC_BACK: return KeyCode::Escape;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return KeyCode::Return;
    case SDLK_SPACE: return KeyCode::Space;
    case SDLK_BACKSPACE: return KeyCode::Backspace;
    case SDLK_TAB: return KeyCode::Tab;
    case SDLK_UP: return KeyCode::UpArrow;
    case SDLK_DOWN: return KeyCode::DownArrow;
    case SDLK_LEFT: return KeyCode::LeftArrow;
    case SDLK_RIGHT: return KeyCode::RightArrow;
    default: return KeyCode::None;
    }
}

bool Set(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

} // namespace

// Looks at the environment only and does not contact a display server; a server that cannot be
// reached shows up later, when OpenWindow fails.
bool SdlBackend::DisplayAvailable() { return Set("DISPLAY") || Set("WAYLAND_DISPLAY"); }

// Builds the parts in the order they depend on each other. A failure in events, fonts or both
// drawing targets leaves error_ set and returns early, with renderer_ still null; missing PNG
// support, a missing window or missing sound only reduces what is available.
SdlBackend::SdlBackend(Engine& engine, SdlBackendOptions options) : engine_(engine), options_(std::move(options)) {
    // A zero or negative size becomes 1, so the window and the offscreen surface are never asked
    // for an empty area.
    options_.width = std::max(1, options_.width);
    options_.height = std::max(1, options_.height);
    const bool window = options_.mode == SdlBackendOptions::Mode::Window ||
                        (options_.mode == SdlBackendOptions::Mode::Auto && DisplayAvailable());
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) {
        error_ = std::string("SDL events not started: ") + SDL_GetError();
        Debug::LogError("[Render] " + error_);
        return;
    }
    startedEvents_ = true;
    if (TTF_Init() != 0) {
        error_ = std::string("SDL_ttf not started: ") + TTF_GetError();
        Debug::LogError("[Render] " + error_);
        return;
    }
    startedTtf_ = true;
    // IMG_Init returns the formats it has ready as bits, so the PNG bit is tested rather than a
    // zero result.
    startedImage_ = (IMG_Init(IMG_INIT_PNG) & IMG_INIT_PNG) != 0;
    if (!startedImage_) Debug::LogWarning(std::string("[Render] PNG support missing: ") + IMG_GetError());

    if (window && !OpenWindow()) {
        Debug::LogWarning("[Render] no window (" + error_ + "); drawing offscreen");
        // The failed window is no longer an error once drawing goes offscreen; OpenOffscreen sets
        // its own text if it fails as well.
        error_.clear();
    }
    // renderer_ is null here both when no window was wanted and when opening one failed, so one
    // test covers both cases.
    if (!renderer_ && !OpenOffscreen()) {
        Debug::LogError("[Render] " + error_);
        return;
    }

    // Must exist before the Present hook is registered, because Present uses it without a check.
    presentation_ = std::make_unique<PresentationRenderer>(renderer_, PlaceholderArt::LoadDefault());
    UpdateLetterbox();
    // This hook and the reader below capture this, so the destructor has to withdraw both.
    presentHook_ = engine_.AddPhaseHook(FramePhase::Present, [this] { Present(); });
    ScreenCapture::SetReader([this] { return ReadScreen(); });

    // Nobody listens to an offscreen run: it stays silent, without decoding a sound, unless a
    // sound driver is asked for by name.
    if (options_.audio && (window_ || Set("SDL_AUDIODRIVER"))) {
        audio_ = std::make_shared<SdlAudioBackend>();
        // Handed to the engine only when the device opened; otherwise the object is dropped and
        // the engine's current backend stays in place.
        if (audio_->ok()) Audio::SetBackend(audio_);
        else audio_.reset();
    }
    Debug::Log(std::string("[Render] ") + (window_ ? "window" : "offscreen") + " " + std::to_string(options_.width) +
               "x" + std::to_string(options_.height) + (vsync_ ? ", vsync" : ", paced by the clock"));
}

// Takes things down in reverse order of dependence. The hook and the screen reader go first, so
// that nothing calls into the object while its renderer is being destroyed.
SdlBackend::~SdlBackend() {
    presentHook_.Remove();
    if (renderer_) ScreenCapture::SetReader(nullptr);
    // Withdraws the sound backend only if it is still the one installed here; another one set in
    // the meantime stays. The HasCurrent test comes before Audio is touched.
    if (audio_ && Engine::HasCurrent() && &Audio::backend() == audio_.get()) Audio::SetBackend(nullptr);
    audio_.reset();
    presentation_.reset(); // textures go before their renderer
    if (renderer_) SDL_DestroyRenderer(renderer_);
    // The software renderer draws into this surface, so the surface is freed after the renderer.
    if (target_) SDL_FreeSurface(target_);
    if (window_) SDL_DestroyWindow(window_);
    if (startedVideo_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (startedImage_) IMG_Quit();
    if (startedTtf_) TTF_Quit();
    if (startedEvents_) SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

// Leaves window_ and renderer_ either both set or both null. The rest of the class reads a null
// window_ as offscreen, which is why a window without a renderer is destroyed again. The video
// subsystem may stay started after a failure; startedVideo_ makes the destructor stop it.
bool SdlBackend::OpenWindow() {
    // Keeps a fullscreen window from being minimized when it loses focus.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // Asks for linear filtering; the hint is applied to textures when they are created, so it is
    // set before there are any.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error_ = std::string("video not started: ") + SDL_GetError();
        return false;
    }
    startedVideo_ = true;
    window_ = SDL_CreateWindow(options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options_.width,
                               options_.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
    if (!window_) {
        error_ = std::string("window not made: ") + SDL_GetError();
        return false;
    }
    SDL_SetWindowMinimumSize(window_, 180, 320);
    SetWindowIcon();
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(window_);
    // Zero stands for an unknown refresh rate, whether the display index or its mode could not be
    // read.
    const int refresh = (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0) ? mode.refresh_rate : 0;
    vsync_ = FramePacer::UseVsync(refresh);
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | (vsync_ ? Uint32{SDL_RENDERER_PRESENTVSYNC} : Uint32{0}));
    // Without an accelerated renderer the same window is tried again with SDL's software one.
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
        error_ = std::string("renderer not made: ") + SDL_GetError();
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        return false;
    }
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) == 0) {
        // Asking for vsync does not guarantee it. The flag stays true only if the renderer reports
        // it, because Run builds its frame pacer from this value.
        vsync_ = vsync_ && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
        Debug::Log(std::string("[Render] ") + info.name + " renderer, display at " + std::to_string(refresh) + " Hz");
    }
    return true;
}

bool SdlBackend::OpenOffscreen() {
    target_ = SDL_CreateRGBSurfaceWithFormat(0, options_.width, options_.height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!target_) {
        error_ = std::string("offscreen target not made: ") + SDL_GetError();
        return false;
    }
    renderer_ = SDL_CreateSoftwareRenderer(target_);
    if (!renderer_) {
        error_ = std::string("software renderer not made: ") + SDL_GetError();
        return false;
    }
    // A failed OpenWindow may have left this true, and a surface in memory has no display to wait
    // for.
    vsync_ = false;
    return true;
}

// Runs before each drawn frame and after size changes, so the mapping follows both the output size
// and the canvas's reference resolution.
void SdlBackend::UpdateLetterbox() {
    // The requested size serves as the fallback if the renderer cannot be asked.
    int w = options_.width, h = options_.height;
    if (renderer_) SDL_GetRendererOutputSize(renderer_, &w, &h);
    const Vector2 design = Canvas::referenceResolution();
    letterbox_ = Letterbox(design, w, h);
    // Physical dots per inch of a design pixel.
    float dpi = 160.f;
    float ddpi = 0.f;
    if (window_ && SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(window_), &ddpi, nullptr, nullptr) == 0 && ddpi > 0.f)
        dpi = ddpi * letterbox_.scale();
    // The game is told the design resolution as its screen size, not the window's; this matches
    // the pointer positions, which are also delivered in design coordinates.
    Application::SetScreen(static_cast<int>(std::lround(design.x)), static_cast<int>(std::lround(design.y)), dpi);
}

// Goes from window coordinates to renderer pixels and then through the letterbox. With a window
// 800 wide and an output 1600 wide, x = 100 becomes pixel 200 before ToDesign is applied.
// Offscreen there is no window, so the input is taken as renderer pixels already.
Vector2 SdlBackend::WindowToDesign(float x, float y) const {
    // Window coordinates can differ from renderer pixels on high-density screens.
    if (window_) {
        int ww = 0, wh = 0, ow = 0, oh = 0;
        SDL_GetWindowSize(window_, &ww, &wh);
        SDL_GetRendererOutputSize(renderer_, &ow, &oh);
        // Guards the divisions below against a window that reports no size.
        if (ww > 0 && wh > 0) {
            x *= static_cast<float>(ow) / static_cast<float>(ww);
            y *= static_cast<float>(oh) / static_cast<float>(wh);
        }
    }
    return letterbox_.ToDesign({x, y});
}

void SdlBackend::PumpEvents() {
    // The event subsystem may have failed to start in the constructor.
    if (!startedEvents_) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) Handle(event);
}

// Translates one SDL event into input, a notice to the engine or an action of this class. Pointer
// positions go through letterbox_, so they match the layout of the last update.
void SdlBackend::Handle(const SDL_Event& event) {
    using Kind = PointerEvent::Kind;
    switch (event.type) {
    case SDL_QUIT: engine_.RequestQuit(); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // Touches arrive as fingers too; their mouse copies would press twice.
        if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
        Input::Feed({event.type == SDL_MOUSEBUTTONDOWN ? Kind::Down : Kind::Up,
                     WindowToDesign(static_cast<float>(event.button.x), static_cast<float>(event.button.y))});
        break;
    case SDL_MOUSEMOTION:
        if (event.motion.which == SDL_TOUCH_MOUSEID) break;
        Input::Feed({Kind::Move, WindowToDesign(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y))});
        break;
    case SDL_MOUSEWHEEL: {
        if (event.wheel.which == SDL_TOUCH_MOUSEID) break;
        // With flipped scrolling SDL reports the opposite sign, so both axes are turned back and a
        // wheel step means the same on every system.
        const float flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.f : 1.f;
        Input::FeedScroll({flip * static_cast<float>(event.wheel.x), flip * static_cast<float>(event.wheel.y)});
        break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
        const auto& f = event.tfinger;
        if (event.type == SDL_FINGERDOWN) {
            // While finger 1 is down, a second finger's press is ignored here, and its moves and
            // release are ignored below because its id differs from finger_.
            if (fingerDown_) break; // only the first finger drives the pointer
            fingerDown_ = true;
            finger_ = static_cast<long long>(f.fingerId);
        } else if (!fingerDown_ || finger_ != static_cast<long long>(f.fingerId)) {
            break;
        }
        int w = options_.width, h = options_.height;
        // SDL gives finger positions as fractions from 0 to 1, so they are scaled to window
        // coordinates first: 0.5 in a window 800 wide is 400. WindowToDesign then handles them
        // like a mouse position.
        if (window_) SDL_GetWindowSize(window_, &w, &h);
        const Vector2 at = WindowToDesign(f.x * static_cast<float>(w), f.y * static_cast<float>(h));
        const Kind kind = event.type == SDL_FINGERDOWN ? Kind::Down : event.type == SDL_FINGERUP ? Kind::Up : Kind::Move;
        // Frees the pointer for the next finger that goes down; one that is already resting on the
        // screen does not take over.
        if (event.type == SDL_FINGERUP) fingerDown_ = false;
        Input::Feed({kind, at});
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // A held key sends repeated key-down events; dropping them feeds one press and keeps F11
        // and F12 from firing again and again.
        if (event.key.repeat) break;
        const KeyCode key = FromSdl(event.key.keysym.sym);
        if (key == KeyCode::None) break;
        const bool down = event.type == SDL_KEYDOWN;
        Input::FeedKey(key, down);
        // F12 and F11 act here in addition to being fed to the game as ordinary keys.
        if (down && key == KeyCode::F12) RequestScreenshot(DefaultScreenshotPath());
        if (down && key == KeyCode::F11) ToggleFullscreen();
        break;
    }
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED: engine_.NotifyFocus(true); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: engine_.NotifyFocus(false); break;
        case SDL_WINDOWEVENT_MINIMIZED:
            // minimized_ keeps pause notices in pairs. SDL can send several of the events below
            // for one change, and sends SHOWN for a window that was never minimized; only the
            // first after a real minimize resumes the engine.
            if (!minimized_) {
                minimized_ = true;
                engine_.NotifyPause(true);
            }
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
            if (minimized_) {
                minimized_ = false;
                engine_.NotifyPause(false);
            }
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED: UpdateLetterbox(); break;
        case SDL_WINDOWEVENT_CLOSE: engine_.RequestQuit(); break;
        default: break;
        }
        break;
    default: break;
    }
}

// Called through the Present phase hook during the engine's step. Anything that reads pixels must
// happen before SDL_RenderPresent, because the back buffer's content is not dependable after it.
void SdlBackend::Present() {
    if (!renderer_) return;
    UpdateLetterbox(); // the window may have changed size, the game its design resolution
    presentation_->Draw(letterbox_);
    ScreenCapture::OnFrameDrawn(); // the game's own capture, before the frame is shown
    // A scene asked for is built only at the end of this frame: the picture waits for the
    // first frame that shows it.
    if (pendingScreenshot_ && !engine_.sceneLoadPending()) {
        const std::filesystem::path file = std::move(*pendingScreenshot_);
        // Moving the path out leaves the optional filled, so it is emptied explicitly. That
        // happens whether or not the write succeeds: Run takes an empty request as done, and a
        // failed shot is not tried again in the next frame.
        pendingScreenshot_.reset();
        lastStatus_ = WriteScreenshot(file);
        if (lastStatus_.ok()) {
            lastScreenshot_ = file;
            Debug::Log("[Render] screenshot written to " + file.string());
        } else {
            Debug::LogError("[Render] screenshot " + file.string() + " not written: " + lastStatus_.error());
        }
    }
    SDL_RenderPresent(renderer_);
}

void SdlBackend::Frame() {
    // Events come first, so the step that follows already sees this frame's input.
    PumpEvents();
    engine_.Step();
}

// Loops until the engine asks to quit, the requested screenshot is settled or the time limit is
// reached. A negative screenshotAfter asks for no shot, and a quitAfter of zero or less sets no
// limit.
bool SdlBackend::Run(const RunOptions& run) {
    using SteadyClock = FramePacer::Clock;
    FramePacer pacer(vsync_);
    const auto start = SteadyClock::now();
    bool shotAsked = false;
    while (!engine_.quitRequested()) {
        // Taken before the frame, so a limit of 2 seconds ends the loop after the first frame that
        // starts at 2 seconds or later.
        const double elapsed = std::chrono::duration<double>(SteadyClock::now() - start).count();
        // The shot is requested once. If screenshotReady is given, the time is only the earliest
        // moment, and the request waits until it returns true.
        if (!shotAsked && run.screenshotAfter >= 0.0 && elapsed >= run.screenshotAfter &&
            (!run.screenshotReady || run.screenshotReady())) {
            RequestScreenshot(run.screenshot.empty() ? DefaultScreenshotPath() : run.screenshot);
            shotAsked = true;
        }
        // Read before the step, since the pending scene is built within it and the flag would no
        // longer tell afterwards.
        const bool loading = engine_.sceneLoadPending();
        Frame();
        if (shotAsked && !pendingScreenshot_) break;   // written, or its failure reported
        if (run.quitAfter > 0.0 && elapsed >= run.quitAfter) break;
        // A scene just built is shown at once: its first frame waits for nothing but itself.
        if (!loading) std::this_thread::sleep_until(pacer.NextStart(SteadyClock::now()));
    }
    // A run that ended before any shot was requested counts as a success; otherwise the last write
    // must have worked.
    return !shotAsked || (lastStatus_.ok() && lastScreenshot_.has_value());
}

// A missing or unreadable icon costs a warning, and the window keeps its default one.
void SdlBackend::SetWindowIcon() {
    const auto file = Resources::Find("sprites/" + options_.iconSprite + ".png");
    SDL_Surface* icon = file ? IMG_Load(file->c_str()) : nullptr;
    if (!icon) {
        Debug::LogWarning("[Render] window icon sprites/" + options_.iconSprite + ".png not read");
        return;
    }
    SDL_SetWindowIcon(window_, icon);
    // SDL copies the picture for the window, so the surface can be freed at once.
    SDL_FreeSurface(icon);
}

// Uses desktop fullscreen, which keeps the display's mode and stretches the window over it. The
// state is read from the window itself, so no separate flag can drift from it.
void SdlBackend::ToggleFullscreen() {
    if (!window_) return;
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    if (SDL_SetWindowFullscreen(window_, full ? 0 : Uint32{SDL_WINDOW_FULLSCREEN_DESKTOP}) != 0)
        Debug::LogWarning(std::string("[Render] fullscreen not switched: ") + SDL_GetError());
    UpdateLetterbox();
}

// Only stores the path; Present writes the file once no scene load is pending. There is a single
// slot, so a second request before then replaces the first.
void SdlBackend::RequestScreenshot(std::filesystem::path file) { pendingScreenshot_ = std::move(file); }

void SdlBackend::ShowWarning(const std::string& title, const std::string& text) {
    // Offscreen runs show no box, which would otherwise wait for someone to close it.
    if (!window_) return;
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, title.c_str(), text.c_str(), window_) != 0)
        Debug::LogWarning(std::string("[Render] message box not shown: ") + SDL_GetError());
}

std::filesystem::path SdlBackend::DefaultScreenshotPath() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    // The part within the second, from 0 to 999, keeps shots taken in the same second apart:
    // 07:08:09.045 UTC ends the name in 070809-045.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    gmtime_r(&t, &tm);
    char name[64];
    std::snprintf(name, sizeof name, "screenshot-%04d%02d%02d-%02d%02d%02d-%03d.png", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
    return FileSystem::persistentDataPath() / name;
}

// Reads the renderer's current target, so it gives the frame only between drawing and presenting.
// An unknown or empty size yields no image.
std::optional<RgbaImage> SdlBackend::ReadScreen() {
    RgbaImage image;
    if (SDL_GetRendererOutputSize(renderer_, &image.width, &image.height) != 0 || image.width <= 0 ||
        image.height <= 0)
        return std::nullopt;
    // Four bytes a pixel, so 1920 x 1080 takes 8294400 bytes. The factors are widened first, which
    // keeps the product out of int arithmetic.
    image.pixels.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4);
    // RGBA32 means the byte order R, G, B, A on any machine, and the row length must equal the
    // tightly packed width * 4 allocated above.
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, image.pixels.data(), image.width * 4) != 0) {
        Debug::LogWarning(std::string("[Render] pixels not read: ") + SDL_GetError());
        return std::nullopt;
    }
    return image;
}

FileStatus SdlBackend::WriteScreenshot(const std::filesystem::path& file) {
    const std::optional<RgbaImage> screen = ReadScreen();
    if (!screen) return FileStatus::Fail(std::string("pixels not read: ") + SDL_GetError());
    const std::vector<std::uint8_t> png = image::EncodePng(*screen);
    if (png.empty()) return FileStatus::Fail("PNG not encoded");
    // A bare file name has no parent, and then there is no directory to create.
    if (file.has_parent_path()) FileSystem::CreateDirectory(file.parent_path());
    // Whole or not at all, every write checked: a disk that fills up fails the shot, and a
    // half-written PNG never takes the name.
    return FileSystem::WriteAllBytes(file, png);
}

} // namespace engine
