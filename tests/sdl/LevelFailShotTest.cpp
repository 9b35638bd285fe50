// The fail popup drawn offscreen over the play scene, in its two frames: without medals and
// with the hats of a lost streak step, and with the medal consolation under the medal buff
// (kept as level-fail-*.png for people looking at them).
#include <gtest/gtest.h>

#include <SDL.h>

#include "SdlPlayScene.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/popup/POPUP_DEFINE.h"
#include "economy/LifeManager.h"
#include "engine/Animator.h"
#include "engine/Renderers.h"
#include "session/LevelFailPopup.h"

using namespace sdl_test;

namespace {

// Integer division gives columns 0 and 1 the same value, columns 2 and 3 the next, and each row
// shifts the value by 2. At x = 0 the rows read 0, 2, 4, 0. Side-by-side pairs differ by 1 and
// stacked cells by 2, modulo 6, so no group of equal neighbours is larger than two.
int LevelFailPairs(int x, int y) { return (x / 2 + 2 * y) % 6; }

// Counts the pixels of the area whose colour distance is under 40, so blended shades still count.
// The bounds test comes before PixelAt, so an area hanging over the window's edge is clipped
// instead of read outside the picture; an empty area gives 0.
int LevelFailPixelsNear(SDL_Surface* shot, Rgba colour, const engine::Rect& area) {
    int near = 0;
    for (int y = static_cast<int>(area.y); y < static_cast<int>(area.y + area.height); ++y)
        for (int x = static_cast<int>(area.x); x < static_cast<int>(area.x + area.width); ++x)
            if (x >= 0 && y >= 0 && x < SdlPlayScene::kWindowWidth && y < SdlPlayScene::kWindowHeight &&
                Distance(PixelAt(shot, x, y), colour) < 40)
                ++near;
    return near;
}

TEST(LevelFailShot, TheFailPopupWithTheHatsOfALostStreakStep) {
    SdlPlayScene s;
    ASSERT_TRUE(s.backend().ok()) << s.backend().error();
    ASSERT_TRUE(s.Start(FullBoardLevel(12, LevelFailPairs, 20)));
    // The lost step is stored before the popup opens, so it is already in place when the frame is
    // built.
    GameGlobalData::oneClearInfo.boosterFailedStep = 2;
    LevelFailPopup* popup = LevelFailPopup::Instance();
    ASSERT_NE(popup, nullptr);
    popup->ShowPopup();
    s.harness().RunSeconds(0.8);
    const SurfacePtr shot = s.Capture("level-fail-hats.png");
    ASSERT_TRUE(shot);
    EXPECT_EQ(POPUP_DEFINE::GetNowPopupState(), POPUP_DEFINE::POPUP_LEVELFAIL);
    EXPECT_TRUE(popup->noMedalFrame->activeSelf());
    // The green retry button and the purple hats where the layout puts them.
    const engine::Rect retry = s.RectInWindow(popup->animatorNoMedalRetryBtn->gameObject());
    // A fifth of the button must be green, which leaves the rest for its label, icon and edges. A
    // 200 by 60 button has 12000 pixels, so more than 2400 must match.
    EXPECT_GT(LevelFailPixelsNear(shot.get(), Rgba{46, 179, 80, 255}, retry), static_cast<int>(retry.width * retry.height / 5));
    const engine::Rect hat = s.RectInWindow(popup->goHatCover[0].get());
    EXPECT_GT(LevelFailPixelsNear(shot.get(), Rgba{154, 79, 214, 255}, hat), static_cast<int>(hat.width * hat.height / 5));
    // These globals outlive the scene, so they are put back for the tests that follow in the same
    // process.
    GameGlobalData::ResetForTest();
}

TEST(LevelFailShot, TheFailPopupWithTheMedalConsolation) {
    SdlPlayScene s;
    ASSERT_TRUE(s.backend().ok()) << s.backend().error();
    ASSERT_TRUE(s.Start(FullBoardLevel(20, LevelFailPairs, 20)));
    UserGameDataContainer* data = GameDataManager::GameData();
    ASSERT_NE(data, nullptr);
    data->userInfo.game_level = 20;
    data->leagueHonorPointInfo = {{0, 5}, {1, 10}, {2, 20}, {3, 30}, {4, 50}};
    // The level being played and the player's own level are both 20, the number the board was
    // built with.
    GameGlobalData::NowPlayLevel = 20;
    LifeManager::Instance()->isMedalBuff = 1;
    LevelFailPopup* popup = LevelFailPopup::Instance();
    ASSERT_NE(popup, nullptr);
    popup->ShowPopup();
    s.harness().RunSeconds(0.8);
    const SurfacePtr shot = s.Capture("level-fail-medals.png");
    ASSERT_TRUE(shot);
    EXPECT_TRUE(popup->medalFrame->activeSelf());
    // The 5 is the second number of the {0, 5} entry above. The buff's bonus has its own text, so
    // this one stays 5 and does not become 6.
    EXPECT_EQ(popup->medalNumText->text, "5");
    EXPECT_EQ(popup->medalBuffNumText->text, "(+1)");
    const engine::Rect retry = s.RectInWindow(popup->animatorMedalRetryBtn->gameObject());
    EXPECT_GT(LevelFailPixelsNear(shot.get(), Rgba{46, 179, 80, 255}, retry), static_cast<int>(retry.width * retry.height / 5));
    GameGlobalData::ResetForTest();
}

} // namespace
