// The out-of-moves video offer (96), which no flow opens: driven through its callbacks over
// the scripted ads SDK. Blocked videos end in the fail callback without showing it; a video
// closed early and then the close button end in the fail callback; a rewarded video closes it
// by itself and runs the success callback once. The back key closes it too.
#include "core/GameConstant.h"
#include "core/popup/POPUP_DEFINE.h"
#include "economy/AdManager.h"
#include "session/LevelEndTestFixture.h"
#include "session/OutOfMoveAdPopup.h"
#include "session/UIGoalIcon.h"
#include "support/ScriptedAdSdk.h"
#include "support/ScriptedNetworkReachability.h"

namespace {

using D = POPUP_DEFINE;
using Step = testing_support::ScriptedAdSdk::Step;

// Drives the offer from outside: the fixture scripts the ad SDK and the network, opens the popup
// with two counting callbacks, and the tests read those counters, the popup state and the
// remaining ad count. A test that needs a video calls LoadedAds() and Play() before Open(), while
// the blocked case raises the retry count instead. After a click or a close the clock runs on
// before the counters are read, because the outcome may take some frames to arrive.
class OutOfMoveAdPopupTest : public LevelEndFixture {
protected:
    void SetUp() override {
        LevelEndFixture::SetUp();
        reachability->SetOnline(true);
        sdk->answerAtOnce = true;
    }
    OutOfMoveAdPopup* Open() {
        OutOfMoveAdPopup* popup = OutOfMoveAdPopup::Instance();
        popup->ShowPopup([this] { ++successes; }, [this] { ++failures; });
        // Long enough for the opening animation to end; the early-close test asserts this through
        // isTween before it clicks.
        h.RunSeconds(0.6);
        return popup;
    }
    AdManager* LoadedAds() {
        AdManager* ads = AdManager::Instance();
        ads->InitAdMediation();
        // Steps until an ad is ready, but for 60 frames at most, so a load that never finishes
        // fails the check below instead of hanging the test.
        for (int frames = 0; !ads->IsAdLoaded() && frames < 60; ++frames) h.StepFrame();
        EXPECT_TRUE(ads->IsAdLoaded());
        return ads;
    }
    int successes = 0;
    int failures = 0;
    testing_support::ScopedAdSdk sdk;
    testing_support::ScopedNetworkReachability reachability;
};

TEST_F(OutOfMoveAdPopupTest, BlockedVideosEndInTheFailCallbackWithoutShowingIt) {
    IngameStateManager& state = Play(30, 30);
    // With the retry count at its limit ads count as blocked, which the next line confirms before
    // the popup is asked to open.
    AdManager::Instance()->retryCount = GameConstant::AD_RETRY_COUNT;
    ASSERT_TRUE(AdManager::Instance()->IsAdBlocked());
    OutOfMoveAdPopup* popup = Open();
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(successes, 0);
    EXPECT_FALSE(popup->Switch->activeSelf());
    EXPECT_EQ(D::GetNowPopupState(), 0);
    EXPECT_FALSE(state.popUpBlocker->activeSelf());
}

TEST_F(OutOfMoveAdPopupTest, AVideoClosedEarlyThenTheCloseButtonEndsInTheFailCallback) {
    LoadedAds();
    Play(30, 30);
    OutOfMoveAdPopup* popup = Open();
    ASSERT_EQ(D::GetNowPopupState(), D::POPUP_OUT_OF_MOVE_AD);
    ASSERT_FALSE(popup->isTween);
    // The script has no reward step: the video opens, starts and closes without earning anything.
    sdk->rewardedShow = {Step::Opening, Step::Started, Step::Closed};
    popup->OnClickAD();
    EXPECT_EQ(sdk->rewardedShows, 1);
    h.RunSeconds(1.0); // the outcome comes just after the video closes
    EXPECT_FALSE(popup->isShowAd);
    EXPECT_EQ(D::GetNowPopupState(), D::POPUP_OUT_OF_MOVE_AD) << "no reward: it stays";
    // Read after the abandoned video and compared after the close, so it shows that closing takes
    // nothing from the level's allowance.
    const int adsLeft = G::AvailableOutOfMoveADPerLevelCount;
    popup->OnClickClose();
    h.RunSeconds(1.0);
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(successes, 0);
    EXPECT_EQ(G::AvailableOutOfMoveADPerLevelCount, adsLeft);
    EXPECT_EQ(D::GetNowPopupState(), 0);
}

TEST_F(OutOfMoveAdPopupTest, ARewardedVideoClosesItAndRunsTheSuccessCallbackOnce) {
    LoadedAds();
    Play(30, 30);
    OutOfMoveAdPopup* popup = Open();
    // Taken before the click because the reward uses up one offer: with 2 left here, 1 must be
    // left afterwards.
    const int adsLeft = G::AvailableOutOfMoveADPerLevelCount;
    popup->OnClickAD();
    h.RunSeconds(1.0);
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(G::AvailableOutOfMoveADPerLevelCount, adsLeft - 1);
    EXPECT_EQ(D::GetNowPopupState(), 0);
    popup->OnClickClose(); // closed already: nothing runs twice
    h.RunSeconds(1.0);
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(failures, 0);
}

TEST_F(OutOfMoveAdPopupTest, TheGoalIconsFollowTheModeAndTheBackKeyCloses) {
    IngameStateManager& state = Play(30, 30);
    LoadedAds();
    struct Case {
        int mode;
        std::size_t collectListSize;
        int shown;
    };
    // goalNum stays 2 in all three cases, so the 1 icon for pogostic and the 4 for tile show that
    // those modes do not simply use it.
    state.goalNum = 2;
    for (const Case c : {Case{G::GAME_COLLECT, 0, 2}, Case{G::GAME_POGOSTIC, 0, 1}, Case{G::GAME_TILE, 3, 4}}) {
        SCOPED_TRACE(c.mode);
        G::GAME_MODE = c.mode;
        G::collectList.assign(c.collectListSize, {});
        OutOfMoveAdPopup* popup = Open();
        ASSERT_EQ(popup->listGoalIcons.size(), 4u);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(popup->listGoalIcons[static_cast<std::size_t>(i)]->gameObject()->activeSelf(), i < c.shown) << i;
        // failures adds up over the cases, so each one compares with the count just before its own
        // key press.
        const int before = failures;
        h.PressBack();
        h.RunSeconds(1.0);
        EXPECT_EQ(D::GetNowPopupState(), 0);
        EXPECT_EQ(failures, before + 1);
    }
}

} // namespace
