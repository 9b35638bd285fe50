// The developer test scene: the spawn buttons take test objects from its pool to whole cells of
// the view and remove them again, the pointer hit test logs over a collider, the stopwatch
// grows, and the Capture button posts one screenshot as level 2.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>

#include "session/DevTestScene.h"
#include "core/devtest/TimeLogger.h"
#include "core/devtest/mainTest.h"
#include "engine/Camera.h"
#include "engine/Debug.h"
#include "engine/Pool.h"
#include "engine/Settings.h"
#include "session/LevelScreenshotUpload.h"
#include "support/EngineHarness.h"
#include "support/LoopbackServer.h"

namespace {

using namespace std::chrono_literals;

// Builds the developer scene anew for each test and keeps its panel at hand. The panel's lists
// trans1 to trans6 hold what buttons 1 to 6 spawned, so tests press a button by its path and then
// read the matching list.
class DevTestSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Settings::ResetForTest();
        h.LoadScene(DevTestScene::kSceneName, DevTestScene::Build);
        panel = engine::Engine::Current().FindObjectOfType<mainTest>();
        // A fatal failure here also keeps the test body from running, so tests can use the panel
        // without checking it.
        ASSERT_NE(panel, nullptr);
    }
    void TearDown() override { engine::Settings::ResetForTest(); }

    static engine::Pool& Pool() { return engine::PoolManager::Pools(mainTest::kPoolName); }

    testing_support::EngineHarness h;
    // Not owned: the component belongs to the scene that the harness loaded.
    mainTest* panel = nullptr;
};

TEST_F(DevTestSceneTest, Button3TwiceThenAllRemoveTwiceGivesBothObjectsBackOnce) {
    ASSERT_TRUE(h.PressButton("Canvas/button3"));
    ASSERT_TRUE(h.PressButton("Canvas/button3"));
    ASSERT_EQ(panel->trans3.size(), 2u);
    EXPECT_TRUE(panel->trans1.empty());
    // Two presses must hand out two different objects, not the same one twice.
    EXPECT_NE(panel->trans3[0].get(), panel->trans3[1].get());
    for (const auto& object : panel->trans3) {
        ASSERT_TRUE(object);
        EXPECT_EQ(object->name(), "test200");
        EXPECT_TRUE(Pool().IsSpawned(object.get()));
        const engine::Vector3 at = object->transform().localPosition;
        // A value equal to its own floor is a whole number, so x is one of the six columns from -3
        // to 2, and y below is one of the eight rows from -4 to 3.
        EXPECT_TRUE(at.x >= -3.f && at.x <= 2.f && at.x == std::floor(at.x)) << at.x;
        EXPECT_TRUE(at.y >= -4.f && at.y <= 3.f && at.y == std::floor(at.y)) << at.y;
        EXPECT_EQ(at.z, 2.f);
    }

    ASSERT_TRUE(h.PressButton("Canvas/allRemove"));
    EXPECT_EQ(Pool().spawnedCount(), 0);
    // Both objects went back to the pool, so spawned falls from 2 to 0 and available rises to 2.
    EXPECT_EQ(Pool().availableCount("test200"), 2);
    EXPECT_EQ(panel->trans3.size(), 2u) << "the list is not emptied";

    // The list still refers to the two returned objects, so this press goes over them again.
    // Returning them twice would push the available count past 2.
    ASSERT_TRUE(h.PressButton("Canvas/allRemove"));
    EXPECT_EQ(Pool().spawnedCount(), 0);
    EXPECT_EQ(Pool().availableCount("test200"), 2) << "a second press changes nothing";
    EXPECT_FALSE(engine::Debug::HasLine("PressButton:"));
}

TEST_F(DevTestSceneTest, EachSpawnButtonTakesItsOwnObject) {
    // Entry i is the name expected from button i + 1 and must line up with the lists below, which
    // are in the same order.
    const char* expected[] = {"test100", "test150", "test200", "test300", "test400", "test600"};
    for (int i = 0; i < 6; ++i) ASSERT_TRUE(h.PressButton("Canvas/button" + std::to_string(i + 1)));
    const std::vector<engine::Ref<engine::GameObject>>* lists[] = {&panel->trans1, &panel->trans2, &panel->trans3,
                                                                   &panel->trans4, &panel->trans5, &panel->trans6};
    for (int i = 0; i < 6; ++i) {
        ASSERT_EQ(lists[i]->size(), 1u) << expected[i];
        EXPECT_EQ(lists[i]->front()->name(), expected[i]);
    }
}

