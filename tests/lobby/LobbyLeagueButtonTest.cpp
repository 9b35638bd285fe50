// The lobby's league and treasure buttons on the manual clock: the league start-up check and the
// requests it sends, the lock and tier look, the countdown and its end, the press from cached rows
// or a fresh request, the treasure lock and the map switch under the loading popup.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "analytics/events/AppEventInfo.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/Singleton.h"
#include "core/audio/SoundCommon.h"
#include "core/audio/SoundToolkit.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/ui/ShortNote.h"
#include "engine/Debug.h"
#include "engine/KeyValueStore.h"
#include "engine/Time.h"
#include "engine/UIControls.h"
#include "lobby/Lobby.h"
#include "lobby/LobbyScene.h"
#include "lobby/StageManager.h"
#include "server/NetworkManager.h"
#include "social/FacebookManager.h"
#include "support/EngineHarness.h"
#include "support/ScriptedNetworkReachability.h"

namespace {

using G = GameGlobalData;
using D = POPUP_DEFINE;

// The league commands as the lobby sends them, in order (read where the requests leave the lobby).
std::vector<std::string> Requests() {
    // The order here does not shape the result: the outer loop below walks the log, so requests
    // come back in the order they were logged. A command missing from this table is not seen at
    // all, so an empty result means none of these four went out.
    static const std::vector<std::string> names = {"CheckLeagueJoinableLogin", "LeagueAvailableCheck",
                                                   "CheckLeagueReward", "RequestLeagueRank"};
    std::vector<std::string> sent;
    // Comparing rfind at position 0 with 0 is a starts-with test. Because the prefix ends in " :",
    // a longer command that merely begins with one of the names does not match.
    for (const engine::LogLine& line : engine::Debug::CapturedLines())
        for (const std::string& name : names)
            if (line.text.rfind("[NetworkManager] " + name + " :", 0) == 0) sent.push_back(name);
    return sent;
}

using Sent = std::vector<std::string>;

// Each test gets a harness that moves time only when frames are stepped, and a reachability switch
// it can turn off. Most tests set shared state such as the user row, the globals and the manager
// fields, then call a Lobby method or step frames, and read back the widgets, the popup queue and
// the logged requests.
class LobbyLeagueButtonTest : public ::testing::Test {
protected:
    // The baseline is an account at level 30 of 60 in tier 2 with rank 7. Tests override only what
    // they need, so changing a value here can move expectations elsewhere, such as the "#7" label.
    void SetUp() override {
        Reset();
        G::GameMaxLevel = 60;
        GameDataManager::Instance()->gameDataContainer = UserGameDataContainer{};
        User().game_level = 30;
        User().hv_uid = "u-1";
        User().league_type = 2;
        User().leagueRank = 7;
    }
    void TearDown() override { Reset(); }
    // Runs before and after each test, because singletons, game globals and the popup queue are
    // process-wide and would otherwise carry over.
    static void Reset() {
        ResetSingletonsForTest();
        G::ResetForTest();
        D::ResetForTest();
    }

    static UserInfo_Jons& User() { return *NetworkManager::Instance()->userInfo(); }
    static NetworkManager& Net() { return *NetworkManager::Instance(); }
    static int Now() { return static_cast<int>(engine::Time::UtcNowSeconds()); }

    // Loading the scene may itself queue popups and log requests, so both are cleared before the
    // lobby is handed over and tests count only what they cause. State that the lobby must see
    // while opening has to be set before this call.
    Lobby& SceneLobby() {
        h.LoadScene(Lobby::kSceneName, &LobbyScene::Build);
        Lobby* lobby = Lobby::Existing();
        EXPECT_NE(lobby, nullptr);
        D::ResetForTest();
        engine::Debug::ClearCapturedLines();
        return *lobby;
    }

    // Reads the object's own active flag and not its parents', so a widget under a hidden parent
    // can still count as shown. A null reference counts as hidden.
    static bool Shown(const engine::Ref<engine::GameObject>& object) { return object && object->activeSelf(); }
    static bool Shown(const engine::Ref<engine::Text>& label) { return label && label->gameObject()->activeSelf(); }
    static bool Pressable(const engine::Ref<engine::GameObject>& object) {
        const engine::Button* button = object ? object->GetComponent<engine::Button>() : nullptr;
        return button && button->interactable;
    }

