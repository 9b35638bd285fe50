// The lobby's developer cheat panel on a lobby against our game server: each handler's flags,
// lives, buffs and queued popups and the panel's way in for developer and staff; against the
// game-server double, the account reset that clears the device and quits once it has answered.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/GameGlobalData.h"
#include "core/Version_PL.h"
#include "core/popup/POPUP_DEFINE.h"
#include "economy/AdRewardPopup.h"
#include "economy/LifeManager.h"
#include "economy/LobbyItemShopPopup.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/KeyValueStore.h"
#include "engine/Time.h"
#include "lobby/Lobby.h"
#include "lobby/OptionPopup.h"
#include "server/NetworkManager.h"
#include "support/SceneRun.h"
#include "support/ScriptedDebugConsole.h"

namespace {

using G = GameGlobalData;
using D = POPUP_DEFINE;

// On our game server; the account reset, which only the double answers, and its failure on it.
template <class Run>
class LobbyCheatRun : public Run {
protected:
    // The account enters at level 12 with 777 coins, the values later checks start from. The
    // lobby's own opening popups are closed first, since they would mix with those the cheats
    // queue. A failed assertion here keeps the test body from running.
    void SetUp() override {
        Run::SetUp();
        ASSERT_TRUE(this->EnterLobbyAs(12, std::int64_t{777}));
        ASSERT_TRUE(this->CloseUntilQuiet());
        lobby = Lobby::Existing();
        ASSERT_NE(lobby, nullptr);
    }

    // A lobby without the panel object counts as one that hides it.
    bool PanelShown() const { return lobby->CheatGameObj && lobby->CheatGameObj->activeSelf(); }

