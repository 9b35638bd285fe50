// The play scene's popup layer: the goal slide's popup opens under the scene's popup root,
// over the HUD, at its design size, behind the scene's blocker, and closes again.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/GameGlobalData.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupSceneRegistry.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "session/GamePlayScene.h"
#include "session/InGameStartPopup.h"
#include "session/IngameStateManager.h"
#include "session/IngameUIManager.h"
#include "support/EngineHarness.h"
#include "support/PlaySceneSetup.h"

namespace {

using G = GameGlobalData;

class PlayScenePopupTest : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::ResetPlayScene();
        testing_support::PreparePlayer();
        h.StepFrame();
        GamePlayScene::UseLevelRecord(testing_support::RandomThreeColourLevel("b1_25/b2_20/b3_15/", 20));
        G::NowPlayLevel = 1;
        h.LoadScene(GamePlayScene::kSceneName, GamePlayScene::Build);
        h.StepFrame();
    }
    void TearDown() override { testing_support::ResetPlayScene(); }

    testing_support::EngineHarness h;
};

TEST_F(PlayScenePopupTest, TheGoalSlideOpensUnderThePopupRootAtDesignSizeBehindTheBlockerAndCloses) {
    engine::GameObject* root = PopupSceneRegistry::PopupRoot(G::INGAME_SCENE);
    engine::GameObject* blocker = PopupSceneRegistry::PopupBlocker(G::INGAME_SCENE);
    ASSERT_TRUE(root && blocker);
    EXPECT_EQ(IngameStateManager::Instance()->popUpBlocker.get(), blocker);
    EXPECT_FALSE(blocker->activeSelf());
    // The popup layer sorts above the HUD's canvas.
    engine::Canvas* popupCanvas = root->GetComponentInParent<engine::Canvas>();
    engine::Canvas* hudCanvas =
        IngameUIManager::Instance()->textLevel->gameObject()->GetComponentInParent<engine::Canvas>();
    ASSERT_TRUE(popupCanvas && hudCanvas);
    EXPECT_GT(popupCanvas->rootCanvas()->sortingOrder, hudCanvas->rootCanvas()->sortingOrder);

    // The slide opens once the level is built and stays up 2 s: look 0.6 s in, once the
    // opening animation has run.
    int frames = 0;
    while (POPUP_DEFINE::POPUP_STATE() != POPUP_DEFINE::POPUP_INGAMESTART && frames++ < 300) h.StepFrame();
    h.RunSeconds(0.6);
    InGameStartPopup* popup = InGameStartPopup::Instance();
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->gameObject()->parent(), root);
    EXPECT_EQ(POPUP_DEFINE::POPUP_STATE(), POPUP_DEFINE::POPUP_INGAMESTART);
    EXPECT_TRUE(popup->Switch->activeSelf());
    EXPECT_TRUE(blocker->activeSelf());
    ASSERT_TRUE(popup->Collect_3);
    EXPECT_TRUE(popup->Collect_3->activeInHierarchy());
    EXPECT_EQ(popup->colT3_1->text, "25");
    EXPECT_EQ(popup->colT3_3->text, "15");

    // Shrunk for world units by the popup manager and grown back by the root: the body is
    // drawn at its design size, in the middle of the screen, over a blocker covering it all.
    const float sf = engine::Canvas::ScreenScaleFactor();
    const auto body = engine::RectLayout::ScreenRect(*popup->popupTween->MainBG);
    const auto shade = engine::RectLayout::ScreenRect(*blocker);
    ASSERT_TRUE(body && shade);
    EXPECT_NEAR(body->width, 640.f * sf, 1.f);
    EXPECT_NEAR(body->height, 440.f * sf, 1.f);
    EXPECT_NEAR(body->x + body->width * 0.5f, static_cast<float>(engine::Screen::width()) * 0.5f, 1.f);
    EXPECT_NEAR(body->y + body->height * 0.5f, static_cast<float>(engine::Screen::height()) * 0.5f, 1.f);
    EXPECT_NEAR(shade->width, static_cast<float>(engine::Screen::width()), 1.f);
    EXPECT_NEAR(shade->height, static_cast<float>(engine::Screen::height()), 1.f);
    EXPECT_FALSE(engine::Debug::HasLine("no popup root"));
    EXPECT_FALSE(engine::Debug::HasLine("no popup blocker"));

    h.RunSeconds(2.0); // the slide's 1.5 s and the close
    EXPECT_EQ(POPUP_DEFINE::POPUP_STATE(), 0);
    EXPECT_FALSE(popup->Switch->activeSelf());
    EXPECT_FALSE(blocker->activeSelf());
}

} // namespace
