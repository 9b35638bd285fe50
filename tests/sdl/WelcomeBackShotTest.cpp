/*
 * Opens the welcome-back popups and the coin sale one after another over a single loaded lobby and
 * captures a picture of each. The player record and the seven-day series are filled in first, and
 * the lobby is then built on top of them. From there each popup goes through the same round: clear
 * the popup state, show it, let its opening play, check which id is current, capture, close. The
 * rounds share the popup state and the singletons, so a popup has to be closed before the next one
 * is shown.
 */
#include <gtest/gtest.h>

#include "SdlPlayScene.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupManager.h"
#include "engine/Templates.h"
#include "events/CoinSaleInfoPopup.h"
#include "events/MothersDayWelcomePopup.h"
#include "events/WelcomeBackOver7DaysInformPopup.h"
#include "events/WelcomeBackOver7DaysRewardPopup.h"
#include "events/WelcomeBackPopup.h"
#include "lobby/Lobby.h"
#include "lobby/LobbyScene.h"
#include "server/NetworkManager.h"

namespace sdl_test {
namespace {

using D = POPUP_DEFINE;

// Builds one day's row of the series from (reward id, amount) pairs, in the order given.
// RewardInfo has seven numbered field pairs and no list, so a day can carry at most seven rewards;
// slots beyond the pairs given keep their defaults.
RewardInfo Day(int day, std::initializer_list<std::pair<int, int>> rewards) {
    RewardInfo row;
    row.days = day;
    // Pointers to the fields let the loop treat the numbered members as an array: for {{2, 1}, {3,
    // 2}} it sets reward_1 = 2 with reward_1_num = 1, then reward_2 = 3 with reward_2_num = 2.
    int* slots[][2] = {{&row.reward_1, &row.reward_1_num}, {&row.reward_2, &row.reward_2_num},
                       {&row.reward_3, &row.reward_3_num}, {&row.reward_4, &row.reward_4_num},
                       {&row.reward_5, &row.reward_5_num}, {&row.reward_6, &row.reward_6_num},
                       {&row.reward_7, &row.reward_7_num}};
    int i = 0;
    for (const auto& [id, amount] : rewards) {
        *slots[i][0] = id;
        *slots[i][1] = amount;
        ++i;
    }
    return row;
}

// Empties the popup bookkeeping and sets the current id to 0 before showing, so the id a caller
// reads afterwards was set by this popup and not left by the one before. The 0.8 seconds let the
// opening play before the capture.
void ShowAlone(SdlPlayScene& s, int popupID) {
    D::Clear();
    D::POPUP_STATE(0);
    PopupManager::Instance()->Showpopup(popupID);
    s.harness().RunSeconds(0.8);
}

// The welcome-back popups and the coin sale over the lobby: the 4-6-day reward
// (welcome-back.png), today's 7-day box closed and open (welcome-back-box.png,
// welcome-back-box-open.png), the series overview after day 1 (welcome-back-series.png) and
// the seasonal welcome (seasonal-welcome.png) and the coin sale's announcement (coin-sale.png).
TEST(WelcomeBackShot, TheWelcomeBackPopupsAndTheCoinSale) {
    SdlPlayScene s;
    ASSERT_TRUE(s.backend().ok()) << s.backend().error();
    GameGlobalData::CURRENT_SCENE = GameGlobalData::LOBBY_SCENE;
    UserGameDataContainer record;
    record.userInfo.game_level = 40;
    record.welcomeback.sid = 7;
    record.welcomeback.remain_time = 86'400;
    record.welcomeback.reward_1 = 17;
    record.welcomeback.reward_1_num = 3600;
    record.welcomeback.reward_2 = 10;
    record.welcomeback.reward_2_num = 1800;
    record.coinSaleInfo.content_value = "50";
    record.coinSaleInfo.remain_time = 360'000;
    // The record has to be in place before the lobby is loaded and before a popup opens.
    GameDataManager::Instance()->gameDataContainer = std::move(record);
    WelcomebackRewardInfo series;
    series.days_num = 1;
    series.can_receive = 1;
    series.remain_time = 86'400;
    // Day 1 uses all seven reward slots, the fullest row possible, while days 2 and 3 have five,
    // so the pictures show both a full and a partly filled day.
    series.rewardInfo = {Day(1, {{2, 1}, {3, 2}, {9, 600}, {10, 1800}, {16, 3600}, {17, 900}, {23, 1200}}),
                         Day(2, {{2, 2}, {3, 1}, {4, 1}, {5, 1}, {10, 3600}}),
                         Day(3, {{2, 3}, {3, 3}, {4, 3}, {5, 3}, {15, 3}})};
    NetworkManager::Instance()->welcomebackOver7DaysRewardInfo = series;
    s.harness().LoadScene(Lobby::kSceneName, &LobbyScene::Build);
    s.harness().RunSeconds(0.5);

    ShowAlone(s, D::POPUP_WELCOMEBACK);
    EXPECT_EQ(D::POPUP_STATE(), D::POPUP_WELCOMEBACK);
    EXPECT_TRUE(s.Capture("welcome-back.png"));
    // Calls the end of the closing animation directly, so the popup finishes closing without
    // frames being run for it.
    WelcomeBackPopup::Instance()->OnCloseTweenCompleted();

    ShowAlone(s, D::POPUP_WELCOMEBACK_OVER7DAYS_REWARD);
    EXPECT_EQ(D::POPUP_STATE(), D::POPUP_WELCOMEBACK_OVER7DAYS_REWARD);
    EXPECT_TRUE(s.Capture("welcome-back-box.png"));
    WelcomeBackOver7DaysRewardPopup::Instance()->OnTapToOpenClick();
    // The box needs longer than a plain popup: its opening has to play out before the second
    // picture.
    s.harness().RunSeconds(2.5);
    EXPECT_TRUE(s.Capture("welcome-back-box-open.png"));
    WelcomeBackOver7DaysRewardPopup::Instance()->OnCloseTweenCompleted();

    // Set before the popup is shown. The extra 1.5 seconds after ShowAlone bring the total to 2.3
    // before the capture.
    GameGlobalData::showWelcomebackCompleteFX = true;
    ShowAlone(s, D::POPUP_WELCOMEBACK_OVER7DAYS_INFORM);
    s.harness().RunSeconds(1.5);
    EXPECT_EQ(D::POPUP_STATE(), D::POPUP_WELCOMEBACK_OVER7DAYS_INFORM);
    EXPECT_TRUE(s.Capture("welcome-back-series.png"));
    WelcomeBackOver7DaysInformPopup::Instance()->OnCloseTweenCompleted();

    // The seasonal welcome has no id of its own yet: it opens straight, in 65's place.
    engine::Templates::Register("MothersDayWelcomePopup", &MothersDayWelcomePopup::BuildTemplate);
    NetworkManager::Instance()->welcomeback()->reward_1 = 9;
    NetworkManager::Instance()->welcomeback()->reward_1_num = 250;
    // The same steps as ShowAlone, written out because this popup is opened through its own
    // instance and not by an id given to PopupManager.
    D::Clear();
    D::POPUP_STATE(0);
    MothersDayWelcomePopup::Instance()->ShowPopup();
    s.harness().RunSeconds(0.8);
    EXPECT_EQ(D::POPUP_STATE(), D::POPUP_WELCOMEBACK);
    EXPECT_TRUE(s.Capture("seasonal-welcome.png"));
    // This one is closed the ordinary way, so frames have to run for the closing to finish before
    // the coin sale is shown.
    MothersDayWelcomePopup::Instance()->Close();
    s.harness().RunSeconds(0.8);

    ShowAlone(s, D::POPUP_COINSALEINFO);
    EXPECT_EQ(D::POPUP_STATE(), D::POPUP_COINSALEINFO);
    EXPECT_TRUE(s.Capture("coin-sale.png"));
}

} // namespace
} // namespace sdl_test