    // Borrowed from the scene, not owned. Once a test has left the lobby it must not be used
    // again.
    Lobby* lobby = nullptr;
};

class LobbyCheatTest : public LobbyCheatRun<testing_support::GameServerRunTest> {};
// The reset tests need the double's own handles: they read the stored account through it and make
// a single request fail.
class LobbyCheatResetTest : public LobbyCheatRun<testing_support::SceneRunTest> {};

TEST_F(LobbyCheatTest, TheTestButtonsSetTheirFlagsAndQueueTheirPopups) {
    lobby->waitUpdatePopups = true; // the queue as the buttons leave it
    struct Case {
        const char* name;
        // The lobby comes in as an argument, so the rows capture nothing and their effects read
        // static flags and singletons.
        std::function<void(Lobby&)> press;
        std::vector<int> queued;
        std::function<bool()> effect; // true once the press did its part
    };
    // The tnt and boomerang rows also demand that the rocket flag is off, so a button that set its
    // neighbour's flag would fail. The fail counters are pressed twice from 0 and must both read
    // 2.
    const std::vector<Case> cases = {
        {"unlock 1", [](Lobby& l) { l.ClickUnlockPopupTest(1); }, {D::POPUP_ITEMUNLOCK}, [] { return G::isPunchGunTutorial; }},
        {"unlock 2", [](Lobby& l) { l.ClickUnlockPopupTest(2); }, {D::POPUP_ITEMUNLOCK}, [] { return G::isSandShovelGunTutorial; }},
        {"unlock 3", [](Lobby& l) { l.ClickUnlockPopupTest(3); }, {D::POPUP_ITEMUNLOCK}, [] { return G::isCrossDartTutorial; }},
        {"unlock 4", [](Lobby& l) { l.ClickUnlockPopupTest(4); }, {D::POPUP_ITEMUNLOCK}, [] { return G::isNetGunTutorial; }},
        {"unlock 5 does nothing", [](Lobby& l) { l.ClickUnlockPopupTest(5); }, {},
         [] { return !G::isPunchGunTutorial && !G::isSandShovelGunTutorial && !G::isCrossDartTutorial && !G::isNetGunTutorial; }},
        {"level popup at the level reached", [](Lobby& l) { l.TestClickLevel(); }, {D::POPUP_LEVELINFO},
         [] { return G::NowPlayLevel == 12; }},
        {"item shop", [](Lobby& l) { l.TestClickItemShop(2); }, {D::POPUP_LOBBYITEMSHOP},
         [] { return LobbyItemShopPopup::Instance()->CurrentItem == 2; }},
        {"ad reward rocket", [](Lobby& l) { l.TestClickADRewardItem(); }, {D::POPUP_AD_REWARD},
         [] { return AdRewardPopup::Instance()->reward == AdRewardPopup::ROCKET; }},
        {"ad reward heart", [](Lobby& l) { l.TestClickAdRewardHeart(); }, {D::POPUP_AD_REWARD},
         [] { return AdRewardPopup::Instance()->reward == AdRewardPopup::HEART; }},
        {"starter pack", [](Lobby& l) { l.TestClickStarterPack(); }, {D::POPUP_STARTERPACK}, {}},
        {"connection lost", [](Lobby& l) { l.TestClickConnetionLost(); }, {D::POPUP_CONNECTION}, {}},
        {"social login", [](Lobby& l) { l.TestClickFacebookLogin(); }, {D::POPUP_FACEBOOKLOGIN}, {}},
        {"login success", [](Lobby& l) { l.TestClickSuccessLogin(); }, {D::POPUP_FACEBOOKSUCCESS}, {}},
        {"league rejoin", [](Lobby& l) { l.TestClickLeagueStart(); }, {D::POPUP_LEAGUEREJOIN}, {}},
        {"league result", [](Lobby& l) { l.TestClickLeagueReward(); }, {D::POPUP_LEAGUERESULT}, {}},
        {"league start", [](Lobby& l) { l.TestClickLeagueInfo(); }, {D::POPUP_LEAGUESTARTINFORM}, {}},
        {"free life", [](Lobby& l) { l.TestClickFreeLife(); }, {D::POPUP_FREELIFE}, {}},
        {"lives full", [](Lobby& l) { l.TestClickMessageAlert(); }, {D::POPUP_FULLLIFE}, {}},
        {"review", [](Lobby& l) { l.TestClickReview(); }, {D::POPUP_REVIEW}, {}},
        {"ads exhausted", [](Lobby& l) { l.TestClickAdExhaust(); }, {D::POPUP_AD_EXHAUSTED}, {}},
        {"coin shop ad", [](Lobby& l) { l.SetCoinRVSetting(); }, {}, [] { return G::isShowCoinRV; }},
        {"life shop ad", [](Lobby& l) { l.SetLifeRVSetting(); }, {}, [] { return G::isShowLifeRV; }},
        {"booster ad", [](Lobby& l) { l.SetItemRVSetting(); }, {}, [] { return G::isShowItemRV; }},
        {"interstitial", [](Lobby& l) { l.SetInterstitialSetting(); }, {}, [] { return G::isShowInterStitial; }},
        {"tnt", [](Lobby& l) { l.ClickTestTNT(); }, {}, [] { return G::useTNT && !G::useRocket; }},
        {"boomerang", [](Lobby& l) { l.ClickTestboomerang(); }, {}, [] { return G::useBoomerang && !G::useRocket; }},
        {"rocket", [](Lobby& l) { l.ClickTestRocket(); }, {}, [] { return G::useRocket; }},
        {"fail counters", [](Lobby& l) { l.failneeew(); l.failneeew(); }, {},
         [] { return G::recommed_retry_count == 2 && G::lastFailedCount == 2; }},
        {"quest x2 toggle", [](Lobby& l) { l.CheatOnValueChangeQuestX2(true); }, {}, [] { return G::bCheatQuestRewardX2; }},
        {"purchase fail toggle", [](Lobby& l) { l.CheatOnValueChangePurchaseFail(true); }, {},
         [] { return G::bCheatPurchaseFail; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the list alone; the rest of the popup state stays as the lobby left it.
        D::listPopup.clear();
        // These flags are shared by several rows, so they go off before each press; "unlock 5"
        // would otherwise see what "unlock 4" left on. The ad flags and the two toggles are not
        // cleared here, so a second row using one of them would have to clear it itself.
        for (bool* flag : {&G::isPunchGunTutorial, &G::isSandShovelGunTutorial, &G::isCrossDartTutorial, &G::isNetGunTutorial,
                           &G::useTNT, &G::useBoomerang, &G::useRocket})
            *flag = false;
        G::recommed_retry_count = 0;
        G::lastFailedCount = 0;
        c.press(*lobby);
        // Compares the whole list, so an extra popup or a different order fails as well as a
        // missing one.
        EXPECT_EQ(D::listPopup, c.queued);
        // Rows with an empty effect are judged by their queue alone.
        if (c.effect) {
            EXPECT_TRUE(c.effect());
        }
    }
}

TEST_F(LobbyCheatTest, LivesAndTheTwoBuffs) {
    LifeManager* lives = LifeManager::Instance();
    // Two presses have to bring the count from 5 down to 3; the heart button then fills it back to
    // 5 in one go.
    lobby->minusLife();
    lobby->minusLife();
    EXPECT_EQ(lives->life, 3);
    lobby->HeartButtonTest();
    EXPECT_EQ(lives->life, 5);

    // Off: the clock restarts, the flag goes on and an hour is added; on: only the flag goes off.
    lives->isTurtleBuff = 0;
    // The 100 s left over are far below an hour, so a time of at least 3600 can come only from the
    // hour the press adds.
    lives->TurtleBuffTime = 100;
    lobby->ClictMirelTurtle();
    EXPECT_EQ(lives->isTurtleBuff, 1);
    EXPECT_GE(lives->TurtleBuffTime, 3600);
    // Kept to show that switching the buff off leaves its remaining time alone.
    const int turtleTime = lives->TurtleBuffTime;
    lobby->ClictMirelTurtle();
    EXPECT_EQ(lives->isTurtleBuff, 0);
    EXPECT_EQ(lives->TurtleBuffTime, turtleTime);

    lives->isUFOBuff = 0;
    // Adding an hour to these 500 s would give 4100; the exact 3600 below shows that the old time
    // is replaced.
    lives->UFOBuffTime = 500;
    lobby->ClictUFO();
    EXPECT_EQ(lives->isUFOBuff, 1);
    EXPECT_EQ(lives->UFOBuffTime, 3600) << "set, not added";
    lobby->ClictUFO();
    EXPECT_EQ(lives->isUFOBuff, 0);
}

TEST_F(LobbyCheatTest, TheListTheTogglesAndClosingThePanel) {
    // The options button reveals the panel in a developer build only, so the flag has to be on
    // before it is pressed.
    Version_PL::Instance()->isDevVersion = true;
    lobby->ShowOption();
    ASSERT_TRUE(PanelShown());
    EXPECT_TRUE(G::isCheat);
    EXPECT_FALSE(lobby->CheatListObj->activeSelf());
    // The options popup opened with it, over the panel.
    ASSERT_TRUE(Shown(D::POPUP_LOBBYOPTION));
    // The options popup lies over the panel, so it is closed and its state seen to return to 0
    // before the panel's own buttons are pressed.
    OptionPopup::Instance()->Close();
    ASSERT_TRUE(PumpUntil([] { return D::POPUP_STATE() == 0; }, 3.0));
    // Set behind the panel's back while the list is closed: the toggle can show it only by reading
    // the flags when the list opens. The other direction follows below, where changing the toggle
    // sets its flag.
    G::bCheatPurchaseFail = true;
    ASSERT_TRUE(Press("CheatListButton"));
    EXPECT_TRUE(lobby->CheatListObj->activeSelf());
    EXPECT_FALSE(lobby->toggleQuestReward2->isOn());
    EXPECT_TRUE(lobby->toggleForcePurchaseFail->isOn()) << "the toggles follow the flags when the list opens";
    lobby->toggleQuestReward2->setIsOn(true);
    EXPECT_TRUE(G::bCheatQuestRewardX2);
    ASSERT_TRUE(Press("ShowPopupTest"));
    EXPECT_TRUE(lobby->popupTestObj->activeSelf());
    ASSERT_TRUE(Press("ClosePopupTest"));
    EXPECT_FALSE(lobby->popupTestObj->activeSelf());
    ASSERT_TRUE(Press("CheatListButton"));
    EXPECT_FALSE(lobby->CheatListObj->activeSelf());

    // The panel was opened the developer's way here, so the staff flag is raised by hand to show
    // that closing clears both flags.
    G::isRealServerCheat = true;
    ASSERT_TRUE(Press("CheatCloseButton"));
    EXPECT_FALSE(PanelShown());
    EXPECT_FALSE(G::isCheat);
    EXPECT_FALSE(G::isRealServerCheat);
}

// A live build: the options button never reveals the panel; the staff path does, with the
// debug console, and a lobby started later shows it again while the switch is on.
TEST_F(LobbyCheatTest, InALiveBuildOnlyTheStaffPathShowsThePanel) {
    testing_support::ScopedDebugConsole console;
    // The test has no meaning in a developer build, and other tests in the file switch that flag
    // on.
    ASSERT_FALSE(Version_PL::Instance()->isDevVersion);
    lobby->ShowOption();
    EXPECT_FALSE(PanelShown());
    // The same call shows and hides: on, off, on. The console is asked on the two reveals and not
    // on the hide, which gives the count of 2 at the end.
    lobby->ToggleStaffCheatPanel();
    EXPECT_TRUE(PanelShown());
    EXPECT_TRUE(G::isRealServerCheat);
    EXPECT_EQ(console->starts, 1);
    lobby->ToggleStaffCheatPanel();
    EXPECT_FALSE(PanelShown());
    EXPECT_FALSE(G::isRealServerCheat);
    lobby->ToggleStaffCheatPanel();
    EXPECT_EQ(console->starts, 2) << "each reveal asks; the console starts once of itself";
}

TEST_F(LobbyCheatTest, TheQuestTestAndTheGameInitWithAMapId) {
    Version_PL::Instance()->isDevVersion = true;
    lobby->RefreshQuestButton();
    ASSERT_TRUE(PumpUntil([this] { return Sent("quest_test") == 1; }, 10.0));
    // Entering the lobby may already have sent this request, so the new one is counted from here
    // instead of from 0.
    const int inits = Sent("game_init_v2");
    lobby->refreshButton(2);
    EXPECT_TRUE(lobby->LoadingBlocker->activeSelf());
    ASSERT_TRUE(PumpUntil([this, inits] { return Sent("game_init_v2") == inits + 1; }, 10.0));
    // Earlier requests are in the list too, so it is enough that one of them carries the flag; a
    // request without the field reads as empty and does not count.
    bool flagged = false;
    for (const engine::Json& params : ParamsOf("game_init_v2")) flagged = flagged || params.value("ab_flag", "") == "b";
    EXPECT_TRUE(flagged) << "map id 2 travels as its flag";
}

TEST_F(LobbyCheatResetTest, TheAccountResetClearsTheDeviceAndQuitsThreeSecondsAfterTheAnswer) {
    // The key must exist before the press, or its absence afterwards would say nothing about the
    // reset.
    ASSERT_TRUE(engine::Prefs::HasKey("hv_uid"));
    // Read before the press. The answer can only come later, so three seconds counted from the
    // answer are at least three seconds from here.
    const double pressedAt = engine::Time::time();
    lobby->pureButton();
    // Neither this check nor the next one runs a frame first, so both effects must happen inside
    // the press itself, before the server has heard of it.
    EXPECT_TRUE(LifeManager::Instance()->isPure) << "the lives clock stops at once";
    EXPECT_FALSE(engine::Prefs::HasKey("hv_uid")) << "and the device store is empty at once";
    ASSERT_TRUE(PumpUntil([this] { return Sent("user_reset") == 1; }, 10.0));
    // The account entered at level 12 with 777 coins; level 1 and no coins show that the server
    // really reset it.
    ASSERT_TRUE(PumpUntil([this] { return server.AccountOf(accountId)->game_level == 1; }, 10.0));
    EXPECT_EQ(server.AccountOf(accountId)->coin, 0);
    // The answer's arrival on the device is not visible from here: the quit comes, and no
    // sooner than three seconds after the press.
    ASSERT_TRUE(PumpUntil([this] { return h.engine().quitRequested(); }, 10.0));
    EXPECT_GE(engine::Time::time() - pressedAt, 3.0);
}

TEST_F(LobbyCheatResetTest, AFailedResetOnlyHidesTheWaitAndTheGameStays) {
    server.FailTransport("user_reset");
    NetworkManager::Instance()->retry = 0;
    lobby->pureButton();
    // At least one, not exactly one, because a failed request may be sent again.
    ASSERT_TRUE(PumpUntil([this] { return Sent("user_reset") >= 1; }, 10.0));
    // The result is dropped on purpose: this runs out its 8 s unless the game asks to quit. That
    // is longer than the three seconds a successful reset waits, so a late quit would still be
    // seen.
    PumpUntil([this] { return h.engine().quitRequested(); }, 8.0);
    EXPECT_FALSE(h.engine().quitRequested());
    EXPECT_FALSE(lobby->LoadingBlocker->activeSelf());
    EXPECT_EQ(server.AccountOf(accountId)->game_level, 12) << "the server kept the account";
}

TEST_F(LobbyCheatTest, TheFanPageResetAndThePlayShortcut) {
    engine::Prefs::SetInt("FanPageClickInfo", 1);
    lobby->ClickResetFanPage();
    // The default of -1 separates a key written back to 0 from one that was deleted.
    EXPECT_EQ(engine::Prefs::GetInt("FanPageClickInfo", -1), 0);
    EXPECT_TRUE(lobby->fanPageButton->activeSelf());
    // Starts level 3 though the account has reached 12. The level is set within the call, while
    // the play scene is given up to 5 s to come up.
    lobby->testLevel(3);
    EXPECT_EQ(G::NowPlayLevel, 3);
    EXPECT_TRUE(PumpUntil([] { return engine::SceneManager::GetActiveSceneName() == "GamePlay_Dorvane"; }, 5.0));
}

} // namespace
