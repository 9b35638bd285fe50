/*
 * Runs two life popups one after the other over the same lobby and keeps a picture of each. The
 * player record and a fast-loading advertisement service are prepared first, then the lobby is
 * loaded and the advertisement given time to arrive. Lives are emptied only after that, and the
 * shop is opened through PopupManager. Popup state is cleared before each opening so that nothing
 * left over stands in the way of the next one.
 */
#include <gtest/gtest.h>

#include "SdlPlayScene.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupManager.h"
#include "economy/AdManager.h"
#include "economy/FreeLifePopup.h"
#include "economy/LifeManager.h"
#include "economy/LifeShopPopup.h"
#include "engine/Settings.h"
#include "lobby/Lobby.h"
#include "lobby/LobbyScene.h"
#include "platform/AdSdk.h"

namespace sdl_test {
namespace {

// The life shop over the lobby at 0 lives with a video loaded: frame 1, the life for a video
// above the refill at its price (kept as life-shop-frame1.png); then the free-hour popup
// (life-free-hour.png).
TEST(LifeShopShot, TheShopOpensOnTheAdvertisementFrameWithTheRefillPrice) {
    // Declared before the scene, so it is destroyed after it and the service stays in place for as
    // long as the scene exists.
    platform::ScopedPlatformService<platform::AdSdk, platform::DesktopAdSdk> sdk;
    SdlPlayScene s;
    ASSERT_TRUE(s.backend().ok()) << s.backend().error();
    // Must be set before InitAdMediation starts loading. The 0.2 second load then fits well inside
    // the 1.0 second run that precedes the IsAdLoaded check.
    engine::Settings::Set(platform::AdSdk::kLoadSecondsSetting, "0.2");
    GameGlobalData::CURRENT_SCENE = GameGlobalData::LOBBY_SCENE;
    UserGameDataContainer record;
    record.userInfo.coin = 1200;
    record.userInfo.game_level = 40;
    record.ad_life_available_cnt = 3;
    LifList_json refill;
    refill.iid = 1;
    refill.life_cnt = 5;
    refill.price = 900;
    record.lifeList = {refill};
    GameDataManager::Instance()->gameDataContainer = std::move(record);
    s.harness().LoadScene(Lobby::kSceneName, &LobbyScene::Build);
    AdManager* ads = AdManager::Instance();
    ads->InitAdMediation();
    s.harness().RunSeconds(1.0);
    ASSERT_TRUE(ads->IsAdLoaded());
    LifeManager::Instance()->life = 0;
    LifeManager::Instance()->InitLifeTick();

    POPUP_DEFINE::Clear();
    POPUP_DEFINE::POPUP_STATE(0);
    PopupManager::Instance()->Showpopup(POPUP_DEFINE::POPUP_LIFESHOP);
    s.harness().RunSeconds(0.8);
    LifeShopPopup* shop = LifeShopPopup::Instance();
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->frame, LifeShopFrame::Ad);
    // The text comes from the refill row's price of 900 in the record above.
    EXPECT_EQ(shop->lifePriceText1->text, "900");
    EXPECT_TRUE(s.Capture("life-shop-frame1.png"));

    shop->Close();
    // The shop gets a second to finish closing before the state is cleared and the next popup
    // opens.
    s.harness().RunSeconds(1.0);
    POPUP_DEFINE::Clear();
    PopupManager::Instance()->Showpopup(POPUP_DEFINE::POPUP_FREELIFE);
    s.harness().RunSeconds(0.8);
    EXPECT_TRUE(s.Capture("life-free-hour.png"));
    // Settings are shared by the whole process, so the short loading time is dropped again here.
    engine::Settings::ResetForTest();
}

} // namespace
} // namespace sdl_test
