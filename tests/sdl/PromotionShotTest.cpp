// The cross-promotion popups 42 and 95 and the gift-card challenge's popups 79, 80 and 81
// drawn offscreen over the lobby (kept as promotion-*.png and challenge-*.png).
#include <gtest/gtest.h>

#include <string>

#include "SdlPlayScene.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/popup/POPUP_DEFINE.h"
#include "engine/RuntimeSprites.h"
#include "events/AwsChallengeInfoPopup.h"
#include "events/AwsChallengeRewardPopup.h"
#include "events/CrossPromotionManager.h"
#include "events/CrossPromotionPopup.h"
#include "lobby/Lobby.h"
#include "lobby/LobbyScene.h"

using namespace sdl_test;

namespace {

using G = GameGlobalData;
using D = POPUP_DEFINE;

// A banner-like picture: two colour bands.
std::string Banner(int width, int height) {
    engine::RgbaImage image;
    image.width = width;
    image.height = height;
    // The factors are widened before multiplying, so the product is not formed in int. Four bytes
    // go to each pixel, with no padding between rows.
    image.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // In a banner 300 wide, pixel (2, 1) starts at byte (300 + 2) * 4 = 1208. With a
            // height of 320, rows 0 to 159 get the first band and the rest the second.
            std::uint8_t* p = &image.pixels[(static_cast<std::size_t>(y) * width + x) * 4];
            const bool top = y < height / 2;
            p[0] = top ? 40 : 230;
            p[1] = top ? 120 : 180;
            p[2] = top ? 220 : 40;
            p[3] = 255;
        }
    return engine::RuntimeSprites::Add("promo", std::move(image));
}

class PromotionShot : public ::testing::Test {
protected:
    // The player record goes in before the lobby loads, so the scene is built on it. The popup
    // state is reset last, after the lobby has run, because Shoot compares that state with the
    // expected id.
    void SetUp() override {
        ASSERT_TRUE(s.backend().ok()) << s.backend().error();
        G::CURRENT_SCENE = G::LOBBY_SCENE;
        UserGameDataContainer record;
        record.userInfo.game_level = 120;
        record.userInfo.game_level_tbox = 3;
        GameDataManager::Instance()->gameDataContainer = std::move(record);
        s.harness().LoadScene(Lobby::kSceneName, &LobbyScene::Build);
        s.harness().RunSeconds(0.5);
        D::ResetForTest();
    }
    // Gives the popup a second of game time to open, then checks that it is the current one before
    // saving, so a picture is not kept under the wrong name. A failed assertion leaves only this
    // method.
    void Shoot(int id, const std::string& file) {
        s.harness().RunSeconds(1.0);
        ASSERT_EQ(D::GetNowPopupState(), id);
        ASSERT_TRUE(s.Capture(file));
    }
    SdlPlayScene s;
};

TEST_F(PromotionShot, TheTwoPromotionPopups) {
    CrossPromotionManager* manager = CrossPromotionManager::Instance();
    ASSERT_NE(manager, nullptr);
    manager->CM_LageIconIcon = Banner(300, 320);
    CrossPromotionPopup::Instance()->ShowPopup();
    Shoot(D::POPUP_CROSSPROMOTION, "promotion-42.png");
    CrossPromotionPopup::Instance()->Close();
    // Lets the first popup finish closing before the next one is shown and its id checked.
    s.harness().RunSeconds(1.0);

    manager->greyfenCrossPromotion.enabled = true;
    manager->greyfenCrossPromotion.urlAOS = "https://store.example.com/s";
    manager->greyfenCrossPromotion.level = 50;
    manager->SetPromotionTexture(Banner(300, 320));
    GreyfenCrossPromotionPopup::Instance()->ShowPopup();
    Shoot(D::POPUP_STUDIO_CROSSPROMOTION, "promotion-95.png");
}

TEST_F(PromotionShot, TheChallengePopups) {
    ResultAmazonChallengeInfo info;
    info.is_new_member = 1;
    // Three days plus 3723 seconds is 262923 seconds: 3 days, 1 hour, 2 minutes and 3 seconds, so
    // each unit of the remaining time has a different value.
    info.remain_time = 3 * 86'400 + 3723;
    info.is_reward_level30 = 1;
    G::awsChallengeInfo.UpdateValue(info);
    ResultAmazonProductRemainInfo stock;
    stock.level30_remain = 3;
    // One stock is empty while the other two have some left, so the popups are drawn with both
    // cases present.
    stock.level100_remain = 0;
    stock.treasurehunt_remain = 8;
    G::awsChallengeReamin.UpdateValue(stock);

    AwsChallengeInfoPopup::Instance()->ShowPopup();
    Shoot(D::POPUP_AWS_CHALLENGE_INFO, "challenge-79.png");
    AwsChallengeInfoPopup::Instance()->Close();
    s.harness().RunSeconds(1.0);

    AwsChallengeProgressPopup::Instance()->ShowPopup();
    Shoot(D::POPUP_AWS_CHALLENGE_PROGRESS, "challenge-80.png");
    AwsChallengeProgressPopup::Instance()->Close();
    s.harness().RunSeconds(1.0);

    // The reward is handed over through a static member, so it must be filled before ShowPopup. It
    // is cleared at the end to keep it from reaching a later test.
    AwsChallengeRewardPopup::Info.emplace(static_cast<int>(MOMENT_TYPE::treasure5), "https://gifts.example.com/c");
    AwsChallengeRewardPopup::Instance()->ShowPopup();
    Shoot(D::POPUP_AWS_CHALLENGE_REWARD, "challenge-81.png");
    AwsChallengeRewardPopup::Info.reset();
}

} // namespace
