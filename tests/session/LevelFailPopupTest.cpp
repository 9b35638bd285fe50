// The fail popup: what a retry queues by lives and the start-item advice, the repeated-failure
// count (once per play), the streak's hat fall and its timings, the medal consolation's credit,
// and the way back to the lobby.
#include "session/LevelEndTestFixture.h"

#include <vector>

#include "core/GameDataManager.h"
#include "core/audio/SoundCommon.h"
#include "core/audio/SoundToolkit.h"
#include "core/popup/POPUP_DEFINE.h"
#include "engine/Animator.h"
#include "engine/Renderers.h"
#include "engine/Scene.h"
#include "session/InGameLoadingPopup.h"
#include "session/LevelFailPopup.h"
#include "support/ScriptedNetworkReachability.h"
#include "support/ScriptedSocialNetwork.h"

namespace {

using D = POPUP_DEFINE;

class LevelFailPopupTest : public LevelEndFixture {
protected:
    // The fail popup of level `level`, opened and past its open animation.
    LevelFailPopup& Fail(int level, int reached) {
        Play(level, reached);
        return Reshow();
    }
    // Takes the popup from Instance() on each call, because Play loads the scene again and a test
    // may fail several levels in a row. Called without a Play before it, it is a second showing
    // within the same play, which the failure count and the medal credit have to tell from a new
    // failure.
    LevelFailPopup& Reshow() {
        LevelFailPopup* popup = LevelFailPopup::Instance();
        EXPECT_NE(popup, nullptr);
        popup->ShowPopup();
        h.RunSeconds(0.5);
        EXPECT_EQ(D::GetNowPopupState(), D::POPUP_LEVELFAIL);
        return *popup;
    }
    // Closes without leaving the scene: a second of frames lets the close animation end, and state
    // 0 means no popup is up, so nothing may be queued when this is called. Reshow can then open
    // the popup again in the same play.
    void CloseForAWhile(LevelFailPopup& popup) {
        popup.Close1();
        h.RunSeconds(1.0);
        EXPECT_EQ(D::GetNowPopupState(), 0);
    }
    static UserInfo_Jons& User() { return GameDataManager::GameData()->userInfo; }
    // The league conditions of a medal consolation: level 20 reached and played, a fail row of 5.
    static void LeagueRuns() {
        // Call it after Play, which writes game_level itself, and before ShowPopup, which fills
        // the medal numbers from these values.
        User().game_level = 20;
        // The starting total for the sums below: 100 plus the row's 5 plus 1 for the buff gives
        // 106.
        User().league_honor_point = 100;
        GameDataManager::GameData()->leagueHonorPointInfo = {{0, 5}, {1, 10}, {2, 20}, {3, 30}, {4, 50}};
    }

    // The analytics events sent so far, by name.
    std::vector<std::string> EventNames() const {
        // Keeps the order of sending and any repeats, so comparing the whole vector also catches
        // an event sent twice.
        std::vector<std::string> names;
        for (const auto& event : sdk->events) names.push_back(event.name);
        return names;
    }

