/*
 * Runs the end of a league as one chain over the lobby and then shows the one-clear popup
 * separately. The reward and result popups are both filled by hand first, and only the reward is
 * added to the popup list; claiming it leads to the result. The popup state is asserted before the
 * main captures, so a broken chain stops the test instead of saving a picture of the wrong popup.
 */
#include <gtest/gtest.h>

#include "SdlPlayScene.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/OneClearBoosterInfo.h"
#include "core/popup/POPUP_DEFINE.h"
#include "events/LeagueResultPopup.h"
#include "events/LeagueRewardPopup.h"
#include "events/OneClearPopup.h"
#include "lobby/Lobby.h"
#include "lobby/LobbyScene.h"

namespace sdl_test {
namespace {

using G = GameGlobalData;
using D = POPUP_DEFINE;

// A league's end over the lobby (reward 31 once counted up, result 32 with its effect) and the
// one-clear popup 67 at step 2, drawn offscreen (kept as league-*.png and one-clear-*.png).
TEST(LeagueEndShot, TheRewardResultAndOneClearPopupsDraw) {
    SdlPlayScene s;
    ASSERT_TRUE(s.backend().ok()) << s.backend().error();
    G::CURRENT_SCENE = G::LOBBY_SCENE;
    UserGameDataContainer record;
    record.userInfo.coin = 120;
    record.userInfo.game_level = 45;
    record.userInfo.hv_uid = "u-1";
    record.userInfo.league_honor_point = 1234;
    record.userInfo.myItemList = {MyItem_Json{6, 1}};
    GameDataManager::Instance()->gameDataContainer = std::move(record);
    LocalDataManager::Instance()->SetOneDayOneClearShowFlag();
    // The second and third strings are parallel comma-separated lists: step 3 pairs "8,6,7" with
    // "2,1,1", so item 8 comes twice and items 6 and 7 once. Both lists need the same number of
    // entries.
    G::oneClearInfo.UpdateRewards({{1, "8", "1"}, {2, "8,6", "1,1"}, {3, "8,6,7", "2,1,1"}});
    G::oneClearInfo.UpdateValues(OneClearInfo_Json{2, 90061});
    s.harness().LoadScene(Lobby::kSceneName, &LobbyScene::Build);
    s.harness().RunSeconds(0.5);
    // Drops whatever popups the lobby queued while starting, so the first one shown is the test's
    // own.
    D::ResetForTest();

    LeagueRewardPopup* reward = LeagueRewardPopup::Instance();
    ASSERT_NE(reward, nullptr);
    reward->userRanking = 3;
    reward->coinReward = 95;
    reward->extraRewardType = 6;
    reward->extraRewardNum = 2;
    reward->lastHonorPoint = 1234;
    // Filled before the reward is shown, because the result opens by itself after the claim and
    // leaves no later point to set its values.
    LeagueResultPopup* result = LeagueResultPopup::Instance();
    ASSERT_NE(result, nullptr);
    result->curreuntTier = 1;
    result->nextTier = 2;
    result->upOrDown = 1;
    result->at_level = 31;
    result->earnedCoinCount = 95;
    D::Add(D::POPUP_LEAGUEREWARD);
    s.harness().RunSeconds(2.0);
    ASSERT_EQ(D::POPUP_STATE(), D::POPUP_LEAGUEREWARD);
    EXPECT_TRUE(s.Capture("league-reward.png"));
    reward->ClaimButton();
    // Short enough to catch the claim while it is still running; the longer wait after the capture
    // lets it finish and the result open.
    s.harness().RunSeconds(0.9);
    EXPECT_TRUE(s.Capture("league-reward-claim.png"));
    s.harness().RunSeconds(3.0);

    ASSERT_EQ(D::POPUP_STATE(), D::POPUP_LEAGUERESULT);
    EXPECT_TRUE(s.Capture("league-result.png"));
    result->Close();
    s.harness().RunSeconds(1.0);
    // Starts the one-clear part from an empty popup state, whatever closing the result has left
    // behind.
    D::ResetForTest();

    D::Add(D::POPUP_ONE_CLEAR);
    s.harness().RunSeconds(1.0);
    ASSERT_EQ(D::POPUP_STATE(), D::POPUP_ONE_CLEAR);
    EXPECT_TRUE(s.Capture("one-clear.png"));
}

} // namespace
} // namespace sdl_test
