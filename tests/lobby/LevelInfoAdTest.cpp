// The pre-level popup's advertised booster slot and its one-clear hat, in a lobby-like scene
// with a popup pump, over the scripted ads SDK and the game-server double: when the fourth
// slot shows, the watch, the grant and its use, the blocked path, and the hat's flags and
// sounds on the manual clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameDataManager.h"
#include "core/LocalDataManager.h"
#include "core/audio/SoundCommon.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupManager.h"
#include "core/popup/PopupSceneRegistry.h"
#include "economy/AdManager.h"
#include "economy/AdRewardPopup.h"
#include "economy/LifeManager.h"
#include "engine/Animator.h"
#include "engine/Audio.h"
#include "engine/Canvas.h"
#include "engine/Input.h"
#include "engine/Renderers.h"
#include "lobby/LevelInfoPopup.h"
#include "lobby/UILevelInfoAD.h"
#include "lobby/UILevelInfoBooster.h"
#include "server/ServerTestFixture.h"
#include "support/PopupTestScene.h"
#include "support/ScriptedAdSdk.h"
#include "support/ScriptedSocialNetwork.h"

namespace {

using D = POPUP_DEFINE;
using G = GameGlobalData;
using engine::GameObject;
using testing_support::GameServerDouble;

// A fresh player for each test, standing at level 40 with the fail counters that make the fourth
// slot appear. Tests then change one piece of this state, so a default altered here shifts what
// several of them prove.
class LevelInfoAdTest : public server_tests::ServerTest {
protected:
    // The account, the stored id and the local record have to name the same player and the same
    // level 40. Static state is reset before anything is built on it, and the ad manager is
    // initialised after the scene is loaded. A failed wait for the ad ends this method early, and
    // gtest then skips the test body but still runs TearDown.
    void SetUp() override {
        ServerTest::SetUp();
        network->retry = 0;
        D::ResetForTest();
        AdManager::ResetForTest();
        id = server.CreateAccount();
        server.EditAccount(id, [](GameServerDouble::Account& a) { a.game_level = 40; });
        LocalDataManager::Instance()->SetHVUID(id);
        UserGameDataContainer record;
        record.userInfo.hv_uid = id;
        record.userInfo.game_level = 40;
        // Pairs of item id and owned count: two each of the start boosters 8, 6 and 7.
        record.userInfo.myItemList = {{8, 2}, {6, 2}, {7, 2}};
        GameDataManager::Instance()->gameDataContainer = std::move(record);
        G::GameMaxLevel = 60;
        social->Init([] {}, [](bool) {});
        sdk->answerAtOnce = true;
        G::CURRENT_SCENE = G::LOBBY_SCENE;
        testing_support::LoadPopupScene(h, "LobbyLike", {G::LOBBY_SCENE});
        ads = AdManager::Instance();
        ads->InitAdMediation();
        ASSERT_TRUE(PumpUntil([this] { return ads->IsAdLoaded(); }));
        // The third failure in a row of level 40.
        G::lastFailedLevel = 40;
        // Three is the count that brings the offer; the table in the first test shows that two is
        // not enough.
        G::lastFailedCount = 3;
        G::NowPlayLevel = 40;
    }
    // Popup and ad state are static and would leak into the next test, so they are cleared here
    // before the base fixture takes down its own part.
    void TearDown() override {
        D::ResetForTest();
        AdManager::ResetForTest();
        ServerTest::TearDown();
    }

    static LevelInfoPopup& Popup() { return *LevelInfoPopup::Instance(); }
    static UILevelInfo& View() { return *Popup().uiLevelInfo; }
    static UILevelInfoAD& Slot() { return *View().uiAD; }
    static engine::Vector2 At(const engine::Ref<UILevelInfoBooster>& booster) {
        return booster->Pivot()->transform().rectData().anchoredPosition;
    }
    // Opens the pre-level popup for `level` through the queue and lets its animation end.
    void Open(int level) {
        // The level is set before the popup is queued. In the wait, the state test must come
        // first, because Popup() dereferences the instance and may be called only once the popup
        // is up. The ASSERT leaves just this helper: the calling test runs on after a timeout.
        G::NowPlayLevel = level;
        D::Add(D::POPUP_LEVELINFO);
        ASSERT_TRUE(PumpUntil([] { return D::GetNowPopupState() == D::POPUP_LEVELINFO && !Popup().isTween; }));
    }
    // Enough frames for a closing popup to go and for a posted command to reach the server double.
    void Settle() { PumpFrames(40); }
    // The watch button's press, as a click on it would.
    static void PressAd() { Slot().ButtonAD()->onClick.Invoke(); }
    // Counts over all that the server has received since the test began, so the result is a
    // running total. With act left at -1 any command of that name counts; otherwise its action_act
    // must match, a missing one being read as 0.
    int Commands(const std::string& cmd, int act = -1) const {
        int n = 0;
        for (const auto& envelope : server.Envelopes())
            for (const auto& command : envelope)
                if (command.cmd == cmd && (act < 0 || command.params.value("action_act", 0) == act)) ++n;
        return n;
    }

