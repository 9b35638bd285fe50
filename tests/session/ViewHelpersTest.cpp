// The small view helpers the layouts attach: fade, spin, paired objects, the pixel-camera
// canvas, animation-event relay and the density-scaled drag threshold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Singleton.h"
#include "engine/Camera.h"
#include "engine/Debug.h"
#include "engine/EventSystem.h"
#include "engine/GameObject.h"
#include "engine/Renderers.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "session/AnimEvtHandler.h"
#include "session/AutoFade.h"
#include "session/CanvasScalerForPixelCamera.h"
#include "session/DragThresholder.h"
#include "session/EnablePair.h"
#include "session/SimpleSpin.h"
#include "support/EngineHarness.h"

namespace {

using engine::GameObject;

// Fixture for the small view components. Each test builds its objects in code, steps the harness
// clock and reads the result. Singletons are reset on both sides so that none carries over between
// tests.
class ViewHelpersTest : public ::testing::Test {
protected:
    void SetUp() override { ResetSingletonsForTest(); }
    void TearDown() override { ResetSingletonsForTest(); }

    // A fade over a full-screen image, woken (and so fading out) when `activate`.
    AutoFade* MakeFade(bool activate) {
        GameObject* object = GameObject::CreateUI("Fade");
        // The object stays inactive until its fields are set, because AutoFade begins fading as
        // soon as it wakes and needs its image by then.
        object->SetActive(false);
        auto* fade = object->AddComponent<AutoFade>();
        image = object->AddComponent<engine::Image>();
        image->color = {0.2f, 0.3f, 0.4f, 1.f};
        fade->fadeOutUIImage = image;
        if (activate) object->SetActive(true);
        return fade;
    }

    // Steps frames of `frameTicks` until `done`; the game time that took.
    template <class Done>
    double TimeUntil(Done done, engine::Ticks frameTicks) {
        // Time is read from the game clock, so the result does not depend on how fast the test
        // runs. The cap of 1000 frames ends the wait if the condition never comes true.
        const float start = engine::Time::time();
        for (int frames = 0; frames < 1000 && !done(); ++frames) {
            h.clock().Advance(frameTicks);
            h.engine().Step();
        }
        return engine::Time::time() - start;
    }

