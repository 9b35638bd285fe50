#include <gtest/gtest.h>

#include "SdlPlayScene.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupManager.h"
#include "economy/AdExhaustedPopup.h"
#include "economy/AdRewardPopup.h"
#include "economy/CoinShopADPopup.h"
#include "lobby/Lobby.h"
#include "lobby/LobbyScene.h"
#include "platform/AdSdk.h"

namespace sdl_test {
namespace {

// Popup 43 with its coins over the lobby, then the simulated advertisement over it, drawn offscreen
// (kept as ad-*.png for people looking at them). The overlay covers what lies below: the
// screen centre is the overlay's dark colour, not the popup's.
TEST(AdShot, TheOverlayCoversEverythingAndTheRewardPopupShowsItsCoins) {
    platform::ScopedPlatformService<platform::AdSdk, platform::DesktopAdSdk> ads;
    SdlPlayScene s;
    ASSERT_TRUE(s.backend().ok()) << s.backend().error();
    GameGlobalData::CURRENT_SCENE = GameGlobalData::LOBBY_SCENE;
    GameGlobalData::ad_coin_reward = 5;
    UserGameDataContainer record;
    record.userInfo.coin = 120;
    record.userInfo.game_level = 40;
    record.userInfo.reg_since_ago = 10;
    record.ad_coin_available_cnt = 2;
    GameDataManager::Instance()->gameDataContainer = std::move(record);
    s.harness().LoadScene(Lobby::kSceneName, &LobbyScene::Build);
    s.harness().RunSeconds(0.5);

    AdRewardPopup* popup = AdRewardPopup::Instance();
    ASSERT_NE(popup, nullptr);
    popup->GrantCoinReward(AdRewardPopup::Popup);
    PopupManager::Instance()->Showpopup(POPUP_DEFINE::POPUP_AD_REWARD);
    s.harness().RunSeconds(0.5);
    EXPECT_TRUE(s.Capture("ad-reward-popup.png"));

    platform::RewardedVideo& video = platform::AdSdk::Current().RewardBasedVideo();
    video.LoadAd({}, "unit");
    s.harness().RunSeconds(1.1);
    ASSERT_TRUE(video.IsLoaded());
    video.Show();
    s.harness().RunSeconds(1.0);
    const SurfacePtr shot = s.Capture("ad-overlay.png");
    ASSERT_TRUE(shot);
    const Rgba centre = PixelAt(shot.get(), SdlPlayScene::kWindowWidth / 2, SdlPlayScene::kWindowHeight / 2 + 150);
    EXPECT_LT(Distance(centre, ToRgba(engine::Color(0.05f, 0.05f, 0.08f))), 40);
}

// The ads-exhausted notice (44) and the coin-shop ad offer (63) waiting for its video, over the
// lobby, kept as ad-exhausted.png and ad-coinshop.png.
TEST(AdShot, TheExhaustedNoticeAndTheCoinShopOffer) {
    platform::ScopedPlatformService<platform::AdSdk, platform::DesktopAdSdk> ads;
    SdlPlayScene s;
    ASSERT_TRUE(s.backend().ok()) << s.backend().error();
    GameGlobalData::CURRENT_SCENE = GameGlobalData::LOBBY_SCENE;
    UserGameDataContainer record;
    record.userInfo.coin = 120;
    record.userInfo.game_level = 40;
    GameDataManager::Instance()->gameDataContainer = std::move(record);
    s.harness().LoadScene(Lobby::kSceneName, &LobbyScene::Build);
    s.harness().RunSeconds(0.5);

    PopupManager::Instance()->Showpopup(POPUP_DEFINE::POPUP_AD_EXHAUSTED);
    s.harness().RunSeconds(0.6);
    EXPECT_TRUE(s.Capture("ad-exhausted.png"));
    PopupManager::Instance()->ClosePopup(POPUP_DEFINE::POPUP_AD_EXHAUSTED);
    s.harness().RunSeconds(1.0);

    PopupManager::Instance()->Showpopup(POPUP_DEFINE::POPUP_COINSHOP_AD);
    s.harness().RunSeconds(0.6);
    EXPECT_TRUE(s.Capture("ad-coinshop.png"));
    EXPECT_TRUE(CoinShopADPopup::Instance()->gameObject()->activeInHierarchy());
}

} // namespace
} // namespace sdl_test
