// The two continue offers over a level out of moves, drawn offscreen (kept as
// continue-offer.png and continue-ad.png for people looking at them): the coin continue
// with its price and the missing goals, then the video offer of a hard level with its
// speech bubble.
#include <gtest/gtest.h>

#include "SdlPlayScene.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/popup/POPUP_DEFINE.h"
#include "session/ComtinuePopup.h"
#include "session/ContinueADPopup.h"
#include "session/IngameStateManager.h"

using namespace sdl_test;

namespace {

int Pairs(int x, int y) { return (x / 2 + 2 * y) % 6; }

bool Inside(const engine::Rect& inner) {
    return inner.width > 0 && inner.x >= 0 && inner.y >= 0 && inner.x + inner.width <= SdlPlayScene::kWindowWidth &&
           inner.y + inner.height <= SdlPlayScene::kWindowHeight;
}

TEST(ContinueShot, TheCoinOfferThenTheVideoOfferOfAHardLevel) {
    SdlPlayScene s;
    ASSERT_TRUE(s.backend().ok()) << s.backend().error();
    ASSERT_TRUE(s.Start(FullBoardLevel(30, Pairs, 20)));
    UserGameDataContainer& record = *GameDataManager::GameData();
    record.userInfo.game_level = 30;
    record.userInfo.coin = 500;
    record.userInfo.move_once_received = 1;
    ItemList_Json moves;
    moves.iid = 1;
    moves.bundle_1_price = 90;
    record.itemList = {moves};

    IngameStateManager& state = *IngameStateManager::Instance();
    state.moveCount = 0;
    state.GameContinue();
    s.harness().RunSeconds(1.6);
    ComtinuePopup* offer = ComtinuePopup::Instance();
    ASSERT_EQ(POPUP_DEFINE::GetNowPopupState(), POPUP_DEFINE::POPUP_CONTINUE);
    ASSERT_TRUE(s.Capture("continue-offer.png"));
    EXPECT_TRUE(offer->NormalButton->activeInHierarchy());
    EXPECT_TRUE(Inside(s.RectInWindow(offer->NormalButton.get()))) << "the coin button is on screen";
    EXPECT_EQ(offer->coinText->text, "90");

    GameGlobalData::SetHardLevelLoaderType(HardLevelLoaderType::ENTERING);
    offer->Close();
    s.harness().RunSeconds(1.6);
    ASSERT_EQ(POPUP_DEFINE::GetNowPopupState(), POPUP_DEFINE::POPUP_CONTINUE_3MOVE_AD);
    ContinueADPopup* video = ContinueADPopup::Instance();
    ASSERT_TRUE(s.Capture("continue-ad.png"));
    EXPECT_TRUE(video->goTalkBubble->activeInHierarchy());
    EXPECT_TRUE(video->goBGHardLevel->activeInHierarchy());
    EXPECT_TRUE(Inside(s.RectInWindow(video->NormalButton.get()))) << "the watch button is on screen";
    GameGlobalData::ResetForTest();
}

} // namespace
