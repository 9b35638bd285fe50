/*
 * Drives the lobby through its popup ordering, popup pump, scene start, level start and top bar,
 * and checks the queue, flags and widgets that result. Some tests call single steps on a disabled
 * lobby, others build the real scene and step frames so that the pump and widgets update.
 * Candidates gather in FirstShowPopupList until the start-up ordering has run, and later offers go
 * straight to D::listPopup. The state lives in singletons and in the statics G and D, which the
 * fixture resets around each test, so a test must set its levels and flags before it builds the
 * scene or calls a step.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/GameConstant.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/Singleton.h"
#include "core/popup/POPUP_DEFINE.h"
#include "economy/LifeManager.h"
#include "engine/Debug.h"
#include "engine/KeyValueStore.h"
#include "engine/Scene.h"
#include "engine/Settings.h"
#include "lobby/Lobby.h"
#include "lobby/LobbyScene.h"
#include "server/NetworkManager.h"
#include "social/FacebookManager.h"
#include "support/EngineHarness.h"
#include "support/ScriptedInAppStore.h"
#include "support/ScriptedNetworkReachability.h"

namespace {

using G = GameGlobalData;
using D = POPUP_DEFINE;

// Holds the engine harness and puts the shared state back to a known start: last level 60, player
// at level 5. The harness is a member, so it exists before SetUp runs and is destroyed only after
// TearDown has reset the singletons.
class LobbyTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The resets come first because they would wipe the level limit and player level set
        // below. Cases that compare against the last level depend on the 60: level 61 is the first
        // one past it.
        ResetSingletonsForTest();
        G::ResetForTest();
        D::ResetForTest();
        G::GameMaxLevel = 60;
        GameDataManager::Instance()->gameDataContainer = UserGameDataContainer{};
        User().game_level = 5;
    }
    void TearDown() override {
        ResetSingletonsForTest();
        G::ResetForTest();
        D::ResetForTest();
    }

    // Returns a reference into the current NetworkManager, so writes change the live record. Don't
    // keep it across ResetSingletonsForTest; call User() again instead.
    static UserInfo_Jons& User() { return *NetworkManager::Instance()->userInfo(); }

    // A bare lobby: its scene start has not run (the tests call the steps they look at).
    Lobby& BareLobby() {
        // Disabling the component before any frame is stepped keeps Start and Update from running.
        // Coroutines that a test starts by calling a method still advance with the harness frames.
        Lobby* lobby = engine::GameObject::Create("Lobby")->AddComponent<Lobby>();
        lobby->setEnabled(false);
        return *lobby;
    }

    // The lobby scene, built and through its first frame.
    Lobby& SceneLobby() {
        // Loading goes through LobbyScene::Build, so widgets and canvases are present. The
        // start-up ordering has already run when this returns, so an offer made afterwards lands
        // in the queue unless the test clears the flag.
        h.LoadScene(Lobby::kSceneName, &LobbyScene::Build);
        Lobby* lobby = Lobby::Existing();
        EXPECT_NE(lobby, nullptr);
        return *lobby;
    }

    // The queue as it will be shown: its last entry first.
    static std::vector<int> ShownOrder() {
        // D::listPopup works as a stack: Add appends and the pump takes from the back. Adding 1
        // and then 36 stores {1, 36}, which is shown as {36, 1}.
        std::vector<int> shown(D::listPopup.rbegin(), D::listPopup.rend());
        return shown;
    }

    testing_support::EngineHarness h;
};

// ---- the start-up ordering ----

TEST_F(LobbyTest, TheStartUpOrderingFollowsTheOptionWithItsGroups) {
    // One run of the ordering: candidates fill FirstShowPopupList, option is the configured order,
    // and queuedBefore is already in the queue. The expected result reads in display order, not in
    // storage order.
    struct Case {
        const char* name;
        std::vector<int> candidates;
        std::vector<int> option;
        std::vector<int> queuedBefore;
        bool clearLevel;
        bool treasureMap;
        int levelReached;
        std::vector<int> shown;
    };
    // In the first case 13 leads, 1 is added without being a candidate because level 5 is within
    // 60, 33 brings in 27 from its group, then 36 follows. 39 is dropped, and 22, queued earlier,
    // stays behind them all. In the second case 65 brings 74, 33 brings 35 and 28, and 88 brings
    // 86.
    const std::vector<Case> cases = {
        {"worked example: 39 is not named",
         {36, 39, 27, 13},
         {13, 1, 33, 36},
         {22},
         false,
         false,
         5,
         {13, 1, 27, 36, 22}},
        {"groups: the last pushed of a group first",
         {74, 65, 28, 35, 86, 88},
         {65, 33, 88},
         {},
         false,
         false,
         5,
         {74, 65, 35, 28, 88, 86}},
        {"a just-cleared level orders nothing", {36, 13}, {13, 1, 36}, {22}, true, false, 5, {22}},
        {"duplicates: one entry each, placed by the first naming",
         {13, 36, 13},
         {13, 36, 13},
         {},
         false,
         false,
         5,
         {13, 36}},
        {"past the last level no level popup", {}, {1}, {}, false, false, 61, {}},
        {"on the treasure map: no candidate, no level popup", {36}, {1, 36}, {}, false, true, 5, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        D::ResetForTest();
        // The ordering sets this flag and does nothing while it is set, so it must be cleared for
        // each case or only the first would be ordered.
        G::isCheckedGameStartUpPopup = false;
        G::isClearLevel = c.clearLevel;
        G::isTreasureMap = c.treasureMap;
        G::listGameStartUpPopupIDs = c.option;
        // Zero is no level used by the cases, so finding levelReached here afterwards shows that
        // queuing popup 1 also selected the level to play.
        G::NowPlayLevel = 0;
        User().game_level = c.levelReached;
        for (int id : c.queuedBefore) D::Add(id);
        Lobby& lobby = BareLobby();
        lobby.FirstShowPopupList = c.candidates;
        lobby.CheckStartUpPopupList();
        EXPECT_TRUE(G::isCheckedGameStartUpPopup);
        EXPECT_EQ(ShownOrder(), c.shown);
        // The level is compared only where popup 1 is expected.
        if (std::find(c.shown.begin(), c.shown.end(), 1) != c.shown.end()) {
            EXPECT_EQ(G::NowPlayLevel, c.levelReached);
        }
        lobby.CheckStartUpPopupList(); // once a run
        EXPECT_EQ(ShownOrder(), c.shown);
    }
}

// Covers both sides of the switch isCheckedGameStartUpPopup: while it is false an offer becomes a
// candidate, once it is true the offer goes into the queue.
TEST_F(LobbyTest, TheOfferRuleBeforeAndAfterTheFirstFrameAndTheLateWelcomeBackReply) {
    Lobby& lobby = BareLobby();
    NetworkManager* network = NetworkManager::Instance();

    // Before the ordering a candidate; after it, queued at once.
    lobby.OfferPopup(36);
    lobby.OfferPopup(36);
    EXPECT_EQ(lobby.FirstShowPopupList, (std::vector<int>{36, 36})) << "the rule appends without a test";
    lobby.AddFirstShowPopupList(36);
    EXPECT_EQ(lobby.FirstShowPopupList.size(), 2u) << "AddFirstShowPopupList tests for duplicates";
    EXPECT_TRUE(D::IsEmpty());

    // The reply offers a popup only if it has at least one reward row. canReceive then chooses: 1
    // gives the reward popup, 0 the informing one, and an empty row list gives nothing even with
    // canReceive at 1.
    struct Case {
        bool afterOrdering;
        std::vector<RewardInfo> rows;
        int canReceive;
        int offered; // 0: nothing
    };
    const std::vector<Case> cases = {
        {false, {RewardInfo{}}, 1, D::POPUP_WELCOMEBACK_OVER7DAYS_REWARD},
        {false, {RewardInfo{}}, 0, D::POPUP_WELCOMEBACK_OVER7DAYS_INFORM},
        {false, {}, 1, 0},
        // The reply nearly always comes after the first frame: it is queued then, not lost.
        {true, {RewardInfo{}}, 1, D::POPUP_WELCOMEBACK_OVER7DAYS_REWARD},
        {true, {RewardInfo{}, RewardInfo{}}, 0, D::POPUP_WELCOMEBACK_OVER7DAYS_INFORM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.afterOrdering << " " << c.rows.size() << " " << c.canReceive);
        D::ResetForTest();
        // One lobby serves all the cases, so candidates left by the previous case would otherwise
        // be counted in this one.
        lobby.FirstShowPopupList.clear();
        G::isCheckedGameStartUpPopup = c.afterOrdering;
        // Both flags start false so that the checks below prove the reply handler raised them,
        // which it does even when there are no rows to offer.
        G::isRequestWelcomebackOver7days = false;
        G::isResonseWelcomebackOver7days = false;
        WelcomebackRewardInfo info;
        info.rewardInfo = c.rows;
        info.can_receive = c.canReceive;
        // The handler takes no argument and reads the reply from the network manager, so the reply
        // has to be stored before the call.
        network->welcomebackOver7DaysRewardInfo = info;
        lobby.OnGetWelcomebackOver7DaysInfo();
        EXPECT_TRUE(G::isRequestWelcomebackOver7days);
        EXPECT_TRUE(G::isResonseWelcomebackOver7days);
        const std::vector<int> expected = c.offered ? std::vector<int>{c.offered} : std::vector<int>{};
        // The offer must land in exactly one of the two lists. The next check makes sure the other
        // one stayed empty, so a popup can't be shown twice.
        EXPECT_EQ(c.afterOrdering ? D::listPopup : lobby.FirstShowPopupList, expected);
        EXPECT_TRUE((c.afterOrdering ? lobby.FirstShowPopupList : D::listPopup).empty());
    }
}

// The end-of-level ordering has two guards, a level played and a finished start-up ordering. Each
// one logs a line and leaves the queue as it was.
TEST_F(LobbyTest, TheEndOfLevelOrderingWithTheFlagForcedOnAndItsGuards) {
    Lobby& lobby = BareLobby();
    lobby.LobbyStartComplete = true;
    G::listLevelEndPopupIDs = {40, 33, 36};
    // Refills the queue with 1 at the bottom and 40 on top, giving the display order 40, 27, 39,
    // 36, 1 that the guarded calls must preserve.
    const auto queue = [] {
        D::ResetForTest();
        for (int id : {1, 36, 39, 27, 40}) D::Add(id);
    };

    // As the game stands nothing sets the flag: the ordering logs and leaves the queue.
    queue();
    G::isCheckedGameStartUpPopup = true;
    lobby.waitUpdatePopups = true;
    // With the scene start complete and no league check pending, the sequence finishes within this
    // call. It lowers waitUpdatePopups even though the ordering was refused, otherwise the pump
    // would stay blocked.
    lobby.StartLevelEndPopupSequence();
    EXPECT_TRUE(engine::Debug::HasLine("[Popup] LevelEnd - Never play levels... "));
    EXPECT_FALSE(lobby.waitUpdatePopups);
    EXPECT_EQ(ShownOrder(), (std::vector<int>{40, 27, 39, 36, 1}));

    G::isPlayerEverPlayLevel = true;
    G::isCheckedGameStartUpPopup = false;
    engine::Debug::ClearCapturedLines();
    lobby.OrderingLevelEndPopups();
    EXPECT_TRUE(engine::Debug::HasLine("[Popup] LevelEnd - Not finish StartUp Popups... "));
    EXPECT_EQ(ShownOrder(), (std::vector<int>{40, 27, 39, 36, 1}));

    G::isCheckedGameStartUpPopup = true;
    lobby.OrderingLevelEndPopups();
    // The option {40, 33, 36} puts 40 first, then 27 through group 33, then 36. The unnamed 39 and
    // 1 keep their relative order at the end, whereas the start-up ordering drops candidates that
    // the option doesn't name.
    EXPECT_EQ(ShownOrder(), (std::vector<int>{40, 27, 36, 39, 1}));
    EXPECT_TRUE(engine::Debug::HasLine("After"));
}

// The sequence holds the pump back through waitUpdatePopups until LobbyStartComplete is true and
// CheckingLeagueReward is false. Either condition alone keeps it waiting, and it notices the last
// change within one frame.
TEST_F(LobbyTest, TheEndOfLevelSequenceWaitsForTheSceneStartAndTheLeagueCheck) {
    Lobby& lobby = BareLobby(); // disabled: its routines run, its Start and Update do not
    G::CheckingLeagueReward = true;
    lobby.waitUpdatePopups = true;
    lobby.StartLevelEndPopupSequence();
    h.StepFrames(3);
    EXPECT_TRUE(lobby.waitUpdatePopups);
    lobby.LobbyStartComplete = true;
    h.StepFrames(3);
    EXPECT_TRUE(lobby.waitUpdatePopups) << "the league reward check is still out";
    G::CheckingLeagueReward = false;
    h.StepFrame();
    EXPECT_FALSE(lobby.waitUpdatePopups);
}

// Parsing splits the option text at underscores and assigns the result instead of appending. After
// "13_1" the start-up list has two entries, where appending to the first four would leave six, and
// "36" without an underscore gives a list of one.
TEST_F(LobbyTest, ASecondInitialisationReplacesTheOrderLists) {
    GameDataManager* data = GameDataManager::Instance();
    data->OptionList = {{"popup_order_num", "65_33_1_36"}, {"end_popup_order_num", "40_33"}};
    data->PostParseOptionList();
    EXPECT_EQ(G::listGameStartUpPopupIDs, (std::vector<int>{65, 33, 1, 36}));
    data->OptionList = {{"popup_order_num", "13_1"}, {"end_popup_order_num", "36"}};
    data->PostParseOptionList();
    EXPECT_EQ(G::listGameStartUpPopupIDs, (std::vector<int>{13, 1}));
    EXPECT_EQ(G::listLevelEndPopupIDs, (std::vector<int>{36}));
}

// ---- the pump and the keys ----

TEST_F(LobbyTest, ThePumpOpensOneQueuedPopupAFrame) {
    Lobby& lobby = SceneLobby();
    D::ResetForTest();
    engine::Debug::ClearCapturedLines();
    // Popups that open nothing (no show row, a class not built) leave the screen free, so the
    // pump takes one each frame.
    D::Add(D::POPUP_QUIT);
    // Added last, so it is taken first. One frame removes just this entry and POPUP_QUIT remains
    // queued.
    D::Add(D::POPUP_FORCEUPDATE);
    lobby.waitUpdatePopups = true;
    h.StepFrames(2);
    EXPECT_EQ(D::GetPopupCount(), 2) << "nothing while waitUpdatePopups";
    lobby.waitUpdatePopups = false;
    h.StepFrame();
    EXPECT_EQ(D::listPopup, (std::vector<int>{D::POPUP_QUIT}));
    EXPECT_EQ(D::POPUP_STATE(), D::POPUP_FORCEUPDATE) << "the lobby's own version-update popup opens";
    D::ResetForTest();

    // The league ranking on screen: the non-beginner notices go over it, nothing else.
    D::POPUP_STATE(D::POPUP_LEAGUERANKING);
    // 35 is on top of the stack and may open over the league ranking, so one frame takes it. 36
    // may not, and further frames leave it queued instead of discarding it.
    for (int id : {36, 35}) D::Add(id);
    h.StepFrame();
    EXPECT_EQ(D::listPopup, (std::vector<int>{36}));
    h.StepFrames(2);
    EXPECT_EQ(D::listPopup, (std::vector<int>{36})) << "36 waits for the ranking to close";
    D::POPUP_STATE(0);
}

// The second argument asks for the popup to be shown next. Before the ordering the popup becomes a
// candidate; afterwards true moves an entry already queued to the back of the list, so {27, 36}
// becomes {36, 27} without a duplicate, and false leaves it in place.
TEST_F(LobbyTest, LeaguePopupsNowAndLater) {
    Lobby& lobby = BareLobby();
    lobby.CheckLeaguePopup(27, true);
    EXPECT_EQ(lobby.FirstShowPopupList, (std::vector<int>{27}));
    G::isCheckedGameStartUpPopup = true;
    for (int id : {27, 36}) D::Add(id);
    lobby.CheckLeaguePopup(27, false);
    EXPECT_EQ(D::listPopup, (std::vector<int>{27, 36})) << "stays where it was";
    lobby.CheckLeaguePopup(27, true);
    EXPECT_EQ(D::listPopup, (std::vector<int>{36, 27})) << "shown next";
}

// The same key has three outcomes, decided in order: nothing while isNetWorking is set, closing
// the popup on screen, or opening the quit popup when the screen is free.
TEST_F(LobbyTest, TheBackKeyClosesTheShownPopupElseOpensTheQuitPopupAndWaitsForTheNetwork) {
    SceneLobby();
    D::ResetForTest();
    NetworkManager* network = NetworkManager::Instance();
    network->ShowLoadingAnimation(true, true);
    EXPECT_TRUE(network->isNetWorking);
    h.PressBack();
    EXPECT_EQ(D::POPUP_STATE(), 0) << "ignored during a request";
    network->ShowLoadingAnimation(false, false);

    h.PressBack();
    // The popup needs frames to open before the next press can close it, so a second is run after
    // each press.
    h.RunSeconds(1.0);
    EXPECT_EQ(D::POPUP_STATE(), D::POPUP_QUIT);
    h.PressBack();
    h.RunSeconds(1.0);
    EXPECT_EQ(D::POPUP_STATE(), 0) << "the back key closed the quit popup";
}

// The first argument starts or ends the wait and the second picks the cover: true shows
// LoadingBlocker with its text animation, false shows only PopupBlocker. Ending the wait hides the
// loading pair and clears isNetWorking.
TEST_F(LobbyTest, TheNetworkWaitShowsTheLobbysBlockers) {
    Lobby& lobby = SceneLobby();
    NetworkManager* network = NetworkManager::Instance();
    network->ShowLoadingAnimation(true, true);
    EXPECT_TRUE(lobby.LoadingBlocker->activeSelf());
    EXPECT_TRUE(lobby.LoadingTextAni->activeSelf());
    network->ShowLoadingAnimation(false, false);
    EXPECT_FALSE(lobby.LoadingBlocker->activeSelf());
    EXPECT_FALSE(lobby.LoadingTextAni->activeSelf());
    EXPECT_FALSE(network->isNetWorking);
    network->ShowLoadingAnimation(true, false);
    EXPECT_TRUE(lobby.PopupBlocker->activeSelf()) << "without the loading blocker, the popup blocker";
    EXPECT_FALSE(lobby.LoadingBlocker->activeSelf());
}

// ---- the scene start ----

TEST_F(LobbyTest, TheSessionCountAcrossRunsAndDays) {
    Lobby& lobby = BareLobby();
    // Clearing popupSessionChecked stands for a new run of the game. Without that,
    // InitPopupManagement leaves the count alone, as the direct call below shows.
    const auto run = [&] {
        G::popupSessionChecked = false;
        lobby.InitPopupManagement();
        return G::popupSession;
    };
    engine::Prefs::SetInt("RegSinceAgo", 3);
    EXPECT_EQ(run(), 1) << "a new registration day";
    EXPECT_EQ(run(), 2);
    lobby.InitPopupManagement();
    EXPECT_EQ(G::popupSession, 2) << "once a run";
    EXPECT_EQ(run(), 3);
    // The count goes up while RegSinceAgo stays the same and restarts at 1 when it changes: 1, 2,
    // 3 on day 3, then 1 on day 4. The count and the day are both kept in the preferences.
    engine::Prefs::SetInt("RegSinceAgo", 4);
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(engine::Prefs::GetInt("today_session"), 1);
    EXPECT_EQ(engine::Prefs::GetInt("last_play_day"), 4);
}

TEST_F(LobbyTest, TheSceneStartOffersTheSendLifeAndLoginInvitationByTheirGates) {
    FacebookManager* social = FacebookManager::Instance();
    struct Case {
        int session;
        bool loggedIn;
        int level;
        std::vector<int> candidates;
        std::string entryText;
    };
    // Each gate is tried on both sides. The send-life popup appears for a logged-in player at
    // level 21 in sessions 2 and 4, but not in session 3 or at level 20. The login invitation
    // appears without a login at level 16 in session 2, but not at level 15 or in session 3.
    const std::vector<Case> cases = {
        {2, true, 21, {D::POPUP_SENDLIFE}, ""},
        {4, true, 30, {D::POPUP_SENDLIFE}, ""},
        {3, true, 30, {}, ""},
        {2, true, 20, {}, ""},
        {2, false, 16, {D::POPUP_FACEBOOKLOGIN}, "After_First"},
        {2, false, 15, {}, ""},
        {3, false, 16, {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.session << " " << c.loggedIn << " " << c.level);
        h.LoadScene("Empty", [](engine::Scene&) {}); // the last case's lobby runs no more frames
        engine::Prefs::DeleteAll();
        G::ResetForTest();
        G::GameMaxLevel = 60;
        // Marks the session as already counted, so the scene start keeps the number set here
        // instead of working out its own. It must follow G::ResetForTest, which would undo it.
        G::popupSessionChecked = true;
        G::popupSession = c.session;
        G::listGameStartUpPopupIDs = {};
        social->isFBLogin = c.loggedIn;
        User().game_level = c.level;
        Lobby& lobby = SceneLobby();
        // Only the two popups under test are kept, because the scene start may list other
        // candidates too.
        std::vector<int> offered;
        for (int id : lobby.FirstShowPopupList)
            if (id == D::POPUP_SENDLIFE || id == D::POPUP_FACEBOOKLOGIN) offered.push_back(id);
        // The first frame ran the ordering with an empty option: the candidates stay listed.
        EXPECT_EQ(offered, c.candidates);
        EXPECT_EQ(G::FBLoginAppEventString, c.entryText);
        EXPECT_TRUE(lobby.LobbyStartComplete);
        EXPECT_EQ(G::CURRENT_SCENE, G::LOBBY_SCENE);
    }
}

// Two scene starts compare the same player level 5 with different thresholds. The review state
// moves on when the level is above review_first_level + 1, and the gacha step counts a
// just-cleared level as one more.
TEST_F(LobbyTest, TheSceneStartUpgradesTheReviewStateAndAsksForTheGachaStatusOneLevelEarly) {
    LocalDataManager* local = LocalDataManager::Instance();
    G::review_first_level = 3;
    User().game_level = 5;
    G::isClearLevel = true;
    // The cleared level makes 5 count as 6, which reaches this start level. In the second half
    // isClearLevel is false, so 5 stays below 6.
    G::gacha_start_level = 6;
    // Level 5 is above 3 + 1, so this start upgrades the review state.
    SceneLobby();
    EXPECT_EQ(local->GetWriteReviewState(), GameConstant::REVIEW_STATE_NOT_WRITE_REVIEW);
    EXPECT_TRUE(G::isCompleteCostumeNetwork) << "the gacha step ran and asked for the costume record";

    // Both results of the first start are put back by hand, so the checks after the second start
    // can't pass or fail on old values.
    G::isCompleteCostumeNetwork = false;
    local->SetWriteReviewState(0);
    G::review_first_level = 4; // 5 is not above 4 + 1
    G::isClearLevel = false;   // 5 is below 6
    SceneLobby();
    EXPECT_EQ(local->GetWriteReviewState(), GameConstant::REVIEW_STATE_NOT_REACH_LEVEL);
    EXPECT_FALSE(G::isCompleteCostumeNetwork) << "below the gacha's level the step is skipped";
    EXPECT_TRUE(G::isCompleteGachaNetwork);
}

// The store comes up at the first lobby start with the network; offline, or once it is ready,
// the lobby leaves it alone, and a failed start is tried again at the next lobby.
TEST_F(LobbyTest, TheSceneStartInitialisesTheStoreOnlyWhenNotReadyAndReachable) {
    testing_support::ScopedInAppStore store;
    testing_support::ScopedNetworkReachability network;

    // The expected initialise calls run 0 offline, 1 for the failed attempt, 2 for the retry, and
    // still 2 once the store is ready. The scripted answer is set before each scene start because
    // the start itself makes the call.
    network->SetOnline(false);
    SceneLobby();
    EXPECT_EQ(store->initializeCalls, 0);

    network->SetOnline(true);
    store->answer = testing_support::ScriptedInAppStore::Answer::Fail;
    SceneLobby();
    EXPECT_EQ(store->initializeCalls, 1);
    EXPECT_FALSE(store->IsReady());

    store->answer = testing_support::ScriptedInAppStore::Answer::Ok;
    SceneLobby();
    EXPECT_EQ(store->initializeCalls, 2);
    // The store is given two frames to report ready before the next lobby is built, since a lobby
    // that finds it not ready would initialise it again.
    h.StepFrames(2);
    EXPECT_TRUE(store->IsReady());
    SceneLobby();
    EXPECT_EQ(store->initializeCalls, 2);
}

// Width over height is 0.75 for 1536x2048 and 768x1024. 1535x2048 gives about 0.7495 and still
// counts as a tablet, while 1530x2048 gives about 0.7471 and does not. A size of 0x0 has no ratio
// and must answer false.
TEST_F(LobbyTest, TheTabletLayoutFollowsTheRoundedRatio) {
    struct Case {
        int width, height;
        bool tablet;
    };
    for (const Case& c : std::vector<Case>{{1536, 2048, true},
                                           {768, 1024, true},
                                           {1535, 2048, true},
                                           {1080, 1920, false},
                                           {1530, 2048, false},
                                           {0, 0, false}})
        EXPECT_EQ(Lobby::IsTabletRatio(c.width, c.height), c.tablet) << c.width << "x" << c.height;
}

// ---- the level start ----

TEST_F(LobbyTest, GameStartRefusesQueuesTheAdviceAndOrdersThePostWalkPopups) {
    Lobby& lobby = BareLobby();
    LifeManager* lives = LifeManager::Instance();

    // 61 is above GameMaxLevel 60, so the call returns before it records a level or queues
    // anything.
    lobby.GameStart(61, false, false);
    EXPECT_EQ(G::NowPlayLevel, 0) << "past the last level nothing changes";
    EXPECT_TRUE(D::IsEmpty());

    D::POPUP_STATE(D::POPUP_QUIT);
    lobby.GameStart(7, false, false);
    EXPECT_EQ(G::NowPlayLevel, 7) << "the level is recorded";
    EXPECT_TRUE(D::IsEmpty()) << "but a popup on screen queues nothing";
    D::POPUP_STATE(0);

    G::start_item_use_level = 41;
    G::start_item_use_buy_count = 3;
    G::recommed_retry_count = 3;
    // Level 42 is past start_item_use_level 41. With one life, advice popup 49 goes ahead of level
    // popup 1; with two lives only popup 1 is queued. Repeating the call must not add either
    // again, so the counts stay at 2 and 1.
    for (int life : {1, 2}) {
        D::ResetForTest();
        lives->life = life;
        // Raised first so that the check after the call shows GameStart clears the success of the
        // previous level.
        G::NowPlayLevelSuccess = true;
        lobby.GameStart(42, false, false);
        EXPECT_FALSE(G::NowPlayLevelSuccess);
        EXPECT_EQ(ShownOrder(), life == 1 ? (std::vector<int>{49, 1}) : (std::vector<int>{1})) << life;
        lobby.GameStart(42, false, false);
        EXPECT_EQ(D::GetPopupCount(), life == 1 ? 2 : 1) << "popup 1 already queued";
    }

    // After the walk: everything queued behind the level popup shows before it.
    D::ResetForTest();
    // Level 8 just reaches the quest minimum, and the player is not logged in while
    // isFirstAppEvent is set. Under these conditions 25 and 36 are queued on top of popup 1 and so
    // show before it.
    G::quest_min_level = 8;
    FacebookManager* social = FacebookManager::Instance();
    social->isFirstAppEvent = true;
    social->isFBLogin = false;
    lobby.GameStart(8, true, true);
    EXPECT_EQ(ShownOrder(), (std::vector<int>{25, 36, 1}));
    EXPECT_EQ(G::FBLoginAppEventString, "Long_Player_First");

    // A streak that has just stepped up shows its popup first; a locked one does not.
    for (const int startLevel : {1, 40}) {
        SCOPED_TRACE(startLevel);
        D::ResetForTest();
        // Keeps the quest popup out of the result, so the expected lists hold only the streak
        // popup 67 and the level popup. The event counts as open with start level 1 and as locked
        // with 40.
        lobby.isAlreadyShowQuestPopup = true;
        G::oneClearInfo.remainTime = 600;
        G::oneClearInfo.startLevel = startLevel;
        G::oneClearInfo.stepUp.isStepUp = true;
        lobby.GameStart(8, false, true);
        EXPECT_EQ(ShownOrder(), startLevel == 1 ? (std::vector<int>{67, 1}) : (std::vector<int>{1}));
    }
}

// ---- checks driven by replies ----

TEST_F(LobbyTest, TheTreasureCoinSaleAndGachaRepliesOfferByTheRule) {
    Lobby& lobby = SceneLobby();
    NetworkManager* network = NetworkManager::Instance();
    D::ResetForTest();
    // The once-a-day checks remember their day in the preferences, so marks left by the scene
    // start are removed before the replies are tried.
    engine::Prefs::DeleteAll();

    // Treasure invitation 52: once a day, never while the one-clear event runs.
    G::treasure_start_level = 46;
    User().game_level = 45;
    G::isClearLevel = true; // 45 + 1 reaches the start level
    network->set_tBoxRemainTime(600);
    // A running one-clear event suppresses the treasure invitation, yet the same CheckTbox call
    // still makes the one-clear popup's own daily offer.
    G::oneClearInfo.remainTime = 100;
    lobby.CheckTbox();
    EXPECT_EQ(D::listPopup, (std::vector<int>{D::POPUP_ONE_CLEAR})) << "only the one-clear daily check";
    D::ResetForTest();
    G::oneClearInfo.remainTime = 0;
    lobby.CheckTbox();
    lobby.CheckTbox();
    EXPECT_EQ(D::listPopup, (std::vector<int>{D::POPUP_TREASUREOPEN})) << "once a day";
    G::isClearLevel = false;

    // Coin sale 50: once a run, and not again while it is on screen.
    D::ResetForTest();
    G::sale_popup_enable_level = 31;
    User().game_level = 31;
    // With the sale popup already on screen the check queues nothing but still sets
    // isShowCoinSaleInfo, so this run's single showing counts as used.
    D::POPUP_STATE(D::POPUP_COINSALEINFO);
    lobby.CheckCoinSaleForLobby();
    EXPECT_TRUE(G::isShowCoinSaleInfo);
    EXPECT_TRUE(D::IsEmpty());
    D::POPUP_STATE(0);

    // Gacha: the tutorial 73 first; its overlay lifts the gacha button over itself.
    network->is_tutorial = 1;
    lobby.CheckGachaTutorial();
    EXPECT_FALSE(G::isFirstSessionShowGachaPopup) << "queued directly after the ordering";
    EXPECT_EQ(D::listPopup, (std::vector<int>{D::POPUP_GACHA_TUTORIAL}));
    // The pump takes the tutorial from the queue in this frame, and opening it switches on the
    // overlay and raises the bottom bar's sorting order from 9 to 10.
    h.StepFrame();
    EXPECT_TRUE(lobby.IsActiveGachaTutorial);
    EXPECT_EQ(D::POPUP_STATE(), D::POPUP_GACHA_TUTORIAL);
    EXPECT_TRUE(lobby.gachaTutorialOverlay->activeSelf());
    EXPECT_EQ(lobby.bottomBarCanvas->sortingOrder, 10);
    // Later siblings are drawn on top, so the gacha button sits one index after the overlay.
    // Closing the tutorial must return it to the saved index, or the bar's child order would stay
    // changed.
    EXPECT_EQ(lobby.gachaButton->transform().GetSiblingIndex(),
              lobby.gachaTutorialOverlay->transform().GetSiblingIndex() + 1)
        << "drawn over the overlay";
    lobby.SetActiveGachaTutorial(false);
    EXPECT_FALSE(lobby.gachaTutorialOverlay->activeSelf());
    EXPECT_EQ(lobby.bottomBarCanvas->sortingOrder, 9);
    EXPECT_EQ(lobby.gachaButton->transform().GetSiblingIndex(), lobby.prevGachaButtonSibilingIndex);
}

// ---- view counts ----

TEST_F(LobbyTest, ViewCountsAreOffUntilTurnedOnAndLogEachMiss) {
    Lobby& lobby = BareLobby();
    LocalDataManager* local = LocalDataManager::Instance();
    lobby.DecreseViewCount(GameConstant::POPUP_FB_LOGIN_INDUCEMENT);
    EXPECT_TRUE(local->GetPopupViewCountJson().empty()) << "counting is off at creation";

    // Turns counting on. A popup missing from the list is then logged, and nothing is stored for
    // it.
    lobby.isSessionStartPopup = true;
    lobby.DecreseViewCount(GameConstant::POPUP_FB_LOGIN_INDUCEMENT);
    EXPECT_TRUE(engine::Debug::HasLine("There is no PopupName 7 to decrese view count"));
    EXPECT_TRUE(local->GetPopupViewCountJson().empty());

    // Entries pair a popup name with its remaining views. The first call takes 7 from 1 to 0 and
    // saves the list; the second finds 0 and logs instead of going negative.
    lobby.listPopupViewCount.list = {{7, 1}};
    lobby.DecreseViewCount(7);
    EXPECT_EQ(local->GetPopupViewCountJson(), R"({"list":[{"name":7,"count":0}]})");
    lobby.DecreseViewCount(7);
    EXPECT_TRUE(engine::Debug::HasLine("Popup name 7 is already viewed"));
}

// ---- the top bar ----

TEST_F(LobbyTest, TheCountdownFormats) {
    struct Case {
        int seconds;
        const char* sale;
        const char* treasure;
    };
    // The two texts switch to days at different points: the treasure text at 86400 seconds (24
    // hours), the sale text at 360000 (100 hours). So 90000 seconds reads 25:00:00 in one and 1D
    // 01:00:00 in the other, and 359999 is still 99:59:59 for the sale. Negative time reads as
    // zero.
    const std::vector<Case> cases = {
        {0, "00:00:00", "00:00:00"},
        {3599, "00:59:59", "00:59:59"},
        {86399, "23:59:59", "23:59:59"},
        {86400, "24:00:00", "1D 00:00:00"},
        {90000, "25:00:00", "1D 01:00:00"},
        {359999, "99:59:59", "4D 03:59:59"},
        {360000, "4D 04:00:00", "4D 04:00:00"},
        {-5, "00:00:00", "00:00:00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Lobby::SaleTimeText_(c.seconds), c.sale) << c.seconds;
        EXPECT_EQ(Lobby::TBoxTimeText_(c.seconds), c.treasure) << c.seconds;
    }
}

TEST_F(LobbyTest, TheTopBarShowsCoinsLivesMedalsAndTheTreasureCountdown) {
    User().coin = 1234;
    User().league_honor_point = 77;
    User().game_level = 50;
    G::treasure_start_level = 46;
    Lobby& lobby = SceneLobby();
    LifeManager* lives = LifeManager::Instance();
    lives->life = 3;
    NetworkManager::Instance()->set_tBoxRemainTime(86400);
    // The bar copies its values each frame, so changes to lives or level show only after a step.
    h.StepFrame();
    EXPECT_EQ(lobby.textCoin->text, "1234");
    EXPECT_EQ(lobby.textHonor->text, "77");
    EXPECT_EQ(lobby.textLifeCount->text, "3");
    EXPECT_TRUE(lobby.textLifeTime->gameObject()->activeSelf());
    EXPECT_FALSE(lobby.textLifeTime_FULL->gameObject()->activeSelf());
    EXPECT_EQ(lobby.TboxTimeText->text, "1D 00:00:00");

    lives->life = lives->maxLifeCount;
    // Free life replaces the number with the infinite sign, and the full text takes the place of
    // the timer. The treasure time is still set, but level 45 is below 46, so its text is emptied.
    lives->isFreeLife = 1;
    User().game_level = 45;
    h.StepFrame();
    EXPECT_TRUE(lobby.infiniteLifeObj->activeSelf());
    EXPECT_FALSE(lobby.textLifeCount->gameObject()->activeSelf());
    EXPECT_TRUE(lobby.textLifeTime_FULL->gameObject()->activeSelf());
    EXPECT_EQ(lobby.TboxTimeText->text, "") << "below the treasure start level";
    EXPECT_FALSE(lobby.messageCountObject->activeSelf());
}

TEST_F(LobbyTest, TheDepthCodes) {
    Lobby& lobby = SceneLobby();
    struct Case {
        int code;
        int coinBar, coinCanvas, medalBar;
    };
    // Code 1 recurs after 0, 6 and 4 with the same result, because a code sets all three canvases
    // whatever came before. Code 6 lowers the coin bar alone, and the medal bar is raised only by
    // 2 and 3, then drops back to 8 with 4.
    const std::vector<Case> cases = {
        {0, 12, 12, 8},  {1, 9, 9, 8},    {6, 9, 12, 8},  {1, 9, 9, 8}, {5, 12, 12, 8},
        {3, 12, 12, 12}, {2, 12, 12, 12}, {4, 12, 12, 8}, {1, 9, 9, 8},
    };
    for (const Case& c : cases) {
        lobby.SetTopUIDepth(c.code);
        EXPECT_EQ(lobby.CoinUICanvas->sortingOrder, c.coinBar) << c.code;
        EXPECT_EQ(lobby.CoinCanvas->sortingOrder, c.coinCanvas) << c.code;
        EXPECT_EQ(lobby.HonorUICanvas->sortingOrder, c.medalBar) << c.code;
    }
}

TEST_F(LobbyTest, TheCounterGlowFadesInOnceStaysLitAndRestartsFromZero) {
    Lobby& lobby = SceneLobby();
    const GameVariables& tuning = LocalDataManager::Instance()->var;
    engine::Image* glow = lobby.imgCoinAlpha.get();
    ASSERT_NE(glow, nullptr);
    EXPECT_FALSE(glow->gameObject()->activeSelf()) << "hidden at scene start";

    // CoinAlphaInEffect starts the fade up to the given alpha, and CoinAlphaOutEffect starts the
    // wait that leads to the fade out. Calling only the first leaves the glow lit.
    lobby.CoinAlphaInEffect(0.8f);
    lobby.CoinAlphaOutEffect();
    EXPECT_TRUE(glow->gameObject()->activeSelf());
    EXPECT_FLOAT_EQ(glow->color.a, 0.f);
    h.RunSeconds(tuning.EarnAlphaInTime + 0.05);
    EXPECT_NEAR(glow->color.a, 0.8f, 1e-4);
    // Arrivals keep it lit: each one restarts the wait.
    for (int i = 0; i < 3; ++i) {
        lobby.CoinAlphaInEffect(0.8f);
        lobby.CoinAlphaOutEffect();
        // Three half waits add up to one and a half, so the glow would already be fading if an
        // arrival did not restart the wait.
        h.RunSeconds(tuning.EarnAlphaWaitTime * 0.5);
        EXPECT_TRUE(lobby.showCoinAlpha);
    }
    h.RunSeconds(tuning.EarnAlphaWaitTime * 0.5 + 0.05);
    EXPECT_FALSE(lobby.showCoinAlpha) << "the wait ended: fading out";
    // Half of the fade-out time leaves the alpha strictly between 0 and 0.8, so the next arrival
    // really interrupts a fade.
    h.RunSeconds(tuning.EarnAlphaOutTime * 0.5);
    const float fading = glow->color.a;
    EXPECT_GT(fading, 0.f);
    EXPECT_LT(fading, 0.8f);
    // An arrival while it fades out starts again from 0, and the old fade does not hide it.
    lobby.CoinAlphaInEffect(0.8f);
    EXPECT_FLOAT_EQ(glow->color.a, 0.f);
    // Runs past the point where the interrupted fade would have ended and hidden the glow, which
    // shows that the new arrival cancelled it.
    h.RunSeconds(tuning.EarnAlphaOutTime + 0.05);
    EXPECT_TRUE(glow->gameObject()->activeSelf());
    EXPECT_NEAR(glow->color.a, 0.8f, 1e-4);
    lobby.CoinAlphaOutEffect();
    h.RunSeconds(tuning.EarnAlphaWaitTime + tuning.EarnAlphaOutTime + 0.1);
    EXPECT_FALSE(glow->gameObject()->activeSelf());
    EXPECT_FALSE(lobby.imgHeartAlpha->gameObject()->activeSelf()) << "each counter has its own glow";
}

} // namespace