    // As members of the derived class these two are built after the base's harness and destroyed
    // before it.
    testing_support::ScopedNetworkReachability reachability;
    testing_support::ScopedSocialNetwork sdk;
};

TEST_F(LevelFailPopupTest, RetryQueuesByLivesAndTheStartItemAdvice) {
    struct Case {
        const char* name;
        int life;
        // With 1 here the life count does not matter: the row with 0 lives gets neither the life
        // shop nor the advice, though its 6 showings are past the 3 needed.
        int isFreeLife;
        bool champLeague;
        // The showing inside Fail adds one, so 2 becomes 3 and meets the threshold of 3, while 1
        // becomes 2 and falls short.
        int retriesBefore;  // recommed_retry_count before this showing
        int freeLifeEarned; // the one-time free life of the first zero-lives moment
        // Compared in list order, and the last entry is the one that opens first:
        // {POPUP_LEVELFAIL, POPUP_LIFESHOP} shows the shop, then this popup again when the shop is
        // left.
        std::vector<int> queued;
        bool lifeShopBecauseNoLife;
        std::vector<std::string> events = {};
    };
    // The advice starts at level 10 after 3 showings; level 12 is played.
    const Case cases[] = {
        {"one life, advice due", 1, 0, false, 2, 0, {D::POPUP_LEVELINFO, D::POPUP_ITEMRECOMMEND}, false},
        {"two lives", 2, 0, false, 2, 0, {D::POPUP_LEVELINFO}, false},
        {"one life, too few showings", 1, 0, false, 1, 0, {D::POPUP_LEVELINFO}, false},
        {"unlimited lives, none counted", 0, 1, false, 5, 0, {D::POPUP_LEVELINFO}, false},
        {"no life, free life used: the life shop first",
         0,
         0,
         false,
         0,
         1,
         {D::POPUP_LEVELFAIL, D::POPUP_LIFESHOP},
         true,
         {"LIFE_STORE_TRACKING"}},
        {"no life, free life still to come",
         0,
         0,
         false,
         0,
         0,
         {D::POPUP_LEVELINFO, D::POPUP_FREELIFE},
         false,
         {"ZERO_LIFE_IN_LIFETIME_M"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::ResetPlayScene();
        testing_support::PreparePlayer();
        G::start_item_use_level = 10;
        G::start_item_use_buy_count = 3;
        G::isChampLeagueLevel = c.champLeague;
        // Has to be set before Fail, whose ShowPopup already counts this showing.
        G::recommed_retry_count = c.retriesBefore;
        LevelFailPopup& popup = Fail(12, 12);
        EXPECT_EQ(G::recommed_retry_count, c.retriesBefore + 1) << "every showing counts";
        LifeManager* lives = LifeManager::Instance();
        // The lives are set only after the popup is up, so the expected queue rests on what
        // RetryButton finds at the press.
        lives->life = c.life;
        lives->isFreeLife = c.isFreeLife;
        User().life_once_received = c.freeLifeEarned;
        // Drops what is queued up to here, so listPopup holds just what the retry adds.
        D::Clear();
        sdk->Init([] {}, [](bool) {});
        // Cleared after Init and right before the press, so events of the start or of the showing
        // do not mix with the retry's.
        sdk->events.clear();

        popup.RetryButton();
        EXPECT_EQ(D::listPopup, c.queued);
        EXPECT_EQ(EventNames(), c.events);
        EXPECT_EQ(G::lifeshopBecauseNoLife, c.lifeShopBecauseNoLife);
        EXPECT_EQ(G::crystalAccess, G::CrystalAccess::RETRY_FROM_FAIL);
        EXPECT_EQ(D::GetNowPopupState(), D::POPUP_LEVELFAIL) << "until its close animation ends";
        popup.RetryButton(); // during the close: ignored
        EXPECT_EQ(D::GetPopupCount(), static_cast<int>(c.queued.size()));
        // Waits for the close animation by its result, the Switch going inactive, and gives up
        // after 60 frames so that a popup that never closes fails the check instead of hanging.
        for (int frames = 0; popup.Switch->activeSelf() && frames < 60; ++frames) h.StepFrame();
        EXPECT_FALSE(popup.Switch->activeSelf());
        EXPECT_TRUE(IngameStateManager::Instance()->popUpBlocker->activeSelf()) << "kept for the queued popups";
    }
}

TEST_F(LevelFailPopupTest, AChampLeagueLevelBelowTheAdviceLevelStillGetsTheAdvice) {
    // Level 12 is far below 100, so only the champ league flag can bring the advice here; the
    // showing count of 1 is met by the single showing in Fail.
    G::start_item_use_level = 100;
    G::start_item_use_buy_count = 1;
    G::isChampLeagueLevel = true;
    LevelFailPopup& popup = Fail(12, 12);
    LifeManager::Instance()->life = 1;
    D::Clear();
    popup.RetryButton();
    EXPECT_EQ(D::listPopup, (std::vector<int>{D::POPUP_LEVELINFO, D::POPUP_ITEMRECOMMEND}));
}

TEST_F(LevelFailPopupTest, BackFromTheLifeShopThePopupShowsAgainAndTheFailureCountsOnce) {
    LevelFailPopup& popup = Fail(12, 12);
    EXPECT_EQ(G::lastFailedLevel, 12);
    EXPECT_EQ(G::lastFailedCount, 1);
    // No lives and the one-time free life already used: the retry queues the life shop with this
    // popup behind it.
    LifeManager::Instance()->life = 0;
    User().life_once_received = 1;
    popup.RetryButton();
    // The life shop comes first, then this popup again once the shop is left.
    h.RunSeconds(1.0);
    ASSERT_EQ(D::GetNowPopupState(), D::POPUP_LIFESHOP);
    h.PressBack();
    h.RunSeconds(1.0);
    EXPECT_EQ(D::GetNowPopupState(), D::POPUP_LEVELFAIL);
    EXPECT_TRUE(popup.Switch->activeSelf());
    EXPECT_EQ(G::lastFailedCount, 1) << "the same failure, shown twice";
    // The two counters differ on purpose: this one grows with each showing, lastFailedCount only
    // with each failed play.
    EXPECT_EQ(G::recommed_retry_count, 2);

    // A second failure of the same level in a new play counts, once however often it shows.
    CloseForAWhile(popup);
    // Fail runs Play again, and the newly loaded scene makes this a new play of the same level: 1
    // becomes 2.
    LevelFailPopup& again = Fail(12, 12);
    EXPECT_EQ(G::lastFailedCount, 2);
    CloseForAWhile(again);
    Reshow();
    EXPECT_EQ(G::lastFailedCount, 2);

    // Another level starts the count again.
    LevelFailPopup& other = Fail(13, 13);
    EXPECT_EQ(G::lastFailedLevel, 13);
    EXPECT_EQ(G::lastFailedCount, 1);
    CloseForAWhile(other);
}

TEST_F(LevelFailPopupTest, ALostStreakStepDropsItsHatsWithTheSoundAndTheRetryPulseLater) {
    struct Case {
        const char* name;
        bool medals;
        int lostStep;
    };
    const Case cases[] = {{"medal frame, step 2", true, 2}, {"no-medal frame, step 3", false, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::ResetPlayScene();
        testing_support::PreparePlayer();
        IngameStateManager& state = Play(20, 20);
        (void)state;
        if (c.medals) LeagueRuns();
        // Set between Play and ShowPopup, because ShowPopup moves the step into fallHatStep and
        // zeroes it here; a later showing would find no lost step.
        G::oneClearInfo.boosterFailedStep = c.lostStep;
        LevelFailPopup* popup = LevelFailPopup::Instance();
        // Shown directly instead of through Reshow, so the start values are checked before a frame
        // passes and the times below count from this call.
        popup->ShowPopup();
        EXPECT_EQ(popup->medalFrame->activeSelf(), c.medals);
        EXPECT_EQ(popup->noMedalFrame->activeSelf(), !c.medals);
        EXPECT_EQ(G::oneClearInfo.boosterFailedStep, 0) << "shown once";
        EXPECT_EQ(popup->fallHatStep, c.lostStep);
        for (const auto& hat : popup->goHatCover) EXPECT_TRUE(hat->activeSelf());
        engine::GameObject* pivot = c.medals ? popup->goPivotHatMedal.get() : popup->goPivotHatNoMedal.get();
        // Both frames share one effect object, so the popup has to hang it under the pivot of the
        // frame it shows.
        EXPECT_EQ(popup->goPivotHatFX->parent(), pivot) << "the hats fall in the frame shown";
        engine::Animator* pulse = c.medals ? popup->animatorMedalRetryBtn.get() : popup->animatorNoMedalRetryBtn.get();
        EXPECT_FALSE(pulse->enabled());

        h.RunSeconds(0.5); // opened: the effect plays the lost step
        const std::string flag = "LevelFailHat" + std::to_string(c.lostStep);
        for (const auto& fx : popup->goHatFXs) {
            EXPECT_TRUE(fx->activeSelf());
            EXPECT_TRUE(fx->GetComponent<engine::Animator>()->GetBool(flag));
        }
        // Now at 0.75 s: with the next check this pins the hat sound between 0.75 and 0.85 s.
        h.RunSeconds(0.25);
        EXPECT_FALSE(SoundToolkit::IsPlaying(SoundCommon::ONE_CLEAR_HAT_OFF));
        h.RunSeconds(0.1); // 0.85 s
        EXPECT_EQ(SoundToolkit::IsPlaying(SoundCommon::ONE_CLEAR_HAT_OFF), c.medals) << "only with the medal frame";
        // Now at 1.85 s, the last moment the retry button must still be at rest; 0.2 s later it
        // pulses.
        h.RunSeconds(1.0);
        EXPECT_FALSE(pulse->enabled());
        h.RunSeconds(0.2); // 2.05 s
        EXPECT_TRUE(pulse->enabled());
        EXPECT_TRUE(pulse->IsInState(LevelFailPopup::kRetryPulseState));
    }
}

// With boosterFailedStep left at 0 the effect objects still get a flag, LevelFailHat1; what hides
// the fall is that the hat covers stay inactive.
TEST_F(LevelFailPopupTest, WithoutALostStepTheHatsStayHiddenAndTheEffectPlaysTheLastStep) {
    Play(12, 12);
    LevelFailPopup* popup = LevelFailPopup::Instance();
    popup->ShowPopup();
    h.RunSeconds(1.0);
    for (const auto& hat : popup->goHatCover) EXPECT_FALSE(hat->activeSelf());
    for (const auto& fx : popup->goHatFXs) EXPECT_TRUE(fx->GetComponent<engine::Animator>()->GetBool("LevelFailHat1"));
    EXPECT_FALSE(SoundToolkit::IsPlaying(SoundCommon::ONE_CLEAR_HAT_OFF));
    EXPECT_EQ(popup->levelText->text, "Level 12");
    EXPECT_TRUE(SoundToolkit::IsPlaying(SoundCommon::INGAME_FAIL_POPUP));
}

TEST_F(LevelFailPopupTest, TheMedalConsolationReachesTheTotalOnceByTheRoutineOrTheClose) {
    struct Case {
        const char* name;
        double closeAt; // seconds after the fill; 0: stays open
    };
    // An open popup credits between 1.25 and 1.4 s, so closing at 1.0 s comes before the routine
    // and the credit has to come from the close.
    const Case cases[] = {{"stays open", 0.0}, {"closed after 1 s", 1.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::ResetPlayScene();
        testing_support::PreparePlayer();
        Play(20, 20);
        LeagueRuns();
        // Adds the 1 shown as "(+1)"; it must be set before ShowPopup fills the texts.
        LifeManager::Instance()->isMedalBuff = 1;
        LevelFailPopup* popup = LevelFailPopup::Instance();
        popup->ShowPopup();
        EXPECT_EQ(popup->medalNumText->text, "5");
        EXPECT_EQ(popup->medalBuffNumText->text, "(+1)");
        EXPECT_TRUE(popup->MedalTagObject->activeSelf());
        EXPECT_TRUE(popup->ItemBuff->activeSelf());
        EXPECT_EQ(User().league_honor_point, 100) << "held back for the routine";
        if (c.closeAt > 0.0) {
            h.RunSeconds(c.closeAt);
            popup->Close1();
            h.RunSeconds(0.5);
            EXPECT_EQ(User().league_honor_point, 106) << "credited at the close";
            // Runs well past the time the routine would have paid; a second credit would make the
            // total 112.
            h.RunSeconds(2.0);
        } else {
            h.RunSeconds(1.25);
            EXPECT_EQ(User().league_honor_point, 100);
            h.RunSeconds(0.15); // 1.4 s
        }
        EXPECT_EQ(User().league_honor_point, 106) << "once";
        if (c.closeAt > 0.0) {
            Reshow(); // back from the queue: nothing counted again
            h.RunSeconds(2.0);
            EXPECT_EQ(User().league_honor_point, 106);
        }
    }
}

TEST_F(LevelFailPopupTest, CloseAndTheBackKeyLeaveForTheLobbyThroughTheLoadingPopup) {
    // An empty scene is enough, since only the name of the active scene is checked at the end.
    engine::SceneManager::RegisterScene("Lobby", [](engine::Scene&) {});
    for (const bool backKey : {false, true}) {
        SCOPED_TRACE(backKey ? "back key" : "close button");
        testing_support::ResetPlayScene();
        testing_support::PreparePlayer();
        // The round before ended in the Lobby, so Fail loads the play scene again for this one.
        LevelFailPopup& popup = Fail(12, 12);
        D::Add(D::POPUP_LIFESHOP); // something queued is dropped on the way out
        if (backKey)
            h.PressBack();
        else
            ASSERT_TRUE(h.PressButton(PathOf(popup.gameObject()) + "/Switch/Main/MainBG/CloseButton"));
        // The loading popup comes up only after the close animation, so its state is awaited for
        // at most 60 frames.
        for (int frames = 0; D::GetNowPopupState() != D::POPUP_LOADING && frames < 60; ++frames) h.StepFrame();
        EXPECT_EQ(D::GetNowPopupState(), D::POPUP_LOADING);
        EXPECT_FALSE(popup.Switch->activeSelf());
        EXPECT_TRUE(D::IsEmpty());
        h.RunSeconds(0.5);
        EXPECT_EQ(engine::SceneManager::GetActiveSceneName(), "Lobby");
    }
}

} // namespace
