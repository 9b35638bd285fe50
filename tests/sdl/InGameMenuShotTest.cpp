// The item-use panel, the in-level options menu and the out-of-moves video offer over a level
// in play, drawn offscreen (kept as item-use-panel.png, ingame-options.png and
// out-of-moves-ad.png for people looking at them).
#include <gtest/gtest.h>

#include "SdlPlayScene.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/popup/POPUP_DEFINE.h"
#include "session/InGameOptionPopup.h"
#include "session/OutOfMoveAdPopup.h"
#include "session/UIGoalIcon.h"
#include "session/IngameStateManager.h"
#include "session/ItemUsePopup.h"

using namespace sdl_test;

namespace {

// Cells to the right differ by 1 and cells below by 2 modulo 4, so no two side-by-side cells share
// a value. Row 0 runs 0, 1, 2, 3 and row 1 runs 2, 3, 0, 1, which gives a board without ready-made
// groups.
int Stripes(int x, int y) { return (x + 2 * y) % 4; }

// A rectangle of zero width fails, so an element that was never laid out does not pass as being on
// screen. The window's edges count as inside.
bool InGameMenuInside(const engine::Rect& inner) {
    return inner.width > 0 && inner.x >= 0 && inner.y >= 0 && inner.x + inner.width <= SdlPlayScene::kWindowWidth &&
           inner.y + inner.height <= SdlPlayScene::kWindowHeight;
}

TEST(InGameMenuShot, TheItemUsePanelThenTheOptionsMenu) {
    SdlPlayScene s;
    ASSERT_TRUE(s.backend().ok()) << s.backend().error();
    ASSERT_TRUE(s.Start(FullBoardLevel(30, Stripes, 20)));
    UserGameDataContainer& record = *GameDataManager::GameData();
    record.userInfo.game_level = 30;
    record.userInfo.myItemList = {{2, 3}, {3, 0}, {4, 1}, {5, 2}, {15, 0}};

    IngameStateManager& state = *IngameStateManager::Instance();
    // The item is selected in the level state before the panel opens, and CancelItem below ends
    // that use before the menu is shown.
    state.SelectItem(ITEM_TYPE::PUNCH_GUN);
    ItemUsePopup* panel = ItemUsePopup::Instance();
    panel->ShowPopup(2, false);
    s.harness().RunSeconds(0.2);
    ASSERT_TRUE(s.Capture("item-use-panel.png"));
    EXPECT_TRUE(InGameMenuInside(s.RectInWindow(panel->itemObj[0].get()))) << "the punch gun's picture is on screen";
    EXPECT_TRUE(InGameMenuInside(s.RectInWindow(panel->ItemPos[4].get()))) << "the fifth slot is on screen";
    panel->CancelItem();

    InGameOptionPopup* menu = InGameOptionPopup::Instance();
    menu->ShowPopup();
    s.harness().RunSeconds(1.0);
    ASSERT_EQ(POPUP_DEFINE::GetNowPopupState(), POPUP_DEFINE::POPUP_INGAMEOPTION);
    ASSERT_TRUE(s.Capture("ingame-options.png"));
    EXPECT_TRUE(InGameMenuInside(s.RectInWindow(menu->RestartObject.get())));
    EXPECT_TRUE(InGameMenuInside(s.RectInWindow(menu->SoundOffObject.get())));
    // Looks for the number anywhere in the text, so the wording around the level may change
    // without breaking the test.
    EXPECT_NE(menu->levelText->text.find("30"), std::string::npos);
    menu->Close();
    // Gives the menu time to finish closing, so that the offer is the current popup when its state
    // is checked.
    s.harness().RunSeconds(1.0);

    OutOfMoveAdPopup* offer = OutOfMoveAdPopup::Instance();
    // Both callbacks are empty because the test only looks at the offer and chooses neither
    // outcome.
    offer->ShowPopup([] {}, [] {});
    s.harness().RunSeconds(1.0);
    ASSERT_EQ(POPUP_DEFINE::GetNowPopupState(), POPUP_DEFINE::POPUP_OUT_OF_MOVE_AD);
    ASSERT_TRUE(s.Capture("out-of-moves-ad.png"));
    EXPECT_TRUE(InGameMenuInside(s.RectInWindow(offer->Main.get())));
    // Stops the test before the next check dereferences the icon.
    ASSERT_NE(offer->listGoalIcons[0].get(), nullptr);
    EXPECT_EQ(offer->listGoalIcons[0]->imgIcon->sprite, state.GetGoalCode(0)->sprite) << "each icon shows its goal";
    GameGlobalData::ResetForTest();
}

} // namespace
