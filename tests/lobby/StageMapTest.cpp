/*
 * Checks the lobby's level map: where it scrolls, which stage pages it keeps, how its level balls
 * look and what a tap or an item tutorial queues. The player's level, the trophies and the level
 * maximum live in global state, so a test sets them first and then builds the map, alone on a
 * canvas or within the whole lobby. The map binds pooled pages to stages, each page prepares its
 * balls, and the helpers find both through the StageManager. Pages are 2048 units high with 15
 * levels each, and the content moves down, to negative y, as later stages come into view.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/ITEM_TYPE.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/Singleton.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"
#include "core/ui/DynamicScrollRect.h"
#include "engine/Canvas.h"
#include "engine/Debug.h"
#include "engine/Pool.h"
#include "engine/Renderers.h"
#include "engine/Time.h"
#include "engine/UIControls.h"
#include "lobby/LevelBall.h"
#include "lobby/Lobby.h"
#include "lobby/LobbyScene.h"
#include "lobby/Stage.h"
#include "lobby/StageManager.h"
#include "lobby/StageRectOcclusion.h"
#include "server/NetworkManager.h"
#include "social/FacebookManager.h"
#include "social/FriendsPicture.h"
#include "support/EngineHarness.h"

namespace {

using G = GameGlobalData;
using D = POPUP_DEFINE;

// The level map alone on a canvas, or inside the whole lobby scene.
class StageMapTest : public ::testing::Test {
protected:
    // Singletons, game globals, the popup queue and the map's pool size outlive a test, so all
    // four are reset here and again in TearDown. The default is 60 levels in four stages with the
    // player at level 20, which is on stage 2.
    void SetUp() override {
        ResetSingletonsForTest();
        G::ResetForTest();
        D::ResetForTest();
        StageRectOcclusion::ResetForTest();
        SetMaxLevel(60);
        GameDataManager::Instance()->gameDataContainer = UserGameDataContainer{};
        GameDataManager::EnsureLevelData();
        User().game_level = 20;
    }
    void TearDown() override {
        ResetSingletonsForTest();
        G::ResetForTest();
        D::ResetForTest();
        StageRectOcclusion::ResetForTest();
    }

    // Keeps the two maxima consistent. Stages hold 15 levels and a part-filled one counts: 15
    // gives 14 / 15 + 1 = 1 stage, 28 gives 27 / 15 + 1 = 2, and 60 gives 4. Call it before
    // building a map.
    static void SetMaxLevel(int level) {
        G::GameMaxLevel = level;
        G::GameMaxStage = (level - 1) / 15 + 1;
    }
    static UserInfo_Jons& User() { return *NetworkManager::Instance()->userInfo(); }
    // Indexed by level minus one, with -1 for a level without a record.
    static std::vector<int>& Trophies() { return GameDataManager::Instance()->gameDataContainer->starPointList; }

    // Loads a new scene around just the map. Tests call it again after changing the globals, and
    // should use the map it returns from then on.
    StageManager& MapAlone() {
        h.LoadScene("MapOnly", [](engine::Scene&) {
            engine::GameObject* canvas = engine::GameObject::CreateUI("Canvas");
            PopupLayout::Stretch(*canvas);
            canvas->AddComponent<engine::Canvas>();
            LobbyScene::BuildStageMap(*canvas);
        });
        StageManager* map = StageManager::Existing();
        EXPECT_NE(map, nullptr);
        return *map;
    }

    // Needed where the rest of the lobby takes part; it goes through the lobby's real build
    // function, so the lobby's own start-up runs as well.
    StageManager& MapInLobby() {
        h.LoadScene(Lobby::kSceneName, &LobbyScene::Build);
        StageManager* map = StageManager::Existing();
        EXPECT_NE(map, nullptr);
        return *map;
    }

    // Stage numbers of the pooled pages in list order.
    static std::vector<int> PageStages(const StageManager& map) {
        std::vector<int> stages;
        for (const auto& child : map.stageScroll->content->children())
            if (const Stage* page = child->GetComponent<Stage>(); page && child->activeSelf())
                stages.push_back(page->currentStageNumber);
        // Sorted, so the expected lists do not depend on which pooled child is bound to which
        // stage.
        std::sort(stages.begin(), stages.end());
        return stages;
    }

    // The level must be on a page that is bound at the moment; a level on no such page has no ball
    // to find.
    static LevelBall& Ball(const StageManager& map, int level) {
        engine::GameObject* ball = map.FindLevelball(level);
        EXPECT_NE(ball, nullptr) << "level " << level;
        return *ball->GetComponent<LevelBall>();
    }

    // Gives the place of the ball's sprite in the map's list, or -1 for a sprite from elsewhere.
    // The list runs 0 for locked, 1 for open without a record, then 2 to 6 for zero to four
    // trophies.
    static int SpriteIndex(const StageManager& map, const LevelBall& ball) {
        const auto& list = map.levelballSpriteList;
        const auto it = std::find(list.begin(), list.end(), ball.img->sprite);
        return it == list.end() ? -1 : static_cast<int>(it - list.begin());
    }

    static float ContentY(const StageManager& map) { return map.stageRectOcclusion->ContentPosition().y; }
    // A level ball's centre in units above the map's lower edge.
    static float BallHeight(const StageManager& map, int level) {
        // The ball and the view have different local spaces, so both are taken to screen
        // coordinates and the ratio is scaled back to the view's units. With edges at 0 and 1000
        // on screen, a centre at 250 in a view 2000 units high gives 0.25 * 2000 = 500. If either
        // has no placement the result is -1.
        const auto view = engine::RectLayout::Place(*map.stageRectOcclusion->gameObject());
        const engine::GameObject* ball = map.FindLevelball(level);
        const auto at = ball ? engine::RectLayout::Place(*ball) : std::nullopt;
        if (!view || !at) return -1.f;
        const float centre = at->ToScreen({0.f, at->local.y + at->local.height * 0.5f}).y;
        const float bottom = view->ToScreen({0.f, view->local.y}).y;
        const float top = view->ToScreen({0.f, view->local.y + view->local.height}).y;
        return (centre - bottom) / (top - bottom) * view->local.height;
    }

    testing_support::EngineHarness h;
};

// ---- geometry ----

TEST_F(StageMapTest, GeometryRoundsHalvesToEvenAndOffsetsByTheBallsGroup) {
    struct Pages {
        float v;
        int stage;
    };
    // The argument counts pages scrolled, negative upwards through the stages. It is rounded with
    // halves going to the even number and one is added: 1.5 rounds to 2 and gives stage 3, while
    // 2.5 also rounds to 2 and gives stage 3 again.
    for (const Pages c : std::vector<Pages>{{0.f, 1}, {-0.5f, 1}, {-1.f, 2}, {-1.5f, 3}, {-2.5f, 3}, {-2.6f, 4}})
        EXPECT_EQ(StageRectOcclusion::StageFromPages(c.v), c.stage) << "v " << c.v;

    struct Offset {
        int stage;
        int level;
        int offset;
    };
    // The offset depends on the ball's place on its page and on the stage's layout. Level 19 is
    // the fourth ball of stage 2 and gives -315, while the fourth ball of stage 1, level 4, gives
    // -281. Stage 6 uses the layout of stage 1 again, so level 79 also gives -281. The first balls
    // of a page need no offset.
    const std::vector<Offset> offsets = {
        {2, 16, 0}, {2, 18, 0}, {2, 19, -315}, {1, 15, -1369}, {1, 4, -281}, {5, 72, -812}, {5, 68, -454}, {6, 76, 0},
        {6, 79, -281}, // row 0 again
    };
    for (const Offset& c : offsets)
        EXPECT_EQ(StageRectOcclusion::LevelOffsetY(c.stage, c.level), c.offset) << "level " << c.level;

    StageManager& map = MapAlone();
    StageRectOcclusion& at = *map.stageRectOcclusion;
    // A start position other than zero shows that both directions of the conversion take it into
    // account: stage 3 lies at 100 - 4096 = -3996.
    at._scrollStartPosition = 100.f;
    EXPECT_FLOAT_EQ(at.GetPositionFromStage(1).y, 100.f);
    EXPECT_FLOAT_EQ(at.GetPositionFromStage(3).y, 100.f - 2 * 2048.f);
    EXPECT_EQ(at.GetStageFromPosition({0.f, 100.f - 1.5f * 2048.f, 0.f}), 3);
}

TEST_F(StageMapTest, TheFirstViewAndTheHomeJumpBringThePlayersBallIntoTheFreeBand) {
    User().game_level = 19; // ball 4 of stage 2
    StageManager& map = MapAlone();
    // Level 19 lies on stage 18 / 15 + 1 = 2.
    EXPECT_EQ(map.UserCurrentStage, 2);
    EXPECT_EQ(map.CurrentStage(), 2);
    EXPECT_NEAR(BallHeight(map, 19), StageRectOcclusion::kFocusY, 0.5f) << "clear of the bars and buttons";
    const float home = ContentY(map);

    map.JumpToStage(3, false);
    // A jump that is not home puts the stage's page at its base, (stage - 1) * 2048 below the
    // start.
    EXPECT_FLOAT_EQ(ContentY(map), -2 * 2048.f);
    EXPECT_EQ(map.CurrentStage(), 3);
    map.JumpToStage(2, false);
    EXPECT_FLOAT_EQ(ContentY(map), -2048.f) << "not home: the page at its base";
    map.JumpToStage(2, true);
    EXPECT_FLOAT_EQ(ContentY(map), home) << "home: the player's ball in the free band";
    // There are four stages here, so 9 is out of range and the jump is ignored.
    map.JumpToStage(9, false);
    EXPECT_FLOAT_EQ(ContentY(map), home) << "outside 1..GameMaxStage the list stays";

    // Level 1's ball too, the list's first page still under the map's lower edge.
    User().game_level = 1;
    StageManager& first = MapAlone();
    EXPECT_NEAR(BallHeight(first, 1), StageRectOcclusion::kFocusY, 0.5f);
    // A positive y would lift the content off the map's lower edge.
    EXPECT_LE(ContentY(first), 0.f) << "no gap under the first page";
}

TEST_F(StageMapTest, PagesArePooledAndTheContentSizedForEveryStage) {
    struct Case {
        const char* name;
        int maxLevel;
        int reached;
        std::vector<int> pages;
    };
    const std::vector<Case> cases = {
        {"one stage: one page", 15, 3, {1}},
        {"two stages: two pages", 30, 3, {1, 2}},
        {"stage 1 of 4", 60, 3, {1, 2, 3, 4}},
        {"last stage: its page, the one below and coming soon", 60, 50, {2, 3, 4, 5}},
        {"stage 3 of 10: the list keeps a page below the view", 150, 40, {2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The pool size never grows back by itself, so without this reset the one-stage case would
        // limit the pages of every case after it.
        StageRectOcclusion::ResetForTest();
        SetMaxLevel(c.maxLevel);
        User().game_level = c.reached;
        StageManager& map = MapAlone();
        EXPECT_EQ(PageStages(map), c.pages);
        // One page more than there are stages, for the coming-soon page, less a fixed 362. With
        // four stages that is 5 * 2048 - 362 = 9878.
        EXPECT_FLOAT_EQ(map.stageScroll->content->transform().rectData().sizeDelta.y,
                        static_cast<float>(G::GameMaxStage + 1) * 2048.f - 362.f);
        EXPECT_EQ(map.stageScroll->ListMaxCount(), G::GameMaxStage + 1);
    }
    // The pool size only shrinks for the run, and not for a map built before any game data.
    StageRectOcclusion::ResetForTest();
    // Zero stages stands for a map built before the game data arrived; the pool must keep its full
    // size of 4 then.
    G::GameMaxStage = 0;
    MapAlone();
    EXPECT_EQ(StageRectOcclusion::MaxContentSize, 4);
    StageRectOcclusion::ResetForTest();
    SetMaxLevel(30);
    MapAlone();
    SetMaxLevel(150);
    MapAlone();
    // The map with 30 levels cut the pool to its two stages, and the later one with ten stages did
    // not raise it.
    EXPECT_EQ(StageRectOcclusion::MaxContentSize, 2);
}

TEST_F(StageMapTest, TheSmoothScrollEndsAtSixtyAndThirtyFramesASecond) {
    // The same scroll is run with two frame lengths, because a step scaled by frame time could
    // overshoot or stop short at the longer one.
    for (const int ticks : {1, 2}) { // frames of 1/60 s and 1/30 s
        SCOPED_TRACE(ticks == 1 ? "60 frames a second" : "30 frames a second");
        User().game_level = 3;
        StageManager& map = MapAlone();
        map.ScrollToStage(2);
        int frames = 0;
        while (map.stageRectOcclusion->_lerp && frames < 600) {
            // The clock is advanced by hand here because the test needs to choose the length of
            // the frame.
            h.clock().Advance(engine::kTicksPerFrame60 * ticks);
            h.engine().Step();
            ++frames;
        }
        EXPECT_FALSE(map.stageRectOcclusion->_lerp) << "the scroll ended";
        // The limit is in frames, so it allows two seconds at 60 a second and four seconds at 30.
        EXPECT_LT(frames, 120);
        EXPECT_FLOAT_EQ(ContentY(map), -2048.f) << "exactly on the target";
        EXPECT_EQ(map.CurrentStage(), 2);
        EXPECT_NE(map.FindStage(2), nullptr) << "the page under the view is bound";
    }
}

// ---- pages and balls ----

TEST_F(StageMapTest, BallsShowTheLookOfTheirState) {
    // With 28 levels the last stage still has balls up to 30, so level 29 has a ball on the page
    // although it cannot be played.
    SetMaxLevel(28);
    User().game_level = 20;
    Trophies() = {0, 1, 2, 3, 4};        // levels 1..5 with records
    Trophies().resize(20, -1);           // 6..20: no record
    Trophies()[15] = 3;                  // level 16: gold
    StageManager& map = MapAlone();
    struct Look {
        int level;
        int sprite;
        bool tappable;
        bool crystal;
        bool outline;
    };
    // A level with a record shows sprite trophies + 2 and an outline: level 16 has 3 trophies and
    // shows sprite 5. Only four trophies add the crystal. Without a record an open ball shows
    // sprite 1, and a locked one shows sprite 0 and takes no tap.
    const std::vector<Look> looks = {
        {1, 2, true, false, true},  {2, 3, true, false, true},   {3, 4, true, false, true},
        {4, 5, true, false, true},  {5, 6, true, true, true},    {16, 5, true, false, true},
        {6, 1, true, false, false}, {20, 1, true, false, false}, {21, 0, false, false, false},
        {29, 0, false, false, false}, // past the playable maximum on the last stage
    };
    for (const Look& c : looks) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        LevelBall& ball = Ball(map, c.level);
        EXPECT_EQ(SpriteIndex(map, ball), c.sprite);
        EXPECT_EQ(ball.tappable, c.tappable);
        EXPECT_EQ(ball.animator->activeSelf(), c.crystal);
        EXPECT_EQ(ball.outline->enabled(), c.outline);
        EXPECT_EQ(ball.txt->text, std::to_string(c.level));
    }
    // The numbers are drawn by the page's number canvas; the marker stands over the player's ball.
    engine::GameObject* page = map.FindStage(2);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Ball(map, 20).txt->gameObject()->parent(), page->GetComponent<Stage>()->canvasForLevelBallText.get());
    ASSERT_NE(map.myPicture.get(), nullptr);
    EXPECT_EQ(map.myPicture->transform().rectData().anchoredPosition.y,
              Ball(map, 20).transform().rectData().anchoredPosition.y + 60.f);
    // The idle effect on the current ball only.
    engine::GameObject* idle = page->GetComponent<Stage>()->idleFX.get();
    ASSERT_NE(idle, nullptr);
    EXPECT_EQ(idle->parent(), map.FindLevelball(20));
    // A page that does not hold the player's current ball has no idle effect at all.
    EXPECT_EQ(map.FindStage(1)->GetComponent<Stage>()->idleFX.get(), nullptr);
}

// The flag must be set before the map is built, since the map decides at its start whether the
// marker has a walk to do. While isPicMove is set, taps on the balls are ignored as well.
TEST_F(StageMapTest, AClearWaitingForTheWalkShowsTheFrontierBallOpenWithoutIdle) {
    User().game_level = 20;
    Trophies().assign(20, 2);
    G::isClearLevel = true;
    StageManager& map = MapAlone();
    // The walk starts at scene start; before its first step the cleared ball is as prepared.
    EXPECT_EQ(map.FindStage(2)->GetComponent<Stage>()->idleFX.get(), nullptr);
    EXPECT_TRUE(map.isPicMove);
}

// 45 levels fill exactly three stages, so page 4 is the coming-soon page. Level 46 would be its
// first ball and must not be found.
TEST_F(StageMapTest, TheComingSoonPageShowsCloudAndTextInsteadOfBalls) {
    SetMaxLevel(45);
    User().game_level = 45;
    StageManager& map = MapAlone();
    engine::GameObject* soon = map.FindStage(4);
    ASSERT_NE(soon, nullptr);
    const Stage& page = *soon->GetComponent<Stage>();
    EXPECT_FALSE(page.pivotLevelBalls->activeSelf());
    ASSERT_NE(page.CloudCommingFx.get(), nullptr);
    ASSERT_NE(page.CommingSoonText.get(), nullptr);
    EXPECT_EQ(page.CloudCommingFx->transform().rectData().anchoredPosition, engine::Vector2(0.f, 400.f));
    EXPECT_EQ(page.CommingSoonText->transform().rectData().anchoredPosition, engine::Vector2(0.f, 279.f));
    EXPECT_EQ(page.myPicture.get(), nullptr);
    EXPECT_EQ(map.FindLevelball(46), nullptr);
}

// The player's own entry in the list is skipped and takes no place in the row: b, listed after it,
// is the second picture on level 7 and is shifted by (7, 7). On level 9 the friend with an empty
// id still gets a picture, but c, who comes next, does not.
TEST_F(StageMapTest, FriendsStandAtTheirLevelsUntilOneWithoutAnId) {
    User().fb_uid = "me";
    UserInfo_Jons a, b, none, c, me, elsewhere;
    a.fb_uid = "a";
    b.fb_uid = "b";
    c.fb_uid = "c";
    me.fb_uid = "me";
    elsewhere.fb_uid = "e";
    a.game_level = b.game_level = me.game_level = 7;
    none.game_level = c.game_level = 9;
    elsewhere.game_level = 30;
    *NetworkManager::Instance()->friendsList() = {a, me, b, none, c, elsewhere};
    StageManager& map = MapAlone();
    FacebookManager::Instance()->isFBLogin = true;
    // The login flag was set after the map had been built, so the page has to be refreshed before
    // friends appear.
    map.FindStage(1)->GetComponent<Stage>()->Refresh();

    const auto pictures = [&](int level) {
        std::vector<engine::GameObject*> found;
        // Only active pictures count; an inactive one left under the ball is not on show.
        for (const auto& child : map.FindLevelball(level)->children())
            if (child->activeSelf() && child->GetComponent<FriendsPicture>()) found.push_back(child.get());
        return found;
    };
    const auto seven = pictures(7);
    ASSERT_EQ(seven.size(), 2u);
    EXPECT_EQ(seven[0]->transform().rectData().anchoredPosition, engine::Vector2(0.f, 0.f));
    EXPECT_EQ(seven[1]->transform().rectData().anchoredPosition, engine::Vector2(7.f, 7.f));
    EXPECT_EQ(seven[1]->GetComponent<FriendsPicture>()->uidString, "b");
    const auto nine = pictures(9);
    ASSERT_EQ(nine.size(), 1u) << "the friend without an id ends the row";
    EXPECT_TRUE(nine[0]->GetComponent<FriendsPicture>()->uidString.empty());

    FacebookManager::Instance()->isFBLogin = false;
    map.FindStage(1)->GetComponent<Stage>()->Refresh();
    EXPECT_TRUE(pictures(7).empty()) << "logged out: no friends";
}

// Records are indexed by level minus one, so 18 records cover levels 1 to 18. Stage 2 stops at
// index 18, which is level 19, and stage 3 stops at its very first ball, index 30 for level 31.
// Each page logs its own line and keeps what it had prepared.
TEST_F(StageMapTest, ALevelListShorterThanTheMaximumEndsThePageWithALogLine) {
    NetworkManager::Instance()->levelInfoList()->resize(18);
    engine::Debug::ClearCapturedLines();
    StageManager& map = MapAlone();
    EXPECT_TRUE(engine::Debug::HasLine("level record 18 is missing: 18 records Stage::SpawnLevelball stage 2"));
    EXPECT_NE(map.FindLevelball(18), nullptr);
    EXPECT_EQ(map.FindLevelball(19), nullptr) << "the page keeps the balls prepared so far";
    EXPECT_TRUE(engine::Debug::HasLine("level record 30 is missing: 18 records Stage::SpawnLevelball stage 3"));
    EXPECT_EQ(map.FindLevelball(31), nullptr);
}

// ---- taps and the item tutorials ----

TEST_F(StageMapTest, TappingAnOpenBallQueuesItsPreLevelPopup) {
    StageManager& map = MapInLobby();
    h.StepFrame();
    // Popups queued by the lobby's start-up are dropped, so that whatever is in the queue
    // afterwards comes from the taps.
    D::ResetForTest();
    Ball(map, 21).OnTap();
    EXPECT_TRUE(D::IsEmpty()) << "a locked ball does nothing";

    map.isPicMove = true;
    Ball(map, 12).OnTap();
    EXPECT_TRUE(D::IsEmpty()) << "ignored while the marker walks";
    map.isPicMove = false;

    ASSERT_NE(Ball(map, 12).btnLevelBall.get(), nullptr);
    // Goes through the button's click event this time, to show that it is wired to the same tap
    // handling.
    Ball(map, 12).btnLevelBall->onClick.Invoke();
    EXPECT_EQ(D::listPopup, std::vector<int>{D::POPUP_LEVELINFO});
    EXPECT_EQ(G::NowPlayLevel, 12);
}

// A row's gid is the level minus one, so gid 9 belongs to level 10 and gid 3 to level 4. At level
// 10 both PUNCH_GUN and SHUFFLE match. The second match queues no second popup but replaces the
// item to unlock.
TEST_F(StageMapTest, ItemTutorialsQueueOneUnlockPopupForTheLastMatch) {
    std::vector<TutorialInfo_Json> rows(3);
    rows[0].gid = 9;
    rows[0].item_id = static_cast<int>(ITEM_TYPE::PUNCH_GUN);
    rows[1].gid = 9;
    rows[1].item_id = static_cast<int>(ITEM_TYPE::SHUFFLE);
    rows[2].gid = 3;
    rows[2].item_id = static_cast<int>(ITEM_TYPE::DART_HOR);
    *NetworkManager::Instance()->tutorialList() = rows;
    StageManager& map = MapAlone();

    G::NowPlayLevel = 11;
    map.CheckItemTutorial(static_cast<int>(ITEM_TYPE::PUNCH_GUN));
    EXPECT_TRUE(D::IsEmpty()) << "no row for level 11";
    EXPECT_EQ(G::unlockItem, -1);

    G::NowPlayLevel = 10;
    // DART_HOR has a row, but for level 4, and DART_VER has none; neither may disturb the match
    // made before it.
    for (ITEM_TYPE item : {ITEM_TYPE::PUNCH_GUN, ITEM_TYPE::DART_HOR, ITEM_TYPE::DART_VER, ITEM_TYPE::SHUFFLE})
        map.CheckItemTutorial(static_cast<int>(item));
    EXPECT_EQ(D::listPopup, std::vector<int>{D::POPUP_ITEMUNLOCK});
    EXPECT_EQ(G::unlockItem, static_cast<int>(ITEM_TYPE::SHUFFLE));
}

} // namespace
