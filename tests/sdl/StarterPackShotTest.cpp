// The starter pack over the lobby and over a level, drawn offscreen (kept as starter-pack.png
// and starter-pack-level.png for people looking at them): a day of lives, coins, three
// boosters, the struck price before and the buy button's price, and, in the level, the coin
// counter above the blocker.
#include <gtest/gtest.h>

#include "SdlPlayScene.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupManager.h"
#include "economy/InGameStarterPackPopup.h"
#include "economy/StarterPackPopup.h"
#include "lobby/Lobby.h"
#include "lobby/LobbyScene.h"
#include "session/IngameStateManager.h"
#include "support/ScriptedInAppStore.h"

using namespace sdl_test;

namespace {

// The amounts here come back as text in the tests: 86400 seconds of unlimited life is read as "24
// Hour" on the lobby popup (86400 / 3600 = 24). The price of 499 is separate from the text on the
// buy button, which both tests set through the store's defaultPriceText.
PackageList_Json StarterPackage() {
    PackageList_Json starter;
    starter.pid = 1;
    starter.coin = 500;
    starter.price = 499;
    starter.unlimit_life_time = 86400;
    starter.bundle_1_cnt = 1;
    starter.bundle_2_cnt = 2;
    starter.bundle_3_cnt = 3;
    starter.discountrate_tag = 60;
    return starter;
}

// Edges may touch the window's border, so a right edge exactly at kWindowWidth passes. The width
// test comes first because an empty rectangle at the origin would otherwise satisfy the bounds.
bool StarterPackInside(const engine::Rect& inner) {
    return inner.width > 0 && inner.x >= 0 && inner.y >= 0 && inner.x + inner.width <= SdlPlayScene::kWindowWidth &&
           inner.y + inner.height <= SdlPlayScene::kWindowHeight;
}

TEST(StarterPackShot, TheOfferOverTheLobby) {
    // Declared before the scene, so it is destroyed after it and the scripted store outlives the
    // popups that ask it for prices.
    testing_support::ScopedInAppStore store;
    store->SetReady(true);
    store->defaultPriceText = "US$4.99";
    SdlPlayScene s;
    ASSERT_TRUE(s.backend().ok()) << s.backend().error();
    GameGlobalData::CURRENT_SCENE = GameGlobalData::LOBBY_SCENE;
    UserGameDataContainer record;
    record.userInfo.coin = 120;
    record.userInfo.game_level = 20;
    record.packageList = {StarterPackage()};
    // The record is put in place before the lobby loads, so the scene is built with the package
    // list and coins already there. It is moved from here and must not be read again below.
    GameDataManager::Instance()->gameDataContainer = std::move(record);
    s.harness().LoadScene(Lobby::kSceneName, &LobbyScene::Build);
    s.harness().RunSeconds(0.5);

    PopupManager::Instance()->Showpopup(POPUP_DEFINE::POPUP_STARTERPACK);
    s.harness().RunSeconds(0.6);
    ASSERT_EQ(POPUP_DEFINE::GetNowPopupState(), POPUP_DEFINE::POPUP_STARTERPACK);
    ASSERT_TRUE(s.Capture("starter-pack.png"));
    StarterPackPopup* popup = StarterPackPopup::Instance();
    EXPECT_EQ(popup->freeLifeText->text, "24 Hour");
    EXPECT_EQ(popup->priceAfterText->text, "US$4.99");
    // The list holds pointers to the popup's text fields, so the loop reads the fields themselves.
    // This needs the three fields to have one type.
    for (const auto* text : {&popup->priceAfterText, &popup->coinText, &popup->saleRateText})
        EXPECT_TRUE(StarterPackInside(s.RectInWindow((*text)->gameObject())));
}

// Integer division gives two neighbouring columns the same value, and each row down shifts it by
// 2: row 0 starts 0 0 1 1 2 2 and row 1 starts 2 2 3 3 4 4. No three cells in a line are equal,
// across or down.
int StarterPackPairs(int x, int y) { return (x / 2 + 2 * y) % 6; }

TEST(StarterPackShot, TheOfferOverALevelWithTheCoinCounter) {
    testing_support::ScopedInAppStore store;
    store->SetReady(true);
    store->defaultPriceText = "US$4.99";
    SdlPlayScene s;
    ASSERT_TRUE(s.backend().ok()) << s.backend().error();
    ASSERT_TRUE(s.Start(FullBoardLevel(30, StarterPackPairs, 20)));
    // Taken by reference once the level has started, so the level, coins and package written below
    // go into the live record that the popup reads.
    UserGameDataContainer& record = *GameDataManager::GameData();
    record.userInfo.game_level = 30;
    record.userInfo.coin = 120;
    record.packageList = {StarterPackage()};

    InGameStarterPackPopup* popup = InGameStarterPackPopup::Instance();
    ASSERT_NE(popup, nullptr);
    popup->ShowPopup();
    s.harness().RunSeconds(0.6);
    ASSERT_EQ(POPUP_DEFINE::GetNowPopupState(), POPUP_DEFINE::POPUP_STARTERPACK);
    ASSERT_TRUE(s.Capture("starter-pack-level.png"));
    EXPECT_EQ(popup->priceAfterText->text, "U S$4.99");
    EXPECT_TRUE(IngameStateManager::Instance()->CoinUI->activeInHierarchy());
    // The counter was active while the popup was open, so finding it inactive after the closing
    // frames shows that closing hides it again.
    popup->Close(false);
    s.harness().RunSeconds(0.6);
    EXPECT_FALSE(IngameStateManager::Instance()->CoinUI->activeInHierarchy());
    GameGlobalData::ResetForTest();
}

} // namespace
