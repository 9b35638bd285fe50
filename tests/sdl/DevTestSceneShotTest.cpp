// The developer test scene drawn offscreen, and the game's own screen capture read back from
// the same frame as the backend's screenshot: the same size and the same pixels.
#include <gtest/gtest.h>

#include <cstddef>
#include <optional>

#include "SdlPlayScene.h"
#include "core/devtest/DevTestScene.h"
#include "engine/ScreenCapture.h"

namespace sdl_test {
namespace {

TEST(DevTestSceneShot, TheCaptureReadsTheFrameTheScreenshotShows) {
    SdlPlayScene s;
    ASSERT_TRUE(s.backend().ok()) << s.backend().error();
    testing_support::EngineHarness& h = s.harness();
    h.LoadScene(DevTestScene::kSceneName, DevTestScene::Build);
    for (const char* button : {"Canvas/button1", "Canvas/button3", "Canvas/button6", "Canvas/button4"})
        ASSERT_TRUE(h.PressButton(button));
    h.StepFrame();

    engine::ScreenCapture::Request();
    const SurfacePtr shot = s.Capture("devtest-scene.png");
    const std::optional<engine::RgbaImage> capture = engine::ScreenCapture::Take();
    ASSERT_TRUE(shot);
    ASSERT_TRUE(capture);
    ASSERT_EQ(capture->width, shot->w);
    ASSERT_EQ(capture->height, shot->h);
    int differing = 0;
    for (int y = 0; y < shot->h; y += 37)
        for (int x = 0; x < shot->w; x += 29) {
            const Rgba png = PixelAt(shot.get(), x, y);
            const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(capture->width) +
                                    static_cast<std::size_t>(x)) * 4;
            const Rgba read{capture->pixels[at], capture->pixels[at + 1], capture->pixels[at + 2], 255};
            if (Distance(png, read) > 2) ++differing;
        }
    EXPECT_EQ(differing, 0);
    EXPECT_FALSE(engine::ScreenCapture::Take()) << "one request, one picture";
}

} // namespace
} // namespace sdl_test
