/*
 * Walks the daily mission popup from its first showing through a claimed gift to its closing, then
 * shows the info popup. The mission state is written straight into the STMManger instance, and the
 * claim's answer is a direct call on the popup, so the test sets up no server. The order of show,
 * result, open, continue and close matters, and the simulated seconds between the calls give each
 * stage time to play out.
 */
#include <gtest/gtest.h>

#include "SdlPlayScene.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/popup/POPUP_DEFINE.h"
#include "lobby/Lobby.h"
#include "lobby/LobbyScene.h"
#include "progression/DailyMissionInfoPopup.h"
#include "progression/DailyMissionPopup.h"
#include "progression/STMManger.h"

namespace sdl_test {
namespace {

// Popup 93 over the lobby with one gift given, then its reward panel after a second claim, and
// popup 92, drawn offscreen (kept as daily-mission-*.png for people looking at them).
TEST(DailyMissionShot, TheMissionPopupItsRewardPanelAndTheInfoPopupDraw) {
    SdlPlayScene s;
    ASSERT_TRUE(s.backend().ok()) << s.backend().error();
    GameGlobalData::CURRENT_SCENE = GameGlobalData::LOBBY_SCENE;
    UserGameDataContainer record;
    record.userInfo.coin = 120;
    record.userInfo.game_level = 31;
    record.userInfo.myItemList = {MyItem_Json{2, 0}, MyItem_Json{3, 0}};
    GameDataManager::Instance()->gameDataContainer = std::move(record);
    s.harness().LoadScene(Lobby::kSceneName, &LobbyScene::Build);
    s.harness().RunSeconds(0.5);

    STMManger* stm = STMManger::Instance();
    ASSERT_NE(stm, nullptr);
    // 29 stands in both lists, which makes it the gift already given; 31 equals the record's
    // game_level and 35 lies beyond it.
    stm->data.listGID = {29, 31, 35};
    stm->data.ListRewardedGID = {29};
    stm->feeling = STMManger::MirelStatus::BORING;
    // One second short of a day, 23 * 3600 + 59 * 60 + 59, so every part of the countdown has two
    // digits to draw.
    stm->data.remainTime = 86399;
    STMManger::STMRewardInfo first;
    first.step = 1;
    first.rewards.emplace_back(2, 1);
    STMManger::STMRewardInfo second;
    second.step = 2;
    // Step 2 holds three rewards where step 1 holds one, so the panel after the second claim has
    // several to lay out.
    second.rewards = {{2, 2}, {3, 1}, {10, 1800}};
    stm->data.listRewardInfo = {first, second};

    DailyMissionPopup* popup = DailyMissionPopup::Instance();
    ASSERT_NE(popup, nullptr);
    popup->ShowPopup(false);
    s.harness().RunSeconds(1.0);
    EXPECT_EQ(POPUP_DEFINE::POPUP_STATE(), POPUP_DEFINE::POPUP_DAILYMISSION);
    EXPECT_TRUE(s.Capture("daily-mission-popup.png"));

    // The second gift's claim answered: the sequence runs up to the reward panel.
    popup->OnSetRewardResult(true);
    s.harness().RunSeconds(3.0);
    // Fatal, because the open and continue calls below make sense only once the panel is up.
    ASSERT_TRUE(popup->goReward->activeInHierarchy());
    EXPECT_TRUE(s.Capture("daily-mission-reward.png"));
    popup->OnClickRewardOpen();
    s.harness().RunSeconds(2.6);
    EXPECT_TRUE(s.Capture("daily-mission-reward-open.png"));
    popup->OnClickRewardContinue();
    s.harness().RunSeconds(0.5);
    popup->ClosePopup();
    s.harness().RunSeconds(1.0);

    DailyMissionInfoPopup* info = DailyMissionInfoPopup::Instance();
    ASSERT_NE(info, nullptr);
    info->mirelStatus = 2;
    info->isFirstInform = true;
    info->ShowPopup(nullptr);
    s.harness().RunSeconds(1.0);
    EXPECT_TRUE(s.Capture("daily-mission-info.png"));
}

} // namespace
} // namespace sdl_test