    testing_support::EngineHarness h;
    // Points at the image of the latest MakeFade call and dangles once a test destroys that
    // object.
    engine::Image* image = nullptr;
};

// Runs the same fade with frames of 1/60, 1/30 and 1/120 s. A fade that changed the alpha by a
// fixed amount per frame would take a different time in each round and miss the 0.8 s.
TEST_F(ViewHelpersTest, TheFadeOutTakesItsSpeedInSecondsAtAnyFrameRateAndEndsWithTheImageOff) {
    const engine::Ticks frame60 = engine::kTicksPerFrame60;
    for (const engine::Ticks frame : {frame60, 2 * frame60, frame60 / 2}) {
        MakeFade(true);
        EXPECT_FLOAT_EQ(image->color.a, 1.f);
        for (int i = 0; i < 2; ++i) {
            h.clock().Advance(frame);
            h.engine().Step();
        }
        EXPECT_LT(image->color.a, 1.f);
        EXPECT_FLOAT_EQ(image->color.b, 0.4f) << "only the alpha fades";

        const double took = TimeUntil([&] { return !image->enabled(); }, frame);
        // The two frames stepped above are not part of this time, and at the longest frame they
        // come to about 0.07 s. The tolerance covers that and the rounding to whole frames.
        EXPECT_NEAR(took, 0.8, 0.05) << "frame of " << engine::TicksToSeconds(frame) << " s";
        EXPECT_GE(image->color.a, 0.f);
        engine::Destroy(image->gameObject());
        // The frame lets the destruction take effect before the next round builds its own fade.
        h.StepFrame();
    }
}

TEST_F(ViewHelpersTest, AFadeInEnablesTheImageFirstAndLeavesItOpaqueAndOn) {
    AutoFade* fade = MakeFade(false);
    image->gameObject()->SetActive(true);
    // Waking the object started a fade out; the test waits for it to finish so that the fade in
    // starts from an image that is switched off.
    TimeUntil([&] { return !image->enabled(); }, engine::kTicksPerFrame60);

    fade->StartCoroutine(fade->Fade(AutoFade::FadeDirection::In));
    // No frame has run since StartCoroutine, so the image is enabled and its alpha cleared in the
    // coroutine's first stretch. Otherwise the image could flash at its old alpha.
    EXPECT_TRUE(image->enabled());
    EXPECT_FLOAT_EQ(image->color.a, 0.f);
    h.RunSeconds(1.0);
    EXPECT_TRUE(image->enabled());
    // The last step may stop a little short of full opacity, but it must not go above 1.
    EXPECT_GT(image->color.a, 0.95f);
    EXPECT_LE(image->color.a, 1.f);
}

TEST_F(ViewHelpersTest, FadeAndLoadSceneLoadsTheSceneOnceTheFadeHasRun) {
    engine::SceneManager::RegisterScene("Next", [](engine::Scene&) {});
    AutoFade* fade = MakeFade(true);
    fade->StartCoroutine(fade->FadeAndLoadScene(AutoFade::FadeDirection::In, "Next"));
    // The two half seconds lie on either side of the 0.8 s fade: at 0.5 s the old scene must still
    // be active, at 1.0 s the new one.
    h.RunSeconds(0.5);
    EXPECT_NE(engine::SceneManager::GetActiveSceneName(), "Next");
    h.RunSeconds(0.5);
    EXPECT_EQ(engine::SceneManager::GetActiveSceneName(), "Next");
}

TEST_F(ViewHelpersTest, TheSpinTurnsAboutZWhileEnabledOnly) {
    GameObject* object = GameObject::Create("Spinner");
    auto* spin = object->AddComponent<SimpleSpin>();
    spin->speed = 90.f;
    h.RunSeconds(1.0);
    const float turned = object->transform().localRotationZ;
    // At 60 frames a second the spin turns 1.5 degrees a frame, so the tolerance of 3 allows for
    // two frames.
    EXPECT_NEAR(turned, 90.f, 3.f);

    spin->setEnabled(false);
    h.RunSeconds(1.0);
    EXPECT_FLOAT_EQ(object->transform().localRotationZ, turned);

    spin->setEnabled(true);
    h.RunSeconds(1.0);
    // Enabling it again carries on from the angle it stopped at instead of starting over from
    // zero.
    EXPECT_NEAR(object->transform().localRotationZ, turned + 90.f, 3.f);
}

TEST_F(ViewHelpersTest, PairedObjectsFollowTheirPairsObject) {
    GameObject* shown = GameObject::Create("Shown");
    GameObject* laidOutHidden = GameObject::Create("LaidOutHidden");
    laidOutHidden->SetActive(false);
    GameObject* parent = GameObject::Create("Panel");
    GameObject* pairObject = GameObject::Create("Pair", parent);
    pairObject->SetActive(false);
    auto* pair = pairObject->AddComponent<EnablePair>();
    // The list is filled while the pair object is inactive, so that switching it on is what shows
    // the children. The null entry must simply be passed over.
    pair->listChildren = {shown, laidOutHidden, nullptr};
    pairObject->SetActive(true);
    EXPECT_TRUE(shown->activeSelf());
    EXPECT_TRUE(laidOutHidden->activeSelf());

    parent->SetActive(false); // an object inactive through its parent counts as inactive
    EXPECT_FALSE(shown->activeSelf());
    EXPECT_FALSE(laidOutHidden->activeSelf());

    parent->SetActive(true);
    EXPECT_TRUE(shown->activeSelf());
    // The list still holds the destroyed object when the pair is switched off next, and the entry
    // after it must be hidden all the same.
    engine::Destroy(shown);
    h.StepFrame();
    pairObject->SetActive(false); // a destroyed entry counts as none
    EXPECT_FALSE(laidOutHidden->activeSelf());
}

TEST_F(ViewHelpersTest, ThePixelCameraCanvasTakesTheNativeWidthAndTheScreensAspectUnrounded) {
    engine::Screen::SetResolution(1080, 1920);
    auto* camera = GameObject::Create("Camera")->AddComponent<engine::Camera>();
    camera->nativeResolutionWidth = 640;
    GameObject* canvas = GameObject::CreateUI("Canvas");
    canvas->SetActive(false);
    canvas->transform().rectData().anchoredPosition = {12.f, -8.f};
    canvas->AddComponent<CanvasScalerForPixelCamera>()->sourceCamera = camera;
    canvas->SetActive(true);
    h.StepFrame();

    const engine::RectData& rect = canvas->transform().rectData();
    EXPECT_FLOAT_EQ(rect.sizeDelta.x, 640.f);
    // 640 / 1080 * 1920 is about 1137.78. The next check rules out a height rounded to 1138.
    EXPECT_FLOAT_EQ(rect.sizeDelta.y, 640.f / 1080.f * 1920.f);
    EXPECT_NE(rect.sizeDelta.y, 1138.f);
    EXPECT_EQ(rect.anchoredPosition, engine::Vector2(0.f, 0.f));

    GameObject* orphan = GameObject::CreateUI("NoCamera");
    orphan->AddComponent<CanvasScalerForPixelCamera>();
    h.StepFrame();
    // Without a camera the rectangle keeps its size of 100 by 100, and the log line carries the
    // object's name.
    EXPECT_EQ(orphan->transform().rectData().sizeDelta, engine::Vector2(100.f, 100.f));
    EXPECT_TRUE(engine::Debug::HasLine("[CanvasScalerForPixelCamera] NoCamera"));
}

TEST_F(ViewHelpersTest, AnimationEventsReachTheirListenersAndAreDroppedWithoutOne) {
    auto* relay = GameObject::Create("Animated")->AddComponent<AnimEvtHandler>();
    // These two calls have no listener yet. They must not be kept for later, which is why only one
    // sound is found at the end.
    relay->PlaySound("quest_star");
    relay->AnimEvtInt(3);

    std::vector<std::string> sounds;
    int lastInt = 0;
    relay->OnPlaySoundEvent.Add([&](const std::string& name) { sounds.push_back(name); });
    relay->OnAnimEvtInt.Add([&](int value) { lastInt = value; });
    relay->PlaySound("quest_star");
    relay->AnimEvtInt(-4);
    EXPECT_EQ(sounds, std::vector<std::string>{"quest_star"});
    EXPECT_EQ(lastInt, -4);
}

// The threshold is multiplied by dpi / 160 and cut to a whole number, but never goes below where
// it started. So 10 px at 480 dpi gives 30, at 200 dpi 12.5 becomes 12, and at 120 dpi 7.5 is
// passed over for the original 10. A dpi of 0 also leaves the threshold alone.
TEST_F(ViewHelpersTest, TheDragThresholdScalesWithDensityAndNeverDrops) {
    struct Case {
        int threshold;
        float dpi;
        int expected;
    };
    const Case cases[] = {{10, 480.f, 30}, {10, 120.f, 10}, {10, 200.f, 12}, {10, 160.f, 10}, {0, 480.f, 0}, {7, 0.f, 7}};
    for (const Case& c : cases) {
        // Threshold and density are set before the component exists, because it works from the
        // values it finds when it starts.
        engine::EventSystem::SetPixelDragThreshold(c.threshold);
        engine::Screen::SetDpi(c.dpi);
        GameObject* object = GameObject::Create("EventSystem");
        object->AddComponent<DragThresholder>();
        h.StepFrame();
        EXPECT_EQ(engine::EventSystem::pixelDragThreshold(), c.expected)
            << c.threshold << " px at " << c.dpi << " dpi";
        engine::Destroy(object);
    }
}

} // namespace
