// The in-level tutorial and the start-booster offer drawn offscreen (kept as tutorial-*.png and
// start-booster-offer.png for people looking at them): level 2 of a new player with its rows of
// the first-run data (the moves dimmer, then the five reds raised above the board's dimmer under
// the finger), an arrow step, and the offer inside the goal slide of a qualifying player.
#include <gtest/gtest.h>

#include "SdlPlayScene.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/locale/LocaleManager.h"
#include "economy/LifeManager.h"
#include "events/MetaContentsManager.h"
#include "session/GamePlayScene.h"
#include "session/IngameTutorialManager.h"
#include "session/SlideManager.h"

using namespace sdl_test;

namespace {

bool RunUntil(SdlPlayScene& s, const std::function<bool()>& done, int frames) {
    for (int i = 0; i < frames && !done(); ++i) s.harness().StepFrame();
    return done();
}

bool StepShown(int index) {
    const IngameTutorialManager* t = IngameTutorialManager::Instance();
    return t && t->current_index == index && !t->touchLock && t->Switch->activeSelf();
}

TEST(TutorialShot, LevelTwosStepsOverTheBoardThenAnArrow) {
    SdlPlayScene s;
    ASSERT_TRUE(s.backend().ok()) << s.backend().error();
    GameDataManager* data = GameDataManager::Instance();
    ASSERT_TRUE(data->SetAllGameData(GameDataManager::LoadFirstInitData().value()));
    if (LocaleManager* locale = LocaleManager::Instance()) locale->Initialize(nullptr);
    LifeManager::Instance()->life = 3;
    GameDataManager::GameData()->userInfo.game_level = 2;
    GameGlobalData::NowPlayLevel = 2;
    s.harness().LoadScene(GamePlayScene::kSceneName, GamePlayScene::Build);

    ASSERT_TRUE(RunUntil(s, [] { return StepShown(1); }, 600));
    EXPECT_TRUE(IngameTutorialManager::Instance()->blockerMove->activeSelf());
    ASSERT_TRUE(s.Capture("tutorial-moves.png"));
    s.harness().PointerDown({360.f, 640.f});
    s.harness().PointerUp({360.f, 640.f});

    ASSERT_TRUE(RunUntil(s, [] { return StepShown(2); }, 600));
    s.harness().RunSeconds(0.2);
    IngameTutorialManager* tutorial = IngameTutorialManager::Instance();
    EXPECT_TRUE(tutorial->finger->activeSelf());
    EXPECT_TRUE(tutorial->blocker->activeSelf());
    ASSERT_TRUE(s.Capture("tutorial-step.png"));

    // The same board with an arrow step of our own, to see the arrow.
    TutorialInfo_Json arrow = *tutorial->current_order_tutorial;
    arrow.finger_position = "14_15";
    arrow.text_location = 1;
    arrow.character_index = 1;
    arrow.start_delay = 0;
    tutorial->current_tutorials = {arrow};
    tutorial->current_tutorials[0].order = 1;
    tutorial->current_index = 0;
    tutorial->ShowNextTutorial();
    s.harness().RunSeconds(0.2);
    EXPECT_TRUE(tutorial->arrow->activeSelf());
    ASSERT_TRUE(s.Capture("tutorial-arrow.png"));
}

TEST(TutorialShot, TheStartBoosterOfferInTheGoalSlide) {
    SdlPlayScene s;
    ASSERT_TRUE(s.backend().ok()) << s.backend().error();
    GameDataManager::Instance()->gameDataContainer.emplace();
    LifeManager::Instance()->life = 3;
    UserInfo_Jons& user = GameDataManager::GameData()->userInfo;
    user.game_level = 20;
    user.reg_since_ago = 60;
    user.coin = 12;
    InGameBoosterAdManager& offer = MetaContentsManager::Instance()->ingameAdBoosterManager;
    AdRewardTable_Json row;
    row.type = 1;
    row.rid = "2,3";
    row.count = "1,1";
    row.rate = "1,1";
    offer.adRewardTable.Initialize(row);
    offer.SetReaminAdCount(3);
    GamePlayScene::UseLevelRecord(FullBoardLevel(20, [](int x, int y) { return (x / 2 + y) % 3 * 2; }));
    GameGlobalData::NowPlayLevel = 20;
    s.harness().LoadScene(GamePlayScene::kSceneName, GamePlayScene::Build);
    ASSERT_TRUE(RunUntil(
        s, [] { return SlideManager::Instance() && SlideManager::Instance()->boosterUI.get(); }, 300));
    s.harness().RunSeconds(1.5); // the popup's opening and the video's load
    ASSERT_TRUE(s.Capture("start-booster-offer.png"));
}

} // namespace
