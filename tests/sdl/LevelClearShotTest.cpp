// The level clear popup drawn offscreen over the play scene after a first-time gold clear with
// two advanced quests, once its trophy steps and count-up have run (kept as level-clear-popup.png
// for people looking at it).
#include <gtest/gtest.h>

#include <SDL.h>

#include "SdlPlayScene.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/popup/POPUP_DEFINE.h"
#include "engine/Scene.h"
#include "session/IngameStateManager.h"
#include "session/LevelClearPopup.h"

using namespace sdl_test;

namespace {

int LevelClearPairs(int x, int y) { return (x / 2 + 2 * y) % 6; }

TEST(LevelClearShot, TheClearPopupShowsTheTitleTrophyScoreAndQuests) {
    SdlPlayScene s;
    ASSERT_TRUE(s.backend().ok()) << s.backend().error();
    engine::SceneManager::RegisterScene("Lobby", [](engine::Scene&) {});
    ASSERT_TRUE(s.Start(FullBoardLevel(12, LevelClearPairs, 20)));
    if (UserGameDataContainer* data = GameDataManager::GameData()) {
        data->userInfo.game_level = 12;
        std::vector<QuestInfo_Json>& quests = data->questProcessList.emplace();
        for (int i = 0; i < 2; ++i) {
            QuestInfo_Json q;
            q.qid = "q" + std::to_string(i);
            q.q_goal = 3;
            q.q_goal_num = 10;
            q.process_value = 6 + 4 * i;
            quests.push_back(q);
        }
    }
    IngameStateManager& state = *IngameStateManager::Instance();
    state.score = 1200;
    state.moveCount = 0;
    state.remainGoalNum = -1;
    state.GameClear();
    s.harness().RunSeconds(3.5); // the banner
    state.current_quest_count = {2, 1, 0};
    state.SkipFinale();
    s.harness().RunSeconds(4.0); // the trophy steps, the count-up and the first quest gauge
    ASSERT_EQ(POPUP_DEFINE::GetNowPopupState(), POPUP_DEFINE::POPUP_LEVELCLEAR);
    const SurfacePtr shot = s.Capture("level-clear-popup.png");
    ASSERT_TRUE(shot);
    LevelClearPopup* popup = LevelClearPopup::Instance();
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->levelText->text, "Level 12");
    EXPECT_EQ(popup->socreText->text, "1,200");
    EXPECT_GE(popup->starPoint, 1);
    EXPECT_EQ(popup->questCnt, 2);
    // The body sits in the middle of the window, over the board.
    const engine::Rect body = s.RectInWindow(popup->Main.get());
    EXPECT_NEAR(body.x + body.width * 0.5f, SdlPlayScene::kWindowWidth * 0.5f, 4.f);
    EXPECT_GT(body.height, SdlPlayScene::kWindowHeight * 0.5f);
}

} // namespace
