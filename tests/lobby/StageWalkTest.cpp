/*
 * Walks the lobby through what follows a cleared level: the flash on the ball, the marker's move,
 * the raise to the next level and the hand-over to the level popup. A test first sets its global
 * state, then calls ClearedAndBack, which loads the lobby and notes the start time, and then steps
 * with RunTo to points on that timeline. The lobby finds the pending clear in statics and
 * singletons, so these are reset around each test and must be filled before the scene loads.
 * Besides the plain walk, the tests cover a page change, two things that delay or stop the
 * hand-over, and a lobby left halfway.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/Singleton.h"
#include "core/popup/POPUP_DEFINE.h"
#include "engine/Pool.h"
#include "engine/Renderers.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/Tween.h"
#include "core/OneClearBoosterInfo.h"
#include "lobby/LevelBall.h"
#include "engine/KeyValueStore.h"
#include "lobby/Lobby.h"
#include "lobby/LobbyScene.h"
#include "lobby/StageManager.h"
#include "lobby/StageRectOcclusion.h"
#include "server/NetworkManager.h"
#include "social/UserPicture.h"
#include "support/EngineHarness.h"

namespace {

using G = GameGlobalData;
using D = POPUP_DEFINE;

// The lobby after a cleared frontier level, on the manual clock from the walk's start.
class StageWalkTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSingletonsForTest();
        G::ResetForTest();
        D::ResetForTest();
        StageRectOcclusion::ResetForTest();
        // 60 levels over 4 stages fit pages of 15: in the page test level 15 ends stage 1 and
        // level 16 opens stage 2.
        G::GameMaxLevel = 60;
        G::GameMaxStage = 4;
        G::isCheckedGameStartUpPopup = true; // back from a level, not the run's first lobby
        GameDataManager::Instance()->gameDataContainer = UserGameDataContainer{};
        GameDataManager::EnsureLevelData();
    }
    // These statics outlive the fixture, so they are cleared here as well for whatever test runs
    // next. The harness still exists at this point, since members are destroyed after TearDown.
    void TearDown() override {
        ResetSingletonsForTest();
        G::ResetForTest();
        D::ResetForTest();
        StageRectOcclusion::ResetForTest();
    }

    static UserInfo_Jons& User() { return *NetworkManager::Instance()->userInfo(); }

    // Back in the lobby after clearing `level` (the level reached) with `grade`.
    StageManager& ClearedAndBack(int level, int grade) {
        // Everything the lobby reads about the clear has to be set before LoadScene. When this
        // returns, the walk has already begun: isPicMove is true without a further frame.
        User().game_level = level;
        G::NowPlayLevel = level;
        G::isClearLevel = true;
        G::isLastStageLevelClear = true;
        auto& trophies = GameDataManager::Instance()->gameDataContainer->starPointList;
        // One entry per level reached, the last being the cleared one: level 5 with grade 3 gives
        // 1, 1, 1, 1, 3. The level must be at least 1, or back() has no element.
        trophies.assign(static_cast<std::size_t>(level), 1);
        trophies.back() = grade;
        engine::Prefs::SetInt("EverShowShareIntroPopup", 1);   // the share intro was shown on an earlier run
        h.LoadScene(Lobby::kSceneName, &LobbyScene::Build);
        t0 = engine::Time::time();
        StageManager* map = StageManager::Existing();
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns a reference.
        EXPECT_NE(map, nullptr);
        return *map;
    }

    // Steps whole frames until `seconds` after the walk's start.
    void RunTo(double seconds) {
        while (engine::Time::time() - t0 < seconds - 1e-4) h.StepFrame();
    }

    // Looks at direct children and matches part of the name. A child that is switched off counts
    // as absent, so null means "not showing", whether the effect was destroyed or just hidden. A
    // null parent gives null, so a failed ball lookup can be passed straight in.
    static engine::GameObject* SpawnedChild(engine::GameObject* parent, const std::string& name) {
        if (!parent) return nullptr;
        for (const auto& child : parent->children())
            if (child->activeSelf() && child->name().find(name) != std::string::npos) return child.get();
        return nullptr;
    }

    // The popup may still wait in the queue or may already be the current state; either counts.
    static bool LevelPopupQueued() { return D::IsContain(D::POPUP_LEVELINFO) || D::POPUP_STATE() == D::POPUP_LEVELINFO; }

    testing_support::EngineHarness h;
    // The walk's start in engine seconds. RunTo measures from here, so RunTo(0.5) followed by
    // RunTo(1.5) steps one more second, not 1.5.
    float t0 = 0.f;
};

TEST_F(StageWalkTest, TheWalkRunsItsStepsOnTime) {
    StageManager& map = ClearedAndBack(5, 3);
    LevelBall& cleared = *map.FindLevelball(5)->GetComponent<LevelBall>();
    ASSERT_NE(map.myPicture.get(), nullptr);
    const engine::Ref<engine::GameObject> marker(map.myPicture.get());
    EXPECT_TRUE(map.isPicMove);
    EXPECT_TRUE(map.moveNextLevelFlag);
    // The list stays off during a walk and comes back with the release of isPicMove, checked at
    // 2.9 s.
    EXPECT_FALSE(map.stageScroll->enabled());
    EXPECT_FALSE(cleared.img->gameObject()->activeSelf());
    EXPECT_FALSE(marker->activeSelf());

    RunTo(0.5);
    engine::GameObject* flash = SpawnedChild(cleared.gameObject(), "FX_LevelBallClearGD");
    ASSERT_NE(flash, nullptr) << "gold: the gold flash";
    EXPECT_EQ(flash->transform().rectData().anchoredPosition, engine::Vector2(0.f, 26.f));

    RunTo(1.167);
    EXPECT_EQ(SpawnedChild(cleared.gameObject(), "FX_LevelBallClearGD"), nullptr);
    EXPECT_TRUE(cleared.img->gameObject()->activeSelf());
    EXPECT_EQ(cleared.img->sprite, map.levelballSpriteList[5]);
    EXPECT_TRUE(cleared.outline->enabled());

    RunTo(1.5);
    EXPECT_TRUE(marker->activeSelf()) << "the marker walks";
    // The stops at 1.98 and 2.0 bracket the raise, so a shift of a few frames either way fails the
    // test.
    RunTo(1.98);
    EXPECT_EQ(User().game_level, 5);
    RunTo(2.0);
    EXPECT_EQ(User().game_level, 6);
    EXPECT_EQ(LocalDataManager::Instance()->GetGameLevel(), 6) << "stored under \"gamelevel\"";
    EXPECT_NE(SpawnedChild(map.FindLevelball(6), "FX_LevelBallOpen"), nullptr);
    // The pending clear outlasts the raise: it is still set at 2.0 s and gone by 2.5 s.
    EXPECT_TRUE(G::isClearLevel);

    RunTo(2.5);
    EXPECT_FALSE(G::isClearLevel);
    EXPECT_FALSE(G::isLastStageLevelClear);
    ASSERT_NE(map.myPicture.get(), nullptr);
    EXPECT_EQ(map.myPicture->transform().rectData().anchoredPosition.y,
              map.FindLevelball(6)->transform().rectData().anchoredPosition.y + 60.f);
    // Arriving does not end the walk: the map stays held, and no popup is queued, until the
    // hand-over.
    EXPECT_TRUE(map.isPicMove);
    EXPECT_FALSE(LevelPopupQueued());

    RunTo(2.9);
    EXPECT_FALSE(map.isPicMove);
    EXPECT_TRUE(map.stageScroll->enabled());
    EXPECT_FALSE(map.moveNextLevelFlag) << "cleared by the level start";
    EXPECT_EQ(G::NowPlayLevel, 6);
    EXPECT_TRUE(LevelPopupQueued());
}

TEST_F(StageWalkTest, ClearingTheLastLevelOfAPageScrollsUpInsteadOfWalking) {
    StageManager& map = ClearedAndBack(15, 2);
    const engine::Ref<engine::GameObject> marker(map.myPicture.get());
    RunTo(0.5);
    // Half a second in, the scroll may be under way or already over, so either state passes.
    EXPECT_TRUE(map.stageRectOcclusion->_lerp || map.CurrentStage() == 2);
    EXPECT_EQ(map.stageRectOcclusion->CurrentStage, 2);
    EXPECT_TRUE(map.stageScroll->enabled()) << "the scroll turns the list on";
    RunTo(1.6);
    // The old marker may be gone by now, so the reference is tested before its transform is used.
    EXPECT_FALSE(marker.get() && engine::TweenManager::Current()->IsTweening(&marker->transform()))
        << "no walk on a page change";
    RunTo(2.5);
    ASSERT_NE(map.myPicture.get(), nullptr);
    EXPECT_EQ(map.myPicture->parent(), map.FindLevelball(16)->parent()) << "placed on stage 2's first ball";
    RunTo(2.9);
    EXPECT_TRUE(LevelPopupQueued());
    EXPECT_EQ(G::NowPlayLevel, 16);
}

TEST_F(StageWalkTest, TheHatStepUpMovesTheHandOverTo4Point4Seconds) {
    OneClearBoosterInfo& streak = G::oneClearInfo;
    streak.remainTime = 600;
    streak.step = 2;
    streak.stepUp.showLobbyProfileStepUp = true;
    // Shown today already: the streak's once-a-day popup would hold the hand-over back.
    LocalDataManager::Instance()->SetOneDayOneClearShowFlag();
    StageManager& map = ClearedAndBack(45, 1);
    // Checked before any RunTo: the flag is consumed as the lobby loads, which is why it is set
    // ahead of ClearedAndBack.
    EXPECT_FALSE(streak.stepUp.showLobbyProfileStepUp) << "taken by the walk";
    // The plain walk has handed over by 2.9 s. Here the hat effect is still showing, so the map
    // stays held until the image replaces it.
    RunTo(2.9);
    UserPicture* picture = map.myPicture->GetComponent<UserPicture>();
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->goPivotHatFX->activeSelf());
    EXPECT_FALSE(picture->goPivotHatImage->activeSelf());
    EXPECT_TRUE(map.isPicMove);
    EXPECT_FALSE(LevelPopupQueued());
    RunTo(4.4);
    EXPECT_TRUE(picture->goPivotHatImage->activeSelf());
    EXPECT_FALSE(picture->goPivotHatFX->activeSelf());
    EXPECT_FALSE(map.isPicMove);
    EXPECT_TRUE(LevelPopupQueued());
}

TEST_F(StageWalkTest, AGiftCardChallengeWithItsInfoUnseenStopsTheHandOver) {
    G::awsChallengeInfo.remain_time = 3600;
    G::isAlreadyShowAwsChallengeInfo = false;
    StageManager& map = ClearedAndBack(5, 1);
    // 3.5 s is well past the plain hand-over at 2.9 s, so a missing popup means stopped, not late.
    RunTo(3.5);
    EXPECT_FALSE(map.isPicMove) << "the map is released";
    EXPECT_EQ(User().game_level, 6);
    EXPECT_FALSE(LevelPopupQueued());
    EXPECT_EQ(G::NowPlayLevel, 5);
}

TEST_F(StageWalkTest, ALobbyLeftMidWalkEndsItsTimersAndWalksOnlyIfTheLevelWasNotRaised) {
    struct Case {
        double leaveAt;
        int levelAfter;
        bool clearStillPending;
    };
    for (const Case c : std::vector<Case>{{1.0, 5, true}, {2.2, 6, false}}) {
        SCOPED_TRACE("left at " + std::to_string(c.leaveAt));
        G::isClearLevel = false;
        StageManager& map = ClearedAndBack(5, 1);
        static_cast<void>(map);
        RunTo(c.leaveAt);
        h.LoadScene("Elsewhere", [](engine::Scene&) { engine::GameObject::Create("Nothing"); });
        // Leaving at 1.0 or 2.2 s and running 4 s more reaches 5.0 or 6.2 s, beyond the hand-over.
        // A timer that survived the scene would show as a raised level or a queued popup.
        h.RunSeconds(4.0); // the timers would have run here
        EXPECT_EQ(User().game_level, c.levelAfter);
        EXPECT_EQ(G::isClearLevel, c.clearStillPending);
        EXPECT_EQ(G::isLastStageLevelClear, c.clearStillPending);
        EXPECT_FALSE(LevelPopupQueued());
        // The fixture resets around the whole test, not between cases, so the popup state is
        // cleared by hand.
        D::ResetForTest();
    }
}

} // namespace
