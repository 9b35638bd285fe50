// The two loss warnings over a level out of moves, drawn offscreen (kept as
// loss-warning-quest.png and loss-warning-streak.png for people looking at them): the quest
// warning with two quests' progress, the medals of the trophy and the streak step, then the
// streak warning of the options menu's quit with its keep-going button.
#include <gtest/gtest.h>

#include <algorithm>

#include "SdlPlayScene.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/ui/ImageManager.h"
#include "session/IngameStateManager.h"
#include "session/PartyTimeContinuePopup.h"
#include "session/QuestContinuePopup.h"

using namespace sdl_test;

namespace {

int LossWarningPairs(int x, int y) { return (x / 2 + 2 * y) % 6; }

bool LossWarningInside(const engine::Rect& inner) {
    return inner.width > 0 && inner.x >= 0 && inner.y >= 0 && inner.x + inner.width <= SdlPlayScene::kWindowWidth &&
           inner.y + inner.height <= SdlPlayScene::kWindowHeight;
}

QuestInfo_Json Quest(int goal) {
    QuestInfo_Json quest;
    quest.q_goal = goal;
    quest.q_goal_num = 50;
    return quest;
}

TEST(LossWarningShot, TheQuestWarningThenTheStreakWarningOfAQuit) {
    SdlPlayScene s;
    ASSERT_TRUE(s.backend().ok()) << s.backend().error();
    ASSERT_TRUE(s.Start(FullBoardLevel(30, LossWarningPairs, 20)));
    UserGameDataContainer& record = *GameDataManager::GameData();
    record.userInfo.game_level = 30;
    record.userInfo.coin = 500;
    ItemList_Json moves;
    moves.iid = 1;
    moves.bundle_1_price = 90;
    record.itemList = {moves};
    record.questProcessList = std::vector<QuestInfo_Json>{Quest(2), Quest(10), Quest(3)};
    LeagueHonorInfo_Json bronze;
    bronze.clear_type = 1;
    bronze.honor_point = 4;
    record.leagueHonorPointInfo = {bronze};
    GameGlobalData::quest_red_block_remove = 12;
    GameGlobalData::quest_tnt_create = 1;
    GameGlobalData::oneClearInfo.remainTime = 600;
    GameGlobalData::oneClearInfo.startLevel = 1;
    GameGlobalData::oneClearInfo.step = 2;

    IngameStateManager& state = *IngameStateManager::Instance();
    state.score = state.goalScore[0] + 100; // the first trophy
    // Quest pictures by the block placeholders' names (the game's own tables are filled with
    // the quest art).
    ImageManager* images = ImageManager::Instance();
    images->NormalBlock.clear();
    // Entry 0 is no colour; goal kinds 2 to 7 (red to purple) take entries 1 to 6.
    for (int entry = 0; entry < 8; ++entry)
        images->NormalBlock.push_back("GenericBlock_" + std::to_string(4 * std::max(0, entry - 1)));
    images->questIconImage.clear();
    for (int i = 0; i < 40; ++i) images->questIconImage.push_back(i == 3 ? "TNTBlock_0" : "quest_icon_" + std::to_string(i));
    state.moveCount = 0;
    state.gameState = IngameStateManager::GAME_STATE::FAIL;
    QuestContinuePopup* quest = QuestContinuePopup::Instance();
    quest->SetQuestContinueType(ContinueType::GAME_FAIL);
    POPUP_DEFINE::Add(POPUP_DEFINE::POPUP_QUESTCONINUE);
    s.harness().RunSeconds(1.0);
    ASSERT_EQ(POPUP_DEFINE::GetNowPopupState(), POPUP_DEFINE::POPUP_QUESTCONINUE);
    ASSERT_TRUE(s.Capture("loss-warning-quest.png"));
    EXPECT_TRUE(quest->aryHorizontalLayout[1]->activeInHierarchy());
    EXPECT_TRUE(quest->aryHorizontalLayout[2]->activeInHierarchy());
    EXPECT_EQ(quest->txtQuestReard->text, "4");
    EXPECT_TRUE(LossWarningInside(s.RectInWindow(quest->goContinueButton.get()))) << "the coin continue is on screen";
    EXPECT_TRUE(state.CoinUI->activeInHierarchy());

    quest->Close2();
    s.harness().RunSeconds(1.0);
    PartyTimeContinuePopup* streak = PartyTimeContinuePopup::Instance();
    streak->SetQuestContinueType(ContinueType::QUIT);
    POPUP_DEFINE::Add(POPUP_DEFINE::POPUP_PARTYTIME_CONTINUE);
    s.harness().RunSeconds(1.0);
    ASSERT_EQ(POPUP_DEFINE::GetNowPopupState(), POPUP_DEFINE::POPUP_PARTYTIME_CONTINUE);
    ASSERT_TRUE(s.Capture("loss-warning-streak.png"));
    EXPECT_TRUE(streak->aryBoosterStep[1]->activeInHierarchy());
    EXPECT_TRUE(LossWarningInside(s.RectInWindow(streak->goKeepButton.get()))) << "keep going is on screen";
    GameGlobalData::ResetForTest();
}

} // namespace
