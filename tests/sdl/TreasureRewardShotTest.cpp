// The treasure box popups drawn offscreen: the opened level-5 box with five rewards over the
// play scene (kept as treasure-reward-popup.png) and the box preview over the lobby (kept as
// treasure-reward-info-popup.png), for people looking at them.
#include <gtest/gtest.h>

#include "SdlPlayScene.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/popup/POPUP_DEFINE.h"
#include "engine/Scene.h"
#include "events/TreasureRewardInfoPopup.h"
#include "events/TreasureRewardPopup.h"
#include "lobby/Lobby.h"
#include "lobby/LobbyScene.h"
#include "server/NetworkManager.h"

using namespace sdl_test;

namespace {

using G = GameGlobalData;
using D = POPUP_DEFINE;

// Neighbours differ by 1 across and by 3 down, modulo 5, so no two touching cells in a row or
// column are equal: row 0 is 0 1 2 3 4 and row 1 is 3 4 0 1 2.
int TreasureRewardStripes(int x, int y) { return (x + 3 * y) % 5; }

TEST(TreasureRewardShot, TheOpenedBoxShowsItsFiveRewards) {
    SdlPlayScene s;
    ASSERT_TRUE(s.backend().ok()) << s.backend().error();
    // Gives the name Lobby a builder that does nothing, so a change to that scene during the test
    // would not build the real lobby.
    engine::SceneManager::RegisterScene("Lobby", [](engine::Scene&) {});
    ASSERT_TRUE(s.Start(FullBoardLevel(1, TreasureRewardStripes, 20)));
    if (UserGameDataContainer* data = GameDataManager::GameData()) data->userInfo.myItemList = {{2, 1}};
    G::NowPlayTreasureLevel = 5;
    // Each entry is a reward id with its amount as text. The third, 3600, is the one checked below
    // as "1hr" in IconText5[2], since 3600 seconds are one hour.
    NetworkManager::Instance()->treasureResult =
        TreasureResult_Json{{{9, "500"}, {10, "5"}, {11, "3600"}, {2, "2"}, {13, "7200"}}};
    TreasureRewardPopup* popup = TreasureRewardPopup::Instance();
    ASSERT_NE(popup, nullptr);
    popup->ShowPopup();
    s.harness().RunSeconds(1.5);
    ASSERT_EQ(D::GetNowPopupState(), D::POPUP_TREASUREREWARD);
    ASSERT_TRUE(s.Capture("treasure-reward-popup.png"));
    EXPECT_TRUE(popup->reward10Object2->activeInHierarchy());
    // The last index of the five rewards, so this fails if the popup stops after fewer icons.
    EXPECT_TRUE(popup->IconAniObject[4]->activeInHierarchy());
    EXPECT_EQ(popup->IconText5[2]->text, "1hr");
    // The body sits in the middle of the window.
    const engine::Rect body = s.RectInWindow(popup->Main.get());
    // Compares centres and not edges, so the check holds for a body of another width; 4 pixels
    // either way are allowed.
    EXPECT_NEAR(body.x + body.width * 0.5f, SdlPlayScene::kWindowWidth * 0.5f, 4.f);
}

TEST(TreasureRewardShot, ThePreviewShowsTheBoxAndItsRewards) {
    SdlPlayScene s;
    ASSERT_TRUE(s.backend().ok()) << s.backend().error();
    G::CURRENT_SCENE = G::LOBBY_SCENE;
    UserGameDataContainer record;
    record.userInfo.game_level = 46;
    record.userInfo.game_level_tbox = 2;
    TreasureRewardsInfo box;
    box.gid = 5;
    box.reward_1 = 9;
    box.reward_1_num = 500;
    box.reward_2 = 11;
    box.reward_2_num = 3600;
    box.reward_3 = 10;
    box.reward_3_num = 5;
    // The box list travels in the record, which has to be installed before the lobby is loaded
    // below.
    record.tboxRewardList = {box};
    GameDataManager::Instance()->gameDataContainer = std::move(record);
    s.harness().LoadScene(Lobby::kSceneName, &LobbyScene::Build);
    s.harness().RunSeconds(0.5);
    // Clears the popup state left by half a second of lobby, so the preview queued below is the
    // current popup when it is checked.
    D::ResetForTest();
    TreasureRewardInfoPopup* popup = TreasureRewardInfoPopup::Instance();
    ASSERT_NE(popup, nullptr);
    // The box to show is chosen before the popup is queued, because its content is filled when it
    // opens.
    popup->showIndex = 0;
    D::Add(D::POPUP_TREASUREREWARDINFO);
    s.harness().RunSeconds(1.0);
    ASSERT_EQ(D::GetNowPopupState(), D::POPUP_TREASUREREWARDINFO);
    ASSERT_TRUE(s.Capture("treasure-reward-info-popup.png"));
    // The preview writes the 3600 seconds in minutes (3600 / 60 = 60), while the opened box in the
    // test above writes the same amount as "1hr".
    EXPECT_EQ(popup->ObjText[3]->text, "60min");
}

} // namespace
