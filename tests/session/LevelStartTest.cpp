// The play scene's start: the level built from a record, the goal slide's hand-over, the start
// boosters from their three sources, the three-move bonus, and what the start reports.
#include <gtest/gtest.h>

#include <string>

#include "analytics/events/InitialLaunchFunnelManager.h"
#include "board/IngameMapManager.h"
#include "core/GAME_STATIC_VARS.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/Singleton.h"
#include "core/Version_PL.h"
#include "economy/LifeManager.h"
#include "engine/Debug.h"
#include "engine/Settings.h"
#include "events/MetaContentsManager.h"
#include "session/GamePlayScene.h"
#include "session/IngameStateManager.h"
#include "session/SlideManager.h"
#include "social/FacebookManager.h"
#include "support/EngineHarness.h"
#include "support/ScriptedSocialNetwork.h"

namespace {

using GAME_STATE = IngameStateManager::GAME_STATE;
using G = GameGlobalData;

// Level 3 of the fixture: a 3 × 3 board of reds and blues, one red goal.
GameInfo_Json SmallLevel(int gid = 3) {
    GameInfo_Json record;
    record.gid = gid;
    std::string cells;
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 9; ++y) cells += (x < 3 && y < 3 ? ((x + y) % 2 ? "b5" : "b1") : "0") + std::string("/");
    record.block_data = cells;
    record.goal_data = "b1_4/";
    record.drop_rate = "b1_1/b5_1/|b1_1/b5_1/|b1_1/b5_1/";
    record.star_point_1 = 100;
    record.star_point_2 = 200;
    record.star_point_3 = 300;
    record.move = 12;
    return record;
}

class LevelStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetAll();
        sdk->Init([] {}, [](bool) {});
        GameDataManager::Instance()->gameDataContainer.emplace();
        LifeManager::Instance()->life = 3;
        h.StepFrame();
        engine::Debug::ClearCapturedLines();
    }
    void TearDown() override { ResetAll(); }
    static void ResetAll() {
        ResetSingletonsForTest();
        G::ResetForTest();
        GAME_STATIC_VARS::ResetForTest();
        GamePlayScene::ClearLevelRecord();
        FacebookManager::ResetStaticsForTest();
        InitialLaunchFunnelManager::ResetForTest();
        engine::Settings::ResetForTest();
    }

    static UserInfo_Jons& user() { return GameDataManager::GameData()->userInfo; }
    static InGameBoosterAdManager& offer() { return MetaContentsManager::Instance()->ingameAdBoosterManager; }
    static IngameStateManager& state() { return *IngameStateManager::Instance(); }

    void Play(int level, int reached) {
        user().game_level = reached;
        G::NowPlayLevel = level;
        h.LoadScene(GamePlayScene::kSceneName, GamePlayScene::Build);
        // The goal slide: a pause, the popup opening, shown, closing; then it hands over.
        h.RunSeconds(SlideManager::kBeforeSlide + SlideManager::kSlideOpening + SlideManager::kSlideShown +
                     SlideManager::kBeforePlay);
        h.StepFrame();
    }

    const testing_support::ScriptedSocialNetwork::LoggedEvent* Event(const std::string& name) const {
        for (const auto& event : sdk->events)
            if (event.name == name) return &event;
        return nullptr;
    }

    testing_support::ScopedSocialNetwork sdk;
    testing_support::EngineHarness h;
};

