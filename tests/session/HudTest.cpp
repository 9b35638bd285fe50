// The in-level display: the moves' few-moves style and pulse, the score gauge filling per
// frame, the trophies and their medal effect, goal counts and checks, and the item bar.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "board/BoardFixture.h"
#include "board/IngameGoalCode.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Renderers.h"
#include "server/NetworkManager.h"
#include "session/IngameUIManager.h"

namespace {

// Puts the interface on top of the board fixture. Tests drive it through the game state or call
// the UI manager directly, then read the widgets, stepping frames where an effect needs time.
class HudTest : public BoardFixture {
protected:
    void SetUp() override {
        BoardFixture::SetUp();
        // An orthographic size is half the view's height, so 16 world units are visible. The
        // position checks against the board's edges at 4.5 and -4.5 depend on this scale.
        engine::GameObject::Create("Main Camera")->AddComponent<engine::Camera>()->orthographicSize = 8.f;
        ui = IngameUIManager::Instance();
        h.StepFrame();
    }
    // An empty reference counts as hidden, so callers need no null check. It reads the object's
    // own switch, so a hidden parent goes unnoticed.
    static bool Shown(const engine::Ref<engine::GameObject>& o) { return o && o->activeSelf(); }
    float Fill() const { return ui->imageScoreGauge->fillAmount; }

