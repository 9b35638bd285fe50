// The developer test scene drawn offscreen, and the game's own screen capture read back from
// the same frame as the backend's screenshot: the same size and the same pixels.
#include <gtest/gtest.h>

#include <cstddef>
#include <optional>

#include <chrono>
#include <fstream>
#include <thread>

#include "SdlPlayScene.h"
#include "session/DevTestScene.h"
#include "engine/ScreenCapture.h"
#include "engine/Settings.h"
#include "engine/image/ImageCodec.h"
#include "server/NetworkManager.h"
#include "session/GamePlayScene.h"
#include "session/IngameStateManager.h"
#include "session/LevelScreenshotUpload.h"
#include "support/GameServerDouble.h"

namespace sdl_test {
namespace {

// Reads one drawn frame in two ways, as the backend's screenshot and as the game's own capture,
// and compares them on a sparse grid. The buttons are pressed first so that the frame shows the
// scene after some use.
TEST(DevTestSceneShot, TheCaptureReadsTheFrameTheScreenshotShows) {
    SdlPlayScene s;
    ASSERT_TRUE(s.backend().ok()) << s.backend().error();
    testing_support::EngineHarness& h = s.harness();
    h.LoadScene(DevTestScene::kSceneName, DevTestScene::Build);
    for (const char* button : {"Canvas/button1", "Canvas/button3", "Canvas/button6", "Canvas/button4"})
        ASSERT_TRUE(h.PressButton(button));
    h.StepFrame();

    // The request has to come before the frame it is meant to catch: s.Capture then produces that
    // frame, and Take hands over the picture read from it.
    engine::ScreenCapture::Request();
    const SurfacePtr shot = s.Capture("devtest-scene.png");
    const std::optional<engine::RgbaImage> capture = engine::ScreenCapture::Take();
    ASSERT_TRUE(shot);
    ASSERT_TRUE(capture);
    ASSERT_EQ(capture->width, shot->w);
    ASSERT_EQ(capture->height, shot->h);
    int differing = 0;
    // Looks at one pixel in 37 * 29 = 1073, which is enough to notice a flipped, shifted or
    // miscoloured picture without going through the whole frame.
    for (int y = 0; y < shot->h; y += 37)
        for (int x = 0; x < shot->w; x += 29) {
            const Rgba png = PixelAt(shot.get(), x, y);
            // Rows follow one another with four bytes to a pixel: in a picture 100 wide, x = 29
            // and y = 37 start at (3700 + 29) * 4 = 14916. The casts come first so that the
            // product is not computed in int.
            const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(capture->width) +
                                    static_cast<std::size_t>(x)) * 4;
            // The capture's alpha byte is left out and 255 put in its place, so only the colours
            // are compared.
            const Rgba read{capture->pixels[at], capture->pixels[at + 1], capture->pixels[at + 2], 255};
            if (Distance(png, read) > 2) ++differing;
        }
    EXPECT_EQ(differing, 0);
    EXPECT_FALSE(engine::ScreenCapture::Take()) << "one request, one picture";
}

// The level capture walk drawn offscreen: the uploaded JPG is the window's frame with the
// level's board on it (kept as capture-level-5.jpg for people looking at it).
TEST(DevTestSceneShot, TheCaptureWalkUploadsTheDrawnBoardOffscreen) {
    using namespace std::chrono_literals;
    testing_support::GameServerDouble server;
    ASSERT_TRUE(server.Start());
    SdlPlayScene s;
    ASSERT_TRUE(s.backend().ok()) << s.backend().error();
    // The developer and the live address both lead to the server double, so the walk reaches it
    // whichever of the two is in use.
    engine::Settings::Set(NetworkManager::kDevUrlSetting, server.Url());
    engine::Settings::Set(NetworkManager::kLiveUrlSetting, server.Url());
    engine::Settings::Set(LevelScreenshotUpload::kUploadUrlSetting, server.loopback().Url("/up.php"));
    server.loopback().On("POST", "/up.php", testing_support::Reply::Text("ok"));
    server.ServeBuiltInLevel(480, 5);
    bool ended = false;
    s.harness().LoadScene(GamePlayScene::kSceneName, [&ended](engine::Scene& scene) {
        // The number here is one below the 480 served above, so the two have to be changed
        // together.
        GamePlayScene::BuildCapture(scene, 479, [&ended] { ended = true; });
    });
    // Level and upload travel over real connections, so the limit is real time and not simulated
    // seconds. The callback sets the flag, and the loop gives up after 30 seconds, leaving the
    // assertion to report it.
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!ended && std::chrono::steady_clock::now() < deadline) {
        s.harness().StepFrame();
        std::this_thread::sleep_for(200us);
    }
    ASSERT_TRUE(ended);
    const testing_support::ReceivedPart* shot = nullptr;
    const std::vector<testing_support::Received> requests = server.loopback().Requests();
    // Without a break the last matching upload wins. The requests are held in a local vector,
    // which stays alive while the part is read below.
    for (const auto& request : requests)
        if (request.path == "/up.php") shot = request.Part("screenshot");
    ASSERT_NE(shot, nullptr);
    std::ofstream("capture-level-5.jpg", std::ios::binary) << shot->content;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(shot->content.data());
    const std::optional<engine::RgbaImage> picture = engine::DecodeImage({bytes, shot->content.size()});
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, SdlPlayScene::kWindowWidth);
    EXPECT_EQ(picture->height, SdlPlayScene::kWindowHeight);
    // Not one flat colour: the board is on it.
    int distinct = 0;
    // Compares the red and green of every 997th pixel with those of the first. Starting at 4 skips
    // that first pixel, and a step of whole pixels keeps the index on a red byte: 4, 3992, 7980
    // and so on.
    for (std::size_t at = 4; at < picture->pixels.size(); at += 4 * 997)
        if (picture->pixels[at] != picture->pixels[0] || picture->pixels[at + 1] != picture->pixels[1]) ++distinct;
    EXPECT_GT(distinct, 10);
    engine::Settings::ResetForTest();
}

} // namespace
} // namespace sdl_test
