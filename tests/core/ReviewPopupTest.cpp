// The review request (40) and its apology (41) in the real lobby: the lobby's check moving the
// stored state 0 → 1, the stars and Rate (state 2, the store page), Rate pressed twice, the
// close button leading to the apology, its Later (state stays 1) and contact (state 2 and the
// help desk), and both store links.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CustomerSupportManager.h"
#include "core/GameConstant.h"
#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/Version_PL.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupManager.h"
#include "core/popup/ReviewPopup.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Settings.h"
#include "lobby/Lobby.h"
#include "server/NetworkManager.h"
#include "support/SceneRun.h"

namespace {

using G = GameGlobalData;
using D = POPUP_DEFINE;
using C = GameConstant;

// One level serves for entering the lobby, for the level just won and for the first review level,
// so the level condition is met by equality.
constexpr int kLevel = 20;

class ReviewPopupTest : public testing_support::GameServerRunTest {
protected:
    void SetUp() override {
        GameServerRunTest::SetUp();
        CustomerSupportManager::ResetForTest();
        engine::Settings::Set("store.package-id", "com.example.dorvane.test");
        engine::Settings::Set("support.request-url", "help.example.com/hc/en-us/requests/new");
        // The launcher keeps each address and returns true, so the tests can compare links without
        // opening anything.
        engine::Application::SetUrlLauncher([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    void TearDown() override {
        // The launcher captures `this`, so it has to go before the fixture is destroyed; a later
        // call would write into a dead `opened`.
        engine::Application::SetUrlLauncher(nullptr);
        CustomerSupportManager::ResetForTest();
        GameServerRunTest::TearDown();
    }

    // A failed ASSERT in here returns from this helper only; the calling test runs on, with the
    // failure recorded.
    void EnterQuietLobby() {
        ASSERT_TRUE(EnterLobbyAs(kLevel));
        ASSERT_TRUE(CloseUntilQuiet());
    }
    static int State() { return LocalDataManager::Instance()->GetWriteReviewState(); }
    // The lobby's check as after a cleared level.
    static void CheckAfterAClear() {
        // The check reads these globals, which stand in for a level just won. The lobby pointer is
        // used without a null test, so the lobby must have been entered first.
        G::NowPlayLevel = kLevel;
        G::NowPlayLevelSuccess = true;
        Lobby::Existing()->CheckReviewPopup();
    }
    // The request on screen from state 1, as the lobby queues it.
    void AskForAReview() {
        // State 1 is written directly and the popup queued by hand, so neither the level nor the
        // play count matters for what follows.
        LocalDataManager::Instance()->SetWriteReviewState(C::REVIEW_STATE_NOT_WRITE_REVIEW);
        D::Add(D::POPUP_REVIEW);
        ASSERT_TRUE(Shown(D::POPUP_REVIEW));
    }
    // Display and queue are both tested, because a popup that has left the screen may have another
    // waiting behind it.
    bool Settled() {
        return PumpUntil([] { return !D::IsDisplayed() && D::IsEmpty(); }, 5.0);
    }

    // The steps reported so far, in order.
    std::vector<std::string> Steps() const {
        // Other events, and review events without POPUP_INFO, are skipped, so the result holds the
        // step values alone.
        std::vector<std::string> steps;
        for (const auto& event : sdk->events)
            if (event.name == "REVIEW_POPUP_2_M")
                if (const platform::EventValue* value = event.parameters.Find("POPUP_INFO"))
                    steps.push_back(platform::EventValueText(*value));
        return steps;
    }

    std::vector<std::string> opened;
};

TEST_F(ReviewPopupTest, TheLobbyAsksAtTheReviewLevelAndRatingEndsTheQuestions) {
    EnterQuietLobby();
    G::review_first_level = kLevel;
    ASSERT_EQ(State(), C::REVIEW_STATE_NOT_REACH_LEVEL);
    CheckAfterAClear();
    EXPECT_EQ(State(), C::REVIEW_STATE_NOT_WRITE_REVIEW);
    ASSERT_TRUE(Shown(D::POPUP_REVIEW));

    ReviewPopup& popup = *ReviewPopup::Instance();
    EXPECT_FALSE(popup.buttonRate->activeSelf()) << "Rate waits for a star";
    EXPECT_TRUE(popup.finger->activeSelf());
    // Button names count from 0 and `rate` from 1: StarButton0 gives rate 1.
    ASSERT_TRUE(Press("StarButton0"));
    EXPECT_EQ(popup.rate, 1);
    EXPECT_FALSE(popup.finger->activeSelf());
    ASSERT_EQ(popup.listStarts.size(), 5u);
    EXPECT_TRUE(popup.listStarts[0]->activeSelf());
    for (std::size_t i = 1; i < popup.listStarts.size(); ++i) EXPECT_FALSE(popup.listStarts[i]->activeSelf());
    // A new star replaces the earlier choice: button 3 lights index 3 and leaves index 4 dark.
    ASSERT_TRUE(Press("StarButton3"));
    EXPECT_TRUE(popup.listStarts[3]->activeSelf());
    EXPECT_FALSE(popup.listStarts[4]->activeSelf());
    ASSERT_TRUE(Press("StarButton0")) << "one star, then Rate: the same as all of them";

    // Rate twice in a row: the second press falls into the close animation.
    popup.OnRateItClick();
    popup.OnRateItClick();
    EXPECT_EQ(State(), C::REVIEW_STATE_WRITE_COMPLETE);
    // The whole vector is compared, so a second store page from the double press would fail here.
    EXPECT_EQ(opened, std::vector<std::string>{
                          "https://play.example.com/store/apps/details?id=com.example.dorvane.test"});
    // Nothing presses a button at this point, so an apology on screen would keep Settled from
    // turning true.
    ASSERT_TRUE(Settled()) << "no apology after a rating";
    EXPECT_EQ(Steps(), (std::vector<std::string>{"0", "2"}));

    // The level condition still holds and the play count is raised as well, yet with state 2
    // stored nothing may be queued.
    G::review_currentPlayCount = 99;
    CheckAfterAClear();
    EXPECT_TRUE(D::IsEmpty()) << "never asked again";
}

TEST_F(ReviewPopupTest, CloseLeadsToTheApologyWhoseLaterKeepsTheState) {
    EnterQuietLobby();
    AskForAReview();
    ASSERT_TRUE(Press("CloseButton"));
    ASSERT_TRUE(Shown(D::POPUP_REVIEW_SORRY)) << "the apology follows";
    EXPECT_FALSE(ReviewPopup::Instance()->IsOpen());
    ASSERT_TRUE(Press("LaterButton"));
    ASSERT_TRUE(Settled());
    EXPECT_EQ(State(), C::REVIEW_STATE_NOT_WRITE_REVIEW);
    EXPECT_TRUE(opened.empty());
    // Rating reported 0, 2. Closing gives 0, 1, 3 instead, and the last value tells Later (4) from
    // contact (5).
    EXPECT_EQ(Steps(), (std::vector<std::string>{"0", "1", "3", "4"}));

    // The back key is the close button, on both.
    AskForAReview();
    h.PressBack();
    // Waiting for the apology here makes the second back key reach it and not the request that is
    // still closing.
    ASSERT_TRUE(Shown(D::POPUP_REVIEW_SORRY));
    h.PressBack();
    ASSERT_TRUE(Settled());
    EXPECT_EQ(State(), C::REVIEW_STATE_NOT_WRITE_REVIEW);

    // Once per run at the play count.
    G::review_IsReqeust = false;
    // The state is still 1. A play count of 2 against the required 3 queues nothing; 3 against 3
    // queues the request.
    G::review_playcount = 3;
    G::review_currentPlayCount = 2;
    CheckAfterAClear();
    EXPECT_TRUE(D::IsEmpty());
    G::review_currentPlayCount = 3;
    CheckAfterAClear();
    // Only the queue is looked at, right after the call and without stepping frames.
    EXPECT_TRUE(D::IsContain(D::POPUP_REVIEW));
}

TEST_F(ReviewPopupTest, TheApologysContactButtonOpensTheHelpDeskAndEndsTheQuestions) {
    EnterQuietLobby();
    AskForAReview();
    ASSERT_TRUE(Press("CloseButton"));
    ASSERT_TRUE(Shown(D::POPUP_REVIEW_SORRY));
    ASSERT_TRUE(Press("SureButton"));
    ASSERT_TRUE(Settled());
    EXPECT_EQ(State(), C::REVIEW_STATE_WRITE_COMPLETE);
    EXPECT_EQ(Steps(), (std::vector<std::string>{"0", "1", "3", "5"}));
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].rfind("https://help.example.com/hc/en-us/requests/new?hv_uid=", 0), 0u) << opened[0];
}

TEST_F(ReviewPopupTest, TheStoreLinkFollowsTheBuildsStore) {
    // An empty scene is enough, since StorePageURL is called directly and no popup opens.
    h.LoadScene("Bare", [](engine::Scene&) {});
    h.StepFrame();
    Version_PL* version = Version_PL::Instance();
    version->isAmazon = false;
    EXPECT_EQ(ReviewPopup::StorePageURL(), "https://play.example.com/store/apps/details?id=com.example.dorvane.test");
    // The host setting ends in a slash, yet the address must hold only one slash before
    // `store/apps`.
    engine::Settings::Set("store.host", "store.example.org/");
    EXPECT_EQ(ReviewPopup::StorePageURL(), "https://store.example.org/store/apps/details?id=com.example.dorvane.test");
    version->isAmazon = true;
    // With isAmazon set the link uses the store app's own scheme, and the host setting above no
    // longer plays a part.
    EXPECT_EQ(ReviewPopup::StorePageURL(), "amzn://apps/android?p=com.example.dorvane.test");
    EXPECT_TRUE(engine::Application::IsOpenableUrl(ReviewPopup::StorePageURL()));
}

} // namespace
