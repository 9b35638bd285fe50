// The start-booster offer of the goal slide: its seven rules, the play count between offers,
// and, through the real scenes and our game server, the coin path (too few coins: the
// coin shop, then back), the video path and the refused skip, and on the double a failed command.
#include <gtest/gtest.h>

#include <string>

#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/Singleton.h"
#include "core/popup/POPUP_DEFINE.h"
#include "engine/Debug.h"
#include "engine/Scene.h"
#include "events/MetaContentsManager.h"
#include "server/NetworkManager.h"
#include "session/GamePlayScene.h"
#include "session/InGameBoosterAdManager.h"
#include "session/InGameStartBoosterAD.h"
#include "session/IngameStateManager.h"
#include "session/SlideManager.h"
#include "support/PlaySceneSetup.h"
#include "support/SceneRun.h"

namespace {

using G = GameGlobalData;
using D = POPUP_DEFINE;

// Checks when the start-booster offer appears and what accepting, ignoring or failing it does to
// coins, the daily count and the start items. The rule tests call the manager alone, with one
// condition changed at a time. The scene tests enter the lobby with a qualifying account, load the
// play scene up to the offer's panel, press its buttons and wait for play to begin. Both share
// this reward row, which offers boosters 2 and 3 at equal rates, so a draw may give either id.
AdRewardTable_Json RewardRow() {
    AdRewardTable_Json row;
    row.type = 1;
    row.rid = "2,3";
    row.count = "1,1";
    row.rate = "50,50";
    return row;
}

// ---- the rules ----

struct RuleCase {
    // Names the case in the test output; the generator at the end of the suite turns it into the
    // test's suffix.
    const char* name;
    // A plain function pointer, so the lambdas of the cases must capture nothing. It gets
    // references and changes the passing setup in place.
    void (*edit)(UserInfo_Jons& user, InGameBoosterAdManager& offer, int& level);
    bool available;
};

class OfferRuleTest : public ::testing::TestWithParam<RuleCase> {
protected:
    void SetUp() override {
        ResetSingletonsForTest();
        G::ResetForTest();
        // Creates an empty game data container, which the test needs before it can reach userInfo.
        GameDataManager::Instance()->gameDataContainer.emplace();
    }
    void TearDown() override {
        ResetSingletonsForTest();
        G::ResetForTest();
    }
    testing_support::EngineHarness h;
};

// Starts from a setup that passes, applies the edit of the case last so that it wins, then asks
// the manager. Several starting values sit on their limit: 30 days registered, level 15 and one
// offer left pass, while 29, 14 and 0 in the cases below are refused.
TEST_P(OfferRuleTest, EveryRuleMustHold) {
    UserInfo_Jons& user = GameDataManager::GameData()->userInfo;
    user.game_level = 20;
    user.reg_since_ago = 30;
    user.pay_count = 0;
    InGameBoosterAdManager offer;
    offer.adRewardTable.Initialize(RewardRow());
    offer.SetReaminAdCount(1);
    int level = 15;
    GetParam().edit(user, offer, level);
    EXPECT_EQ(offer.IsBoosterAvailable(level), GetParam().available);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, OfferRuleTest,
    ::testing::Values(
        RuleCase{"AllHold", [](UserInfo_Jons&, InGameBoosterAdManager&, int&) {}, true},
        RuleCase{"NoRewardTable", [](UserInfo_Jons&, InGameBoosterAdManager& o, int&) { o.adRewardTable = {}; }, false},
        RuleCase{"LevelReachedBelowTheLimit", [](UserInfo_Jons& u, InGameBoosterAdManager&, int&) { u.game_level = 14; },
                 false},
        RuleCase{"LevelBelowTheLimit", [](UserInfo_Jons&, InGameBoosterAdManager&, int& l) { l = 14; }, false},
        RuleCase{"TreasureLevelBelowTheLimit",
                 [](UserInfo_Jons&, InGameBoosterAdManager&, int& l) {
                     // Level 3 would be refused on a main level; the treasure flag lifts the limit
                     // on the level played, but not the one on the level reached, as the case with
                     // game_level 14 shows.
                     l = 3;
                     G::isTreauseLevel = true;
                 },
                 true},
        RuleCase{"CrownLevelBelowTheLimit",
                 [](UserInfo_Jons&, InGameBoosterAdManager&, int& l) {
                     l = 3;
                     G::isChampLeagueLevel = true;
                 },
                 true},
        RuleCase{"TreasureLevelButLevelReachedBelowTheLimit",
                 [](UserInfo_Jons& u, InGameBoosterAdManager&, int& l) {
                     l = 3;
                     u.game_level = 14;
                     G::isTreauseLevel = true;
                 },
                 false},
        RuleCase{"RegisteredFewerThan30Days", [](UserInfo_Jons& u, InGameBoosterAdManager&, int&) { u.reg_since_ago = 29; },
                 false},
        RuleCase{"APayingPlayer", [](UserInfo_Jons& u, InGameBoosterAdManager&, int&) { u.pay_count = 1; }, false},
        RuleCase{"NoOfferLeftToday", [](UserInfo_Jons&, InGameBoosterAdManager& o, int&) { o.SetReaminAdCount(0); }, false},
        RuleCase{"PlayCountNotReached",
                 [](UserInfo_Jons&, InGameBoosterAdManager& o, int&) {
                     // One play of the two required is too few; the next case has 2 of 2 and
                     // passes, so the count needs to reach LevelPlayCount, not exceed it.
                     o.LevelPlayCount = 2;
                     o.nowPlayCount = 1;
                 },
                 false},
        RuleCase{"PlayCountReached",
                 [](UserInfo_Jons&, InGameBoosterAdManager& o, int&) {
                     o.LevelPlayCount = 2;
                     o.nowPlayCount = 2;
                 },
                 true}),
    [](const auto& p) { return std::string(p.param.name); });

// The drawn id is kept in the manager, where the start of the level can pick it up later. Taking
// two offers from one leaves 0, not -1, and an unknown booster id gives an empty name.
TEST(OfferManagerTest, TheDrawKeepsItsIdAndTheCountsStayInRange) {
    InGameBoosterAdManager offer;
    EXPECT_EQ(offer.GetRandomBooster(), -1) << "an empty table draws nothing";
    offer.adRewardTable.Initialize(RewardRow());
    const int drawn = offer.GetRandomBooster();
    EXPECT_TRUE(drawn == 2 || drawn == 3);
    EXPECT_EQ(offer.EarnedBoosterID(), drawn);
    offer.SetReaminAdCount(1);
    offer.DecreaseRemainAdCount();
    offer.DecreaseRemainAdCount();
    EXPECT_EQ(offer.RemainAdCount(), 0);
    EXPECT_EQ(InGameBoosterAdManager::BoosterName(2), "Ingame rocket");
    EXPECT_EQ(InGameBoosterAdManager::BoosterName(9), "");
}

// ---- through the scenes ----

// On our game server for play, on the double for its faults.
template <class Run>
class StartBoosterOfferRun : public Run {
protected:
    static constexpr int kLevel = 20;

