#pragma once
// Headless engine for tests: manual clock stepping whole 60 Hz frames, a fresh data
// folder with its device store, a fixed random seed and a captured log.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "engine/Math.h"

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "platform/LocalNotifications.h"
#include "support/TempFolder.h"

namespace testing_support {

class EngineHarness {
public:
    static constexpr std::uint64_t kSeed = 20261226;

    EngineHarness();
    // Over a data folder the caller keeps: a second harness built over the first one's
    // folder starts where it ended, as the game does after a restart.
    explicit EngineHarness(std::filesystem::path dataDir);
    ~EngineHarness();
    EngineHarness(const EngineHarness&) = delete;
    EngineHarness& operator=(const EngineHarness&) = delete;

    engine::Engine& engine() { return *engine_; }
    engine::ManualClock& clock() { return *clock_; }
    const std::filesystem::path& dataDir() const { return dataDir_; }

    void StepFrame();
    void StepFrames(int frames);
    // Whole frames covering `seconds` of real time (0.3 s is 18 frames).
    void RunSeconds(double seconds);

    // Registers and loads a scene, then steps until it has run its first Update.
    void LoadScene(std::string_view name, engine::SceneBuilder builder);

    engine::GameObject* Find(std::string_view path) const { return engine::GameObject::Find(path); }
    int frame() const { return engine_->timeState().frame; }

    // ---- input, through the real input path: each call feeds one event and steps one frame ----
    void PointerDown(engine::Vector2 screenPoint);
    void PointerMove(engine::Vector2 screenPoint);
    void PointerUp(engine::Vector2 screenPoint);
    // Press in one frame, release in the next, at the screen point of the main camera
    // that sees `worldPoint`. False (and an error line) without a camera.
    bool TapWorld(engine::Vector2 worldPoint);
    // Clicks the button found by object path at the centre of its rect, so whatever lies
    // above it gets the press instead. True when the button's onClick ran.
    bool PressButton(std::string_view path);
    // Back key down in one frame, up in the next.
    void PressBack();

private:
    void Boot();

    std::optional<TempFolder> ownData_;
    std::filesystem::path dataDir_;
    engine::ManualClock* clock_ = nullptr;
    std::unique_ptr<engine::Engine> engine_;
    // Tests never reach the desktop's notification service: a quiet fake stands in unless the
    // test put one of its own in first.
    bool ownNotifications_ = false;
    std::unique_ptr<platform::LocalNotifications> previousNotifications_;
};

} // namespace testing_support
