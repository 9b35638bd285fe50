#include "support/EngineHarness.h"

#include <cmath>

#include "engine/Debug.h"
#include "engine/FileSystem.h"
#include "engine/Random.h"

namespace testing_support {

EngineHarness::EngineHarness() {
    engine::Random::SetGlobalSeed(kSeed);
    auto clock = std::make_unique<engine::ManualClock>();
    clock_ = clock.get();
    engine_ = std::make_unique<engine::Engine>(std::move(clock));
    engine::FileSystem::SetPersistentDataPath(data_.path());
    engine_->OpenDeviceStore();
    engine::Debug::CaptureLines(true);
    engine::Debug::ClearCapturedLines();
}

EngineHarness::~EngineHarness() {
    engine_.reset();
    engine::FileSystem::SetPersistentDataPath({});
    engine::Debug::ClearCapturedLines();
}

void EngineHarness::StepFrame() {
    clock_->Advance(engine::kTicksPerFrame60);
    engine_->Step();
}

void EngineHarness::StepFrames(int frames) {
    for (int i = 0; i < frames; ++i) StepFrame();
}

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

} // namespace testing_support
