// The event sale drawn offscreen over the lobby (kept as event-sale.png and
// event-sale-complete.png for people looking at them): the three packs with their prices and
// countdown, then the completion popup.
#include <gtest/gtest.h>

#include "SdlPlayScene.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/popup/POPUP_DEFINE.h"
#include "events/EventSaleCompletePopup.h"
#include "events/EventSaleManager.h"
#include "events/EventSalePopup.h"
#include "lobby/Lobby.h"
#include "lobby/LobbyScene.h"
#include "support/GameServerDouble.h"
#include "support/ScriptedInAppStore.h"

using namespace sdl_test;

namespace {

TEST(EventSaleShot, TheThreePacksAndTheCompletionPopupOverTheLobby) {
    // Declared before the scene, so the store is there when the lobby is built and is destroyed
    // only after the scene.
    testing_support::ScopedInAppStore store;
    store->SetReady(true);
    // The price is given twice, as a number in hundredths and as the text to show: 499 beside
    // $4.99.
    store->products.push_back({"dv2_exclusive_499", "coins", 499, "$4.99", "USD"});
    store->products.push_back({"dv2_exclusive_899", "bundle", 899, "$8.99", "USD"});
    SdlPlayScene s;
    ASSERT_TRUE(s.backend().ok()) << s.backend().error();
    GameGlobalData::CURRENT_SCENE = GameGlobalData::LOBBY_SCENE;
    UserGameDataContainer record;
    record.userInfo.coin = 120;
    record.userInfo.game_level = 20;
    record.ev_labor_expose_info.group = "a";
    // Comes to 183725 seconds, which is 2 days, 3 hours, 2 minutes and 5 seconds, so no part of
    // the countdown is zero.
    record.ev_labor_expose_info.pack_remain_time = 2 * 86400 + 3 * 3600 + 125;
    // The packs are the server double's own rows put through the JSON conversion, so the record is
    // filled as it would be from a reply.
    for (const engine::Json& row : testing_support::GameServerDouble::DefaultSalePackages())
        record.ev_labor_expose_list.push_back(engine::FromJsonValue<PackageList_Json>(row).value());
    GameDataManager::Instance()->gameDataContainer = std::move(record);
    // Fetched after the move because Initialize takes addresses: they have to lead into the data
    // manager's container, which outlives this test's local record.
    UserGameDataContainer& data = *GameDataManager::GameData();
    EventSaleManager* sale = EventSaleManager::Instance();
    sale->Initialize(&data.ev_labor_expose_info, &data.ev_labor_purchase_list, &data.ev_labor_expose_list);
    s.harness().LoadScene(Lobby::kSceneName, &LobbyScene::Build);
    s.harness().RunSeconds(0.5);

    EventSalePopup* popup = EventSalePopup::Instance();
    ASSERT_NE(popup, nullptr);
    popup->ShowPopup();
    s.harness().RunSeconds(0.8);
    ASSERT_EQ(POPUP_DEFINE::GetNowPopupState(), POPUP_DEFINE::POPUP_EVENT_SALE);
    // These checks are not fatal and print the index, so one run names each slot that is empty.
    for (int i = 0; i < 3; ++i) EXPECT_NE(popup->goSlots[static_cast<std::size_t>(i)].get(), nullptr) << i;
    ASSERT_TRUE(s.Capture("event-sale.png"));
    // The first popup is closed and given time to go before the next one opens, since the state
    // check below expects the completion popup to be the current one.
    popup->Close();
    s.harness().RunSeconds(0.8);

    EventSaleCompletePopup* complete = EventSaleCompletePopup::Instance();
    ASSERT_NE(complete, nullptr);
    complete->ShowPopup();
    s.harness().RunSeconds(0.8);
    ASSERT_EQ(POPUP_DEFINE::GetNowPopupState(), POPUP_DEFINE::POPUP_EVENT_SALE_COMPLETE);
    ASSERT_TRUE(s.Capture("event-sale-complete.png"));
}

} // namespace
