// The in-level item shop over a level in play, drawn offscreen (kept as item-shop.png for people
// looking at it): the UFO's three bundles with prices, counts and sale rates, the coin counter
// above the popup blocker; then the start-item advice offering the UFO for coins
// (item-advice.png).
#include <gtest/gtest.h>

#include "SdlPlayScene.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/popup/POPUP_DEFINE.h"
#include "economy/ItemRecommedPopups.h"
#include "economy/ItemShopPopup.h"
#include "session/IngameStateManager.h"

using namespace sdl_test;

namespace {

// Integer division gives two neighbouring columns the same value, and each row down adds 2. Row 0
// runs 0, 0, 1, 1, 2, 2 and row 1 runs 2, 2, 3, 3, 4, 4, so equal cells lie side by side in twos
// and never one above the other.
int ItemShopPairs(int x, int y) { return (x / 2 + 2 * y) % 6; }

// Requires the whole rectangle to be within the window, edges included; a zero width fails.
bool ItemShopInside(const engine::Rect& inner) {
    return inner.width > 0 && inner.x >= 0 && inner.y >= 0 && inner.x + inner.width <= SdlPlayScene::kWindowWidth &&
           inner.y + inner.height <= SdlPlayScene::kWindowHeight;
}

TEST(ItemShopShot, TheUfoShopOverALevelThenTheAdvice) {
    SdlPlayScene s;
    ASSERT_TRUE(s.backend().ok()) << s.backend().error();
    ASSERT_TRUE(s.Start(FullBoardLevel(45, ItemShopPairs, 20)));
    UserGameDataContainer& record = *GameDataManager::GameData();
    record.userInfo.game_level = 45;
    record.userInfo.coin = 1250;
    // The first bundle has no sale rate set, while the other two have 10 and 20, so rows with and
    // without a sale are both drawn.
    ItemList_Json ufo;
    ufo.iid = 6;
    ufo.bundle_1_cnt = 3;
    ufo.bundle_1_price = 300;
    ufo.bundle_2_cnt = 10;
    ufo.bundle_2_price = 900;
    ufo.bundle_2_sale_rate = 10;
    ufo.bundle_3_cnt = 30;
    ufo.bundle_3_price = 2400;
    ufo.bundle_3_sale_rate = 20;
    record.itemList = {ufo};

    ItemShopPopup* shop = ItemShopPopup::Instance();
    // The item is chosen before the popup is added and must match the iid in itemList, which is
    // where its bundles are found.
    shop->CurrentItem = 6;
    POPUP_DEFINE::Add(POPUP_DEFINE::POPUP_INGAMEITEMSHOP);
    s.harness().RunSeconds(1.6);
    ASSERT_EQ(POPUP_DEFINE::GetNowPopupState(), POPUP_DEFINE::POPUP_INGAMEITEMSHOP);
    ASSERT_TRUE(s.Capture("item-shop.png"));
    for (const auto& row : shop->fromPositions) EXPECT_TRUE(ItemShopInside(s.RectInWindow(row.get()))) << "a bundle row";
    // The text is the stored price as it stands: the rate of 20 is not taken off, which would give
    // 1920, and there is no thousands separator.
    EXPECT_EQ(shop->Item3CoinText->text, "2400");
    EXPECT_TRUE(IngameStateManager::Instance()->CoinUI->activeInHierarchy());

    shop->Close();
    s.harness().RunSeconds(1.0);
    // Leaves the player owning no items before the advice offers one.
    record.userInfo.myItemList.clear();
    InGameItemRecommedPopup* advice = InGameItemRecommedPopup::Instance();
    advice->currentItem = 6;
    POPUP_DEFINE::Add(POPUP_DEFINE::POPUP_ITEMRECOMMEND);
    s.harness().RunSeconds(2.0);
    ASSERT_EQ(POPUP_DEFINE::GetNowPopupState(), POPUP_DEFINE::POPUP_ITEMRECOMMEND);
    ASSERT_TRUE(s.Capture("item-advice.png"));
    EXPECT_TRUE(ItemShopInside(s.RectInWindow(advice->BuyButtonObj.get()))) << "the buy button is on screen";
    // 300 is the price of the first bundle, so the advice sells the smallest one.
    EXPECT_EQ(advice->coinText->text, "300");
    GameGlobalData::ResetForTest();
}

} // namespace
