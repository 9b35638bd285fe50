// The rankings through the real lobby on our game server: a guest's own row names the player by
// the public id every other player's rankings show, never by the account's credential.
#include <gtest/gtest.h>

#include <string>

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
    // Reads the account's public id straight from the server's store, so the expected name is not
    // taken from the screen under test. The result stays empty when no row matches accountId.
    std::string PublicId() const {
        std::string id;
        game->store().Run([&](gameserver::Transaction& tx) {
            if (const auto row = tx.QueryOne("SELECT public_id FROM accounts WHERE hv_uid = ?", {accountId}))
                id = row->Text(0);
        });
        return id;
    }
};

TEST_F(RankingRunTest, AGuestsOwnRowShowsThePublicIdAndNeverTheCredential) {
    ASSERT_TRUE(EnterLobbyAs(20));
    ASSERT_TRUE(CloseUntilQuiet());
    ASSERT_TRUE(Press("RankingButton"));
    ASSERT_TRUE(Shown(D::POPUP_RANKING));
    RankingPopup* popup = RankingPopup::Instance();
    ASSERT_NE(popup, nullptr);
    // Loaded and no longer waiting are both required, so the rows are read after the answer has
    // been handled.
    ASSERT_TRUE(PumpUntil([popup] { return popup->IsWorldRankingLoaded() && !popup->IsWaitingForWorldRanking(); }));
    const std::string publicId = PublicId();
    // Stops on a missing id, which PublicId gives back as an empty string, before it goes into the
    // expected name.
    ASSERT_EQ(publicId.size(), 32u);
    // Counts the matching rows, because the loop below checks nothing and would pass if none
    // carried the player's id.
    int own = 0;
    for (ItemsAllRanking* row : engine::FindObjectsOfType<ItemsAllRanking>(true)) {
        if (row->hv_uid != accountId) continue;
        ++own;
        // Both name labels of the row are checked, the world one and the friends one.
        for (const engine::Ref<engine::Text>& name : {row->txtName_world, row->txtName_friends}) {
            ASSERT_NE(name.get(), nullptr);
            EXPECT_EQ(name->text, "Tessik " + publicId);
            EXPECT_EQ(name->text.find(accountId), std::string::npos) << "the credential on screen";
        }
    }
    EXPECT_GE(own, 1) << "the player's row, in the list or on the rank bar";
}

} // namespace