    // A returning player who qualifies, in the lobby; `coins` on the account.
    void Enter(int coins, int offersLeft = 2, int playCount = 0) {
        // The base class depends on the template parameter, so its members need this-> to be
        // found. A failed assertion here leaves Enter but not the calling test, which goes on to
        // its own checks.
        ASSERT_TRUE(this->EnterLobbyAs(kLevel, std::int64_t{coins}));
        UserInfo_Jons* user = NetworkManager::Instance()->userInfo();
        // 45 days and no payments satisfy the two account rules, so what is left to decide an
        // offer is the daily count and the play count.
        user->reg_since_ago = 45;
        user->pay_count = 0;
        InGameBoosterAdManager& o = offer();
        o.adRewardTable.Initialize(RewardRow());
        o.SetReaminAdCount(offersLeft);
        o.LevelPlayCount = playCount;
    }
    // Returns the manager the game itself uses, by reference, so a test's change to the counts
    // takes effect in the next level start.
    static InGameBoosterAdManager& offer() { return MetaContentsManager::Instance()->ingameAdBoosterManager; }

    // The play scene of the frontier level, up to the offer in its slide (none: false).
    bool StartLevel() {
        // The record is given the same level number that NowPlayLevel gets on the next line. Both
        // must be set before the scene loads, since the load starts the level from them.
        GamePlayScene::UseLevelRecord(testing_support::RandomThreeColourLevel("b1_2/", 20, kLevel));
        G::NowPlayLevel = kLevel;
        D::Clear(); // the lobby's start-up offers stay behind
        engine::SceneManager::LoadScene(GamePlayScene::kSceneName);
        this->h.StepFrame(); // the load, at the end of this frame
        this->h.StepFrame();
        // Waits for whichever comes first, the panel or play, then looks at the panel again to
        // tell them apart. False therefore means play without an offer, or neither within 10 s;
        // callers that expect no offer also wait for Playing to rule out the second.
        return this->PumpUntil([] { return Panel() != nullptr || Run::Playing(); }, 10.0) && Panel() != nullptr;
    }
    // Gives null when there is no slide, no panel or the panel is hidden, so a non-null result
    // means that the offer is on screen. Call it afresh after each wait, as the panel may have
    // been closed meanwhile.
    static InGameStartBoosterAD* Panel() {
        const SlideManager* slide = SlideManager::Instance();
        InGameStartBoosterAD* panel = slide ? slide->boosterUI.get() : nullptr;
        return panel && panel->gameObject()->activeInHierarchy() ? panel : nullptr;
    }
    static int StartItems() { return IngameStateManager::Instance()->GetStartItemCount(); }
    // Gives the parameters of the latest send, or an empty value if the command was not sent.
    engine::Json LastParams(const std::string& command) const {
        const std::vector<engine::Json> sent = this->ParamsOf(command);
        return sent.empty() ? engine::Json() : sent.back();
    }
};

// The two fixtures differ just in what answers the commands; the double in the second lets a test
// queue broken replies.
class StartBoosterOfferRunTest : public StartBoosterOfferRun<testing_support::GameServerRunTest> {};
class StartBoosterOfferFaultTest : public StartBoosterOfferRun<testing_support::SceneRunTest> {};

TEST_F(StartBoosterOfferRunTest, LeftAloneTheOfferClosesAfterFiveSecondsWithoutABooster) {
    Enter(10);
    ASSERT_TRUE(StartLevel());
    EXPECT_EQ(Panel()->txtCoinPrice->text, "3");
    EXPECT_TRUE(PumpUntil([] { return Playing(); }, 10.0));
    // An offer that runs out sends no command, so the server grants nothing and no booster id is
    // left over for the next start.
    EXPECT_EQ(Sent("game_booster_view_ad"), 0);
    EXPECT_EQ(StartItems(), 0);
    EXPECT_EQ(offer().EarnedBoosterID(), -1);
}

// One coin is less than the price of 3, so the first press leads to the shop. While it is open
// otherPopupShow blocks the skip, which would otherwise close the slide under the shop. With 10
// coins the second press pays, leaving 10 - 3 = 7.
TEST_F(StartBoosterOfferRunTest, TooFewCoinsOpenTheCoinShopWhereTheSkipIsRefusedThenCoinsPay) {
    Enter(1);
    ASSERT_TRUE(StartLevel());
    ASSERT_TRUE(Press("CoinButton"));
    ASSERT_TRUE(Shown(D::POPUP_COINSHOP));
    EXPECT_TRUE(Panel()->otherPopupShow);
    Panel()->OnClickSkip();
    EXPECT_TRUE(engine::Debug::HasLine("OnClickSkip Cancel : otherpopups show"));
    EXPECT_NE(Panel(), nullptr) << "the slide stays";

    ASSERT_TRUE(Press("CloseButton"));
    // The flag has to drop before the next press; closing the shop takes some frames.
    ASSERT_TRUE(PumpUntil([] { return Panel() && !Panel()->otherPopupShow; }, 5.0));
    NetworkManager::Instance()->userInfo()->coin = 10; // bought in the shop
    ASSERT_TRUE(Press("CoinButton"));
    ASSERT_TRUE(PumpUntil([] { return Playing(); }, 15.0));
    EXPECT_EQ(Sent("game_booster_view_ad"), 1);
    // The flag tells the server how the booster was paid for: 1 for coins here, 0 for a video in
    // the next test.
    EXPECT_EQ(LastParams("game_booster_view_ad")["flag"], 1);
    EXPECT_EQ(NetworkManager::Instance()->userInfo()->coin, 7);
    EXPECT_EQ(StartItems(), 1) << "the booster earned is placed at this start";
    // The id is back to -1 once the booster is placed, so the same reward cannot be placed at a
    // later start.
    EXPECT_EQ(offer().EarnedBoosterID(), -1);
    EXPECT_EQ(offer().RemainAdCount(), 2) << "coins take no video offer";
}

TEST_F(StartBoosterOfferRunTest, AWatchedVideoEarnsTheBoosterAndUsesOneOfTodaysOffers) {
    // With no coins on the account the video is the one way to earn the booster.
    Enter(0);
    ASSERT_TRUE(StartLevel());
    ASSERT_TRUE(PumpUntil([] { return Panel() && Panel()->goViewFrame->activeSelf(); }, 5.0)) << "the video loads";
    EXPECT_EQ(Panel()->txtRemainCount->text, "Available today : 2");
    ASSERT_TRUE(Press("WatchADButton"));
    ASSERT_TRUE(PumpUntil([] { return Playing(); }, 20.0));
    EXPECT_EQ(Sent("game_booster_view_ad"), 1);
    EXPECT_EQ(LastParams("game_booster_view_ad")["flag"], 0);
    EXPECT_EQ(offer().RemainAdCount(), 1);
    EXPECT_EQ(StartItems(), 1);
    EXPECT_EQ(NetworkManager::Instance()->userInfo()->coin, 0);
}

TEST_F(StartBoosterOfferFaultTest, AFailedCommandGivesNoBoosterAndTakesNoCoins) {
    Enter(10);
    ASSERT_TRUE(StartLevel());
    testing_support::Reply broken;
    broken.status = 500;
    // The three queued replies must cover the retries of one command; with fewer, a later attempt
    // could succeed and grant the booster.
    server.QueueRaw(broken, 3); // every attempt of the command
    ASSERT_TRUE(Press("CoinButton"));
    // Play still begins after the failure: the level start does not depend on the booster being
    // granted.
    ASSERT_TRUE(PumpUntil([] { return Playing(); }, 30.0));
    EXPECT_GE(Sent("game_booster_view_ad"), 1);
    EXPECT_EQ(NetworkManager::Instance()->userInfo()->coin, 10);
    EXPECT_EQ(StartItems(), 0);
}

TEST_F(StartBoosterOfferRunTest, WithoutNetworkTheConnectionPopupClosesTheSlideWithoutABooster) {
    Enter(10);
    ASSERT_TRUE(StartLevel());
    // Cut after the offer is up, so that the coin press is what meets the missing network and not
    // the loading of the level.
    reachability->SetOnline(false);
    ASSERT_TRUE(Press("CoinButton"));
    ASSERT_TRUE(Shown(D::POPUP_CONNECTION));
    EXPECT_EQ(Panel(), nullptr) << "the offer's panel is hidden";
    ASSERT_TRUE(Press("OKButton"));
    ASSERT_TRUE(PumpUntil([] { return Playing(); }, 10.0));
    EXPECT_EQ(Sent("game_booster_view_ad"), 0);
    EXPECT_EQ(StartItems(), 0);
    EXPECT_EQ(NetworkManager::Instance()->userInfo()->coin, 10);
}

// Five offers left keep the daily limit out of the way, so the play count alone decides. From 2 of
// 2 the first start offers and resets the count to 0; the next two starts find 0 and 1, get no
// offer and raise it to 1 and 2; the third finds 2 and offers again.
TEST_F(StartBoosterOfferRunTest, APlayCountOfTwoLeavesTwoStartsBetweenOffers) {
    Enter(10, 5, 2);
    offer().nowPlayCount = 2;
    ASSERT_TRUE(StartLevel()) << "the count is reached";
    ASSERT_TRUE(PumpUntil([] { return Playing(); }, 10.0));
    EXPECT_EQ(offer().nowPlayCount, 0) << "an offer starts the count again";
    for (int start = 1; start <= 2; ++start) {
        EXPECT_FALSE(StartLevel()) << "start " << start << " after the offer";
        ASSERT_TRUE(PumpUntil([] { return Playing(); }, 10.0));
        EXPECT_EQ(offer().nowPlayCount, start);
    }
    EXPECT_TRUE(StartLevel()) << "the third start offers again";
}

} // namespace
