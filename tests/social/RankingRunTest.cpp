// The rankings headless through the real lobby against our game server: the lobby's ranking
// button opens popup 12 on the world lists (the server's accounts among its ranking bots), and
// the back key closes it; a guest's own row names the player by the public id every other
// player's rankings show, never by the account's credential.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameGlobalData.h"
#include "core/popup/POPUP_DEFINE.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Renderers.h"
#include "gameserver/GameServer.h"
#include "gameserver/Store.h"
#include "social/RankingPopup.h"
#include "social/ViewRankingTab.h"
#include "support/SceneRun.h"

namespace {

using D = POPUP_DEFINE;

class RankingRunTest : public testing_support::GameServerRunTest {
protected:
    std::string PublicId() const {
        std::string id;
        game->store().Run([&](gameserver::Transaction& tx) {
            if (const auto row = tx.QueryOne("SELECT public_id FROM accounts WHERE hv_uid = ?", {accountId}))
                id = row->Text(0);
        });
        return id;
    }
    // From the quiet lobby, the ranking button's popup with its world lists loaded.
    bool OpenWorldRanking() {
        if (!CloseUntilQuiet() || !Press("RankingButton") || !Shown(D::POPUP_RANKING)) return false;
        RankingPopup* popup = RankingPopup::Instance();
        return popup &&
               PumpUntil([popup] { return popup->IsWorldRankingLoaded() && !popup->IsWaitingForWorldRanking(); });
    }
};

TEST_F(RankingRunTest, TheLobbysRankingButtonOpensTheWorldListsAndTheBackKeyClosesThem) {
    ASSERT_TRUE(EnterLobbyAs(12));
    ASSERT_TRUE(OpenWorldRanking());
    RankingPopup* popup = RankingPopup::Instance();
    EXPECT_EQ(Sent("get_world_rank"), 3);
    EXPECT_EQ(popup->currentMainState, RankingPopup::MainState::WORLD);
    // The shipped bots by level with the player among them: six above level 12, one below.
    ASSERT_EQ(popup->listWorldLevel.size(), 8u);
    for (std::size_t i = 1; i < popup->listWorldLevel.size(); ++i)
        EXPECT_GE(popup->listWorldLevel[i - 1].value, popup->listWorldLevel[i].value) << i;
    int mine = 0;
    for (const auto& row : popup->listWorldLevel)
        if (row.hv_uid == accountId) {
            ++mine;
            EXPECT_EQ(row.value, 12);
            EXPECT_EQ(row.rank, 7);
        }
    EXPECT_EQ(mine, 1) << "the player's own row once, under the id only the player is told";
    EXPECT_EQ(popup->MyWorldRank(RankingPopup::SubState::LEVEL), 7);

    h.PressBack();
    ASSERT_TRUE(PumpUntil([popup] { return !popup->IsOpen(); }));
    EXPECT_EQ(D::POPUP_STATE(), 0);
}

TEST_F(RankingRunTest, AGuestsOwnRowShowsThePublicIdAndNeverTheCredential) {
    ASSERT_TRUE(EnterLobbyAs(20));
    ASSERT_TRUE(OpenWorldRanking());
    const std::string publicId = PublicId();
    ASSERT_EQ(publicId.size(), 32u);
    int own = 0;
    for (ItemsAllRanking* row : engine::FindObjectsOfType<ItemsAllRanking>(true)) {
        if (row->hv_uid != accountId) continue;
        ++own;
        for (const engine::Ref<engine::Text>& name : {row->txtName_world, row->txtName_friends}) {
            ASSERT_NE(name.get(), nullptr);
            EXPECT_EQ(name->text, "Tessik " + publicId);
            EXPECT_EQ(name->text.find(accountId), std::string::npos) << "the credential on screen";
        }
    }
    EXPECT_GE(own, 1) << "the player's row, in the list or on the rank bar";
}

} // namespace
