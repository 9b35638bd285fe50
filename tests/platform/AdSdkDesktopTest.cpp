// The desktop ads stand-in on the manual clock: loads answer after the load time (and the
// scripted failures first), a show puts the overlay over everything and ends with a reward
// and a close, or early without a reward by its close control or the back key, which no
// one else hears meanwhile.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Renderers.h"
#include "engine/Settings.h"
#include "engine/Time.h"
#include "platform/AdSdk.h"
#include "support/EngineHarness.h"

namespace {

using platform::DesktopAdSdk;

// A scene's back-key handler, counting what reaches it.
class BackKeyCounter : public engine::Component {
public:
    // Counts the presses that got past the overlay. It is not reset during a test, so it adds up
    // over several shows.
    int presses = 0;

protected:
    void Update() override {
        if (engine::Input::GetKeyDown(engine::KeyCode::Escape)) ++presses;
    }
};

class AdSdkDesktopTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Settings are static: a load time or failure count left by one test would change the
        // next, so they are reset on both sides.
        engine::Settings::ResetForTest();
        // All video events go into one list, so comparing it checks their order and that nothing
        // extra came, not just that each one happened.
        video().listener.onLoaded = [this] { calls.push_back("loaded"); };
        video().listener.onFailedToLoad = [this](const std::string& m) { calls.push_back("failed: " + m); };
        video().listener.onOpening = [this] { calls.push_back("opening"); };
        video().listener.onStarted = [this] { calls.push_back("started"); };
        video().listener.onRewarded = [this](const platform::AdReward&) { calls.push_back("rewarded"); };
        video().listener.onClosed = [this] { calls.push_back("closed"); };
        back = engine::GameObject::Create("Scene")->AddComponent<BackKeyCounter>();
    }
    void TearDown() override { engine::Settings::ResetForTest(); }

    platform::RewardedVideo& video() { return sdk->RewardBasedVideo(); }
    engine::GameObject* Overlay() const { return h.Find(DesktopAdSdk::kOverlayName); }
    // Brings the video to the loaded state. The 1.1 s covers the default load time, and clearing
    // the list afterwards lets a test's expected events start at "opening".
    void LoadVideo() {
        video().LoadAd({}, "unit");
        h.RunSeconds(1.1);
        ASSERT_TRUE(video().IsLoaded());
        calls.clear();
    }

    // Declared before the harness, so it is built first and destroyed after it: the service is
    // still in place while the harness shuts down.
    platform::ScopedPlatformService<platform::AdSdk, DesktopAdSdk> sdk;
    testing_support::EngineHarness h;
    std::vector<std::string> calls;
    // Points at a component that belongs to its game object; the fixture does not own it.
    BackKeyCounter* back = nullptr;
};

TEST_F(AdSdkDesktopTest, ALoadAnswersAfterTheLoadTimeOnTheUnscaledClock) {
    engine::Settings::Set(platform::AdSdk::kLoadSecondsSetting, "2");
    engine::Time::SetTimeScale(0.f); // a paused game does not hold the SDK back
    video().LoadAd({}, "unit");
    EXPECT_TRUE(calls.empty()) << "never from inside the call";
    // 1.9 s and then 0.2 s more bracket the 2 s load time: nothing at 1.9, the answer by 2.1.
    h.RunSeconds(1.9);
    EXPECT_TRUE(calls.empty());
    h.RunSeconds(0.2);
    EXPECT_EQ(calls, std::vector<std::string>{"loaded"});
    EXPECT_TRUE(video().IsLoaded());
    // TearDown resets the settings alone, so the time scale is put back here.
    engine::Time::SetTimeScale(1.f);
}

// The count applies to each kind separately. With a shared count of 2, the first round would use
// up both failures, and the second round would already load; here both kinds fail twice and load
// on the third try.
TEST_F(AdSdkDesktopTest, TheFirstLoadsOfEachKindFailAsSet) {
    engine::Settings::Set(platform::AdSdk::kFailLoadsSetting, "2");
    auto interstitial = sdk->CreateInterstitial("unit");
    std::vector<std::string> interstitialCalls;
    interstitial->listener.onLoaded = [&] { interstitialCalls.push_back("loaded"); };
    interstitial->listener.onFailedToLoad = [&](const std::string&) { interstitialCalls.push_back("failed"); };
    for (int i = 0; i < 3; ++i) {
        video().LoadAd({}, "unit");
        interstitial->LoadAd({});
        // Longer than the default load time, so each round's answers arrive before the next round
        // asks.
        h.RunSeconds(1.1);
    }
    EXPECT_EQ(calls,
              (std::vector<std::string>{"failed: No fill (simulated)", "failed: No fill (simulated)", "loaded"}));
    EXPECT_EQ(interstitialCalls, (std::vector<std::string>{"failed", "failed", "loaded"}));
}