    // As members, the scripted SDKs exist before SetUp runs and outlive TearDown, so the managers
    // never run without them.
    testing_support::ScopedAdSdk sdk;
    testing_support::ScopedSocialNetwork social;
    // Borrowed from the singleton, not owned; it is fetched after the reset in SetUp.
    AdManager* ads = nullptr;
    std::string id;
};

TEST_F(LevelInfoAdTest, TheFourthSlotShowsOnlyWhenEveryConditionHolds) {
    struct Case {
        const char* name;
        int level, payCount, reached, failedCount, allowance;
        bool unlimited;
        bool offered;
    };
    // The first row is the offered case and the next four each change one value of it. The last
    // two turn the unlimited flag off, where the allowance decides: 0 refuses, 1 offers. The last
    // failed level stays 40 throughout.
    const Case cases[] = {
        {"third failure of level 40", 40, 0, 40, 3, 0, true, true},
        {"another level", 39, 0, 40, 3, 0, true, false},
        {"a payer", 40, 1, 40, 3, 0, true, false},
        {"below the unlock level", 40, 0, 17, 3, 0, true, false},
        {"two failures", 40, 0, 40, 2, 0, true, false},
        {"limited, none left", 40, 0, 40, 3, 0, false, false},
        {"limited, one left", 40, 0, 40, 3, 1, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UserGameDataContainer& data = *GameDataManager::GameData();
        data.userInfo.pay_count = c.payCount;
        data.userInfo.game_level = c.reached;
        data.ad_booster_available_cnt = c.allowance;
        G::lastFailedCount = c.failedCount;
        G::ad_failBoost_unlimit = c.unlimited;
        EXPECT_EQ(LevelInfoPopup::IsAdBoosterOffered(c.level), c.offered);
    }

    // Shown: four slots at 0.9 of their size, moved right; three slots otherwise.
    GameDataManager::GameData()->userInfo.game_level = 40;
    // The last row left the unlimited flag off, so the offer is set up again without leaning on
    // the allowance.
    G::ad_failBoost_unlimit = true;
    G::lastFailedCount = 3;
    Open(40);
    EXPECT_TRUE(Popup().isADFrame);
    EXPECT_TRUE(Slot().Pivot()->activeSelf());
    // Against the three-slot layout checked below, the first slot moves from -170 to -74 and the
    // last from 163 to 192, which makes room on the left for the ad slot.
    EXPECT_EQ(At(View().uiBoosterMove3), (engine::Vector2{-74.f, -72.f}));
    EXPECT_EQ(At(View().uiBoosterTurtle), (engine::Vector2{58.f, -72.f}));
    EXPECT_EQ(At(View().uiBoosterUFO), (engine::Vector2{192.f, -72.f}));
    // 0.9 of a full width of 130.
    EXPECT_FLOAT_EQ(View().uiBoosterUFO->Pivot()->transform().rectData().sizeDelta.x, 117.f);
    EXPECT_TRUE(Slot().goADButton->activeSelf());
    EXPECT_FALSE(Slot().Checked()->activeSelf());
    Settle();
    EXPECT_EQ(Commands("action_ad", 1), 1) << "one impression";
    // The popup must be gone before the next Open, whose wait would otherwise be met at once by
    // the one still showing.
    Popup().Close();
    Settle();
    Open(39);
    EXPECT_FALSE(Popup().isADFrame);
    EXPECT_FALSE(Slot().Pivot()->activeSelf());
    EXPECT_EQ(At(View().uiBoosterMove3), (engine::Vector2{-170.f, -72.f}));
    EXPECT_EQ(At(View().uiBoosterUFO), (engine::Vector2{163.f, -72.f}));
}

TEST_F(LevelInfoAdTest, AWatchedAdGrantsABoosterThatComesBackCheckedAndPlayUsesItUp) {
    G::adRewardTableForContinueFail.listInfos = {{2, 1, 1}}; // always the rocket
    // Starting from two lets the single grant show as a drop to one.
    GameDataManager::GameData()->ad_booster_available_cnt = 2;
    Open(40);
    PressAd();
    EXPECT_TRUE(Popup().isShowAd) << "a second press is ignored for 2 s";
    ASSERT_TRUE(PumpUntil([] { return D::GetNowPopupState() == D::POPUP_AD_REWARD; }));
    // Keyed by level, with the booster's id as the value: 2 is the rocket.
    EXPECT_EQ(G::dicFailedBoosterID[40], 2);
    EXPECT_TRUE(G::useRocket);
    EXPECT_EQ(AdRewardPopup::Instance()->reward, 2);
    EXPECT_EQ(D::listPopup, (std::vector<int>{D::POPUP_LEVELINFO})) << "the popup returns after the reward";
    EXPECT_TRUE(PumpUntil([this] { return Commands("game_fail_view_ad") == 1; }));
    EXPECT_EQ(GameDataManager::GameData()->ad_booster_available_cnt, 1);
    EXPECT_EQ(Commands("action_ad", 2), 1);
    EXPECT_TRUE(ads->OnAdResult.IsEmpty()) << "the handler removed itself";

    // Back: the granted state, with the rocket and its check.
    Settle();
    // Nothing is queued here: closing the reward is enough to bring back the waiting pre-level
    // popup.
    AdRewardPopup::Instance()->Close();
    ASSERT_TRUE(PumpUntil([] { return D::GetNowPopupState() == D::POPUP_LEVELINFO && !Popup().isTween; }));
    EXPECT_TRUE(Popup().isADFrame);
    EXPECT_TRUE(Slot().Checked()->activeSelf());
    EXPECT_FALSE(Slot().goADButton->activeSelf());
    EXPECT_FALSE(Slot().ButtonAD()->interactable);
    EXPECT_EQ(Slot().imgBoosterIcon->sprite, "ad_reward_2");

    // A stored 4 is an offer, not a booster.
    G::dicFailedBoosterID[40] = 4;
    // Redraws the open popup directly, without going through the queue.
    Popup().InitPopup(40);
    EXPECT_TRUE(Slot().goADButton->activeSelf());
    EXPECT_FALSE(Slot().Checked()->activeSelf());
    EXPECT_EQ(Slot().imgBoosterIcon->sprite, "ad_reward_box");

    // Restores the rocket that the offer check above overwrote, so that Play has something to use
    // up.
    G::dicFailedBoosterID[40] = 2;
    LifeManager::Instance()->life = 5;
    Popup().OnPlayClick();
    EXPECT_EQ(G::dicFailedBoosterID[40], 0) << "used up by this start";
}

TEST_F(LevelInfoAdTest, BlockedAdsShowTheExhaustedNoticeAndTheFailedVideoGrantsNothing) {
    Open(40);
    // The video opens and closes with no reward step between, which is how an ad that earned
    // nothing looks.
    sdk->rewardedShow = {testing_support::ScriptedAdSdk::Step::Opening, testing_support::ScriptedAdSdk::Step::Closed};
    PressAd();
    PumpFrames(30);
    // No entry of any kind is left for the level, neither a booster nor an offer.
    EXPECT_TRUE(G::dicFailedBoosterID.empty());
    EXPECT_EQ(Commands("action_ad", 3), 1) << "failure reported";
    EXPECT_EQ(D::GetNowPopupState(), D::POPUP_LEVELINFO) << "the offer stays";

    // Outlasts the 2 s in which a second press is ignored; without it the next press would do
    // nothing.
    h.RunSeconds(2.1);
    // Puts the retry counter at its limit, so the press leads to the notice instead of a video.
    ads->retryCount = GameConstant::AD_RETRY_COUNT;
    PressAd();
    ASSERT_TRUE(PumpUntil([] { return D::GetNowPopupState() == D::POPUP_AD_EXHAUSTED; }));
    EXPECT_EQ(D::listPopup, (std::vector<int>{D::POPUP_LEVELINFO}));
}

TEST_F(LevelInfoAdTest, TheHatShowsTheStreakStepAndItsRiseOnce) {
    auto& streak = G::oneClearInfo;
    streak.startLevel.SetValue(1);
    streak.remainTime.SetValue(3600);
    // True only if both hat effects carry the flag. It reads the live popup, so call it after
    // Open.
    auto flag = [](const char* name) {
        return View().goHatFX->GetComponent<engine::Animator>()->GetBool(name) &&
               View().goHatFX2->GetComponent<engine::Animator>()->GetBool(name);
    };
    struct Case {
        const char* name;
        int step;
        bool stayMax, rising;
        const char* flag;
    };
    // A rising step 2 plays LevelInfoHat2, while the same step without the rise goes to
    // LevelInfoHat2_Idle. Step 3 held at the top gives LevelInfoHat3_Idle.
    const Case cases[] = {
        {"a step-up from 1 to 2", 2, false, true, "LevelInfoHat2"},
        {"step 2 again", 2, false, false, "LevelInfoHat2_Idle"},
        {"the top step held", 3, true, false, "LevelInfoHat3_Idle"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        streak.step.SetValue(c.step);
        streak.isStayMax = c.stayMax;
        streak.showHatFX = c.rising;
        Open(40);
        EXPECT_TRUE(View().goHatPivot->activeSelf());
        EXPECT_TRUE(flag(c.flag));
        // Opening the popup clears the flag itself; the first row, which sets it to true, is the
        // one that proves this.
        EXPECT_FALSE(streak.showHatFX) << "the rise plays once";
        Popup().Close();
        Settle();
    }
    // Not the player's frontier level: no hat.
    Open(39);
    // The streak still stands at step 3 from the last row, so the level alone accounts for the
    // missing hat.
    EXPECT_FALSE(View().goHatPivot->activeSelf());
}

} // namespace
