// Headless runs through the real scenes against our game server: an owned punch gun,
// unlocked at the level reached, picked from the item bar and fired on a block (one fewer on
// both sides, "item_use" at the server, no move spent); and the options menu opened by its
// button and quit, which reports the level given up (reason 3) and leads back to the lobby.
#include <gtest/gtest.h>

#include <string>

#include "board/IngameMapManager.h"
#include "core/popup/POPUP_DEFINE.h"
#include "engine/Json.h"
#include "server/NetworkManager.h"
#include "session/IngameStateManager.h"
#include "session/ItemUsePopup.h"
#include "support/GameServerDouble.h"
#include "support/SceneRun.h"

namespace {

using D = POPUP_DEFINE;

constexpr int kLevel = 15;
constexpr int kItemsPunchGun = 2;

class ItemsRunTest : public testing_support::GameServerRunTest {
protected:
    // Into level kLevel from its pre-level popup, on an easy layout whose goal is far off, so
    // the level stays in play.
    bool PlayFromLobby(int ownedPunchGuns) {
        PlayEasyLevels("b1_60/", 20);
        if (!EnterLobbyAs(kLevel, 100, {{kItemsPunchGun, ownedPunchGuns}}) || !CloseUntilQuiet()) return false;
        if (!TapLevelBall(kLevel) || !Shown(D::POPUP_LEVELINFO) || !Press("PlayButton")) return false;
        return PumpUntil([] { return Playing(); });
    }
    static int OwnedHere(int iid) {
        for (const MyItem_Json& row : NetworkManager::Instance()->userInfo()->myItemList)
            if (row.iid == iid) return row.item_cnt;
        return -1;
    }
};

TEST_F(ItemsRunTest, AnOwnedPunchGunSmashesABlockAndTheUseReachesTheServer) {
    ASSERT_TRUE(PlayFromLobby(2));
    IngameStateManager* state = IngameStateManager::Instance();
    ASSERT_EQ(OwnedHere(kItemsPunchGun), 2);
    const int moves = state->GetMoveCount();

    ASSERT_TRUE(Press("Item_1"));
    ASSERT_EQ(state->GetSelectedItem(), ITEM_TYPE::PUNCH_GUN);
    ASSERT_TRUE(ItemUsePopup::Instance()->IsOpen());
    ASSERT_TRUE(h.TapWorld(IngameMapManager::CellPosition(4, 4).xy()));
    ASSERT_TRUE(PumpUntil([this] { return Sent("item_use") == 1; }, 10.0));
    ASSERT_TRUE(PumpUntil([this] { return Items(kItemsPunchGun) == 1; }, 5.0));
    PumpUntil([] { return false; }, 2.0); // the board settles
    EXPECT_EQ(OwnedHere(kItemsPunchGun), 1);
    EXPECT_EQ(state->GetMoveCount(), moves) << "an item costs no move";
    EXPECT_EQ(state->GetSelectedItem(), ITEM_TYPE::NONE);
    EXPECT_FALSE(ItemUsePopup::Instance()->IsOpen());
    EXPECT_TRUE(Playing());
}

TEST_F(ItemsRunTest, TheMenuOpenedByItsButtonQuitsToTheLobbyGivingTheLevelUp) {
    ASSERT_TRUE(PlayFromLobby(0));
    ASSERT_TRUE(Press("Bt_Option"));
    ASSERT_TRUE(Shown(D::POPUP_INGAMEOPTION));
    ASSERT_TRUE(Press("QuitButton"));
    ASSERT_TRUE(PumpUntil([] { return InLobby(); }, 30.0));
    ASSERT_TRUE(PumpUntil([this] { return Sent("game_end") == 1; }, 10.0));
    const engine::Json result = ParamsOf("game_end").back();
    EXPECT_EQ(result.value("resultreason", -1), 3);
    EXPECT_EQ(result.value("gid", 0), kLevel);
    EXPECT_EQ(Account("game_level"), kLevel) << "nothing gained by quitting";
}

} // namespace