TEST_F(AdSdkDesktopTest, AVideoThatRunsOutRewardsThenCloses) {
    engine::Settings::Set(platform::AdSdk::kShowSecondsSetting, "3");
    LoadVideo();
    video().Show();
    h.StepFrame();
    ASSERT_NE(Overlay(), nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"opening", "started"}));
    EXPECT_FALSE(video().IsLoaded()) << "a shown video is used up";
    const auto* canvas = Overlay()->GetComponent<engine::Canvas>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_GT(canvas->sortingOrder, 900) << "above the popups and the consent prompts";
    const auto* countdown =
        h.Find(std::string(DesktopAdSdk::kOverlayName) + "/Countdown")->GetComponent<engine::Text>();
    EXPECT_EQ(countdown->text, "3");
    // About half of the 3 s is left, and it reads "2": the part second is not cut off to "1".
    h.RunSeconds(1.5);
    EXPECT_EQ(countdown->text, "2");
    // 1.5 s and 1.6 s make 3.1 s, just past the show time. The countdown text belongs to the
    // overlay, so it is not read again after this.
    h.RunSeconds(1.6);
    EXPECT_EQ(calls, (std::vector<std::string>{"opening", "started", "rewarded", "closed"}));
    EXPECT_EQ(Overlay(), nullptr);
}

// The close control and the back key end it early without a reward; the scene's back-key
// handler hears nothing while the overlay shows, and hears the key again afterwards.
TEST_F(AdSdkDesktopTest, TheCloseControlOrTheBackKeyEndItEarlyWithoutAReward) {
    for (const bool byBackKey : {false, true}) {
        SCOPED_TRACE(byBackKey ? "back key" : "close control");
        // Needed in both passes: a shown video is used up, and the reload also empties the event
        // list from the pass before.
        LoadVideo();
        video().Show();
        h.StepFrame();
        // Short of the default show time, so the video is still running when it is closed;
        // otherwise "rewarded" would be in the list.
        h.RunSeconds(1.0);
        if (byBackKey) {
            h.PressBack();
        } else {
            ASSERT_TRUE(h.PressButton(std::string(DesktopAdSdk::kOverlayName) + "/CloseButton"));
        }
        h.StepFrame();
        EXPECT_EQ(calls, (std::vector<std::string>{"opening", "started", "closed"}));
        EXPECT_EQ(Overlay(), nullptr);
        EXPECT_EQ(back->presses, 0) << "the overlay took the back key";
    }
    h.PressBack();
    // Shows that the counter does hear the key, so the zeros above come from the overlay holding
    // it back and not from a deaf handler.
    EXPECT_EQ(back->presses, 1);
}

TEST_F(AdSdkDesktopTest, TheInterstitialOpensAndClosesWithoutReward) {
    engine::Settings::Set(platform::AdSdk::kShowSecondsSetting, "1");
    auto interstitial = sdk->CreateInterstitial("unit");
    std::vector<std::string> steps;
    interstitial->listener.onOpening = [&] { steps.push_back("opening"); };
    interstitial->listener.onClosed = [&] { steps.push_back("closed"); };
    interstitial->LoadAd({});
    h.RunSeconds(1.1);
    ASSERT_TRUE(interstitial->IsLoaded());
    interstitial->Show();
    // Runs past the 1 s show time, so the interstitial closes by itself without a press.
    h.RunSeconds(1.2);
    EXPECT_EQ(steps, (std::vector<std::string>{"opening", "closed"}));
    interstitial->Destroy();
    interstitial->LoadAd({});
    // The same wait was enough for the load before Destroy, so a false here is not just an answer
    // that has yet to come.
    h.RunSeconds(1.1);
    EXPECT_FALSE(interstitial->IsLoaded()) << "a destroyed interstitial loads nothing";
}

} // namespace
