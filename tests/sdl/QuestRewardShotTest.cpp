#include <gtest/gtest.h>

#include "SdlPlayScene.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/popup/POPUP_DEFINE.h"
#include "lobby/Lobby.h"
#include "lobby/LobbyScene.h"
#include "progression/QeustMoreRewardPopup.h"
#include "progression/QuestPopup.h"
#include "server/NetworkManager.h"

namespace sdl_test {
namespace {

// The double-reward offer over the lobby for a quest of 30 medals (kept as quest_double_offer.png).
TEST(QuestRewardShot, TheDoubleOfferShowsTheMedalsAndTheirDouble) {
    SdlPlayScene s;
    ASSERT_TRUE(s.backend().ok()) << s.backend().error();
    GameGlobalData::GameMaxLevel = 60;
    GameDataManager::Instance()->gameDataContainer = UserGameDataContainer{};
    UserInfo_Jons& user = *NetworkManager::Instance()->userInfo();
    user.hv_uid = "u-1";
    user.game_level = 40;
    user.league_honor_point = 120;
    s.harness().LoadScene(Lobby::kSceneName, &LobbyScene::Build);
    s.harness().RunSeconds(1.0);
    POPUP_DEFINE::ResetForTest();

    QuestInfo_Json quest;
    quest.qid = "m1";
    quest.q_reward_1 = 1;
    quest.q_reward_1_num = 30;
    QeustMoreRewardPopup* popup = QeustMoreRewardPopup::Instance();
    ASSERT_NE(popup, nullptr);
    popup->ShowPopup(quest);
    s.harness().RunSeconds(1.0);
    ASSERT_TRUE(s.Capture("quest_double_offer.png"));
    EXPECT_EQ(POPUP_DEFINE::POPUP_STATE(), POPUP_DEFINE::POPUP_QUESTREWARDMORE);
    EXPECT_EQ(popup->afterMedalText->text, "60");
}

// A medal claim mid-flight: the board open over the lobby, the claim's medals on their way to
// the medal counter, which still shows the old amount (kept as quest_claim_flight.png).
TEST(QuestRewardShot, TheClaimsMedalsFlyToTheCounter) {
    SdlPlayScene s;
    ASSERT_TRUE(s.backend().ok()) << s.backend().error();
    GameGlobalData::GameMaxLevel = 60;
    GameDataManager::Instance()->gameDataContainer = UserGameDataContainer{};
    UserInfo_Jons& user = *NetworkManager::Instance()->userInfo();
    user.hv_uid = "u-1";
    user.game_level = 40;
    user.league_honor_point = 100;
    s.harness().LoadScene(Lobby::kSceneName, &LobbyScene::Build);
    s.harness().RunSeconds(1.0);
    POPUP_DEFINE::ResetForTest();
    QuestPopup* board = QuestPopup::Instance();
    ASSERT_NE(board, nullptr);
    board->ShowPopup();
    s.harness().RunSeconds(1.0);
    // The reply has raised the record by 150 medals; the sequence takes them back until they land.
    board->currentIdx = 0;
    board->isCoinReward = false;
    board->honorPoint = 100;
    board->coinPoint = user.coin;
    user.league_honor_point = 250;
    board->showClaimAnimation();
    s.harness().RunSeconds(0.35);
    ASSERT_TRUE(s.Capture("quest_claim_flight.png"));
    EXPECT_EQ(Lobby::Existing()->textHonor->text, "100");
    s.harness().RunSeconds(2.0);
    ASSERT_TRUE(s.Capture("quest_claim_landed.png"));
    EXPECT_EQ(Lobby::Existing()->textHonor->text, "250");
}

} // namespace
} // namespace sdl_test
