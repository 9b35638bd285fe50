/*
 * Runs the engine without a window for one test at a time, with time that moves only when the test
 * steps a frame. Boot puts the process-wide state back to its defaults and wires the game, and the
 * destructor undoes the data path, the captured log and the notification swap. Input helpers feed
 * an event and then step, so its effects have had a frame to run when the call returns. Since this
 * state is shared by the process, two harnesses should not be alive together.
 */
#include "support/EngineHarness.h"

#include <cmath>

#include "app/GameWiring.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Debug.h"
#include "engine/EventSystem.h"
#include "engine/FileSystem.h"
#include "engine/Input.h"
#include "engine/Random.h"
#include "engine/Renderers.h"
#include "engine/UIControls.h"
#include "engine/image/ImageCodec.h"
#include "support/ScriptedLocalNotifications.h"

namespace testing_support {

// ownData_ is declared before dataDir_, so the folder exists by the time its path is read.
// Swapping the two members would break this.
EngineHarness::EngineHarness() : ownData_(std::in_place), dataDir_(ownData_->path()) { Boot(); }

// ownData_ stays empty here, so the folder is not tied to this harness's lifetime.
EngineHarness::EngineHarness(std::filesystem::path dataDir) : dataDir_(std::move(dataDir)) { Boot(); }

void EngineHarness::Boot() {
    engine::image::Install();
    engine::Random::SetGlobalSeed(kSeed);
    // The engine takes ownership of the clock; clock_ is a plain pointer kept for advancing it and
    // is valid only while engine_ lives.
    auto clock = std::make_unique<engine::ManualClock>();
    clock_ = clock.get();
    engine_ = std::make_unique<engine::Engine>(std::move(clock));
    // The path has to be set before the device store is opened, so that the store comes from this
    // test's folder.
    engine::FileSystem::SetPersistentDataPath(dataDir_);
    engine_->OpenDeviceStore();
    engine::Debug::CaptureLines(true);
    engine::Debug::ClearCapturedLines();
    // Presentation settings are process-wide: every test starts from the defaults.
    engine::Screen::ResetForTest();
    engine::Canvas::ResetForTest();
    engine::SortingLayers::ResetForTest();
    engine::SpriteSizes::Clear();
    engine::EventSystem::ResetForTest();
    engine::Input::ResetForTest();
    // The game's popups and the hooks the subsystems hand down, as the game wires them at start.
    GameWiring::Connect();
    // A scripted fake that the test installed earlier is kept, with whatever it was set up to do.
    // Otherwise the current service is swapped out and held for the destructor.
    if (!dynamic_cast<ScriptedLocalNotifications*>(&platform::LocalNotifications::Current())) {
        previousNotifications_ = platform::LocalNotifications::Exchange(std::make_unique<ScriptedLocalNotifications>());
        ownNotifications_ = true;
    }
}

// The engine goes first, so anything that runs during its teardown still finds the data path and
// the notification fake in place.
EngineHarness::~EngineHarness() {
    engine_.reset();
    if (ownNotifications_) platform::LocalNotifications::Exchange(std::move(previousNotifications_));
    engine::FileSystem::SetPersistentDataPath({});
    engine::Debug::ClearCapturedLines();
}

// Time moves before the step, so the frame runs with its new time.
void EngineHarness::StepFrame() {
    clock_->Advance(engine::kTicksPerFrame60);
    engine_->Step();
}

void EngineHarness::StepFrames(int frames) {
    for (int i = 0; i < frames; ++i) StepFrame();
}

// Part frames round up: 0.51 s is 30.6 frames and runs 31. The tiny subtraction stops a rounding
// error just above a whole number from adding a frame, and zero seconds runs none.
void EngineHarness::RunSeconds(double seconds) {
    const auto frames = static_cast<int>(std::ceil(seconds * 60.0 - 1e-9));
    StepFrames(frames);
}

void EngineHarness::LoadScene(std::string_view name, engine::SceneBuilder builder) {
    engine_->RegisterScene(std::string(name), std::move(builder));
    engine_->LoadScene(name);
    StepFrame(); // the load happens at the end of this frame...
    StepFrame(); // ...and the scene's first Start and Update in this one

}

void EngineHarness::PointerDown(engine::Vector2 screenPoint) {
    engine::Input::Feed({engine::PointerEvent::Kind::Down, screenPoint});
    StepFrame();
}

void EngineHarness::PointerMove(engine::Vector2 screenPoint) {
    engine::Input::Feed({engine::PointerEvent::Kind::Move, screenPoint});
    StepFrame();
}

void EngineHarness::PointerUp(engine::Vector2 screenPoint) {
    engine::Input::Feed({engine::PointerEvent::Kind::Up, screenPoint});
    StepFrame();
}

// The screen point is worked out once, so press and release match even if the camera moves between
// the two frames. True means the tap was fed, not that something was hit.
bool EngineHarness::TapWorld(engine::Vector2 worldPoint) {
    const engine::Camera* camera = engine::Camera::main();
    if (!camera) {
        engine::Debug::LogError("TapWorld: no active camera");
        return false;
    }
    const engine::Vector2 screen = camera->WorldToScreenPoint(worldPoint).xy();
    PointerDown(screen);
    PointerUp(screen);
    return true;
}

bool EngineHarness::PressButton(std::string_view path) {
    engine::GameObject* object = Find(path);
    engine::Button* button = object ? object->GetComponent<engine::Button>() : nullptr;
    if (!button) {
        engine::Debug::LogError("PressButton: no active button at '" + std::string(path) + "'");
        return false;
    }
    const auto rect = engine::RectLayout::ScreenRect(*object);
    if (!rect) {
        engine::Debug::LogError("PressButton: '" + std::string(path) + "' is not under a canvas");
        return false;
    }
    // A temporary listener reports whether the click reached this button. It refers to a local
    // variable, so it has to be removed before returning. The click may destroy the button, for
    // example by closing its popup, hence the Ref that is tested before the removal.
    bool clicked = false;
    const engine::Ref<engine::Button> ref(button);
    const int probe = button->onClick.AddListener([&clicked] { clicked = true; });
    const engine::Vector2 centre{rect->x + rect->width * 0.5f, rect->y + rect->height * 0.5f};
    PointerDown(centre);
    PointerUp(centre);
    if (ref) ref->onClick.RemoveListener(probe);
    return clicked;
}

void EngineHarness::PressBack() {
    engine::Input::FeedKey(engine::KeyCode::Escape, true);
    StepFrame();
    engine::Input::FeedKey(engine::KeyCode::Escape, false);
    StepFrame();
}

} // namespace testing_support
