// A level failed with quest progress, headless through the real scenes against the
// game-server double: the last move pops a group a quest counts, the continue offer (16) and
// the video offer (98) are left, the quest warning (37) shows the progress, giving up opens
// the fail popup (21) and the double receives the failure once.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "board/BlockBase.h"
#include "board/IngameMapManager.h"
#include "core/GameGlobalData.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupManager.h"
#include "lobby/Lobby.h"
#include "progression/QuestPopup.h"
#include "server/NetworkManager.h"
#include "session/IngameStateManager.h"
#include "session/QuestContinuePopup.h"
#include "support/GameServerDouble.h"
#include "support/SceneRun.h"

namespace {

using D = POPUP_DEFINE;
using testing_support::GameServerDouble;

constexpr int kLossWarningLevel = 20;

class LossWarningRunTest : public testing_support::SceneRunTest {
protected:
    // Taps the first block with a same-coloured neighbour to its right or above.
    bool TapAPair() {
        const IngameMapManager* map = IngameMapManager::Instance();
        if (!map) return false;
        for (int y = 0; y < IngameMapManager::kBoardSize; ++y)
            for (int x = 0; x < IngameMapManager::kBoardSize; ++x) {
                const BlockBase* block = map->GetBlock(x, y);
                if (!block) continue;
                const BlockBase* right = x + 1 < IngameMapManager::kBoardSize ? map->GetBlock(x + 1, y) : nullptr;
                const BlockBase* up = y + 1 < IngameMapManager::kBoardSize ? map->GetBlock(x, y + 1) : nullptr;
                if ((right && right->GetColor() == block->GetColor()) || (up && up->GetColor() == block->GetColor()))
                    return h.TapWorld(IngameMapManager::CellPosition(x, y).xy());
            }
        return false;
    }
};

TEST_F(LossWarningRunTest, ALevelFailedWithQuestProgressWarnsThenFails) {
    // Quests on the three colours of the easy layout: whatever pair is popped counts.
    engine::Json quests = engine::Json::array();
    for (int goal : {2, 3, 4})
        quests.push_back({{"qid", "q" + std::to_string(goal)}, {"q_order", goal - 1}, {"q_goal", goal},
                          {"q_goal_num", 500}, {"q_activation", 1}});
    server.SetGameData("questProcessList", quests);
    PlayEasyLevels("b1_200/", 1);
    ASSERT_TRUE(EnterLobbyAs(kLossWarningLevel, [](GameServerDouble::Account& a) { a.coin = 1000; }));
    // The quest board announces its quests at start-up: it is closed for the pre-level popup.
    PumpUntil([] {
        if (D::GetNowPopupState() == D::POPUP_QUEST && !QuestPopup::Instance()->isTween)
            PopupManager::Instance()->ClosePopup(D::POPUP_QUEST);
        return D::GetNowPopupState() == D::POPUP_LEVELINFO;
    }, 10.0);
    if (!Shown(D::POPUP_LEVELINFO)) {
        D::Clear();
        Lobby::Existing()->GameStart(kLossWarningLevel, false, false);
        ASSERT_TRUE(Shown(D::POPUP_LEVELINFO));
    }
    ASSERT_TRUE(Press("PlayButton"));
    ASSERT_TRUE(PumpUntil([] { return Playing(); }));
    ASSERT_NE(NetworkManager::Instance()->questInfoList(), nullptr);
    ASSERT_EQ(NetworkManager::Instance()->questInfoList()->size(), 3u);

    // The only move pops a pair: out of moves, the continue offer.
    ASSERT_TRUE(TapAPair());
    ASSERT_TRUE(Shown(D::POPUP_CONTINUE));
    ASSERT_TRUE(Press("CloseButton"));
    ASSERT_TRUE(Shown(D::POPUP_CONTINUE_3MOVE_AD));
    ASSERT_TRUE(Press("CloseButton"));

    ASSERT_TRUE(Shown(D::POPUP_QUESTCONINUE));
    QuestContinuePopup* warning = QuestContinuePopup::Instance();
    EXPECT_EQ(warning->continueType, ContinueType::GAME_FAIL);
    ASSERT_TRUE(warning->aryQuestSlot[0]->activeInHierarchy()) << "the popped pair's quest progress";
    EXPECT_GE(std::stoi(warning->aryTxtQuestNum[0]->text), 2);
    EXPECT_TRUE(warning->goContinueButton->activeInHierarchy());
    EXPECT_EQ(Sent("game_end"), 0) << "nothing decided yet";

    ASSERT_TRUE(Press("GiveUpButton"));
    ASSERT_TRUE(Shown(D::POPUP_LEVELFAIL));
    ASSERT_TRUE(PumpUntil([this] { return Sent("game_end") == 1; }));
    const std::optional<GameServerDouble::Account> account = server.AccountOf(accountId);
    ASSERT_TRUE(account.has_value());
    ASSERT_EQ(account->results.size(), 1u);
    EXPECT_EQ(account->results[0].value("resultreason", -1), 1);
    EXPECT_EQ(account->results[0].value("gid", -1), kLossWarningLevel);
    PumpUntil([] { return false; }, 2.0);
    EXPECT_EQ(Sent("game_end"), 1) << "the failure is reported once";
}

} // namespace
