/*
 * Drives the gacha popup to its reward page without going through a draw: the test puts the
 * costume list and the drawn rewards into NetworkManager, shows the popup, then initialises the
 * page by hand. The rewards have to be in place before that page is initialised, and the capsules
 * are clicked only once it has settled. Each capture is taken after a fixed run of simulated
 * seconds, so changing an animation's length means changing these waits too. The closing checks
 * read the names of the effect objects, which tell the three card outcomes apart without comparing
 * pixels.
 */
#include <gtest/gtest.h>

#include "SdlPlayScene.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupLayout.h"
#include "engine/GameObject.h"
#include "lobby/Lobby.h"
#include "lobby/LobbyScene.h"
#include "progression/GachaBallCard.h"
#include "progression/GachaPopup.h"
#include "server/NetworkManager.h"

namespace sdl_test {
namespace {

CostuemSpec Spec(int iid, const char* grade, int cards) {
    CostuemSpec spec;
    spec.iid = iid;
    spec.card_grade = grade;
    spec.require_card = cards;
    return spec;
}

// The reward page of a coin draw over the lobby with its three capsules opened: a card that
// completes its costume (the completed effect over its background glow), a collecting card
// with its gauge, and a gold two-hour buff (kept as gacha-machine.png, gacha-idle.png and
// gacha-reward.png).
TEST(GachaRewardShot, TheRewardPageShowsItsOpenedCapsules) {
    SdlPlayScene s;
    ASSERT_TRUE(s.backend().ok()) << s.backend().error();
    GameGlobalData::GameMaxLevel = 60;
    GameDataManager::Instance()->gameDataContainer = UserGameDataContainer{};
    UserInfo_Jons& user = *NetworkManager::Instance()->userInfo();
    user.hv_uid = "u-1";
    user.game_level = 44;
    s.harness().LoadScene(Lobby::kSceneName, &LobbyScene::Build);
    s.harness().RunSeconds(1.0);
    POPUP_DEFINE::ResetForTest();

    NetworkManager& network = *NetworkManager::Instance();
    CostumeInfo info;
    info.specCostume = {Spec(30, "B", 0), Spec(31, "A", 5), Spec(32, "B", 5), Spec(34, "S", 10)};
    // Costume 31 already stands at the 5 cards its spec requires, while costume 34 has 6 of 10, so
    // the two draws take different card effects.
    info.myCostumeList = {{30, 1, 1}, {31, 5, 0}, {34, 6, 0}};
    network.costumeInfo = info;
    // The third reward's 7200 is the two-hour buff in seconds, not a card count.
    network.myGachaRewardList = {{1, 31, 1}, {1, 34, 2}, {1, 25, 7200}};

    GachaPopup* popup = GachaPopup::Instance();
    ASSERT_NE(popup, nullptr);
    popup->ShowPopup();
    s.harness().RunSeconds(1.0);
    // The page is built only if the popup has not done so itself, and an existing RewardObject is
    // reused, so neither is created twice.
    if (!popup->OneMachineAni) {
        if (!popup->RewardObject)
            popup->RewardObject = PopupLayout::Place(*popup->Main, "RewardObject", {}, {680.f, 1080.f});
        popup->BuildRewardPage(*popup->RewardObject);
    }
    engine::SetActive(popup->RewardObject, true);
    popup->InitRewardPage(1);
    s.harness().RunSeconds(1.0);
    ASSERT_TRUE(s.Capture("gacha-machine.png"));
    s.harness().RunSeconds(2.7);
    ASSERT_TRUE(s.Capture("gacha-idle.png"));
    for (int i = 0; i < 3; ++i) popup->ClickCapculeBall(i);
    s.harness().RunSeconds(2.5);
    ASSERT_TRUE(s.Capture("gacha-reward.png"));
    // The order follows myGachaRewardList: index 0 is the completed costume, 1 the collecting one
    // and 2 the buff, which gets no card effect.
    EXPECT_EQ(popup->goldTr[0]->name(), "FX_GachaBallCardMax");
    EXPECT_EQ(popup->goldTr[1]->name(), "FX_GachaBallCardIdle");
    EXPECT_EQ(popup->goldTr[2]->name(), "FX_GachaBallOpen");
}

} // namespace
} // namespace sdl_test
