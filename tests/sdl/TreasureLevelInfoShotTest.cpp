#include <gtest/gtest.h>

#include "SdlPlayScene.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupManager.h"
#include "economy/LifeManager.h"
#include "events/TreasureBoxLevelInfoPopup.h"
#include "lobby/Lobby.h"
#include "lobby/LobbyScene.h"
#include "server/NetworkManager.h"

namespace sdl_test {
namespace {

bool TreasureLevelInfoInside(const engine::Rect& inner, const engine::Rect& outer) {
    return inner.width > 0.f && inner.x >= outer.x && inner.y >= outer.y &&
           inner.x + inner.width <= outer.x + outer.width && inner.y + inner.height <= outer.y + outer.height;
}

// The treasure start popup over the lobby for ball 3, drawn offscreen: balls 1 and 2 cleared
// with their checks, ball 3 open, 4 and 5 locked; the earned rocket of the ad button with its
// mark; the UFO chosen, the turtle not owned (its plus mark) and the turtle buff's countdown
// (kept as treasure-levelinfo.png for people looking at it).
TEST(TreasureLevelInfoShot, TheStartPopupOfTheThirdBall) {
    SdlPlayScene s;
    ASSERT_TRUE(s.backend().ok()) << s.backend().error();
    GameDataManager::Instance()->gameDataContainer = UserGameDataContainer{};
    UserInfo_Jons& user = *NetworkManager::Instance()->userInfo();
    user.game_level = 50;
    for (auto [iid, owned] : {std::pair{8, 2}, std::pair{6, 3}, std::pair{7, 0}}) {
        ItemList_Json row;
        row.iid = iid;
        row.unlock_level = 1;
        NetworkManager::Instance()->itemList()->push_back(row);
        MyItem_Json mine;
        mine.iid = iid;
        mine.item_cnt = owned;
        user.myItemList.push_back(mine);
    }
    LifeManager& life = *LifeManager::Instance();
    life.InitTurtleTick();
    life.isTurtleBuff = 1;
    life.TurtleBuffTime = 1800;

    s.harness().LoadScene(Lobby::kSceneName, &LobbyScene::Build);
    POPUP_DEFINE::ResetForTest();
    GameGlobalData::NowPlayLevel = 0;
    GameGlobalData::NowPlayTreasureLevel = 3;
    GameGlobalData::dicFailedBoosterID_Treasure[3] = 2;
    GameGlobalData::useUFO = true;
    PopupManager::Instance()->Showpopup(POPUP_DEFINE::POPUP_TREASURELEVELINFO);
    s.harness().RunSeconds(1.5);
    ASSERT_TRUE(s.Capture("treasure-levelinfo.png"));

    TreasureBoxLevelInfoPopup& popup = *TreasureBoxLevelInfoPopup::Instance();
    EXPECT_TRUE(popup.adCheck->activeSelf());
    EXPECT_TRUE(popup.UfoCheck->activeSelf());
    EXPECT_TRUE(popup.TurtleObjectPlus->activeSelf());
    EXPECT_TRUE(popup.FreeItem3Object->activeSelf());
    EXPECT_EQ(popup.levelText->text, "Treasure Level 3");
    const engine::Rect body = s.RectInWindow(popup.levelText->gameObject()->parent()->parent());
    for (const engine::GameObject* part :
         {popup.trADButton.get(), popup.trMoveButton.get(), popup.trUFOButton.get(), popup.trTuttleButton.get(),
          popup.ClearBallObject[0].get(), popup.NoneClearBallObject[4].get()})
        EXPECT_TRUE(TreasureLevelInfoInside(s.RectInWindow(part), body)) << part->name() << " lies inside the popup";
}

} // namespace
} // namespace sdl_test
