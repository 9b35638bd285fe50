#include <gtest/gtest.h>

#include "SdlPlayScene.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "economy/AdManager.h"
#include "lobby/LevelInfoPopup.h"
#include "lobby/LoadingPopup.h"
#include "lobby/UILevelInfoAD.h"
#include "session/HardLevelManager.h"
#include "support/ScriptedAdSdk.h"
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

// A hard level's pre-level popup after three failures in a row: four slots with the advertised
// booster on the left, the boosters owned, and the one-clear hat at step 2 (pre-level-ad.png).
TEST(PreLevelShot, TheHardLevelsPopupShowsTheAdvertisedSlotAndTheHat) {
    testing_support::ScopedNetworkReachability reachability;
    testing_support::ScopedAdSdk sdk;
    sdk->answerAtOnce = true;
    SdlPlayScene s;
    ASSERT_TRUE(s.backend().ok()) << s.backend().error();
    GameGlobalData::GameMaxLevel = 60;
    GameDataManager::Instance()->gameDataContainer = UserGameDataContainer{};
    UserGameDataContainer& data = *GameDataManager::GameData();
    data.userInfo.game_level = 40;
    data.userInfo.myItemList = {{8, 3}, {6, 1}, {7, 0}};
    ASSERT_TRUE(GameDataManager::EnsureLevelData()); // the built-in levels, for the goals
    s.harness().LoadScene(Lobby::kSceneName, &LobbyScene::Build);
    s.harness().RunSeconds(0.5);
    AdManager::Instance()->InitAdMediation();
    s.harness().RunSeconds(0.2);
    ASSERT_TRUE(AdManager::Instance()->IsAdLoaded());
    HardLevelInfo hard;
    hard.gid = 40;
    hard.best_iid = 6;
    HardLevelManager::Instance()->listInfos = {hard};
    GameGlobalData::lastFailedLevel = 40;
    GameGlobalData::lastFailedCount = 3;
    auto& streak = GameGlobalData::oneClearInfo;
    streak.startLevel.SetValue(1);
    streak.remainTime.SetValue(3600);
    streak.step.SetValue(2);
    GameGlobalData::NowPlayLevel = 40;
    LevelInfoPopup* popup = LevelInfoPopup::Instance();
    ASSERT_TRUE(popup);
    popup->ShowPopup(40);
    s.harness().RunSeconds(1.5);
    ASSERT_TRUE(s.Capture("pre-level-ad.png"));
    EXPECT_TRUE(popup->isADFrame);
    EXPECT_TRUE(popup->uiLevelInfo->uiAD->Pivot()->activeSelf());
    EXPECT_TRUE(popup->uiLevelInfo->goHatPivot->activeSelf());
}

} // namespace
} // namespace sdl_test
