// The rankings headless through the real lobby against the game-server double: the lobby's
// ranking button opens popup 12 on the world lists, and the back key closes it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameGlobalData.h"
#include "core/popup/POPUP_DEFINE.h"
#include "social/RankingPopup.h"
#include "support/SceneRun.h"

namespace {

using D = POPUP_DEFINE;

class RankingRunTest : public testing_support::SceneRunTest {};

TEST_F(RankingRunTest, TheLobbysRankingButtonOpensTheWorldListsAndTheBackKeyClosesThem) {
    ASSERT_TRUE(EnterLobbyAs(12));
    ASSERT_TRUE(PumpUntil([] { return D::POPUP_STATE() == 0 && D::IsEmpty(); }));
    ASSERT_TRUE(Press("RankingButton"));
    ASSERT_TRUE(Shown(D::POPUP_RANKING));
    RankingPopup* popup = RankingPopup::Instance();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(PumpUntil([popup] { return popup->IsWorldRankingLoaded() && !popup->IsWaitingForWorldRanking(); }));
    EXPECT_EQ(Sent("get_world_rank"), 3);
    EXPECT_EQ(popup->currentMainState, RankingPopup::MainState::WORLD);
    // The double's three players, then the guest, who is not among them.
    ASSERT_EQ(popup->listWorldLevel.size(), 4u);
    EXPECT_EQ(popup->listWorldLevel.back().hv_uid, accountId);
    EXPECT_EQ(popup->listWorldLevel.back().value, 12);

    h.PressBack();
    ASSERT_TRUE(PumpUntil([popup] { return !popup->IsOpen(); }));
    EXPECT_EQ(D::POPUP_STATE(), 0);
}

} // namespace
