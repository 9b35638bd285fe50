// The level's opening on the manual clock: 0.3 s, the goal slide for 1.5 s after its 0.5 s
// opening, 0.8 s, then the completion action (3.25 s later on a crystal challenge).
#include <gtest/gtest.h>

#include <vector>

#include "core/GameGlobalData.h"
#include "core/Singleton.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupSceneRegistry.h"
#include "core/records/CollectObject.h"
#include "engine/Canvas.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "session/InGameStartPopup.h"
#include "session/IngameUIManager.h"
#include "session/SlideManager.h"
#include "support/EngineHarness.h"

namespace {

// Drives the goal slide frame by frame and checks what is on screen, and how often the completion
// action has run, just before and just after each deadline. The fixture builds a popup canvas with
// its blocker and two goals, then Start hands the slide an action that adds one to completed. Time
// passes solely through the harness h, at 60 frames a second, so 18 frames are 0.3 s. The last
// tests drive the start popup directly, without the slide.
class SlideTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSingletonsForTest();
        GameGlobalData::ResetForTest();
        POPUP_DEFINE::ResetForTest();
        GameGlobalData::CURRENT_SCENE = GameGlobalData::INGAME_SCENE;
        engine::GameObject* canvas = engine::GameObject::CreateUI("PopupCanvas");
        canvas->AddComponent<engine::Canvas>();
        blocker = engine::GameObject::CreateUI("popUpBlocker", canvas);
        blocker->SetActive(false);
        PopupSceneRegistry::Register(GameGlobalData::INGAME_SCENE, engine::GameObject::CreateUI("Popups", canvas),
                                     blocker);
        // Two goals make the popup choose its two-goal layout, Collect_2, and the 12 of the first
        // goal is the text expected in colT2_1.
        GameGlobalData::collectList = {{ObjectType{}, 12, "GenericBlock_0"}, {ObjectType{}, 3, "IceCubeBlock_1"}};
        slide = SlideManager::Instance();
        // One frame passes before the slide starts, so the frame counts in the tests run from
        // Start and not from the creation of the objects.
        h.StepFrame();
    }
    void TearDown() override {
        ResetSingletonsForTest();
        GameGlobalData::ResetForTest();
        POPUP_DEFINE::ResetForTest();
    }
    // A counter and not a flag, so that a second run of the completion action shows up as 2.
    void Start() {
        slide->ShowSlide_GameStart([this] { ++completed; });
    }

    // Declared first, so it is built before the other members and destroyed after them; TearDown
    // still has a live engine when it resets the singletons.
    testing_support::EngineHarness h;
    engine::GameObject* blocker = nullptr;
    SlideManager* slide = nullptr;
    int completed = 0;
};

TEST_F(SlideTest, WithoutTheOfferTheLevelStartRunsThreePointOneSecondsAfterTheSlideBegins) {
    Start();
    EXPECT_TRUE(engine::Debug::HasLine("[목표 슬라이드 연출] - 시작"));
    // 17 frames are 0.283 s, one short of the 18 that make 0.3 s; checking both sides pins the
    // opening to a single frame.
    h.StepFrames(17);
    EXPECT_EQ(POPUP_DEFINE::POPUP_STATE(), 0);
    h.StepFrame(); // 0.3 s: the goal slide opens
    EXPECT_EQ(POPUP_DEFINE::POPUP_STATE(), POPUP_DEFINE::POPUP_INGAMESTART);
    EXPECT_TRUE(blocker->activeSelf());
    const InGameStartPopup* popup = InGameStartPopup::Instance();
    EXPECT_TRUE(popup->Collect_2->activeSelf());
    EXPECT_EQ(popup->colT2_1->text, "12");

    h.StepFrames(119); // 2.3 s less a frame: still up
    EXPECT_TRUE(popup->Switch->activeSelf());
    h.StepFrame(); // 0.3 + 0.5 + 1.5 s: it closes
    h.RunSeconds(0.5);
    EXPECT_EQ(POPUP_DEFINE::POPUP_STATE(), 0);
    EXPECT_FALSE(popup->Switch->activeSelf());
    EXPECT_FALSE(blocker->activeSelf());
    EXPECT_EQ(completed, 0);

    h.StepFrames(17); // 3.1 s less a frame
    EXPECT_EQ(completed, 0);
    h.StepFrame();
    EXPECT_EQ(completed, 1);
    EXPECT_TRUE(engine::Debug::HasLine("[목표 슬라이드 연출] - 입력 시작"));
    // Five idle seconds more would reveal a timer left running that fires the action again.
    h.RunSeconds(5.0);
    EXPECT_EQ(completed, 1);
}

