/*
 * Adds an offscreen 540 by 960 SDL renderer without audio to the scene-run fixture and lets a test
 * save a frame under a name. The base set-up comes first because the backend is built on its
 * engine, and the base tear-down runs while the backend still exists.
 */
#include "SceneRunShot.h"

#include <filesystem>
#include <system_error>

namespace sdl_test {

void SceneRunShot::SetUp() {
    SceneRunTest::SetUp();
    engine::SdlBackendOptions options;
    options.mode = engine::SdlBackendOptions::Mode::Offscreen;
    options.width = 540;
    options.height = 960;
    options.audio = false;
    backend = std::make_unique<engine::SdlBackend>(h.engine(), options);
    ASSERT_TRUE(backend->ok()) << backend->error();
}

void SceneRunShot::TearDown() {
    SceneRunTest::TearDown();
    backend.reset();
}

bool SceneRunShot::Capture(const std::string& name) {
    const std::filesystem::path file = h.dataDir() / name;
    // This only asks for a picture; the frame stepped next draws it, so the copy has to come after
    // that step.
    backend->RequestScreenshot(file);
    h.StepFrame();
    std::error_code failed;
    std::filesystem::copy_file(file, name, std::filesystem::copy_options::overwrite_existing, failed);
    return !failed && std::filesystem::file_size(name, failed) > 0;
}

} // namespace sdl_test
