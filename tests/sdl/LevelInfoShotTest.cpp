/*
 * Draws the pre-level popup over a real lobby and checks its state as well as its layout. Player,
 * level table, items and buff are filled in first, then the lobby scene is loaded, and the
 * hard-level entry and level number are set just before PopupManager opens the popup. The harness
 * then runs simulated time so the opening can finish before the picture is taken. The data lives
 * in singletons shared by the managers, which is why the setup order matters more than any call
 * between the objects.
 */
#include <gtest/gtest.h>

#include "SdlPlayScene.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupManager.h"
#include "economy/LifeManager.h"
#include "lobby/LevelInfoPopup.h"
#include "lobby/Lobby.h"
#include "lobby/LobbyScene.h"
#include "lobby/UILevelInfoBooster.h"
#include "server/NetworkManager.h"
#include "session/HardLevelManager.h"

namespace sdl_test {
namespace {

// A part that was never laid out has zero width and fails here, where it could otherwise pass as a
// point inside the popup. Touching the outer edge counts as inside.
bool LevelInfoInside(const engine::Rect& inner, const engine::Rect& outer) {
    return inner.width > 0.f && inner.x >= outer.x && inner.y >= outer.y &&
           inner.x + inner.width <= outer.x + outer.width && inner.y + inner.height <= outer.y + outer.height;
}

// A hard level's pre-level popup over the lobby, drawn offscreen: the hard header, two goals,
// the move+3 chosen by its buff with the countdown, the UFO owned and recommended, the turtle
// not owned, and the challenge frame of a gold level (kept as levelinfo-hard.png for people
// looking at it).
TEST(LevelInfoShot, AHardLevelsPreLevelPopupWithItsBoosters) {
    SdlPlayScene s;
    ASSERT_TRUE(s.backend().ok()) << s.backend().error();
    GameGlobalData::GameMaxLevel = 60;
    GameDataManager::Instance()->gameDataContainer = UserGameDataContainer{};
    GameLevelDataContainer levels;
    for (int gid = 1; gid <= 20; ++gid) {
        GameInfo_Json level;
        level.gid = gid;
        // Each level gets the same goal string with two entries, each closed by a slash; the
        // layout check below reads the second goal through listGoals[1].
        level.goal_data = "b1_20/ojb3_14/";
        levels.gameRankList.push_back(level);
    }
    GameDataManager::SetLevelData(std::move(levels));
    UserInfo_Jons& user = *NetworkManager::Instance()->userInfo();
    user.game_level = 40;
    // Each pair is an item id and the number owned: only item 6 is owned, three times. An unlock
    // level of 1 is far below the player's level 40, so owning none is what sets the other two
    // apart.
    for (auto [iid, owned] : {std::pair{8, 0}, std::pair{6, 3}, std::pair{7, 0}}) {
        ItemList_Json row;
        row.iid = iid;
        row.unlock_level = 1;
        NetworkManager::Instance()->itemList()->push_back(row);
        MyItem_Json mine;
        mine.iid = iid;
        mine.item_cnt = owned;
        user.myItemList.push_back(mine);
    }
    // One entry for each of the 20 levels made above. The arrow needs the container assigned
    // earlier in the test.
    GameDataManager::Instance()->gameDataContainer->starPointList.assign(20, 3);
    LifeManager& life = *LifeManager::Instance();
    life.InitRocketTick();
    life.isRocketBuff = 1;
    life.RocketBuffTime = 1800;

    s.harness().LoadScene(Lobby::kSceneName, &LobbyScene::Build);
    // The 14 matches the NowPlayLevel set below; with another level there, the popup would not be
    // opened on the listed one.
    HardLevelManager::Instance()->listInfos = {HardLevelInfo{14, 6}};
    POPUP_DEFINE::ResetForTest();
    GameGlobalData::NowPlayLevel = 14;
    PopupManager::Instance()->Showpopup(POPUP_DEFINE::POPUP_LEVELINFO);
    s.harness().RunSeconds(1.5);
    ASSERT_TRUE(s.Capture("levelinfo-hard.png"));

    LevelInfoPopup& popup = *LevelInfoPopup::Instance();
    UILevelInfo& view = *popup.uiLevelInfo;
    EXPECT_TRUE(view.goHardLevelPivot->activeSelf());
    EXPECT_TRUE(view.uiBoosterMove3->IsChecked());
    EXPECT_TRUE(view.goRocketBuff->activeSelf());
    EXPECT_TRUE(view.uiBoosterUFO->goBestItem->activeSelf());
    // The shared parent of the header pivot serves as the popup's body, and every part in the loop
    // is measured against it in window coordinates.
    const engine::Rect body = s.RectInWindow(view.goNormalLevelPivot->parent());
    for (const engine::GameObject* part :
         {view.uiBoosterMove3->Pivot(), view.uiBoosterTurtle->Pivot(), view.uiBoosterUFO->Pivot(),
          view.challengeButtonFrame.get(), view.listGoals[1]->gameObject()})
        EXPECT_TRUE(LevelInfoInside(s.RectInWindow(part), body)) << part->name() << " lies inside the popup";
}

} // namespace
} // namespace sdl_test
