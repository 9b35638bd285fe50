// The treasure map in the lobby scene: drawing over the ball, the opening flag and the clear
// flag; the timed opening and walk; taps; the box preview; the invitation (52) and the
// all-cleared popup (58).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/Singleton.h"
#include "core/popup/POPUP_DEFINE.h"
#include "engine/KeyValueStore.h"
#include "engine/Pool.h"
#include "engine/Renderers.h"
#include "engine/UIControls.h"
#include "events/TreasureEndPopup.h"
#include "events/TreasureOpenPopup.h"
#include "events/TreasureRewardInfoPopup.h"
#include "events/TreasureboxManager.h"
#include "lobby/Lobby.h"
#include "lobby/LobbyScene.h"
#include "lobby/StageManager.h"
#include "server/NetworkManager.h"
#include "support/EngineHarness.h"
#include "support/ScriptedNetworkReachability.h"

namespace {

using G = GameGlobalData;
using D = POPUP_DEFINE;

// Checks how the lobby's treasure map turns the player's stored state into what is drawn, queued
// and playable. The fixture seeds the network and data singletons with a running five-ball event;
// a test then sets the current ball, the clear flag or the stored opening mark, calls the map or
// the lobby, steps the harness clock and reads sprites, flags and the popup queue. These settings
// live in globals, singletons and stored preferences, so they must be in place before
// SetTreasureStage draws, and tables of cases reset them for each row.
class TreasureMapTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The resets come before the seeding, so that the values filled in below are not wiped by
        // them.
        ResetSingletonsForTest();
        G::ResetForTest();
        D::ResetForTest();
        G::GameMaxLevel = 60;
        GameDataManager::Instance()->gameDataContainer = UserGameDataContainer{};
        User().game_level = 50;
        // The invitation cases sit on this threshold: level 46 is invited, level 45 only right
        // after a clear. The default level of 50 is above it.
        G::treasure_start_level = 46;
        NetworkManager* network = NetworkManager::Instance();
        network->set_tboxID(7);
        network->set_tBoxRemainTime(86'400);
        // One row for box 5 with two filled slots, so a plain draw has a reward table to work
        // from.
        network->set_tBoxRewardList({Row({{13, 3600}, {10, 2}})});
        // Five default records, one for each ball of the road.
        network->set_tBoxlevelInfoList(std::vector<tBoxGameInfo_Json>(5));
    }
    // Puts the static state back for whichever test runs next. The harness and the reachability
    // members are still alive here, since gtest destroys the fixture only after TearDown.
    void TearDown() override {
        ResetSingletonsForTest();
        G::ResetForTest();
        D::ResetForTest();
    }

    // Looks the record up on each call, so no reference outlives a singleton reset.
    static UserInfo_Jons& User() { return *NetworkManager::Instance()->userInfo(); }

    // A box-5 row with these (type, amount) slots from reward_1 on.
    static TreasureRewardsInfo Row(const std::vector<std::pair<int, int>>& slots, int gid = 5) {
        TreasureRewardsInfo row;
        row.gid = gid;
        // Lets the loop address the numbered fields by index. Row({{13, 5400}, {12, 4}}) writes 13
        // and 5400 to the first pair and 12 and 4 to the second, leaving the other three pairs as
        // constructed. The pointers lead into the local row and are used only before it is
        // returned.
        int* fields[5][2] = {{&row.reward_1, &row.reward_1_num},
                             {&row.reward_2, &row.reward_2_num},
                             {&row.reward_3, &row.reward_3_num},
                             {&row.reward_4, &row.reward_4_num},
                             {&row.reward_5, &row.reward_5_num}};
        // Slots past the fifth are ignored, as the row has no field for them.
        for (std::size_t k = 0; k < slots.size() && k < 5; ++k) {
            *fields[k][0] = slots[k].first;
            *fields[k][1] = slots[k].second;
        }
        return row;
    }

