// The treasure level's result popups drawn offscreen over the play scene: the clear popup of
// ball 3, the fail popup of ball 3, the quit confirmation and the wait for the box's result (kept
// as treasure-*.png for people looking at them).
#include <gtest/gtest.h>

#include <SDL.h>

#include "SdlPlayScene.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/popup/POPUP_DEFINE.h"
#include "events/LevelTreasureClearPopup.h"
#include "events/LevelTreasureFailPopup.h"
#include "events/TreasureConnectionPopup.h"
#include "events/TreasureContinuePopup.h"

using namespace sdl_test;

namespace {

// Columns go in equal pairs and each row shifts the value by 2: row 0 is 0 0 1 1 2 2, row 1 is 2 2
// 3 3 4 4. The board so holds no line of three equal cells.
int TreasureResultPairs(int x, int y) { return (x / 2 + 2 * y) % 6; }

// The share of the area's pixels near `colour`.
double ShareNear(SDL_Surface* shot, Rgba colour, const engine::Rect& area) {
    // Both counts cover only pixels inside the window. A 50 by 50 ball fully in view has 2500
    // pixels, so passing the 0.2 limit in ExpectRow takes more than 500 near the colour.
    int near = 0, all = 0;
    for (int y = static_cast<int>(area.y); y < static_cast<int>(area.y + area.height); ++y)
        for (int x = static_cast<int>(area.x); x < static_cast<int>(area.x + area.width); ++x) {
            // The area may reach past the window, and reading there would leave the picture.
            // Skipped pixels are not counted in the total, so a clipped ball is judged by its
            // visible part.
            if (x < 0 || y < 0 || x >= SdlPlayScene::kWindowWidth || y >= SdlPlayScene::kWindowHeight) continue;
            ++all;
            if (Distance(PixelAt(shot, x, y), colour) < 40) ++near;
        }
    // An area that is empty or wholly outside gives 0 instead of a division by zero, which fails
    // the share check.
    return all ? static_cast<double>(near) / all : 0.0;
}

constexpr Rgba kCleared{242, 201, 76, 255}; // the reached ball
constexpr Rgba kAhead{52, 52, 58, 255};     // the ball not reached

// Ball 3 of the treasure road in play.
bool StartBall(SdlPlayScene& s) {
    // A level that does not start is reported to the caller before any treasure state is written.
    if (!s.Start(FullBoardLevel(12, TreasureResultPairs, 20))) return false;
    GameGlobalData::isTreauseLevel = true;
    GameGlobalData::NowPlayLevel = 0;
    GameGlobalData::NowPlayTreasureLevel = 3;
    GameDataManager::GameData()->userInfo.game_level_tbox = 3;
    return true;
}

// Checks the row against the picture as well as the objects. Balls 1 to 3 (k from 0 to 2) must
// show the reached colour and later ones the other, so ball 3 counts as reached even in the fail
// popup.
void ExpectRow(SdlPlayScene& s, SDL_Surface* shot, const TreasureBallRow& balls) {
    for (std::size_t k = 0; k < TreasureBallRow::kBalls; ++k) {
        SCOPED_TRACE(k + 1);
        const bool reached = k < 3;
        // The two arrays run in parallel, one object per ball in each; the one that should be
        // visible for this ball is measured.
        const engine::GameObject* ball = (reached ? balls.ClearBallObject[k] : balls.NoneClearBallObject[k]).get();
        ASSERT_NE(ball, nullptr);
        EXPECT_GT(ShareNear(shot, reached ? kCleared : kAhead, s.RectInWindow(ball)), 0.2);
    }
}

// Opens a popup over ball 3, captures it as `file` once open, and checks its ball row.
template <class Popup>
Popup* Shoot(SdlPlayScene& s, const char* file, int popupID, void (*show)(Popup&)) {
    // EXPECT is used in this function because ASSERT returns without a value, which a function
    // returning a pointer cannot do. A null result carries the failure to the caller, which
    // asserts on it.
    EXPECT_TRUE(s.backend().ok()) << s.backend().error();
    if (!StartBall(s)) return nullptr;
    Popup* popup = Popup::Instance();
    if (!popup) return nullptr;
    // The call is passed in because popups differ in what they need before opening. Callers name
    // the Popup type themselves, which lets their captureless lambdas convert to this function
    // pointer.
    show(*popup);
    s.harness().RunSeconds(0.8);
    const SurfacePtr shot = s.Capture(file);
    EXPECT_TRUE(shot);
    EXPECT_EQ(POPUP_DEFINE::GetNowPopupState(), popupID);
    if (shot) ExpectRow(s, shot.get(), popup->balls);
    return popup;
}

TEST(TreasureResultShot, TheClearPopupOfBallThree) {
    SdlPlayScene s;
    const LevelTreasureClearPopup* popup =
        Shoot<LevelTreasureClearPopup>(s, "treasure-clear.png", POPUP_DEFINE::POPUP_TREASURELEVELCLEAR,
                                       [](LevelTreasureClearPopup& p) { p.ShowPopup(); });
    ASSERT_NE(popup, nullptr);
    // Index 2 is ball 3. The treasure icon belongs to the ball just played, so ball 2 has a check
    // and no icon.
    EXPECT_TRUE(popup->balls.TreasureIconObj[2]->activeSelf());
    EXPECT_FALSE(popup->balls.TreasureIconObj[1]->activeSelf());
    EXPECT_TRUE(popup->balls.ClearCheckObject[1]->activeSelf());
    GameGlobalData::ResetForTest();
}

TEST(TreasureResultShot, TheFailPopupOfBallThree) {
    SdlPlayScene s;
    const LevelTreasureFailPopup* popup =
        Shoot<LevelTreasureFailPopup>(s, "treasure-fail.png", POPUP_DEFINE::POPUP_TREASURELEVELFAIL,
                                      [](LevelTreasureFailPopup& p) { p.ShowPopup(); });
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->balls.TreasureIconObj[2]->activeSelf());
    GameGlobalData::ResetForTest();
}

TEST(TreasureResultShot, TheQuitConfirmation) {
    SdlPlayScene s;
    const TreasureContinuePopup* popup =
        Shoot<TreasureContinuePopup>(s, "treasure-quit.png", POPUP_DEFINE::POPUP_TREASURECONTINUE,
                                     [](TreasureContinuePopup& p) {
                                         // Set before ShowPopup so that the popup opens in the
                                         // form checked below: continuObj visible and
                                         // continuCoinObj hidden.
                                         p.index_ = 0;
                                         p.ShowPopup();
                                     });
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->continuObj->activeSelf());
    EXPECT_FALSE(popup->continuCoinObj->activeSelf());
    GameGlobalData::ResetForTest();
}

// Does not go through Shoot, since no ball row is checked for this popup.
TEST(TreasureResultShot, TheWaitForTheBoxResult) {
    SdlPlayScene s;
    EXPECT_TRUE(s.backend().ok()) << s.backend().error();
    ASSERT_TRUE(StartBall(s));
    TreasureConnectionPopup* popup = TreasureConnectionPopup::Instance();
    ASSERT_NE(popup, nullptr);
    popup->ShowPopup(1);
    s.harness().RunSeconds(0.8);
    EXPECT_TRUE(s.Capture("treasure-connection.png"));
    EXPECT_EQ(POPUP_DEFINE::GetNowPopupState(), POPUP_DEFINE::POPUP_TREASURECONNECTION);
    EXPECT_TRUE(popup->Switch->activeSelf());
    GameGlobalData::ResetForTest();
}

} // namespace