// The intro follows the normal 3.1 s, so the action is due at 3.1 + 3.25 = 6.35 s. The checks fall
// at 6.3 s, still 0, and at 6.4 s, then 1.
TEST_F(SlideTest, OnACrystalChallengeTheIntroRunsThreeAndAQuarterSecondsBeforeTheLevelStart) {
    GameGlobalData::isChallenge = true;
    Start();
    h.RunSeconds(3.1);
    EXPECT_EQ(completed, 0);
    const IngameUIManager* ui = IngameUIManager::Instance();
    EXPECT_TRUE(ui->crystalIntroFX->activeSelf());
    h.RunSeconds(3.2);
    EXPECT_EQ(completed, 0);
    h.RunSeconds(0.1);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(ui->crystalIntroFX->activeSelf());
}

TEST_F(SlideTest, ASkipClosesTheSlideAtOnceAndALateSkipDoesNotStartTheLevelTwice) {
    Start();
    h.RunSeconds(1.0);
    // At 1.0 s the popup has finished its opening (0.3 + 0.5 s), so the close is accepted. The 0.8
    // s wait then starts here, and the action has run by 1.8 s instead of 3.1 s.
    slide->OnClickSkipBooster();
    h.RunSeconds(0.8);
    EXPECT_EQ(completed, 1);
    slide->OnClickSkipBooster(); // after the slide closed: nothing
    slide->ClosingSlider();
    h.RunSeconds(3.0);
    EXPECT_EQ(completed, 1);
}

TEST_F(SlideTest, WithNoCompletionActionTheOpeningEndsQuietly) {
    slide->ShowSlide_GameStart({});
    h.RunSeconds(4.0);
    EXPECT_TRUE(engine::Debug::HasLine("[목표 슬라이드 연출] - 입력 시작"));
    EXPECT_EQ(POPUP_DEFINE::POPUP_STATE(), 0);
}

TEST_F(SlideTest, TheStartPopupShowsTheLayoutOfOneToFourGoalsAndNoneOtherwise) {
    InGameStartPopup::RegisterTemplates();
    InGameStartPopup* popup = InGameStartPopup::Instance();
    const engine::Ref<engine::GameObject>* layouts[] = {&popup->Collect_1, &popup->Collect_2, &popup->Collect_3,
                                                        &popup->Collect_4};
    std::vector<CollectObject> goals;
    for (int n = 0; n <= 5; ++n) {
        SCOPED_TRACE(n);
        // The goal is added after the check, so the list holds exactly n goals here. At n = 0 and
        // n = 5 no k equals n, and the four layouts must be hidden.
        popup->InitPopup(&goals);
        for (int k = 1; k <= 4; ++k) EXPECT_EQ((*layouts[k - 1])->activeSelf(), k == n) << "layout " << k;
        EXPECT_FALSE(popup->ScoreObj->activeSelf());
        goals.push_back({ObjectType{}, static_cast<std::int16_t>(10 + n), "GenericBlock_" + std::to_string(n)});
    }
    // The loop leaves six goals; the first four carry 10 to 13, so the fourth slot must show 13
    // and GenericBlock_3. Showing this layout first also gives the null list below something to
    // hide.
    goals.resize(4);
    popup->InitPopup(&goals);
    EXPECT_EQ(popup->colT4_4->text, "13");
    EXPECT_EQ(popup->col4_4->sprite, "GenericBlock_3");
    popup->InitPopup(nullptr);
    EXPECT_FALSE(popup->Collect_4->activeSelf());
}

TEST_F(SlideTest, TheStartPopupIgnoresACloseWhileItIsStillOpening) {
    InGameStartPopup::RegisterTemplates();
    InGameStartPopup* popup = InGameStartPopup::Instance();
    popup->ShowPopup();
    popup->Close();
    // A full second outlasts the opening, which shows that the early close was dropped and not
    // merely put off until the popup was open.
    h.RunSeconds(1.0);
    EXPECT_TRUE(popup->Switch->activeSelf());
    popup->Close();
    h.RunSeconds(1.0);
    EXPECT_FALSE(popup->Switch->activeSelf());
    EXPECT_EQ(POPUP_DEFINE::POPUP_STATE(), 0);
}

} // namespace