    // The lobby scene with its treasure map. Unless `showing`, the lobby's frame update is off,
    // so what the map queues stays in the queue for the test to read.
    TreasureboxManager& Map(bool showing = false) {
        engine::Prefs::SetInt("EverShowShareIntroPopup", 1);   // the share intro was shown on an earlier run
        h.LoadScene(Lobby::kSceneName, &LobbyScene::Build);
        D::ResetForTest(); // the lobby's own start-up offers are not under test here
        if (!showing) Lobby::Existing()->setEnabled(false);
        TreasureboxManager* map = TreasureboxManager::Existing();
        // A non-fatal check, because gtest's fatal assertions can only be used in functions that
        // return void.
        EXPECT_NE(map, nullptr);
        return *map;
    }

    // Presses the active button of that name, as a player would.
    bool Press(const std::string& name) {
        // Several popups name their button alike, such as OKButton, so the name alone is not
        // enough: inactive ones are skipped and the first active match is pressed by its full
        // path.
        for (engine::Button* button : engine::FindObjectsOfType<engine::Button>())
            if (button->gameObject()->name() == name && button->gameObject()->activeInHierarchy())
                return h.PressButton(button->gameObject()->Path());
        ADD_FAILURE() << "no active button " << name;
        return false;
    }

    static std::string BallSprite(TreasureboxManager& map, int ball) {
        return map.TLevelImage[static_cast<std::size_t>(ball - 1)]->sprite;
    }
    static bool FlagShown(TreasureboxManager& map, int ball) {
        return map.FlagObject[static_cast<std::size_t>(ball - 1)]->activeSelf();
    }
    // Reads whether the number's object is active, not its text. The walk empties the text of a
    // cleared ball, which this check would not notice.
    static bool NumberShown(TreasureboxManager& map, int ball) {
        return map.LevelText[static_cast<std::size_t>(ball - 1)]->gameObject()->activeSelf();
    }
    static bool Queued(int id) { return D::IsContain(id); }
    // True only if the glow exists, is switched on and is a child of that very ball, so a glow
    // left on another ball counts as false.
    static bool IdleOn(TreasureboxManager& map, int ball) {
        engine::GameObject* fx = map.idleFX.get();
        return fx && fx->activeSelf() && fx->parent() == map.FindLevelball(ball);
    }

    testing_support::EngineHarness h;
    testing_support::ScopedNetworkReachability reachability;
};

constexpr const char* kOpen = "treasure_ball_open";
constexpr const char* kLocked = "treasure_ball_locked";