    IngameUIManager* ui = nullptr;
};

TEST_F(HudTest, MovesSwitchToTheFewMovesStyleAtFiveAndPulseFromSixToFive) {
    state->SetMoveCount(6, false);
    EXPECT_TRUE(ui->textMove->gameObject()->activeSelf());
    EXPECT_FALSE(ui->text5Move->gameObject()->activeSelf());
    EXPECT_EQ(ui->textMove->text, "6");
    EXPECT_FALSE(ui->sText5Move.IsActive());

    // The field is set back to 6 by hand so that the drop to 5 comes from Move, the way a played
    // move lowers it.
    state->moveCount = 6;
    state->Move();
    EXPECT_FALSE(ui->textMove->gameObject()->activeSelf());
    EXPECT_TRUE(ui->text5Move->gameObject()->activeSelf());
    EXPECT_EQ(ui->text5Move->text, "5");
    EXPECT_TRUE(ui->sText5Move.IsPlaying());
    // A quarter of a second into the pulse the number stands at 1.2 times its size.
    h.RunSeconds(0.25);
    EXPECT_NEAR(ui->text5Move->transform().localScale.x, 1.2f, 1e-4f);

    state->Move(); // 4: the pulse keeps running until the clear stops it
    EXPECT_EQ(ui->text5Move->text, "4");
    EXPECT_TRUE(ui->sText5Move.IsPlaying());
    ui->Stop5MoveTween();
    EXPECT_FALSE(ui->sText5Move.IsActive());
}

TEST_F(HudTest, FiveMovesFromAContinueDoNotPulseAndASecondPulseReplacesTheFirst) {
    // The second argument is true here: the few-moves style still appears at 5, but no pulse
    // starts with it.
    state->SetMoveCount(5, true);
    EXPECT_TRUE(ui->text5Move->gameObject()->activeSelf());
    EXPECT_FALSE(ui->sText5Move.IsActive());

    ui->SetMove(5, false);
    // This copy of the handle is kept because the next pulse overwrites the member, and the old
    // sequence could not be checked afterwards.
    const engine::Sequence first = ui->sText5Move;
    // Going up to 6 and down again crosses the threshold a second time, which starts a new pulse
    // while the first may still run.
    ui->SetMove(6, false);
    ui->SetMove(5, false);
    EXPECT_FALSE(first.IsActive()); // else the clear could never stop it
    EXPECT_TRUE(ui->sText5Move.IsPlaying());
    ui->Stop5MoveTween();
    EXPECT_FALSE(ui->sText5Move.IsActive());
}

TEST_F(HudTest, TheGaugeRisesByAFixedStepPerFrameToNineTenthsOfScoreOverGold) {
    // The third score is the gold one, and the gauge is measured against it: 1500 / 3000 × 0.9 =
    // 0.45.
    state->SetGoalScore(1000, 2000, 3000);
    state->AddScore(1500, false); // target 0.45: 90 frames
    EXPECT_EQ(ui->textScore->text, "1500");
    // The number changes at once, while the gauge waits for the next frame.
    EXPECT_FLOAT_EQ(Fill(), 0.f);
    h.StepFrame();
    EXPECT_FLOAT_EQ(Fill(), 0.005f);
    // 89 frames have now passed: 89 × 0.005 = 0.445, one step short of the target, so filling is
    // still on.
    h.StepFrames(88);
    EXPECT_NEAR(Fill(), 0.445f, 1e-4f);
    EXPECT_TRUE(ui->fillScore);
    // The 90th step reaches 0.45. The spare frame shows that the gauge stops there and does not
    // overshoot.
    h.StepFrames(2);
    EXPECT_FLOAT_EQ(Fill(), 0.45f);
    EXPECT_FALSE(ui->fillScore);

    state->AddScore(2500, false); // 4000 of 3000: past 111 %, the gauge is full
    // 4000 / 3000 × 0.9 would be 1.2, so the target is capped at 1.
    EXPECT_FLOAT_EQ(ui->fillGauge, 1.f);
    h.RunSeconds(5.0);
    EXPECT_FLOAT_EQ(Fill(), 1.f);

    // A reset to zero empties the gauge without stepping down, and the frame after it shows that
    // no leftover fill pushes it up again.
    ui->SetScore(0);
    EXPECT_FLOAT_EQ(Fill(), 0.f);
    h.StepFrame();
    EXPECT_FLOAT_EQ(Fill(), 0.f);
}

TEST_F(HudTest, TrophyMarksSitOnTheGaugeByThresholdAndOneJumpLightsEveryTrophyPassed) {
    state->SetGoalScore(1000, 2000, 4000);
    // A mark's place is its score's share of gold along this span: 1000 / 4000 gives a quarter,
    // 2000 / 4000 a half. Gold itself needs no check here.
    const float span = IngameUIManager::GAUGE_X_END - IngameUIManager::GAUGE_X_START;
    EXPECT_FLOAT_EQ(ui->objScoreIcons[0]->transform().localPosition.x, IngameUIManager::GAUGE_X_START + span * 0.25f);
    EXPECT_FLOAT_EQ(ui->objScoreIcons[1]->transform().localPosition.x, IngameUIManager::GAUGE_X_START + span * 0.5f);

    // getTrophy is the index of the highest trophy reached, with -1 for none; 999 is one point
    // short of the first.
    ui->SetScore(999);
    EXPECT_EQ(ui->getTrophy, -1);
    EXPECT_FALSE(Shown(ui->objTrophys[0]));
    // 2500 passes both 1000 and 2000 in one call, so the first trophy must light as well as the
    // second.
    ui->SetScore(2500);
    EXPECT_EQ(ui->getTrophy, 1);
    EXPECT_TRUE(Shown(ui->objTrophys[0]));
    EXPECT_TRUE(Shown(ui->objTrophys[1]));
    EXPECT_FALSE(Shown(ui->objTrophys[2]));
    EXPECT_FALSE(Shown(ui->fxTrophy)); // restarted 0.05 s later
    h.RunSeconds(0.05);
    EXPECT_TRUE(Shown(ui->fxTrophy));

    // A crystal challenge shows no score at all.
    GameGlobalData::isChallenge = true;
    // 5000 would pass gold, yet both the trophy index and the text keep the values left by 2500.
    ui->SetScore(5000);
    EXPECT_EQ(ui->getTrophy, 1);
    EXPECT_EQ(ui->textScore->text, "2500");
}

// One row of the medal table. storedTrophies is what the player already owns on that level, and
// medal says which of the three effects must show.
struct MedalCase {
    const char* name;
    int level;
    int levelReached;
    int storedTrophies;
    bool medal[3];
};

class MedalTest : public HudTest, public ::testing::WithParamInterface<MedalCase> {};

// All rows score gold, so the three trophies light in each; only the medal effects differ. On a
// replay, an effect belongs to a trophy above the stored number: with 1 stored, the second and
// third get it.
TEST_P(MedalTest, TheMedalEffectShowsFromTheLeagueLevelOnFrontierLevelsOrForTrophiesNotYetOwned) {
    const MedalCase& c = GetParam();
    GameGlobalData::leagueStartLevel = 16;
    GameGlobalData::NowPlayLevel = c.level;
    SetLevelReached(c.levelReached);
    std::vector<int>& stars = GameDataManager::Instance()->gameDataContainer->starPointList;
    // Twenty entries cover the highest level in the table. The list starts at level 1, hence the
    // index of level minus one below.
    stars.assign(20, 0);
    stars[static_cast<std::size_t>(c.level - 1)] = c.storedTrophies;
    state->SetGoalScore(100, 200, 300);
    ui->SetScore(300);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(Shown(ui->objTrophys[i]));
        EXPECT_EQ(Shown(ui->fxMedals[i]), c.medal[i]) << "trophy " << i + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, MedalTest,
                         ::testing::Values(MedalCase{"BelowTheLeagueLevel", 10, 10, 0, {false, false, false}},
                                           MedalCase{"FrontierLevel", 20, 20, 0, {true, true, true}},
                                           MedalCase{"ReplayWithOneTrophy", 18, 20, 1, {false, true, true}},
                                           MedalCase{"ReplayWithAllThree", 18, 20, 3, {false, false, false}}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(HudTest, GoalSlotsShowTheirCountsAndACheckAtZeroAndReportWhereTheIconsStand) {
    // Each number of goals has its own layout object, found at the number minus one, so three
    // goals show objGoals[2] and leave the others hidden.
    state->SetGoalNum(3);
    state->SetGoal(0, "b1", 12);
    // Slot 1 stays without a goal on purpose: slots are filled by index and not in sequence.
    state->SetGoal(2, "oic", 3);
    EXPECT_TRUE(Shown(ui->objGoals[2]));
    EXPECT_FALSE(Shown(ui->objGoals[0]));
    EXPECT_EQ(ui->goalCounts[0]->text, "12");
    EXPECT_EQ(ui->goalCounts[2]->text, "3");
    EXPECT_FALSE(Shown(ui->goalChecks[0]));
    // The third icon sits below the first two in the goal panel, left of the board's middle.
    const engine::Vector2 first = state->goalPositions[2][0];
    // goalPositions is indexed first by the number of goals minus one, then by the goal.
    const engine::Vector2 third = state->goalPositions[2][2];
    EXPECT_LT(third.y, first.y);
    EXPECT_GT(first.y, 4.5f); // above the board
    EXPECT_LT(first.x, 0.f);

    state->TryCollectGoalCount(0);
    EXPECT_EQ(ui->goalCounts[0]->text, "11");
    // This writes to the display alone. The state still holds 3 for this goal, which matters for
    // the last check.
    ui->SetGoalCount(2, 0);
    EXPECT_FALSE(ui->goalCounts[2]->gameObject()->activeSelf());
    EXPECT_TRUE(Shown(ui->goalChecks[2]));
    ui->SetGoalCount(2, -1); // below 0: nothing
    EXPECT_TRUE(Shown(ui->goalChecks[2]));
    // The state goes from 3 to 2 and sends that to the display, replacing the 0 written by hand
    // above.
    state->CollectBlockCover(OBSTACLE_BLOCK_TYPE::ICECUBE); // counted at once
    EXPECT_EQ(ui->goalCounts[2]->text, "2");
}

// Goal icons come at their sprites' native size; whatever that is, one to four goals keep
// their icons and counts inside the goal panel's frame, clear of each other, and large enough to read.
TEST_F(HudTest, OneToFourGoalsFitTheGoalPanelWithoutIconsOrCountsOverlapping) {
    // One sprite wider and one taller than the default square make the layout fit icons by both
    // dimensions.
    engine::SpriteSizes::Set("goal_wide", {220.f, 130.f});
    engine::SpriteSizes::Set("goal_tall", {90.f, 160.f});
    const char* sprites[4] = {"goal_wide", "GenericBlock_0", "goal_tall", "goal_wide"}; // 100 × 100 by default
    // Strict comparisons: boxes that merely share an edge do not overlap.
    const auto overlap = [](const engine::Rect& a, const engine::Rect& b) {
        return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
    };
    // The slack of 0.01 absorbs rounding in the computed screen boxes.
    const auto inside = [](const engine::Rect& inner, const engine::Rect& outer) {
        return inner.x >= outer.x - 0.01f && inner.y >= outer.y - 0.01f &&
               inner.x + inner.width <= outer.x + outer.width + 0.01f &&
               inner.y + inner.height <= outer.y + outer.height + 0.01f;
    };
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE(n);
        ui->SetGoalNum(n);
        // Refilling catches sizes that are worked out from the already scaled icon, which would
        // shrink or grow with each fill.
        for (int round = 0; round < 2; ++round) // a second fill keeps the same boxes
            for (int k = 0; k < n; ++k) ui->SetGoal(k, IngameGoalCode(sprites[k], -1, k, 10 * (k + 1), "b1"));
        const engine::GameObject* layout = ui->objGoals[static_cast<std::size_t>(n - 1)].get();
        // The panel is the parent of the layout object, so the boxes are held against the shared
        // frame and not the layout's own bounds.
        const auto panel = engine::RectLayout::ScreenRect(*layout->parent());
        ASSERT_TRUE(panel);
        constexpr float kFrame = 20.f; // the panel picture's rim and lit top edge
        const engine::Rect inner{panel->x + kFrame, panel->y + kFrame, panel->width - 2.f * kFrame,
                                 panel->height - 2.f * kFrame};
        std::vector<engine::Rect> parts;
        for (int k = 1; k <= n; ++k) {
            const auto icon = engine::RectLayout::ScreenRect(*layout->FindChild("Icon_Goal" + std::to_string(k)));
            const auto count = engine::RectLayout::ScreenRect(*layout->FindChild("Num_Goal" + std::to_string(k)));
            ASSERT_TRUE(icon && count);
            // The longer side is measured, so a wide or tall sprite is not failed for its short
            // side.
            EXPECT_GE(std::max(icon->width, icon->height), panel->height * 0.25f) << "icon " << k << " too small";
            EXPECT_GE(ui->goalCounts[static_cast<std::size_t>(k - 1)]->fontSize, 22);
            parts.push_back(*icon);
            parts.push_back(*count);
        }
        for (std::size_t i = 0; i < parts.size(); ++i) {
            EXPECT_TRUE(inside(parts[i], inner)) << "part " << i << " stands on the panel's frame or leaves it";
            // Each pair is tested once, which includes an icon against its own count.
            for (std::size_t j = i + 1; j < parts.size(); ++j)
                EXPECT_FALSE(overlap(parts[i], parts[j])) << "parts " << i << " and " << j << " overlap";
        }
    }
    // The sizes are set statically, so they are dropped here to keep them from other tests.
    engine::SpriteSizes::Clear();
}

TEST_F(HudTest, TheItemBarShowsCountsBuyButtonsAndLevelLocksFromTheServerState) {
    SetLevelReached(10);
    GameDataManager* data = GameDataManager::Instance();
    // Rows are item id and count. Items 2, 3, 4 and 5 sit in slots 0 to 3, so slot 2 has no owned
    // row.
    data->gameDataContainer->userInfo.myItemList = {{2, 0}, {3, 4}, {5, 2}};
    ItemList_Json locked;
    locked.iid = 5;
    // The player has reached level 10, so an unlock level of 30 keeps the item locked.
    locked.unlock_level = 30;
    ItemList_Json lockedNotOwned = locked;
    lockedNotOwned.iid = 4;
    data->gameDataContainer->itemList = {locked, lockedNotOwned};
    ui->InitBottomItems();

    const auto& slots = ui->uiBottomItems;
    EXPECT_TRUE(Shown(slots[0].objBtnAdd)); // none left: buy more
    EXPECT_FALSE(Shown(slots[0].objBtnItemCnt));
    EXPECT_TRUE(Shown(slots[1].objBtnItemCnt));
    EXPECT_EQ(slots[1].textItemCnt->text, "4");
    EXPECT_TRUE(Shown(slots[3].objUnlock));
    EXPECT_EQ(slots[3].textUnlock->text, "Lv 30");
    EXPECT_FALSE(Shown(slots[3].objBtnItemCnt));
    EXPECT_FALSE(Shown(slots[2].objUnlock)); // no owned row, no lock

    data->gameDataContainer->userInfo.myItemList[0].item_cnt = 3;
    // The argument is the item id, not the slot: item 2 updates slot 0.
    ui->UpdateItemCount(2);
    EXPECT_EQ(slots[0].textItemCnt->text, "3");
    EXPECT_FALSE(Shown(slots[0].objBtnAdd));

    const engine::Vector3 first = ui->GetItemButtonTransform(0);
    EXPECT_LT(first.y, -4.5f); // below the board
    // Indexes outside the bar, here -1 and 4, fall back to the first button's position.
    EXPECT_EQ(ui->GetItemButtonTransform(-1).x, first.x);
    EXPECT_EQ(ui->GetItemButtonTransform(4).x, first.x);
    EXPECT_GT(ui->GetItemButtonTransform(3).x, first.x);
}

TEST_F(HudTest, TheShuffleBannerRunsOnceAtATime) {
    ui->DoShuffle();
    EXPECT_TRUE(ui->isShuffleTextMoving);
    h.RunSeconds(0.1);
    EXPECT_TRUE(Shown(ui->objShuffleText));
    h.RunSeconds(0.9);
    // One second has passed. Had this call restarted the banner, it would still be up when it is
    // checked 0.7 seconds later.
    ui->DoShuffle(); // ignored while moving
    h.RunSeconds(0.7);
    EXPECT_FALSE(Shown(ui->objShuffleText));
    EXPECT_FALSE(ui->isShuffleTextMoving);
    // The extra half second shows that the ignored call was not queued for a later run.
    h.RunSeconds(0.5);
    EXPECT_FALSE(Shown(ui->objShuffleText));
}

} // namespace
