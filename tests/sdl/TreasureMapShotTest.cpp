/*
 * Walks the treasure map from its daily invitation to its end and saves a picture at three points.
 * The player's record, box id, remaining time and reward row are set before the lobby loads. The
 * invitation is then queued and its OK button pressed, which must lead to the map. Last, the
 * player's ball is moved past the end and the map refreshed, which must bring up the all-cleared
 * popup.
 */
#include <gtest/gtest.h>

#include "SdlPlayScene.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/popup/POPUP_DEFINE.h"
#include "economy/LifeManager.h"
#include "engine/Settings.h"
#include "engine/UIControls.h"
#include "events/TreasureboxManager.h"
#include "lobby/Lobby.h"
#include "lobby/LobbyScene.h"
#include "server/NetworkManager.h"

namespace sdl_test {
namespace {

using D = POPUP_DEFINE;

// The treasure map of a player on ball 3 with a three-reward box (treasure_map.png), the daily
// invitation over the level map (treasure_open.png) and the all-cleared popup on a finished map
// (treasure_end.png).
TEST(TreasureMapShot, TheMapItsInvitationAndItsAllClearedPopup) {
    SdlPlayScene s;
    ASSERT_TRUE(s.backend().ok()) << s.backend().error();
    GameGlobalData::GameMaxLevel = 60;
    GameGlobalData::treasure_start_level = 46;
    GameDataManager::Instance()->gameDataContainer = UserGameDataContainer{};
    NetworkManager& network = *NetworkManager::Instance();
    // A reference into the live user data, so raising game_level_tbox near the end is seen by the
    // map without loading the lobby again.
    UserInfo_Jons& user = *network.userInfo();
    user.hv_uid = "u-1";
    user.game_level = 50;
    user.game_level_tbox = 3;
    network.set_tboxID(4);
    network.set_tBoxRemainTime(90061);
    TreasureRewardsInfo row;
    row.gid = 5;
    row.reward_1 = 9;
    row.reward_1_num = 300;
    row.reward_2 = 13;
    row.reward_2_num = 3600;
    row.reward_3 = 2;
    row.reward_3_num = 2;
    network.set_tBoxRewardList({row});
    LifeManager::Instance()->life = 5;
    s.harness().LoadScene(Lobby::kSceneName, &LobbyScene::Build);
    s.harness().RunSeconds(1.0);
    // Runs after the lobby has had its first second, so popup state from the start-up does not
    // stand in front of the invitation queued below.
    D::ResetForTest();
    Lobby* lobby = Lobby::Existing();
    ASSERT_NE(lobby, nullptr);
    GameGlobalData::isCheckedGameStartUpPopup = true;
    LocalDataManager::Instance()->SetTresureOpenAni();

    D::Add(D::POPUP_TREASUREOPEN);
    s.harness().RunSeconds(1.0);
    ASSERT_EQ(D::POPUP_STATE(), D::POPUP_TREASUREOPEN);
    ASSERT_TRUE(s.Capture("treasure_open.png"));
    // The button's name alone may match in several popups, so the one active in the hierarchy is
    // taken. The loop does not stop at a match: with two active ones the last would be pressed.
    engine::GameObject* ok = nullptr;
    for (engine::Button* button : engine::FindObjectsOfType<engine::Button>())
        if (button->gameObject()->name() == "OKButton" && button->gameObject()->activeInHierarchy())
            ok = button->gameObject();
    ASSERT_NE(ok, nullptr);
    ASSERT_TRUE(s.harness().PressButton(ok->Path()));
    s.harness().RunSeconds(2.5);
    ASSERT_TRUE(GameGlobalData::isTreasureMap);
    ASSERT_TRUE(s.Capture("treasure_map.png"));
    TreasureboxManager* map = TreasureboxManager::Existing();
    ASSERT_NE(map, nullptr);
    // Index 2 is the third reward slot, in use because the row above fills three rewards.
    EXPECT_TRUE(map->GoldRewardObject[2]->activeSelf());

    // The ball number goes from 3 to 6, but the popup comes only once SetTreasureStage has read
    // the new value, so the order of these two lines matters.
    user.game_level_tbox = 6;
    map->SetTreasureStage();
    s.harness().RunSeconds(1.0);
    ASSERT_EQ(D::POPUP_STATE(), D::POPUP_TREASUREEND);
    ASSERT_TRUE(s.Capture("treasure_end.png"));
    engine::Settings::ResetForTest();
}

} // namespace
} // namespace sdl_test