// The pointer held over a test object's collider logs "sdsd" every frame; over nothing, never.
TEST_F(DevTestSceneTest, ThePointerHeldOverAColliderLogsAHit) {
    ASSERT_TRUE(h.PressButton("Canvas/button6"));
    const engine::GameObject* object = panel->trans6.front().get();
    const engine::Camera* camera = engine::Camera::main();
    ASSERT_NE(camera, nullptr);
    // Lines captured so far are dropped, so that a hit found below can only come from the pointer.
    engine::Debug::ClearCapturedLines();
    // Far off the spawn cells, where no collider lies.
    const engine::Vector3 empty = camera->WorldToScreenPoint({-4.4f, 5.5f, 0.f});
    h.PointerDown({empty.x, empty.y});
    h.PointerUp({empty.x, empty.y});
    EXPECT_FALSE(engine::Debug::HasLine("sdsd"));
    // The test does not choose the object's cell, so the point to press is worked out from where
    // the object actually is.
    const engine::Vector3 over = camera->WorldToScreenPoint(object->transform().position());
    h.PointerDown({over.x, over.y});
    EXPECT_TRUE(engine::Debug::HasLine("sdsd"));
    h.PointerUp({over.x, over.y});
}

TEST_F(DevTestSceneTest, ATimeLoggerLoggedTwiceReportsGrowingTimesFromOneStart) {
    // Timing starts when the stopwatch is made, and reading it does not restart it. The two
    // readings are therefore about 0.5 and 1.0 seconds, not 0.5 twice.
    const TimeLogger stopwatch("spawn");
    h.RunSeconds(0.5);
    const std::string first = stopwatch.Line();
    stopwatch.Log();
    h.RunSeconds(0.5);
    const std::string second = stopwatch.Line();
    ASSERT_EQ(first.rfind("[TIME] spawn : ", 0), 0u) << first;
    // The prefix "[TIME] spawn : " is 15 characters long, so the number starts at index 15.
    const float a = std::stof(first.substr(15));
    const float b = std::stof(second.substr(15));
    EXPECT_NEAR(a, 0.5f, 0.05f);
    EXPECT_NEAR(b, 1.0f, 0.05f);
    // No frame runs between reading the first line and logging, so the logged text must equal it
    // exactly.
    EXPECT_TRUE(engine::Debug::HasLine(first));
}

TEST_F(DevTestSceneTest, TheCaptureButtonPostsOneScreenshotAsLevel2) {
    testing_support::LoopbackServer page;
    ASSERT_TRUE(page.Start());
    page.On("POST", "/up.php", testing_support::Reply::Text("ok"));
    // The address has to be in place before the button is pressed, since the press starts the
    // upload.
    engine::Settings::Set(LevelScreenshotUpload::kUploadUrlSetting, page.Url("/up.php"));
    ASSERT_TRUE(h.PressButton("Canvas/Capture"));
    // The upload travels over a real loopback connection, so the limit is 10 seconds of real time,
    // not simulated time. Each pass steps a frame to move the engine on and sleeps briefly to let
    // the server work. Running out of time only ends the loop; the checks below decide the result.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!engine::Debug::HasLine("Finished Uploading Screenshot") && std::chrono::steady_clock::now() < deadline) {
        h.StepFrame();
        std::this_thread::sleep_for(200us);
    }
    ASSERT_EQ(page.RequestCount(), 1u);
    const testing_support::Received post = page.Requests().front();
    EXPECT_EQ(post.Field("level"), "2");
    EXPECT_EQ(post.Field("version"), "development");
    EXPECT_EQ(post.Field("app_name_abbrev"), "vuk");
    ASSERT_NE(post.Part("screenshot"), nullptr);
    // Two more simulated seconds give a repeated upload the chance to show itself.
    h.RunSeconds(2.0);
    EXPECT_EQ(page.RequestCount(), 1u) << "nothing follows";
}

} // namespace
