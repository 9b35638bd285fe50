// The quest board drawn offscreen in a run through the real scenes against the game-server
// double: a returning player at level 20 with a quest to claim comes from the title into the
// lobby, whose start-up opens the board (kept as quest-run-board.png in the build folder);
// after the claim the lobby's medal counter shows the double's amount (quest-run-claimed.png).
#include <gtest/gtest.h>

#include "SceneRunShot.h"
#include "core/popup/POPUP_DEFINE.h"
#include "engine/Json.h"
#include "lobby/Lobby.h"
#include "progression/QuestPopup.h"
#include "support/GameServerDouble.h"

namespace sdl_test {
namespace {

using D = POPUP_DEFINE;
using testing_support::GameServerDouble;

class QuestRunShot : public SceneRunShot {};

TEST_F(QuestRunShot, TheBoardOffersTheClaimAndTheCounterRises) {
    const engine::Json quest = {{"qid", "clear20"},    {"q_script", "Reach level {0}"}, {"q_order", 1},
                                {"q_type", 2},         {"q_goal", 1},                    {"q_goal_num", 2},
                                {"process_value", 2},  {"q_limit_level_s", 18},          {"q_reward_1", 1},
                                {"q_reward_1_num", 25}, {"q_cancelable", 0}};
    ASSERT_TRUE(EnterLobbyAs(20, [&quest](GameServerDouble::Account& a) {
        a.league_honor_point = 100;
        a.questBoard = engine::Json{
            {"questProcessInfo", engine::Json::array({quest})},
            {"questBasicInfo", {{"newQuestRemainTime", 3600.f}, {"quest_status_code", 0}}},
            {"questExtraInfo", {{"extraGoalNum", 3}, {"extraGoalProcess", 1}}}};
    }));
    ASSERT_TRUE(Shown(D::POPUP_QUEST));
    QuestPopup* board = QuestPopup::Instance();
    ASSERT_TRUE(board->ClaimButtonObj[0]->activeSelf());
    EXPECT_TRUE(Capture("quest-run-board.png"));

    ASSERT_TRUE(Press("ClaimButton0"));
    Lobby* lobby = Lobby::Existing();
    ASSERT_TRUE(PumpUntil([lobby] { return lobby->textHonor->text == "125"; }, 5.0));
    PumpUntil([] { return false; }, 2.0);
    EXPECT_EQ(server.AccountOf(accountId)->league_honor_point, 125);
    EXPECT_TRUE(Capture("quest-run-claimed.png"));
}

} // namespace
} // namespace sdl_test
