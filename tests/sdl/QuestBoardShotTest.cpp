/*
 * Draws the quest board and then the first-quest intro card over the lobby, checking the popups'
 * state before each picture. The player record is built by hand and installed before the lobby
 * loads; only then is the popup state reset and the board opened. The board is closed and given a
 * second to go before the card is shown.
 */
#include <gtest/gtest.h>

#include "SdlPlayScene.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupManager.h"
#include "economy/LifeManager.h"
#include "lobby/Lobby.h"
#include "lobby/LobbyScene.h"
#include "progression/BunnyQuestPopup.h"
#include "progression/QuestPopup.h"
#include "server/NetworkManager.h"
#include "support/ScriptedNetworkReachability.h"

namespace sdl_test {
namespace {

// Progress is measured against goalNum: 3 of 3 is a finished quest, 24 of 60 a running one and 0
// of 2 one not yet begun.
QuestInfo_Json QuestBoardQuest(std::string qid, std::string text, int goal, int goalNum, int progress, int reward, int amount,
                     int cancelable) {
    QuestInfo_Json q;
    q.qid = std::move(qid);
    q.q_script = std::move(text);
    q.q_goal = goal;
    q.q_goal_num = goalNum;
    q.process_value = progress;
    q.q_reward_1 = reward;
    q.q_reward_1_num = amount;
    q.q_cancelable = cancelable;
    return q;
}

// The quest board over the lobby: a claimable medal quest during the medal buff, a running coin
// quest that can be cancelled, a new quest sliding in, two steps of the extra box lit; then the
// first-quest intro card (kept as quest-board.png and bunny-quest.png in the build folder).
TEST(QuestBoardShot, TheBoardAndTheIntroDraw) {
    testing_support::ScopedNetworkReachability reachability;
    SdlPlayScene s;
    ASSERT_TRUE(s.backend().ok()) << s.backend().error();
    GameGlobalData::CURRENT_SCENE = GameGlobalData::LOBBY_SCENE;
    GameGlobalData::GameMaxLevel = 60;
    UserGameDataContainer record;
    record.userInfo.coin = 120;
    record.userInfo.game_level = 31;
    record.userInfo.pay_count = 1;
    record.questProcessList = std::vector<QuestInfo_Json>{
        QuestBoardQuest("q1", "Clear {0} new levels", 1, 3, 3, 1, 25, 0),
        QuestBoardQuest("q2", "Remove {0} red blocks", 2, 60, 24, 9, 40, 1),
        QuestBoardQuest("q3", "Use the UFO {0} times", 39, 2, 0, 1, 15, 1)};
    QuestBasicInfo_Json basic;
    basic.newQuestRemainTime = 5400.f;
    basic.quest_cancel_able_cnt = 2;
    record.questBasicInfo = basic;
    QuestExtraInfo_Json extra;
    extra.extraGoalNum = 3;
    extra.extraGoalProcess = 2;
    record.questExtraInfo = extra;
    // The record is moved away here, so everything it should hold has to be set above this line.
    GameDataManager::Instance()->gameDataContainer = std::move(record);
    s.harness().LoadScene(Lobby::kSceneName, &LobbyScene::Build);
    s.harness().RunSeconds(0.5);
    // Comes after the lobby's first half second, so the board opens from a cleared popup state.
    POPUP_DEFINE::ResetForTest();
    if (LifeManager* lives = LifeManager::Instance()) lives->isMedalBuff = 1;

    QuestPopup* board = QuestPopup::Instance();
    ASSERT_NE(board, nullptr);
    board->ShowPopup();
    s.harness().RunSeconds(3.5);
    EXPECT_EQ(POPUP_DEFINE::POPUP_STATE(), POPUP_DEFINE::POPUP_QUEST);
    // The indexes follow the order of the quest list: 0 is q1, finished and ready to claim, and 1
    // is q2, unfinished and marked cancelable.
    EXPECT_TRUE(board->ClaimButtonObj[0]->activeSelf());
    EXPECT_TRUE(board->CancelObject[1]->activeSelf());
    EXPECT_TRUE(s.Capture("quest-board.png"));
    board->Close();
    s.harness().RunSeconds(1.0);

    PopupManager::Instance()->Showpopup(POPUP_DEFINE::POPUP_BUNNYQUEST);
    s.harness().RunSeconds(0.3);
    EXPECT_TRUE(BunnyQuestPopup::Instance()->IsOpen());
    EXPECT_TRUE(s.Capture("bunny-quest.png"));
}

} // namespace
} // namespace sdl_test