// No tutorial, no booster: PLAY in the frame the slide hands over, the level's own moves,
// goals and thresholds set by the board, and the start reported once.
TEST_F(LevelStartTest, APlainLevelIsBuiltFromItsRecordAndPlaysOnceTheSlideHandsOver) {
    GamePlayScene::UseLevelRecord(SmallLevel());
    Play(3, 5);
    IngameStateManager& s = state();
    EXPECT_EQ(s.GetGameState(), GAME_STATE::PLAY);
    EXPECT_EQ(s.GetMoveCount(), 12);
    EXPECT_EQ(s.goalNum, 1);
    EXPECT_EQ(s.GetGoalCode(0)->code, "b1");
    EXPECT_EQ(s.goalScore, (std::array{100, 200, 300}));
    EXPECT_EQ(s.GetStartItemCount(), 0);
    EXPECT_TRUE(G::isPossibleGet3MoveAd);
    EXPECT_TRUE(G::GameStartTime.has_value());
    EXPECT_TRUE(IngameMapManager::Instance()->IsTileExist(2, 2));
    EXPECT_FALSE(IngameMapManager::Instance()->IsTileExist(3, 3));
    ASSERT_NE(Event("LEVEL_STARTED"), nullptr);
    EXPECT_FALSE(s.popUpBlocker->activeSelf());
}

TEST_F(LevelStartTest, TheBuiltInLevelsArePlayedWhenNoLevelListIsLoaded) {
    ASSERT_EQ(GameDataManager::LevelData(), nullptr);
    Play(1, 1);
    ASSERT_NE(GameDataManager::LevelData(), nullptr);
    EXPECT_EQ(GameDataManager::LevelData()->gameRankList.front().gid, 1);
    EXPECT_EQ(state().GetGameState(), GAME_STATE::PLAY);
    EXPECT_EQ(state().GetMoveCount(), GameDataManager::LevelData()->gameRankList.front().move);
}

// A level below 1 builds nothing; a record the board refuses is logged and never played.
TEST_F(LevelStartTest, NoLevelOrABrokenRecordStaysInStartWithALogLine) {
    Play(0, 5);
    h.RunSeconds(2.0);
    EXPECT_EQ(state().GetGameState(), GAME_STATE::START);
    ASSERT_NE(Event("LEVEL_STARTED"), nullptr) << "the load is reported even without a level";

    ResetAll();
    sdk->Init([] {}, [](bool) {});
    GameDataManager::Instance()->gameDataContainer.emplace();
    GameInfo_Json broken = SmallLevel();
    broken.block_data = "b1/b2/";
    GamePlayScene::UseLevelRecord(broken);
    Play(3, 5);
    h.RunSeconds(2.0);
    EXPECT_EQ(state().GetGameState(), GAME_STATE::START);
    EXPECT_TRUE(engine::Debug::HasLine("[IngameStateManager] level 3 could not be built; it is not started"));
}

