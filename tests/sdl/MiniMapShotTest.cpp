/*
 * Checks the stage overview by geometry and the item unlock popup by its effect, both over one
 * loaded lobby. Level records and the player's level are written before the scene loads, and the
 * map is then taken from the lobby itself. The overview is opened, moved to a stage, captured and
 * measured, then hidden before the popup is shown. Each change is followed by simulated time,
 * because the slides and effects need frames to play out.
 */
#include <gtest/gtest.h>

#include "SdlPlayScene.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupManager.h"
#include "lobby/ItemUnLockPopup.h"
#include "lobby/Lobby.h"
#include "lobby/LobbyScene.h"
#include "lobby/MiniMap.h"
#include "lobby/MiniMapSlot.h"
#include "server/NetworkManager.h"

namespace sdl_test {
namespace {

// Zero width means the row was not laid out and counts as outside; shared edges count as inside.
bool MiniMapInside(const engine::Rect& inner, const engine::Rect& outer) {
    return inner.width > 0.f && inner.x >= outer.x && inner.y >= outer.y &&
           inner.x + inner.width <= outer.x + outer.width && inner.y + inner.height <= outer.y + outer.height;
}

// The stage overview open over the lobby, a player on stage 2 of 20 with trophies on stage 1,
// and the item unlock popup of the shuffle (kept in the data folder as minimap.png and
// item-unlock.png for people looking at them).
TEST(MiniMapShot, TheOverviewSlidesInWithItsRowsAndTheItemUnlockPopupDraws) {
    SdlPlayScene s;
    ASSERT_TRUE(s.backend().ok()) << s.backend().error();
    GameGlobalData::GameMaxLevel = 300;
    GameGlobalData::GameMaxStage = 20;
    GameDataManager* data = GameDataManager::Instance();
    data->gameDataContainer = UserGameDataContainer{};
    for (int gid = 1; gid <= 15; ++gid) {
        GameRankList entry;
        entry.gid = gid;
        entry.ranking.emplace_back();
        data->gameDataContainer->gameLevelRankingList.push_back(entry);
        // Level numbers start at 1 and the point list at 0. Level 10 writes 4 at index 9, and
        // level 11 writes 3 at index 10. With 300 levels on 20 stages there are 15 to a stage, so
        // these records fill exactly stage 1.
        data->ADdStarPointToList(gid - 1, gid <= 10 ? 4 : 3);
    }
    NetworkManager::Instance()->userInfo()->game_level = 20;
    s.harness().LoadScene(Lobby::kSceneName, &LobbyScene::Build);
    s.harness().RunSeconds(1.0);
    MiniMap* map = Lobby::Existing()->map.get();
    ASSERT_NE(map, nullptr);
    map->ShowMap(false);
    map->JumpToStage(5);
    s.harness().RunSeconds(1.0);
    ASSERT_TRUE(s.Capture("minimap.png"));
    const engine::Rect panel = s.RectInWindow(map->map.get());
    EXPECT_GT(panel.width, 0.f);
    // One pixel of slack absorbs rounding in the conversion to window coordinates. A panel still
    // sliding in from the right would reach further past the edge.
    EXPECT_LE(panel.x + panel.width, static_cast<float>(SdlPlayScene::kWindowWidth) + 1.f) << "slid fully in";
    for (const auto& slot : map->listSlots) {
        // Only rows up to the stage jumped to are measured; later ones may lie scrolled out of the
        // panel.
        if (slot->stage <= 5) {
            EXPECT_TRUE(MiniMapInside(s.RectInWindow(slot->gameObject()), panel)) << "row " << slot->stage;
        }
    }
    map->HideMap();
    s.harness().RunSeconds(1.0);

    // Set before the popup is requested, since it decides which item the popup presents.
    GameGlobalData::unlockItem = 5;
    PopupManager::Instance()->Showpopup(POPUP_DEFINE::POPUP_ITEMUNLOCK);
    s.harness().RunSeconds(1.5);
    ASSERT_TRUE(s.Capture("item-unlock.png"));
    ItemUnLockPopup* popup = ItemUnLockPopup::Instance();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->effect2->activeSelf());
}

} // namespace
} // namespace sdl_test
