// The clear banner and the loading popup drawn offscreen over the play scene: each shows where
// it should (kept as level-clear-*.png and loading-*.png for people looking at them).
#include <gtest/gtest.h>

#include <SDL.h>

#include "SdlPlayScene.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "engine/Scene.h"
#include "session/InGameConnectionLostPopup.h"
#include "session/InGameLoadingPopup.h"
#include "session/IngameStateManager.h"
#include "session/LevelClearText.h"

using namespace sdl_test;

namespace {

int LevelEndPairs(int x, int y) { return (x / 2 + 2 * y) % 6; }

// Pixels of the window's middle band whose colour is close to `colour`.
int PixelsNear(SDL_Surface* shot, Rgba colour, int top, int bottom) {
    int near = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < SdlPlayScene::kWindowWidth; ++x)
            if (Distance(PixelAt(shot, x, y), colour) < 40) ++near;
    return near;
}

TEST(LevelEndShot, TheClearBannerFliesInOverTheBoardAndTheLoadingPopupCoversTheScreen) {
    SdlPlayScene s;
    ASSERT_TRUE(s.backend().ok()) << s.backend().error();
    engine::SceneManager::RegisterScene("Lobby", [](engine::Scene&) {});
    ASSERT_TRUE(s.Start(FullBoardLevel(12, LevelEndPairs, 20)));
    IngameStateManager& state = *IngameStateManager::Instance();
    state.score = 1200;
    state.moveCount = 5;
    state.remainGoalNum = -1;
    state.GameClear();
    s.harness().RunSeconds(2.2); // 1 s, then the banner's 1 s flight in
    const SurfacePtr banner = s.Capture("level-clear-banner.png");
    ASSERT_TRUE(banner);
    const engine::Rect ribbon = s.RectInWindow(state.levelClearObject->gameObject());
    EXPECT_NEAR(ribbon.y + ribbon.height * 0.5f, SdlPlayScene::kWindowHeight * 0.5f, 4.f) << "in the middle";
    // The ribbon's orange across the middle of the window.
    const int mid = SdlPlayScene::kWindowHeight / 2;
    EXPECT_GT(PixelsNear(banner.get(), Rgba{242, 140, 38, 255}, mid - 40, mid + 40), 540 * 20);

    if (UserGameDataContainer* data = GameDataManager::GameData()) {
        ToolTipInfo_Json tip;
        tip.tid = 3;
        tip.type = 1;
        tip.target_level = "12";
        data->tooltipList = {tip};
    }
    s.harness().RunSeconds(1.5);   // the banner gone, the finale begun
    EXPECT_FALSE(state.levelClearObject->gameObject()->activeSelf());
    InGameLoadingPopup::Instance()->ShowPopup(false, false, false);
    s.harness().StepFrame();
    const SurfacePtr loading = s.Capture("loading-tip.png");
    ASSERT_TRUE(loading);
    EXPECT_EQ(InGameLoadingPopup::Instance()->ShownTip(), 2);
    // The tip's picture fills the frame in the middle of the screen, the background all the rest.
    EXPECT_GT(PixelsNear(loading.get(), Rgba{58, 92, 158, 255}, mid - 100, mid + 100), 400 * 150);
    EXPECT_GT(PixelsNear(loading.get(), Rgba{30, 42, 77, 255}, 0, 60), 540 * 50) << "the HUD is covered";
}

TEST(LevelEndShot, TheHardLevelLoadingPicture) {
    SdlPlayScene s;
    ASSERT_TRUE(s.backend().ok()) << s.backend().error();
    engine::SceneManager::RegisterScene("Lobby", [](engine::Scene&) {});
    ASSERT_TRUE(s.Start(FullBoardLevel(12, LevelEndPairs, 20)));
    GameGlobalData::SetHardLevelLoaderType(HardLevelLoaderType::SUCCESSED);
    InGameLoadingPopup::Instance()->ShowPopup(false, false, false);
    s.harness().StepFrame();
    const SurfacePtr loading = s.Capture("loading-hard.png");
    ASSERT_TRUE(loading);
    EXPECT_TRUE(InGameLoadingPopup::Instance()->hardLevelLoadings[1]->activeSelf());
    GameGlobalData::ResetForTest();
}

// The in-level connection-lost popup over the board, kept as level-connection-lost.png.
TEST(LevelEndShot, TheConnectionLostPopupOverTheBoard) {
    SdlPlayScene s;
    ASSERT_TRUE(s.backend().ok()) << s.backend().error();
    ASSERT_TRUE(s.Start(FullBoardLevel(12, LevelEndPairs, 20)));
    InGameConnectionLostPopup* popup = InGameConnectionLostPopup::Instance();
    ASSERT_NE(popup, nullptr);
    popup->ShowPopup();
    s.harness().RunSeconds(0.6);
    EXPECT_TRUE(s.Capture("level-connection-lost.png"));
    EXPECT_TRUE(popup->gameObject()->activeInHierarchy());
}

} // namespace