    testing_support::EngineHarness h;
    testing_support::ScopedNetworkReachability reachability;
};

TEST_F(LobbyLeagueButtonTest, TheStartUpCheckByAccountTreasureLevelOfflineLevelAndTheLevelPlayed) {
    // The defaults describe an online level 30 account in tier 2 on its first lobby with no league
    // end known; each row names only its differences. nowPlay 0 stands for no level played yet,
    // and nowPlay equal to level for the frontier level.
    struct Case {
        const char* name;
        std::string uid = "u-1";
        bool treasureLevel = false;
        bool online = true;
        int level = 30;
        int nowPlay = 0;
        int leagueType = 2;
        int endIn = 0; // seconds from now; 0: no end known
        int beginnerEnd = 0;
        bool markedToday = false;
        bool clear = false;
        Sent sent;
        bool checkingReward = false;
    };
    const std::vector<Case> cases = {
        {.name = "no account", .uid = "none", .sent = {}},
        {.name = "logged off", .uid = "off", .sent = {}},
        {.name = "back from a treasure level", .treasureLevel = true, .sent = {}},
        {.name = "offline", .online = false, .sent = {}},
        {.name = "below level 16", .level = 15, .sent = {}},
        {.name = "first lobby, first check today", .endIn = 100, .sent = {"CheckLeagueJoinableLogin"}},
        {.name = "first lobby, checked today already", .endIn = 100, .markedToday = true, .sent = {"LeagueAvailableCheck"}},
        {.name = "first lobby, no tier", .leagueType = 0, .endIn = -5, .markedToday = true,
         .sent = {"LeagueAvailableCheck"}},
        {.name = "first lobby, a tier whose league ended", .endIn = -5, .sent = {"CheckLeagueReward"}},
        {.name = "first lobby, the beginner league's end level reached", .leagueType = 0, .beginnerEnd = 25,
         .sent = {"CheckLeagueReward"}},
        {.name = "first lobby, the beginner league's end level not reached", .leagueType = 0, .beginnerEnd = 31,
         .sent = {"CheckLeagueJoinableLogin"}},
        {.name = "after an older level", .nowPlay = 12, .sent = {"LeagueAvailableCheck"}},
        {.name = "after the frontier level, time left", .nowPlay = 30, .endIn = 100, .sent = {}},
        {.name = "after the frontier level cleared", .nowPlay = 30, .endIn = -5, .clear = true, .sent = {}},
        {.name = "after the frontier level, the league over", .nowPlay = 30, .endIn = -5,
         .sent = {"CheckLeagueReward"}, .checkingReward = true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        GameDataManager::Instance()->gameDataContainer = UserGameDataContainer{};
        // Stored keys outlive the objects, so a BeginnerLeagueEndLevel left by one row would steer
        // the next.
        engine::Prefs::DeleteAll();
        engine::Debug::ClearCapturedLines();
        User().hv_uid = c.uid;
        User().game_level = c.level;
        User().league_type = c.leagueType;
        G::isTreauseLevel = c.treasureLevel;
        G::NowPlayLevel = c.nowPlay;
        G::isClearLevel = c.clear;
        reachability->SetOnline(c.online);
        // Turns the offset into an absolute time: 100 becomes now + 100 and -5 a league that ended
        // five seconds ago, while 0 stays 0 for an unknown end.
        Net().leagueEndTime = c.endIn == 0 ? 0 : Now() + c.endIn;
        if (c.beginnerEnd) engine::Prefs::SetInt("BeginnerLeagueEndLevel", c.beginnerEnd);
        if (c.markedToday) LocalDataManager::Instance()->SetOneDayLeagueData();

        Lobby* lobby = engine::GameObject::Create("Lobby")->AddComponent<Lobby>();
        // No frame is stepped between here and the checks, so the requests read below come from
        // the direct InitLeague call and not from per-frame work.
        lobby->setEnabled(false);
        lobby->InitLeague();
        EXPECT_EQ(Requests(), c.sent);
        // Sending CheckLeagueReward is not enough to raise this flag: the first-lobby rows send it
        // with the flag down, and only the row after the frontier level expects it up.
        EXPECT_EQ(G::CheckingLeagueReward, c.checkingReward);
        // One second of tolerance covers the rounding to whole seconds between setting the end and
        // reading the remainder.
        if (c.endIn != 0) {
            EXPECT_NEAR(lobby->remainTime, c.endIn, 1);
        }
        // At level 30 an end level of 25 is reached and the key is consumed; the row with 31 is
        // not reached and goes on to the ordinary daily check.
        if (c.beginnerEnd == 25) {
            EXPECT_FALSE(engine::Prefs::HasKey("BeginnerLeagueEndLevel")) << "the beginner end is read once";
        }
        if (c.sent == Sent{"CheckLeagueJoinableLogin"}) {
            EXPECT_EQ(LocalDataManager::Instance()->GetOneDayLeagueData(), 1) << "today's check marked";
        }
        if (!c.online) {
            EXPECT_FALSE(Net().showLeagueIcon);
        }
        // The stepped frame lets the destruction take effect, so the old lobby is gone before the
        // next row builds its own.
        engine::Destroy(lobby->gameObject());
        h.StepFrame();
    }
}

TEST_F(LobbyLeagueButtonTest, TheLockAtTheOptionsStartLevelAndTheTierLook) {
    Lobby& lobby = SceneLobby();
    struct Case {
        const char* name;
        int startLevel;
        int level;
        bool icon;
        int leagueType;
        bool shown;
        bool unlocked;
    };
    // Fields are positional: name, start level, level, icon, tier, shown, unlocked. The first row
    // is shown although the icon flag is off, so the locked look does not wait for the server's
    // reply. The second is hidden although level 12 is past the start level of 10, which shows
    // that a second level limit applies.
    const std::vector<Case> cases = {
        {"start 20, level 12: locked with the level 20", 20, 12, false, 2, true, false},
        {"start 10, level 12: hidden", 10, 12, true, 2, false, false},
        {"start 10, level 16 without the reply's icon: hidden", 10, 16, false, 2, false, false},
        {"start 10, level 16 with the icon: unlocked", 10, 16, true, 2, true, true},
        {"tier 5 shows no tier icon", 10, 16, true, 5, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        G::leagueStartLevel = c.startLevel;
        User().game_level = c.level;
        User().league_type = c.leagueType;
        Net().showLeagueIcon = c.icon;
        // 3725 seconds is 3600 + 120 + 5, which must read "01:02:05" below. No frame runs in
        // between, so no second is lost.
        Net().leagueEndTime = Now() + 3725;
        lobby.SetLeagueUI();
        EXPECT_EQ(Shown(lobby.leagueButton), c.shown);
        if (!c.shown) continue;
        EXPECT_EQ(Pressable(lobby.leagueButton), c.unlocked);
        EXPECT_EQ(Shown(lobby.legueUnlockLVObject), !c.unlocked);
        EXPECT_FLOAT_EQ(lobby.leagueImage->color.a, c.unlocked ? 1.f : 0.5f);
        EXPECT_EQ(Shown(lobby.leagueRankingText), c.unlocked);
        if (!c.unlocked) {
            // The literal works because the only locked row has start level 20.
            EXPECT_EQ(lobby.legueUnlockText->text, "Level 20");
            EXPECT_FALSE(Shown(lobby.timeText)) << "no countdown while locked";
            EXPECT_FALSE(Shown(lobby.clockFrame));
            continue;
        }
        EXPECT_EQ(lobby.leagueRankingText->text, "#7");
        EXPECT_EQ(lobby.timeText->text, "01:02:05");
        // Tier n lights the icon at index n - 1 and no other: tier 2 lights index 1. When that
        // index lies past the end of the array, every icon is expected to be off.
        for (std::size_t i = 0; i < lobby.leagueGradeIcons.size(); ++i)
            EXPECT_EQ(Shown(lobby.leagueGradeIcons[i]), static_cast<int>(i) == c.leagueType - 1) << i;
    }

    // The frames: a tier shows the countdown, the beginner league its own frame.
    G::leagueStartLevel = 10;
    // The end time set by the last row still lies an hour ahead, so the tier 3 check below has a
    // countdown to show.
    User().game_level = 16;
    User().league_type = 0;
    lobby.LeagueTimeAndTextShow();
    EXPECT_TRUE(Shown(lobby.beginnerFrame));
    EXPECT_FALSE(Shown(lobby.clockFrame));
    EXPECT_FALSE(Shown(lobby.timeText));
    User().league_type = 3;
    lobby.LeagueTimeAndTextShow();
    EXPECT_FALSE(Shown(lobby.beginnerFrame));
    EXPECT_TRUE(Shown(lobby.clockFrame));
    EXPECT_TRUE(Shown(lobby.timeText));
}

TEST_F(LobbyLeagueButtonTest, ThePressFromCachedRowsOrAFreshRequest) {
    Lobby& lobby = SceneLobby();
    G::leagueStartLevel = 10;
    Net().showLeagueIcon = true;

    // gapTime 300 with 200 s left: the ranking opens from the rows held, nothing is asked.
    Net().gapTime = 300;
    Net().leagueEndTime = Now() + 200;
    // Stepping a frame lets the lobby take in the new end time before the press.
    h.StepFrame();
    lobby.LeagueButton();
    EXPECT_EQ(D::listPopup, (std::vector<int>{D::POPUP_LEAGUERANKING}));
    EXPECT_EQ(Requests(), Sent{});
    EXPECT_FALSE(G::isLeagueNetworking);
    EXPECT_EQ(AppEventInfo::leagueFinished().IconClickCount(), 1) << "the press is counted";

    // With rows held but due for a refetch, and no gap: the rows go and are asked for again.
    D::ResetForTest();
    // The same 200 seconds left now lie outside the gap of 100, so the press may ask the server.
    // The three rows and the raised flag are there so that their clearing can be seen.
    Net().gapTime = 100;
    Net().leagueMemberList.resize(3);
    Net().renewalRankData = true;
    lobby.LeagueButton();
    EXPECT_EQ(D::listPopup, (std::vector<int>{D::POPUP_LEAGUERANKING}));
    EXPECT_EQ(Requests(), (Sent{"RequestLeagueRank"}));
    EXPECT_TRUE(G::isLeagueNetworking);
    EXPECT_TRUE(Net().leagueMemberList.empty());
    EXPECT_FALSE(Net().renewalRankData);

    // Refused while a league request runs, while anything is queued or while the map walks.
    engine::Debug::ClearCapturedLines();
    // The guards are lifted one by one. At the first press the request flag is up and the ranking
    // popup is queued, at the second only the popup remains, and at the third the queue is empty
    // and only the map walk refuses.
    lobby.LeagueButton();
    G::isLeagueNetworking = false;
    lobby.LeagueButton(); // 27 is still queued
    D::ResetForTest();
    StageManager::Existing()->isPicMove = true;
    lobby.LeagueButton();
    StageManager::Existing()->isPicMove = false;
    EXPECT_TRUE(D::IsEmpty());
    EXPECT_EQ(Requests(), Sent{});

    // A league that has ended asks for its reward under the network wait.
    Net().leagueEndTime = Now() - 1;
    h.StepFrame();
    lobby.LeagueButton();
    EXPECT_EQ(Requests(), (Sent{"CheckLeagueReward"}));
    EXPECT_TRUE(D::IsEmpty());
    // The reward check holds the button while it runs; here it fails (no server), which frees it.
    EXPECT_TRUE(G::isLeagueNetworking);
    // The failed reply needs frames to come back; until it does, the flag would keep refusing
    // presses.
    h.StepFrames(3);
    EXPECT_FALSE(G::isLeagueNetworking);

    // Offline: the button goes and the connection popup comes.
    engine::Debug::ClearCapturedLines();
    // The league end is still in the past here, yet no reward request goes out, so the connection
    // check comes before the check for an ended league.
    reachability->SetOnline(false);
    lobby.LeagueButton();
    EXPECT_EQ(D::listPopup, (std::vector<int>{D::POPUP_CONNECTION}));
    EXPECT_FALSE(Net().showLeagueIcon);
    EXPECT_EQ(Requests(), Sent{});
}

TEST_F(LobbyLeagueButtonTest, TheLeagueEndingWhileTheRankingIsOpenChecksTheRewardOnce) {
    // The league's end is known when the lobby opens (a tier with no end known shows its over frame).
    G::leagueStartLevel = 10;
    Net().showLeagueIcon = true;
    Net().leagueEndTime = Now() + 3;
    Lobby& lobby = SceneLobby();
    D::POPUP_STATE(D::POPUP_LEAGUERANKING);
    h.RunSeconds(1.0);
    EXPECT_TRUE(Shown(lobby.timeText));
    EXPECT_EQ(Requests(), Sent{});
    // Four seconds have now run against an end three seconds away, so about a second of frames
    // passes after the end. A check repeated on each frame would show up as further entries in the
    // list.
    h.RunSeconds(3.0);
    EXPECT_EQ(Requests(), (Sent{"CheckLeagueReward"})) << "once, however many frames pass";
    EXPECT_TRUE(Shown(lobby.contestOverFrame));
    EXPECT_FALSE(Shown(lobby.clockFrame));
    EXPECT_FALSE(Shown(lobby.timeText));
    EXPECT_TRUE(lobby.repeatStop);

    // The rows are refetched once the refresh time has passed since they came.
    Net().getLeagueDataLastTime = Now() - G::league_rank_refresh_time;
    h.StepFrame();
    EXPECT_TRUE(Net().renewalRankData);
    EXPECT_EQ(Net().getLeagueDataLastTime, 0);
}

TEST_F(LobbyLeagueButtonTest, TheTreasureLockKeepsThePicturesColour) {
    Lobby& lobby = SceneLobby();
    G::treasure_start_level = 46;
    // Different values per channel make it visible if locking replaced the whole colour instead of
    // only its alpha.
    lobby.treauseImage->color = engine::Color(0.2f, 0.4f, 0.6f, 1.f);
    lobby.SetTreasureButtonLock(true);
    EXPECT_FALSE(Pressable(lobby.treasureButton));
    EXPECT_TRUE(Shown(lobby.treasureLock));
    EXPECT_EQ(lobby.TboxUnlockText->text, "Level 46");
    EXPECT_FLOAT_EQ(lobby.treauseImage->color.a, 0.5f);
    EXPECT_FLOAT_EQ(lobby.treauseImage->color.b, 0.6f);
    lobby.SetTreasureButtonLock(false);
    EXPECT_TRUE(Pressable(lobby.treasureButton));
    EXPECT_FALSE(Shown(lobby.treasureLock));
    EXPECT_FLOAT_EQ(lobby.treauseImage->color.a, 1.f);
    EXPECT_FLOAT_EQ(lobby.treauseImage->color.r, 0.2f);
}

// A locked button ignores its press; the cover it wears while locked answers with the level
// that unlocks the feature, and an unlocked button is pressed as before.
TEST_F(LobbyLeagueButtonTest, ALockedButtonsPressSaysTheLevelThatUnlocksIt) {
    Lobby& lobby = SceneLobby();
    G::quest_min_level = 7;
    G::leagueStartLevel = 20;
    G::treasure_start_level = 46;
    // Level 3 lies under all three limits of 7, 20 and 46, so each button is locked for its own
    // reason and its note must carry its own number.
    User().game_level = 3;
    Net().showLeagueIcon = false;
    lobby.SetQuestButton(false);
    lobby.SetLeagueUI();
    // Activated by hand, so that the lock alone decides how the button answers.
    lobby.treasureButton->SetActive(true);
    lobby.SetTreasureButtonLock(true);
    struct Case {
        const char* button;
        const char* note;
    };
    for (const Case c : {Case{"LobbyCanvas/BottomBar/QuestButton", "Unlocks at level 7"},
                         Case{"LobbyCanvas/SideButtons/LeagueButton", "Unlocks at level 20"},
                         Case{"LobbyCanvas/SideButtons/TreasureButton", "Unlocks at level 46"}}) {
        SCOPED_TRACE(c.button);
        // PressButton reports whether the button itself took the press. It returns false here
        // while the note still appears, because the cover receives the press instead.
        EXPECT_FALSE(h.PressButton(c.button)) << "the locked button itself does nothing";
        EXPECT_EQ(ShortNote::Current(), c.note);
    }
    h.RunSeconds(ShortNote::kSeconds + 0.1);
    EXPECT_EQ(ShortNote::Current(), "") << "the note goes by itself";

    lobby.SetTreasureButtonLock(false);
    EXPECT_TRUE(h.PressButton("LobbyCanvas/SideButtons/TreasureButton")) << "unlocked, the button takes the press";
    EXPECT_EQ(ShortNote::Current(), "");
}

TEST_F(LobbyLeagueButtonTest, TheMapSwitchRunsUnderTheLoadingPopup) {
    Lobby& lobby = SceneLobby();
    // Fatal on purpose: the presses below presume that the start-up popups are already dealt with.
    ASSERT_TRUE(G::isCheckedGameStartUpPopup);
    D::Add(D::POPUP_LEVELINFO);
    // The mode flag, bars and lights change at once within this call; only the two maps wait for
    // the cover.
    lobby.CilckTreasureBoxButton();
    EXPECT_TRUE(G::isTreasureMap);
    EXPECT_EQ(D::POPUP_STATE(), D::POPUP_LOADING);
    EXPECT_FALSE(D::IsContain(D::POPUP_LEVELINFO)) << "no pre-level popup over the treasure map";
    EXPECT_FALSE(Shown(lobby.bottomBar));
    EXPECT_TRUE(Shown(lobby.tBoxUIObject));
    EXPECT_TRUE(Shown(lobby.treasureLight));
    EXPECT_FALSE(Shown(lobby.levelMapLight));

    // The maps change under the cover 0.5 s after it opens; it closes 1 s after that.
    h.RunSeconds(0.45);
    EXPECT_TRUE(Shown(lobby.levelMap));
    h.RunSeconds(0.1);
    EXPECT_TRUE(Shown(lobby.treasureMap));
    EXPECT_FALSE(Shown(lobby.levelMap));
    h.RunSeconds(0.85);
    EXPECT_EQ(D::POPUP_STATE(), D::POPUP_LOADING);
    h.RunSeconds(0.15);
    EXPECT_EQ(D::POPUP_STATE(), 0);

    // Back: the bars, the lights and the lobby tune; the league check runs on the first return only.
    User().game_level = 30;
    engine::Debug::ClearCapturedLines();
    lobby.CilckTreasureBoxButton();
    EXPECT_FALSE(G::isTreasureMap);
    EXPECT_TRUE(Shown(lobby.bottomBar));
    EXPECT_FALSE(Shown(lobby.tBoxUIObject));
    EXPECT_TRUE(Shown(lobby.levelMapLight));
    EXPECT_TRUE(SoundToolkit::IsPlaying(SoundCommon::LOBBY_BGM));
    EXPECT_TRUE(lobby.isCheckLeagueForTrasure);
    EXPECT_EQ(Requests().size(), 1u);
    // 1.6 seconds outlasts the whole 1.5 second cover, so the next press does not meet the loading
    // popup.
    h.RunSeconds(1.6);
    EXPECT_TRUE(Shown(lobby.levelMap));
    EXPECT_FALSE(Shown(lobby.treasureMap));
    lobby.CilckTreasureBoxButton();
    h.RunSeconds(1.6);
    // Cleared after the second trip out, so that only the return is counted. The flag set on the
    // first return keeps it silent.
    engine::Debug::ClearCapturedLines();
    lobby.CilckTreasureBoxButton();
    EXPECT_EQ(Requests().size(), 0u);
    h.RunSeconds(1.6);

    // Refused while the level map walks.
    StageManager::Existing()->isPicMove = true;
    lobby.CilckTreasureBoxButton();
    EXPECT_FALSE(G::isTreasureMap);
    EXPECT_EQ(D::POPUP_STATE(), 0);
}

} // namespace
