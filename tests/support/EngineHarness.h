#pragma once
// Headless engine for tests: manual clock stepping whole 60 Hz frames, a fresh data
// folder with its device store, a fixed random seed and a captured log.
#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "support/TempFolder.h"

namespace testing_support {

class EngineHarness {
public:
    static constexpr std::uint64_t kSeed = 20261226;

    EngineHarness();
    ~EngineHarness();
    EngineHarness(const EngineHarness&) = delete;
    EngineHarness& operator=(const EngineHarness&) = delete;

    engine::Engine& engine() { return *engine_; }
    engine::ManualClock& clock() { return *clock_; }
    const std::filesystem::path& dataDir() const { return data_.path(); }

    void StepFrame();
    void StepFrames(int frames);
    // Whole frames covering `seconds` of real time (0.3 s is 18 frames).
    void RunSeconds(double seconds);

    // Registers and loads a scene, then steps until it has run its first Update.
    void LoadScene(std::string_view name, engine::SceneBuilder builder);

    engine::GameObject* Find(std::string_view path) const { return engine::GameObject::Find(path); }
    int frame() const { return engine_->timeState().frame; }

private:
    TempFolder data_;
    engine::ManualClock* clock_ = nullptr;
    std::unique_ptr<engine::Engine> engine_;
};

} // namespace testing_support