// The three sources, in order: the pre-level flags (three moves make a rocket, the turtle a
// TNT, the boomerang nothing), the ad offer's booster, the streak on the frontier level only.
TEST_F(LevelStartTest, StartBoostersComeFromTheFlagsTheAdOfferAndTheStreakInThatOrder) {
    struct Case {
        const char* name;
        bool flags;
        int earned;
        int level;
        int streakStep;
        IngameStateManager::StartItems expected;
        int failedStep;
    };
    const Case cases[] = {
        {"nothing", false, -1, 5, 0, {0, 0, 0}, 0},
        {"every flag", true, -1, 5, 0, {2, 1, 2}, 0},
        {"ad rocket", false, 2, 5, 0, {1, 0, 0}, 0},
        {"ad other id", false, 3, 5, 0, {0, 0, 1}, 0},
        {"ad id 0", false, 0, 5, 0, {0, 0, 1}, 0},
        {"streak on the frontier", false, -1, 9, 2, {4, 1, 0}, 2},
        {"streak on a lower level", false, -1, 5, 2, {0, 0, 0}, 0},
        {"streak step without a row", false, -1, 9, 3, {0, 0, 0}, 3},
        {"streak row with a count below 0", true, -1, 9, 1, {2, 2, 2}, 1},
        {"all three", true, 2, 9, 2, {7, 2, 2}, 2},
    };
    GamePlayScene::UseLevelRecord(SmallLevel());
    Play(3, 9);
    IngameStateManager& s = state();
    G::oneClearInfo.rewardInfo = {{1, {6, 7}, {1, -4}}, {2, {8, 6, 5, 8}, {3, 1, 9, 1}}, {2, {7}, {4}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        G::use3Moves = G::useUFO = G::useTurtles = G::useRocket = G::useTNT = c.flags;
        G::useBoomerang = true;
        offer().earnBoosterID = c.earned;
        G::NowPlayLevel = c.level;
        G::oneClearInfo.step.SetValue(c.streakStep);
        G::oneClearInfo.boosterFailedStep = 9;

        const IngameStateManager::StartItems got = s.TakeStartItems();
        EXPECT_EQ(got.rocket, c.expected.rocket);
        EXPECT_EQ(got.ufo, c.expected.ufo);
        EXPECT_EQ(got.tnt, c.expected.tnt);
        EXPECT_EQ(G::oneClearInfo.boosterFailedStep, c.failedStep);
        // Every source is used up.
        EXPECT_FALSE(G::use3Moves || G::useUFO || G::useTurtles || G::useRocket || G::useTNT);
        EXPECT_EQ(offer().EarnedBoosterID(), -1);
        // The flags and the earned booster are used up; the streak is not.
        const IngameStateManager::StartItems again = s.TakeStartItems();
        const int streak = c.level != 9 ? 0 : c.streakStep == 2 ? 5 : c.streakStep == 1 ? 1 : 0;
        EXPECT_EQ(again.Total(), streak);
    }
}

// With boosters to place the start waits 1 s for them; the count is kept for the result.
TEST_F(LevelStartTest, BoostersToPlaceHoldThePlayBackOneSecond) {
    G::useRocket = true;
    offer().earnBoosterID = 3;
    GamePlayScene::UseLevelRecord(SmallLevel());
    Play(3, 5);
    EXPECT_EQ(state().GetGameState(), GAME_STATE::START);
    EXPECT_EQ(state().GetStartItemCount(), 2);
    h.RunSeconds(0.9);
    EXPECT_EQ(state().GetGameState(), GAME_STATE::START);
    h.RunSeconds(0.2);
    EXPECT_EQ(state().GetGameState(), GAME_STATE::PLAY);
    // Counted by the start event before the start took them.
    const auto* started = Event("LEVEL_STARTED");
    ASSERT_NE(started, nullptr);
    EXPECT_EQ(*started->parameters.Find("NUMBER_OF_BOOSTERS_USED"), platform::EventValue(2));
}

// The ad watched in the pre-level popup gives three moves, 0.3 s apart, the first 0.3 s after
// the slide; the moves granted stay the level's.
TEST_F(LevelStartTest, TheThreeMoveBonusAddsOneMoveEvery03Seconds) {
    G::isAd3MoveStart = true;
    GamePlayScene::UseLevelRecord(SmallLevel());
    Play(3, 5);
    EXPECT_FALSE(G::isAd3MoveStart);
    EXPECT_EQ(state().GetMoveCount(), 12);
    for (int expected : {13, 14, 15}) {
        h.RunSeconds(0.3);
        EXPECT_EQ(state().GetMoveCount(), expected);
    }
    h.RunSeconds(1.0);
    EXPECT_EQ(state().GetMoveCount(), 15);
    EXPECT_EQ(state().GetGivenMoveCount(), 12);
}

TEST_F(LevelStartTest, TheEnteredFunnelStepIsSentOnTheFirstRunForLevelsOneToTwenty) {
    const std::pair<int, const char*> labels[] = {
        {1, "04-1. Level 1 : Entered"},  {7, "10-3. Level 7 : Entered"},   {9, "12-2. Level 9 : Entered"},
        {11, "14-2. Level 11 : Entered"}, {18, "21-2. Level 18 : Entered"}, {20, "23-1. Level 20 : Entered"},
        {0, ""},                          {21, ""},
    };
    for (const auto& [level, label] : labels) EXPECT_EQ(IngameStateManager::EnteredFunnelStep(level), label) << level;

    GamePlayScene::UseLevelRecord(SmallLevel());
    FacebookManager::Instance();
    h.StepFrame();           // the manager's start sends its own first step ("00. App Launched")
    sdk->events.clear();
    FacebookManager::Instance()->isFirstAppEvent = true;
    Play(3, 5);
    const auto* step = Event("INITIAL_LAUNCH_FUNNEL_M_3");
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(*step->parameters.Find("STEP"), platform::EventValue(std::string("06-1. Level 3 : Entered")));
    EXPECT_EQ(InitialLaunchFunnelManager::GetSLastStep(), "06-1. Level 3 : Entered");

    // Each step once per run; the level results as often as they come.
    sdk->events.clear();
    state().FacebookAppEventEnter();
    InitialLaunchFunnelManager::SendAppEvent(InitialLaunchFunnelManager::kLevelFailedStep);
    InitialLaunchFunnelManager::SendAppEvent(InitialLaunchFunnelManager::kLevelFailedStep);
    EXPECT_EQ(sdk->events.size(), 2u);
    // Not on a later run.
    FacebookManager::Instance()->isFirstAppEvent = false;
    sdk->events.clear();
    InitialLaunchFunnelManager::SendAppEvent("03. Loading Resources Finished");
    EXPECT_TRUE(sdk->events.empty());
}

// "LEVEL_STARTED": the stage of 15 levels, the boosters chosen, the fail tracker and the
// life taken for this play counted back.
TEST_F(LevelStartTest, TheLevelStartEventCountsBoostersAndFollowsTheFrontierFailTracker) {
    LocalDataManager* local = LocalDataManager::Instance();
    FacebookManager* social = FacebookManager::Instance();
    user().reg_since_ago = 12;
    const auto send = [&](int level, int top) {
        sdk->events.clear();
        G::NowPlayLevel = level;
        user().game_level = top;
        social->SendAppEventLevelStart();
        EXPECT_EQ(sdk->events.size(), 1u);
        return sdk->events.back().parameters;
    };
    using platform::EventValue;

    G::use3Moves = G::useUFO = G::useTurtles = G::useRocket = G::useTNT = G::useBoomerang = true;
    offer().earnBoosterID = 4;
    platform::EventParameters p = send(16, 16);
    EXPECT_EQ(*p.Find("NUMBER_OF_BOOSTERS_USED"), EventValue(6));
    EXPECT_EQ(*p.Find("STAGE_NUMBER"), EventValue(2.0));
    EXPECT_EQ(*p.Find("LEVEL_RANGE_50"), EventValue(1.0));
    EXPECT_EQ(*p.Find("PREVIOUSLY_FAIL_COUNT"), EventValue(0)); // a new top level: tracked from now
    EXPECT_EQ(local->GetLocalNowLevel(), 16);
    EXPECT_EQ(*p.Find("PLAYER_LIFE_REMAINS"), EventValue(4));
    EXPECT_EQ(*p.Find("PLAYER_DAYS_SINCE_INSTALL"), EventValue(12));

    G::use3Moves = G::useUFO = G::useTurtles = G::useRocket = G::useTNT = false;
    offer().ClearBooster();
    local->SetLocalNowLevelFailCount();
    local->SetLocalNowLevelFailCount();
    p = send(15, 16);
    EXPECT_EQ(*p.Find("NUMBER_OF_BOOSTERS_USED"), EventValue(0)) << "the boomerang is not counted";
    EXPECT_EQ(*p.Find("STAGE_NUMBER"), EventValue(1.0));
    EXPECT_EQ(*p.Find("PREVIOUSLY_FAIL_COUNT"), EventValue(-1)); // a lower level
    EXPECT_EQ(*send(16, 16).Find("PREVIOUSLY_FAIL_COUNT"), EventValue(2));
    EXPECT_EQ(*send(18, 17).Find("PREVIOUSLY_FAIL_COUNT"), EventValue(-1)); // above, not the top level
    EXPECT_EQ(local->GetLocalNowLevel(), 16);

    LifeManager::Instance()->isFreeLife = 1;
    EXPECT_EQ(*send(16, 16).Find("PLAYER_LIFE_REMAINS"), EventValue(std::string("100")));
}

} // namespace
