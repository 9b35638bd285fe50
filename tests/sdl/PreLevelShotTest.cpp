#include <gtest/gtest.h>

#include "SdlPlayScene.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "lobby/LoadingPopup.h"
#include "lobby/Lobby.h"
#include "lobby/LobbyScene.h"
#include "server/NetworkManager.h"
#include "support/ScriptedNetworkReachability.h"

namespace sdl_test {
namespace {

ToolTipInfo_Json Tip(int tid, std::string levels) {
    ToolTipInfo_Json tip;
    tip.tid = tid;
    tip.type = 1;
    tip.target_level = std::move(levels);
    return tip;
}

// The lobby's loading popup over the lobby for level 12, whose tip is the third picture
// (kept as loading-popup.png in the build folder for people looking at it).
TEST(PreLevelShot, TheLoadingPopupCoversTheLobbyWithTheLevelsTip) {
    testing_support::ScopedNetworkReachability reachability;
    SdlPlayScene s;
    ASSERT_TRUE(s.backend().ok()) << s.backend().error();
    GameGlobalData::GameMaxLevel = 60;
    GameDataManager::Instance()->gameDataContainer = UserGameDataContainer{};
    GameDataManager::GameData()->userInfo.game_level = 12;
    GameDataManager::GameData()->tooltipList = {Tip(3, "5,12")};
    s.harness().LoadScene(Lobby::kSceneName, &LobbyScene::Build);
    s.harness().RunSeconds(0.5);
    GameGlobalData::NowPlayLevel = 12;
    LoadingPopup* popup = LoadingPopup::Instance();
    ASSERT_TRUE(popup);
    // The map switch keeps the scene, so the picture can be looked at; then the level's tip.
    popup->ShowPopup(false, true, false);
    ASSERT_TRUE(s.Capture("loading-map-switch.png"));
    s.harness().RunSeconds(1.6);
    // Offline the level start is queued at once; the play scene loads after this frame's drawing.
    reachability->SetOnline(false);
    popup->ShowPopup(false, false, false);
    ASSERT_TRUE(s.Capture("loading-popup.png"));
    EXPECT_EQ(popup->ShownTip(), 2);
}

} // namespace
} // namespace sdl_test
