/*
 * Runs the compliance scene against a loopback server and saves a picture at each stage. The
 * server's replies and the host setting are in place before the scene loads, then frames are
 * stepped until the age view appears. From there the test sets the dropdowns, presses the buttons
 * and checks in window coordinates that the controls lie inside their view.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "SdlPlayScene.h"
#include "engine/Engine.h"
#include "engine/Settings.h"
#include "support/ComplianceScene.h"
#include "support/LoopbackServer.h"

namespace sdl_test {
namespace {

// The child-privacy module's two views on the fixture scene, drawn offscreen (kept as
// compliance-*.png): the birth-date view with a year and a day chosen, its month list open, then
// the policy view. Every control sits inside its view.
TEST(ComplianceShot, TheBirthDateAndPolicyViewsDraw) {
    testing_support::LoopbackServer server;
    ASSERT_TRUE(server.Start());
    server.On("POST", "/common/coppa_info", testing_support::Reply::Json(R"({"coppa":"1"})"));
    server.On("POST", "/common_statistic/log.php", testing_support::Reply::Text("ok"));
    // Settings are shared between tests, and a failed ASSERT returns before the reset at the end,
    // so leftovers are cleared here as well.
    engine::Settings::ResetForTest();
    engine::Settings::Set(KESTO_UTIL::PoilcyManager::kHostSetting, server.Url(""));

    SdlPlayScene s;
    ASSERT_TRUE(s.backend().ok()) << s.backend().error();
    testing_support::ComplianceScene scene;
    testing_support::LoadComplianceScene(s.harness(), scene);
    // The reply comes over a real connection, so simulated time alone does not bring it: each pass
    // steps one frame and then gives the exchange a millisecond of real time. The 3000 passes
    // bound the wait, and the assertion after the loop reports a view that did not come.
    for (int i = 0; i < 3000 && !scene.ageView->activeInHierarchy(); ++i) {
        s.harness().StepFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(scene.ageView->activeInHierarchy());

    scene.year->setValue(13);
    scene.day->setValue(9);
    s.harness().StepFrame();
    EXPECT_TRUE(s.Capture("compliance-birth-date.png"));
    scene.month->Show();
    s.harness().StepFrame();
    const engine::Rect view = s.RectInWindow(scene.ageView);
    for (const engine::Dropdown* list : {scene.year, scene.month, scene.day})
        EXPECT_TRUE(RectInside(s.RectInWindow(list->gameObject()), view)) << list->gameObject()->name();
    EXPECT_TRUE(RectInside(s.RectInWindow(engine::GameObject::Find(testing_support::ComplianceScene::kAgeOk)), view));
    EXPECT_TRUE(s.Capture("compliance-month-list.png"));

    // The year and the day were set by value, but the month is picked by pressing an entry of its
    // list, so this follows Show() and comes before the OK button.
    ASSERT_TRUE(s.harness().PressButton(scene.month->ItemObject(3)->Path()));
    ASSERT_TRUE(s.harness().PressButton(testing_support::ComplianceScene::kAgeOk));
    ASSERT_TRUE(scene.policyView->activeInHierarchy());
    const engine::Rect policy = s.RectInWindow(scene.policyView);
    EXPECT_TRUE(
        RectInside(s.RectInWindow(engine::GameObject::Find(testing_support::ComplianceScene::kPolicyOk)), policy));
    EXPECT_TRUE(
        RectInside(s.RectInWindow(engine::GameObject::Find(testing_support::ComplianceScene::kPolicyLink)), policy));
    EXPECT_TRUE(s.Capture("compliance-policy.png"));
    engine::Settings::ResetForTest();
}

} // namespace
} // namespace sdl_test
