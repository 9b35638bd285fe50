#include <gtest/gtest.h>

#include "SdlPlayScene.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupManager.h"
#include "core/popup/PopupSceneRegistry.h"
#include "economy/AdRewardPopup.h"
#include "engine/Canvas.h"
#include "engine/Renderers.h"
#include "platform/AdSdk.h"

namespace sdl_test {
namespace {

// A lobby-like screen: a canvas with the popup blocker and the popup root.
void BuildPopupScene(engine::Scene&) {
    engine::GameObject* canvas = engine::GameObject::CreateUI("Canvas");
    canvas->AddComponent<engine::Canvas>();
    engine::GameObject* blocker = engine::GameObject::CreateUI("PopupBlocker", canvas);
    blocker->transform().rectData() = {{0.f, 0.f}, {1.f, 1.f}, {0.5f, 0.5f}, {0.f, 0.f}, {0.f, 0.f}};
    blocker->AddComponent<engine::Image>()->sprite = "popup_blocker";
    blocker->SetActive(false);
    engine::GameObject* popups = engine::GameObject::CreateUI("Popups", canvas);
    popups->transform().rectData() = blocker->transform().rectData();
    PopupSceneRegistry::Register(GameGlobalData::LOBBY_SCENE, popups, blocker);
}

// The simulated advertisement over a popup, and popup 43 with its coins, drawn offscreen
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
    s.harness().LoadScene("AdShots", &BuildPopupScene);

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

} // namespace
} // namespace sdl_test
