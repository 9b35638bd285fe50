/*
 * Draws the coin shop popup twice over the lobby scene and saves a picture of each state. The
 * player record is moved into the data manager before the lobby loads, and the first showing finds
 * no sale rows in it. The test then edits the same live record in place and shows the same popup
 * instance again. The pictures are not compared with anything; the flags of the popup's objects
 * decide whether the right layout came up.
 */
#include <gtest/gtest.h>

#include "SdlPlayScene.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/Version_PL.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupManager.h"
#include "economy/CoinShopPopup.h"
#include "lobby/Lobby.h"
#include "lobby/LobbyScene.h"

namespace sdl_test {
namespace {

CoinList_Json Pack(int cid, int coin, int tag, int rate) {
    CoinList_Json row;
    row.cid = cid;
    row.coin = coin;
    row.tag = tag;
    row.sale_rate = rate;
    return row;
}

// The legacy coin shop over the lobby in its normal layout with the free-coin panel, then in
// its sale layout, drawn offscreen (kept as coinshop-legacy*.png for people looking at them).
TEST(CoinShopShot, TheLegacyShopInItsNormalAndSaleLayouts) {
    SdlPlayScene s;
    ASSERT_TRUE(s.backend().ok()) << s.backend().error();
    GameGlobalData::CURRENT_SCENE = GameGlobalData::LOBBY_SCENE;
    GameGlobalData::ad_coin_reward = 5;
    UserGameDataContainer record;
    record.userInfo.coin = 120;
    record.userInfo.game_level = 40;
    record.userInfo.reg_since_ago = 10;
    record.ad_coin_available_cnt = 2;
    // Tags 0, 1 and 2 and sale rates from 0 to 40 all occur, so one picture covers the different
    // looks of a row.
    record.coinList = {Pack(1, 60, 0, 0), Pack(2, 110, 0, 10), Pack(3, 230, 1, 15), Pack(4, 500, 0, 25),
                       Pack(5, 1100, 2, 40)};
    GameDataManager::Instance()->gameDataContainer = std::move(record);
    s.harness().LoadScene(Lobby::kSceneName, &LobbyScene::Build);
    s.harness().RunSeconds(0.5);
    POPUP_DEFINE::ResetForTest();

    CoinShopPopup* shop = CoinShopPopup::Instance();
    ASSERT_NE(shop, nullptr);
    // The free-coin panel without a loaded video, as the developer panel's switch shows it.
    Version_PL::Instance()->isDevVersion = true;
    // Has to be set before ShowPopup, because the check below expects the showing to have cleared
    // it again.
    GameGlobalData::isShowCoinRV = true;
    shop->ShowPopup();
    s.harness().RunSeconds(0.6);
    EXPECT_TRUE(shop->FreeCoinAdObj->activeSelf());
    EXPECT_FALSE(GameGlobalData::isShowCoinRV) << "used once";
    EXPECT_TRUE(s.Capture("coinshop-legacy.png"));
    EXPECT_TRUE(shop->DefaultObj->activeSelf());
    shop->Close();
    s.harness().RunSeconds(1.0);

    UserGameDataContainer& data = *GameDataManager::GameData();
    data.coinSaleInfo.remain_time = 3600;
    data.coinSaleInfo.content_value = "30";
    for (const CoinList_Json& pack : data.coinList) {
        CoinSaleList_Json sale;
        sale.cid = pack.cid;
        sale.ori_coin = pack.coin;
        // Multiplies before dividing, since this is integer arithmetic: 110 gives 1430 / 10 = 143,
        // while 13 / 10 on its own would be 1 and add nothing. Pack 1 keeps its 60 coins, so the
        // sale picture also has a row without extra coins.
        sale.coin = pack.cid == 1 ? pack.coin : pack.coin * 13 / 10;
        sale.tag = pack.tag;
        data.coinSaleList.push_back(sale);
    }
    POPUP_DEFINE::ResetForTest();
    shop->ShowPopup();
    s.harness().RunSeconds(0.6);
    EXPECT_TRUE(s.Capture("coinshop-legacy-sale.png"));
    EXPECT_TRUE(shop->SaleObj->activeSelf());
}

} // namespace
} // namespace sdl_test