TEST_F(TreasureMapTest, TheMapIsDrawnFromTheBallTheOpeningFlagAndTheClearFlag) {
    struct Case {
        const char* name;
        int ball;
        bool opened;        // "treasureOpenAni_" + tboxID set before
        bool cleared;       // isClearLevelTbox
        bool moving;        // the opening or the walk starts
        bool marker;
        bool endPopup;      // 58 queued
        std::vector<const char*> sprites;
        std::vector<bool> flags;
    };
    // The opening needs both ball 1 and an unset mark, so ball 3 with the mark unset stays still.
    // In the walking row the player is still on ball 3 when the map is drawn: ball 4 stays locked
    // and ball 3 has no flag until the walk raises the ball. Ball 5 has no next ball to walk to,
    // and 6 means the whole road is done.
    const std::vector<Case> cases = {
        {"first visit on ball 1", 1, false, false, true, true, false,
         {kLocked, kLocked, kLocked, kLocked, kLocked}, {false, false, false, false, false}},
        {"second visit on ball 1", 1, true, false, false, true, false,
         {kOpen, kLocked, kLocked, kLocked, kLocked}, {false, false, false, false, false}},
        {"ball 3, flag unset", 3, false, false, false, true, false,
         {kOpen, kOpen, kOpen, kLocked, kLocked}, {true, true, false, false, false}},
        {"ball 3 after a clear walks", 3, true, true, true, true, false,
         {kOpen, kOpen, kOpen, kLocked, kLocked}, {true, true, false, false, false}},
        {"ball 5 after its clear: no walk", 5, true, true, false, true, false,
         {kOpen, kOpen, kOpen, kOpen, kOpen}, {true, true, true, true, false}},
        {"all cleared", 6, true, true, false, false, true,
         {kOpen, kOpen, kOpen, kOpen, kOpen}, {true, true, true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Must precede Map(), which stores the share intro mark again, and the opening mark set
        // below. Otherwise the mark of an earlier row would suppress the opening in a later one.
        engine::Prefs::DeleteAll();
        TreasureboxManager& map = Map();
        if (c.opened) LocalDataManager::Instance()->SetTresureOpenAni();
        User().game_level_tbox = c.ball;
        G::isClearLevelTbox = c.cleared;
        map.SetTreasureStage();
        EXPECT_EQ(map.isMoveTreasureLevel, c.moving);
        // The marker stands on the current ball, so with the value 6 there is none.
        EXPECT_EQ(map.myPicture.get() != nullptr, c.marker);
        EXPECT_EQ(Queued(D::POPUP_TREASUREEND), c.endPopup);
        // The condition groups as (opened or ball 1) ? 1 : 0. Ball 3 with the mark unset therefore
        // expects 0: drawing the map without an opening stores nothing.
        EXPECT_EQ(LocalDataManager::Instance()->GetTresureOpenAni(), c.opened || c.ball == 1 ? 1 : 0)
            << "stored as the opening starts, so it plays once per event";
        for (int b = 1; b <= 5; ++b) {
            EXPECT_EQ(BallSprite(map, b), c.sprites[static_cast<std::size_t>(b - 1)]) << "ball " << b;
            EXPECT_EQ(FlagShown(map, b), c.flags[static_cast<std::size_t>(b - 1)]) << "ball " << b;
            EXPECT_EQ(NumberShown(map, b), !c.flags[static_cast<std::size_t>(b - 1)]) << "ball " << b;
        }
        // With no walk left to run, the draw itself has to drop the clear flag.
        if (c.ball == 6) {
            EXPECT_TRUE(map.CompleteObject[1]->activeSelf());
            EXPECT_FALSE(G::isClearLevelTbox);
            EXPECT_EQ(map.idleFX.get(), nullptr);
        }
        // The glow sits on the current ball at once on an idle map, never during a clear's walk.
        if (c.ball <= 5 && c.opened) {
            // The expectation follows the clear flag, not the movement: the ball 5 row does not
            // move and still expects no glow. Rows with the mark unset are not checked here.
            EXPECT_EQ(IdleOn(map, c.ball), !c.cleared);
        }
    }
}

TEST_F(TreasureMapTest, TheFirstVisitOpensBallOneOnItsTimersAndANewEventOpensAgain) {
    TreasureboxManager& map = Map();
    User().game_level_tbox = 1;
    map.SetTreasureStage();
    ASSERT_TRUE(map.isMoveTreasureLevel);
    // The steps add up, and the checks straddle the timers: still locked at 3.45 s, open at 3.55
    // s, glowing by 4.55 s and finished by 5.25 s.
    h.RunSeconds(3.45);
    EXPECT_EQ(BallSprite(map, 1), kLocked);
    h.RunSeconds(0.1); // 3.55 s
    EXPECT_EQ(BallSprite(map, 1), kOpen);
    EXPECT_TRUE(NumberShown(map, 1));
    EXPECT_FALSE(IdleOn(map, 1));
    h.RunSeconds(1.0); // 4.55 s
    EXPECT_TRUE(IdleOn(map, 1));
    // The map still counts as moving after the glow appears, which keeps taps ignored until the
    // opening itself queues the start popup.
    EXPECT_TRUE(map.isMoveTreasureLevel);
    EXPECT_FALSE(Queued(D::POPUP_TREASURELEVELINFO));
    h.RunSeconds(0.7); // 5.25 s
    EXPECT_FALSE(map.isMoveTreasureLevel);
    EXPECT_TRUE(Queued(D::POPUP_TREASURELEVELINFO));
    // Starting a treasure ball zeroes the ordinary level, so only one of the two level numbers is
    // set.
    EXPECT_EQ(G::NowPlayLevel, 0);
    EXPECT_EQ(G::NowPlayTreasureLevel, 1);
    EXPECT_FALSE(G::isChampLeagueLevel);

    // Drawn again: idle at once.
    D::ResetForTest();
    // The first draw stored the opening mark, so the same ball now takes the path of a second
    // visit.
    map.SetTreasureStage();
    EXPECT_FALSE(map.isMoveTreasureLevel);
    EXPECT_EQ(BallSprite(map, 1), kOpen);
    // Longer than the whole opening, so a wrongly restarted one would have queued its popup by
    // now.
    h.RunSeconds(6.0);
    EXPECT_FALSE(Queued(D::POPUP_TREASURELEVELINFO));

    // A new event id plays the opening again.
    NetworkManager::Instance()->set_tboxID(8);
    // The mark is stored under the event id. Event 8 has none yet, and the player is still on ball
    // 1, so both conditions for the opening hold again.
    map.SetTreasureStage();
    EXPECT_TRUE(map.isMoveTreasureLevel);
    EXPECT_EQ(BallSprite(map, 1), kLocked);
}

TEST_F(TreasureMapTest, TheWalkRaisesTheBallAndEndsWithTheStartPopupOfTheNextBall) {
    TreasureboxManager& map = Map();
    LocalDataManager::Instance()->SetTresureOpenAni();
    User().game_level_tbox = 4;
    G::isClearLevelTbox = true;
    // Both clear flags are raised so that the redraw at the end of the walk can be seen to drop
    // them.
    G::isLastStageLevelTboxClear = true;
    map.SetTreasureStage();
    ASSERT_TRUE(map.isMoveTreasureLevel);
    h.RunSeconds(0.55);
    // Index 3 is ball 4, the one just cleared.
    EXPECT_EQ(map.LevelText[3]->text, "") << "the cleared ball's number goes at 0.5 s";
    h.RunSeconds(1.4); // 1.95 s
    // The walk itself raises the player's ball, between 1.95 s and 2.05 s. Code that reads the
    // ball earlier still gets the cleared one.
    EXPECT_EQ(User().game_level_tbox, 4);
    h.RunSeconds(0.1); // 2.05 s
    EXPECT_EQ(User().game_level_tbox, 5);
    EXPECT_EQ(BallSprite(map, 5), kOpen);
    // Raising the ball does not end the clear: the flag stays up until the redraw half a second
    // later.
    EXPECT_TRUE(G::isClearLevelTbox);
    h.RunSeconds(0.5); // 2.55 s: redrawn
    EXPECT_FALSE(G::isClearLevelTbox);
    EXPECT_FALSE(G::isLastStageLevelTboxClear);
    // Flags stand on the balls below the current one, so ball 4 gets its flag only in the redraw
    // after the ball became 5.
    EXPECT_TRUE(FlagShown(map, 4));
    // The marker is a sibling of the ball, sharing its parent, while the glow is a child of the
    // ball.
    EXPECT_EQ(map.myPicture->parent(), map.FindLevelball(5)->parent());
    h.RunSeconds(0.5); // 3.05 s
    EXPECT_TRUE(IdleOn(map, 5));
    // As in the opening, the glow comes first and the map is released slightly later, together
    // with the start popup.
    EXPECT_TRUE(map.isMoveTreasureLevel);
    h.RunSeconds(0.2); // 3.25 s
    EXPECT_FALSE(map.isMoveTreasureLevel);
    EXPECT_TRUE(Queued(D::POPUP_TREASURELEVELINFO));
    EXPECT_EQ(G::NowPlayTreasureLevel, 5);
    EXPECT_EQ(G::NowPlayLevel, 0);
}

TEST_F(TreasureMapTest, OnlyTheCurrentBallStartsAndTheBoxOpensItsPreview) {
    TreasureboxManager& map = Map();
    LocalDataManager::Instance()->SetTresureOpenAni();
    User().game_level_tbox = 2;
    // A value other than 0, so that the reset by the accepted tap shows.
    G::NowPlayLevel = 50;
    map.SetTreasureStage();

    // A popup already waiting in the queue tells a refused tap from an accepted one: a refused tap
    // must neither add to the queue nor empty it.
    D::Add(D::POPUP_LEVELINFO);
    // One ball ahead of the current one and one already passed; both are refused.
    map.ClickTreasureLevelBall(3);
    map.ClickTreasureLevelBall(1);
    EXPECT_EQ(D::listPopup, (std::vector<int>{D::POPUP_LEVELINFO})) << "not the current ball";
    // Set by hand instead of running a walk. Ball 2 is the current ball and would start otherwise,
    // so the refusal comes from the movement alone.
    map.isMoveTreasureLevel = true;
    map.ClickTreasureLevelBall(2);
    map.ClickTreasureBox(0);
    EXPECT_EQ(D::listPopup, (std::vector<int>{D::POPUP_LEVELINFO})) << "nothing while the map moves";
    map.isMoveTreasureLevel = false;

    // Press only finds buttons that are active in the hierarchy, so the map has to be switched on
    // first.
    Lobby::Existing()->ActiveTreasureMap(true);
    ASSERT_TRUE(Press("TreasureBall2"));
    EXPECT_EQ(D::listPopup, (std::vector<int>{D::POPUP_TREASURELEVELINFO})) << "the queue emptied first";
    EXPECT_EQ(G::NowPlayLevel, 0);
    EXPECT_EQ(G::NowPlayTreasureLevel, 2);

    D::ResetForTest();
    // Starts at another index, so that the 0 expected below must come from the press.
    TreasureRewardInfoPopup::Instance()->showIndex = 2;
    ASSERT_TRUE(Press("TreasureBoxButton"));
    EXPECT_EQ(D::listPopup, (std::vector<int>{D::POPUP_TREASUREREWARDINFO}));
    EXPECT_EQ(TreasureRewardInfoPopup::Instance()->showIndex, 0) << "the level-5 box";
}

TEST_F(TreasureMapTest, TheBoxPreviewShowsTheLayoutOfItsRewardCount) {
    // Types 11 and 13 are durations in seconds shown as whole hours, rounded down: 5400 / 3600
    // gives 1hr. Type 12 lies between them but is a plain count, like type 9.
    EXPECT_EQ(TreasureboxManager::RewardAmountText(11, 7200), "2hr");
    EXPECT_EQ(TreasureboxManager::RewardAmountText(13, 5400), "1hr");
    EXPECT_EQ(TreasureboxManager::RewardAmountText(13, 3600), "1hr");
    EXPECT_EQ(TreasureboxManager::RewardAmountText(9, 3), "x3");
    EXPECT_EQ(TreasureboxManager::RewardAmountText(12, 4), "x4");

    TreasureboxManager& map = Map();
    LocalDataManager::Instance()->SetTresureOpenAni();
    User().game_level_tbox = 2;
    NetworkManager* network = NetworkManager::Instance();
    // Entry n holds the layout for n + 1 rewards. Returning every visible layout makes a
    // comparison fail if an earlier one was left on.
    const auto shownLayouts = [&map] {
        std::vector<int> shown;
        for (std::size_t n = 0; n < map.GoldRewardObject.size(); ++n)
            if (map.GoldRewardObject[n]->activeSelf()) shown.push_back(static_cast<int>(n) + 1);
        return shown;
    };

    // Five rewards select the fifth layout. Types 1, 2, 9 and 11 take the icon entry one below
    // their number, while type 15 takes entry 11.
    network->set_tBoxRewardList({Row({{1, 50}, {2, 1}, {9, 300}, {11, 7200}, {15, 2}})});
    map.SetTreasureStage();
    EXPECT_EQ(shownLayouts(), (std::vector<int>{5}));
    const std::vector<std::string> icons = {map.GoldRewardImage5[0]->sprite, map.GoldRewardImage5[1]->sprite,
                                            map.GoldRewardImage5[2]->sprite, map.GoldRewardImage5[3]->sprite,
                                            map.GoldRewardImage5[4]->sprite};
    EXPECT_EQ(icons, (std::vector<std::string>{"reward_icon_0", "reward_icon_1", "reward_icon_8", "reward_icon_10",
                                               "reward_icon_11"}));
    EXPECT_EQ(map.GoldRewardText5[3]->text, "2hr");
    EXPECT_EQ(map.GoldRewardText5[4]->text, "x2");

    // The second row belongs to box 10. If it were picked instead of the box 5 row, the layout for
    // one reward would show.
    network->set_tBoxRewardList({Row({{13, 5400}, {12, 4}}), Row({{9, 1}}, 10)});
    map.SetTreasureStage();
    // The layout for five from the previous draw has to be switched off as well.
    EXPECT_EQ(shownLayouts(), (std::vector<int>{2}));
    EXPECT_EQ(map.GoldRewardImage2[0]->sprite, "reward_icon_12") << "type 13 takes entry 12";
    EXPECT_EQ(map.GoldRewardText2[0]->text, "1hr");
    EXPECT_EQ(map.GoldRewardImage2[1]->sprite, "") << "a type without an icon";
    EXPECT_EQ(map.GoldRewardText2[1]->text, "x4");

    // Two ways to have nothing to show: no row for box 5, and a box 5 row without rewards. In
    // both, the layout left from the draw before must disappear.
    for (const std::vector<TreasureRewardsInfo>& table :
         {std::vector<TreasureRewardsInfo>{Row({{9, 1}}, 10)}, std::vector<TreasureRewardsInfo>{Row({})}}) {
        network->set_tBoxRewardList(table);
        map.SetTreasureStage();
        EXPECT_TRUE(shownLayouts().empty());
    }
}

TEST_F(TreasureMapTest, TheInvitationIsOfferedByItsConditions) {
    struct Case {
        const char* name;
        int level;
        bool justCleared;
        int ball;
        int remain;
        bool online;
        bool onMap;
        bool offeredToday;
        bool offered;
    };
    // Apart from the two invited variants, each row changes one condition of the first row, so a
    // refusal points to that condition. A level just cleared lets 45 pass the threshold of 46.
    const std::vector<Case> cases = {
        {"level 46", 46, false, 1, 600, true, false, false, true},
        {"level 45 right after a clear", 45, true, 1, 600, true, false, false, true},
        {"level 45", 45, false, 1, 600, true, false, false, false},
        {"ball 5", 46, false, 5, 600, true, false, false, true},
        {"all cleared", 46, false, 6, 600, true, false, false, false},
        {"no time left", 46, false, 1, 0, true, false, false, false},
        {"offline", 46, false, 1, 600, false, false, false, false},
        {"on the treasure map", 46, false, 1, 600, true, true, false, false},
        {"offered today", 46, false, 1, 600, true, false, true, false},
    };
    // A bare lobby without its scene is enough here. It is disabled so that its frame update does
    // not touch the queue, and it is reused, so each row sets all the conditions anew.
    Lobby* lobby = engine::GameObject::Create("Lobby")->AddComponent<Lobby>();
    lobby->setEnabled(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        D::ResetForTest();
        // Offering the invitation stores the day's mark. Without this, the first offered row would
        // turn the later ones into refusals.
        engine::Prefs::DeleteAll();
        User().game_level = c.level;
        G::isClearLevel = c.justCleared;
        User().game_level_tbox = c.ball;
        NetworkManager::Instance()->set_tBoxRemainTime(c.remain);
        reachability->SetOnline(c.online);
        G::isTreasureMap = c.onMap;
        // The same in each row, so it never explains a difference between two results.
        G::isCheckedGameStartUpPopup = true;
        if (c.offeredToday) LocalDataManager::Instance()->SetOneDayTreasureOpenData();
        lobby->CheckTbox();
        EXPECT_EQ(Queued(D::POPUP_TREASUREOPEN), c.offered);
        // Only an offer stores the day's mark. A refusal leaves it at 0, so the player can still
        // be invited later that day once the conditions hold.
        EXPECT_EQ(LocalDataManager::Instance()->GetOneDayTreasureOpenData(), c.offered || c.offeredToday ? 1 : 0);
    }
}

TEST_F(TreasureMapTest, TheInvitationShowsTheTimeLeftAndItsOkOpensTheMap) {
    // The comma operator loads the scene before the lobby is looked up. The lobby stays enabled
    // here, so queued popups really appear.
    Lobby& lobby = *(Map(true), Lobby::Existing());
    G::isCheckedGameStartUpPopup = true;
    User().game_level_tbox = 2;
    LocalDataManager::Instance()->SetTresureOpenAni();
    TreasureOpenPopup* invitation = TreasureOpenPopup::Instance();
    ASSERT_NE(invitation, nullptr);
    // The values lie around one full day: 86,399 is 23 h 59 min 59 s without a day part, 86,400
    // starts the day part with the clock at zero, and 90,061 is a day plus 3600 + 60 + 1 seconds.
    for (const auto& [seconds, text] : std::vector<std::pair<int, std::string>>{
             {86'399, "23:59:59"}, {86'400, "1D 00:00:00"}, {90'061, "1D 01:01:01"}}) {
        NetworkManager::Instance()->set_tBoxRemainTime(seconds);
        lobby.RemainTBoxTimeCal(seconds);
        // One call updates both the popup's text and the lobby's own.
        EXPECT_EQ(invitation->timeText->text, text);
        EXPECT_EQ(lobby.TboxTimeText->text, text);
    }

    // The back key closes it and leaves the level map up.
    D::Add(D::POPUP_TREASUREOPEN);
    h.RunSeconds(1.0);
    ASSERT_EQ(D::POPUP_STATE(), D::POPUP_TREASUREOPEN);
    h.PressBack();
    h.RunSeconds(1.0);
    EXPECT_EQ(D::POPUP_STATE(), 0);
    EXPECT_FALSE(G::isTreasureMap);

    // OK drops the other queued popups and opens the treasure map.
    D::Add(D::POPUP_TREASUREOPEN);
    h.RunSeconds(1.0);
    // Added while the invitation is already up, so it waits behind it, and OK must remove it
    // before the map opens.
    D::Add(D::POPUP_COINSALEINFO);
    ASSERT_TRUE(Press("OKButton"));
    h.RunSeconds(2.5);
    EXPECT_TRUE(G::isTreasureMap);
    EXPECT_TRUE(lobby.treasureMap->activeSelf());
    EXPECT_FALSE(D::IsContain(D::POPUP_COINSALEINFO));
    // The marker beside ball 2 shows that the map was drawn for the current ball, not merely
    // switched on.
    EXPECT_EQ(TreasureboxManager::Existing()->myPicture->parent(),
              TreasureboxManager::Existing()->FindLevelball(2)->parent());
}

TEST_F(TreasureMapTest, TheAllClearedPopupLeavesTheTreasureMap) {
    Lobby& lobby = *(Map(true), Lobby::Existing());
    G::isCheckedGameStartUpPopup = true;
    LocalDataManager::Instance()->SetTresureOpenAni();
    // Set before the map is entered, because it is the draw that queues the all-cleared popup.
    User().game_level_tbox = 6;
    lobby.CilckTreasureBoxButton();
    h.RunSeconds(2.0);
    ASSERT_TRUE(G::isTreasureMap);
    ASSERT_TRUE(lobby.treasureMap->activeSelf());
    ASSERT_EQ(D::POPUP_STATE(), D::POPUP_TREASUREEND);
    EXPECT_EQ(TreasureboxManager::Existing()->myPicture.get(), nullptr);
    ASSERT_TRUE(Press("OKButton"));
    h.RunSeconds(2.5);
    EXPECT_EQ(D::POPUP_STATE(), 0);
    // The global flag and the map object are separate, and leaving must switch off both.
    EXPECT_FALSE(G::isTreasureMap);
    EXPECT_FALSE(lobby.treasureMap->activeSelf());
}

} // namespace
