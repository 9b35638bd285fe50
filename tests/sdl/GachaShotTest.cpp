/*
 * Opens the capsule machine popup over a loaded lobby with hand-written server values, then opens
 * the coin machine's explanation on top of it. The player's record goes in before the lobby loads,
 * while the timer, sale flag and reward rows go into NetworkManager before the popup is shown. The
 * checks on the popup state and active objects confirm that each picture shows the intended
 * screen.
 */
#include <gtest/gtest.h>

#include "SdlPlayScene.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/popup/POPUP_DEFINE.h"
#include "lobby/Lobby.h"
#include "lobby/LobbyScene.h"
#include "progression/GachaInfoPopup.h"
#include "progression/GachaPopup.h"
#include "server/NetworkManager.h"
#include "support/ScriptedNetworkReachability.h"

namespace sdl_test {
namespace {

// The tag is fixed at 1 and the remaining fields keep their defaults, so rows differ only in
// machine and first reward.
GachaRewardItem Row(int machine, int reward) {
    GachaRewardItem row;
    row.machine_type = machine;
    row.tag = 1;
    row.reward_1 = reward;
    return row;
}

// The capsule machine over the lobby: the free machine counting down and the coin machine at
// its sale price, with the machines' windows filled; then the coin machine's explanation
// (kept as gacha-machines.png and gacha-info.png in the build folder).
TEST(GachaShot, TheMachinesAndTheExplanationDraw) {
    // Declared before the scene, so it is destroyed after it and the scripted reachability lasts
    // through the scene's teardown.
    testing_support::ScopedNetworkReachability reachability;
    SdlPlayScene s;
    ASSERT_TRUE(s.backend().ok()) << s.backend().error();
    GameGlobalData::CURRENT_SCENE = GameGlobalData::LOBBY_SCENE;
    GameGlobalData::GameMaxLevel = 60;
    UserGameDataContainer record;
    record.userInfo.coin = 320;
    record.userInfo.game_level = 41;
    GameDataManager::Instance()->gameDataContainer = std::move(record);
    s.harness().LoadScene(Lobby::kSceneName, &LobbyScene::Build);
    s.harness().RunSeconds(0.5);
    POPUP_DEFINE::ResetForTest();

    NetworkManager* network = NetworkManager::Instance();
    // This is 12309 seconds, a remaining time of 3:25:09 whose hour, minute and second parts are
    // all nonzero.
    network->freeGachaRemaintime = 3 * 3600 + 25 * 60 + 9;
    network->salePayGacha = 1;
    network->paidGachaCount = 3;
    // Three rows go to machine 1 and six to machine 2, so the two windows are filled from lists of
    // different length.
    for (const GachaRewardItem& row : {Row(1, 16), Row(1, 17), Row(1, 9), Row(2, 31), Row(2, 34), Row(2, 10),
                                       Row(2, 12), Row(2, 23), Row(2, 35)})
        network->gachaRewardItemList.result.push_back(row);

    GachaPopup* popup = GachaPopup::Instance();
    ASSERT_NE(popup, nullptr);
    popup->ShowPopup();
    s.harness().RunSeconds(1.5);
    EXPECT_EQ(POPUP_DEFINE::POPUP_STATE(), POPUP_DEFINE::POPUP_GACHA);
    EXPECT_TRUE(popup->CoinSaleButtonObj->activeSelf());
    EXPECT_TRUE(popup->FreeTimerObj->activeSelf());
    EXPECT_TRUE(s.Capture("gacha-machines.png"));

    popup->OnClickCoinGachaInfo();
    s.harness().RunSeconds(1.0);
    EXPECT_TRUE(GachaInfoPopup::Instance()->Shown());
    EXPECT_TRUE(s.Capture("gacha-info.png"));
}

} // namespace
} // namespace sdl_test
