// The quest board in headless runs through the real scenes. Against our game server, a player at
// level 20 is handed the board's first quest ("clear a new level", paid in coins): GO opens the
// current level, the bot clears it, and back in the lobby the board offers the claim, which the
// server pays once. Against the double, a "clear levels" quest paid in medals one clear from done
// (a board the server hands out only after play): the same walk, the medals flying to the lobby's
// medal counter.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/LoopRun.h"
#include "core/GameGlobalData.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/ui/ImageManager.h"
#include "engine/GameObject.h"
#include "engine/Json.h"
#include "engine/UIControls.h"
#include "lobby/Lobby.h"
#include "progression/QuestPopup.h"
#include "progression/QuestRules.h"
#include "server/NetworkManager.h"
#include "support/GameServerDouble.h"
#include "support/SceneRun.h"

namespace {

using D = POPUP_DEFINE;
using G = GameGlobalData;
using testing_support::GameServerDouble;

constexpr int kQuestLevel = 20;
constexpr int kMedalsBefore = 100;
constexpr int kReward = 25;

// Clear up to level 20 (18 + 2): one level cleared of two.
engine::Json ClearLevelsBoard() {
    const engine::Json quest = {{"qid", "clear20"},       {"q_name", "q"},         {"q_script", "Reach level {0}"},
                                {"q_order", 1},           {"q_type", 2},           {"q_goal", 1},
                                {"q_goal_num", 2},        {"process_value", 1},    {"q_limit_level_s", 18},
                                {"q_reward_1", 1},        {"q_reward_1_num", kReward}, {"q_cancelable", 0}};
    return {{"questProcessInfo", engine::Json::array({quest})},
            {"questBasicInfo",
             {{"newQuestRemainTime", 3600.f}, {"quest_status_code", 0}, {"ad_available_cnt", 0},
              {"quest_cancel_able_cnt", 0}}},
            {"questExtraInfo", {{"extraGoalNum", 3}, {"extraGoalProcess", 0}}}};
}

const QuestInfo_Json* BoardQuest() {
    const std::vector<QuestInfo_Json>* quests = NetworkManager::Instance()->questInfoList();
    return quests && !quests->empty() ? &quests->front() : nullptr;
}

class QuestRunTest : public testing_support::GameServerRunTest {};
class QuestRunFaultTest : public testing_support::SceneRunTest {};

TEST_F(QuestRunTest, TheFirstQuestIsDoneByAClearAndItsClaimIsPaidOnce) {
    PlayEasyLevels("b1_2/", 20);
    autoplay::LoopRun* bot = autoplay::LoopRun::Launch(1);
    bot->stallSeconds = 600.0;
    bot->sceneStallSeconds = 600.0;
    ASSERT_TRUE(EnterLobbyAs(kQuestLevel, 100));
    ASSERT_TRUE(CloseUntilQuiet());
    ASSERT_NE(BoardQuest(), nullptr);
    EXPECT_EQ(BoardQuest()->q_goal, 52) << "the board opens with the first quest";
    EXPECT_EQ(BoardQuest()->q_goal_num, 1);
    const std::string qid = BoardQuest()->qid;
    const int reward = BoardQuest()->q_reward_1_num;
    const std::int64_t coins = Account("coin");

    ASSERT_TRUE(Press("QuestButton"));
    ASSERT_TRUE(Shown(D::POPUP_QUEST));
    QuestPopup* board = QuestPopup::Instance();
    ASSERT_NE(board, nullptr);
    EXPECT_TRUE(board->GoButtonObj[0]->activeSelf());
    EXPECT_FALSE(board->ClaimButtonObj[0]->activeSelf());
    EXPECT_EQ(board->GuageInfoText[0]->text, "0/1");

    // GO: the pre-level popup of the level reached; the bot clears it.
    ASSERT_TRUE(Press("GoButton0"));
    ASSERT_TRUE(Shown(D::POPUP_LEVELINFO));
    EXPECT_EQ(G::NowPlayLevel, kQuestLevel);
    ASSERT_TRUE(Press("PlayButton"));
    ASSERT_TRUE(PumpUntil([] { return Playing(); }, 30.0));
    ASSERT_TRUE(PressWhenShown("NextButton", 300.0));
    EXPECT_EQ(bot->decisions(), std::vector<std::string>{"20 clear"});
    ASSERT_TRUE(PumpUntil([] { return InLobby(); }, 60.0));
    EXPECT_EQ(Account("game_level"), kQuestLevel + 1);
    ASSERT_NE(BoardQuest(), nullptr);
    EXPECT_EQ(BoardQuest()->qid, qid);
    EXPECT_EQ(BoardQuest()->process_value, 1) << "the server counted the frontier clear";

    // After the level the board offers the claim; the server pays it once.
    ASSERT_TRUE(CloseUntilShown(D::POPUP_QUEST));
    board = QuestPopup::Instance();
    EXPECT_TRUE(board->ClaimButtonObj[0]->activeSelf());
    EXPECT_EQ(board->GuageInfoText[0]->text, "1/1");
    ASSERT_TRUE(Press("ClaimButton0"));
    ASSERT_TRUE(PumpUntil([this] { return Sent("quest_claim") == 1; }, 10.0));
    ASSERT_TRUE(PumpUntil([this, coins, reward] { return Account("coin") == coins + reward; }, 10.0));
    PumpUntil([] { return false; }, 3.0); // the sequence ends and the board is rebuilt
    EXPECT_EQ(NetworkManager::Instance()->userInfo()->coin, coins + reward);
    EXPECT_NE(BoardQuest() ? BoardQuest()->qid : std::string(), qid) << "the claimed quest has left the board";
    EXPECT_EQ(Sent("quest_claim"), 1);
    EXPECT_EQ(Account("coin"), coins + reward);
}

TEST_F(QuestRunFaultTest, GoLeadsToALevelTheBotClearsAndTheClaimRaisesTheLobbyMedals) {
    PlayEasyLevels("b1_2/", 20);
    autoplay::LoopRun* bot = autoplay::LoopRun::Launch(1);
    bot->stallSeconds = 600.0;
    bot->sceneStallSeconds = 600.0;
    ASSERT_TRUE(EnterLobbyAs(kQuestLevel, [](GameServerDouble::Account& a) {
        a.league_honor_point = kMedalsBefore;
        a.questBoard = ClearLevelsBoard();
    }));
    Lobby* lobby = Lobby::Existing();
    ASSERT_TRUE(PumpUntil([lobby] { return lobby->textHonor->text == std::to_string(kMedalsBefore); }, 5.0));
    EXPECT_EQ(D::GetNowPopupState(), 0) << "a running quest with progress opens nothing at start-up";

    // The quest button opens the board with the quest running: GO, 1/2.
    ASSERT_TRUE(Press("QuestButton"));
    ASSERT_TRUE(Shown(D::POPUP_QUEST));
    QuestPopup* board = QuestPopup::Instance();
    ASSERT_NE(board, nullptr);
    EXPECT_TRUE(board->GoButtonObj[0]->activeSelf());
    EXPECT_FALSE(board->ClaimButtonObj[0]->activeSelf());
    EXPECT_EQ(board->GuageInfoText[0]->text, "1/2");

    // GO: the board closes and the pre-level popup of the level reached opens; the bot clears it.
    ASSERT_TRUE(Press("GoButton0"));
    ASSERT_TRUE(Shown(D::POPUP_LEVELINFO));
    EXPECT_EQ(G::NowPlayLevel, kQuestLevel);
    ASSERT_TRUE(Press("PlayButton"));
    ASSERT_TRUE(PumpUntil([] { return Playing(); }, 30.0));
    // The play scene holds its own image manager: the clear popup's quest row has its goal icon.
    ASSERT_NE(ImageManager::Instance(), nullptr);
    EXPECT_EQ(QuestRules::GoalIcon(*ImageManager::Instance(), 1), "quest_icon_0");
    ASSERT_TRUE(PressWhenShown("NextButton", 300.0));
    EXPECT_EQ(bot->decisions(), std::vector<std::string>{"20 clear"});
    ASSERT_TRUE(PumpUntil([] { return InLobby(); }, 60.0));

    // The clear counted at the double, and its answer to "quest_process" came back complete.
    const GameServerDouble::Account cleared = *server.AccountOf(accountId);
    EXPECT_EQ(cleared.game_level, kQuestLevel + 1);
    ASSERT_FALSE(cleared.results.empty());
    EXPECT_EQ(cleared.results.back().value("quest", engine::Json()),
              engine::Json::array({{{"qid", "clear20"}, {"value", 1}}}));
    ASSERT_NE(BoardQuest(), nullptr);
    EXPECT_EQ(BoardQuest()->process_value, 2);
    lobby = Lobby::Existing();
    EXPECT_TRUE(lobby->questButtonAni->activeSelf()) << "the quest button calls for attention";

    // The lobby's start-up offers the board with the quest to claim.
    ASSERT_TRUE(Shown(D::POPUP_QUEST));
    board = QuestPopup::Instance();
    EXPECT_TRUE(board->ClaimButtonObj[0]->activeSelf());
    EXPECT_EQ(board->GuageInfoText[0]->text, "2/2");
    EXPECT_EQ(lobby->textHonor->text, std::to_string(kMedalsBefore));

    // CLAIM: the double pays once, the medals fly and the counter catches up with the double.
    ASSERT_TRUE(Press("ClaimButton0"));
    ASSERT_TRUE(PumpUntil([this] { return Sent("quest_claim") == 1; }, 10.0));
    const int paid = server.AccountOf(accountId)->league_honor_point;
    EXPECT_EQ(paid, kMedalsBefore + kReward);
    ASSERT_TRUE(PumpUntil([lobby, paid] { return lobby->textHonor->text == std::to_string(paid); }, 5.0));
    EXPECT_EQ(NetworkManager::Instance()->userInfo()->league_honor_point, paid);
    PumpUntil([] { return false; }, 3.0);   // the sequence ends and the board is rebuilt
    EXPECT_FALSE(board->isTween);
    EXPECT_EQ(BoardQuest(), nullptr) << "the claimed quest has left the board";
    EXPECT_EQ(Sent("quest_claim"), 1);
    EXPECT_EQ(server.AccountOf(accountId)->league_honor_point, paid);
}

} // namespace
