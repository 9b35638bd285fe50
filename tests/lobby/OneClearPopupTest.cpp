// The one-clear streak's popup 67 and the lobby's one-clear button on the manual clock: the
// step-up slide after a clear and the step at rest, OK to the frontier level's pre-level popup,
// the reward rows (a missing row, an id without an icon), the button's lock and its end.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/GameUtils.h"
#include "core/LocalDataManager.h"
#include "core/Singleton.h"
#include "core/audio/SoundCommon.h"
#include "core/audio/SoundToolkit.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupManager.h"
#include "engine/Debug.h"
#include "engine/UIControls.h"
#include "core/OneClearBoosterInfo.h"
#include "events/OneClearPopup.h"
#include "events/UIOneTryBtn.h"
#include "engine/KeyValueStore.h"
#include "lobby/Lobby.h"
#include "lobby/LobbyScene.h"
#include "server/NetworkManager.h"
#include "support/EngineHarness.h"
#include "support/ScriptedNetworkReachability.h"

namespace {

using G = GameGlobalData;
using D = POPUP_DEFINE;

class OneClearPopupTest : public ::testing::Test {
protected:
    void SetUp() override {
        Reset();
        G::GameMaxLevel = 200;
        UserGameDataContainer data;
        data.userInfo.game_level = 45;
        data.userInfo.hv_uid = "u-1";
        GameDataManager::Instance()->gameDataContainer = std::move(data);
        LocalDataManager::Instance()->SetOneDayOneClearShowFlag();   // no once-a-day popup at start
        Streak(1, 3600, {{1, "8", "1"}, {2, "8,6", "1,1"}, {3, "8,6,7", "1,1,1"}});
    }
    void TearDown() override { Reset(); }
    static void Reset() {
        ResetSingletonsForTest();
        G::ResetForTest();
        D::ResetForTest();
    }
    static void Streak(int step, int seconds, std::vector<OneClearStepReward_Json> rewards) {
        G::oneClearInfo.UpdateRewards(rewards);
        G::oneClearInfo.UpdateValues(OneClearInfo_Json{step, seconds});
    }
    Lobby& EnterLobby() {
        engine::Prefs::SetInt("EverShowShareIntroPopup", 1);   // the share intro was shown on an earlier run
        h.LoadScene(Lobby::kSceneName, &LobbyScene::Build);
        Lobby* lobby = Lobby::Existing();
        EXPECT_NE(lobby, nullptr);
        h.RunSeconds(0.5);
        // Whatever the start-up showed goes, and nothing more comes from the queue.
        D::ResetForTest();
        for (const int id : {D::POPUP_ONE_CLEAR, D::POPUP_LEVELINFO}) PopupManager::Instance()->ClosePopup(id);
        h.RunSeconds(1.0);
        D::ResetForTest();
        engine::Debug::ClearCapturedLines();
        return *lobby;
    }

    static OneClearPopup* Popup() { return OneClearPopup::Instance(); }
    static UIOneClearPopup& View() { return *Popup()->ui; }
    static UIOneClearSlot& Slot(int step) { return *View().stepSlots[static_cast<std::size_t>(step - 1)]; }
    static float Slider() { return View().slider->value(); }
    static bool Shown(const engine::GameObject* object) { return object && object->activeInHierarchy(); }
    static bool FxOn(int step) { return Shown(Slot(step).animFXBg->gameObject()) && Shown(Slot(step).AnimFXHat->gameObject()); }
    static bool Idle(int step) { return Slot(step).animFXBg->GetBool("IDLE") && Slot(step).AnimFXHat->GetBool("IDLE"); }
    static bool Up() { return Popup() && D::POPUP_STATE() == D::POPUP_ONE_CLEAR && !Popup()->isTween; }
    static std::string PathOf(const engine::GameObject* object) {
        std::string path;
        for (; object; object = object->parent()) path = object->name() + (path.empty() ? "" : "/" + path);
        return path;
    }
    bool Press(const engine::Button* button) { return button && h.PressButton(PathOf(button->gameObject())); }
    bool Until(const std::function<bool()>& done, double seconds = 5.0) {
        for (int frame = 0; frame < static_cast<int>(seconds * 60.0); ++frame) {
            if (done()) return true;
            h.StepFrame();
        }
        return done();
    }
    // 67 from the queue: the frame it opens in, then until its animation is over.
    void ShowFromQueue() {
        D::Add(D::POPUP_ONE_CLEAR);
        ASSERT_TRUE(Until([] { return D::POPUP_STATE() == D::POPUP_ONE_CLEAR; }));
    }
    void CloseAndSettle() {
        ASSERT_TRUE(Until(Up));
        h.StepFrames(20);   // the frame has settled where the corner button is
        ASSERT_TRUE(Press(View().BtnClose()));
        ASSERT_TRUE(Until([] { return D::POPUP_STATE() == 0 && !Popup()->isTween; }));
    }
    static bool Logged(const std::string& text) {
        for (const engine::LogLine& line : engine::Debug::CapturedLinesSnapshot())
            if (line.text == text) return true;
        return false;
    }

    testing_support::EngineHarness h;
    testing_support::ScopedNetworkReachability reachability;
};

// After a clear from step 1 to 2 the first showing slides from the step-1 to the step-2 value
// over half a second along the view's curve, with the step-2 effect and one sound; the next
// showing has step 2 at rest with its idle effect, and no sound.
TEST_F(OneClearPopupTest, AStepUpSlidesOnceAndTheNextShowingIsAtRest) {
    EnterLobby();
    OneClearBoosterInfo& streak = G::oneClearInfo;
    G::NowPlayLevel = 45;   // the frontier level, cleared at step 1
    streak.UpdateOnGameResult(true, 45);
    ASSERT_EQ(streak.step.Value(), 2);
    ASSERT_TRUE(streak.stepUp.isStepUp && streak.stepUp.showPopupStepUp);

    SoundToolkit::StopAll();
    ShowFromQueue();
    const auto& values = Popup()->aryStepSliderValues;
    EXPECT_FLOAT_EQ(Slider(), values[1]);
    EXPECT_TRUE(FxOn(2));
    EXPECT_FALSE(FxOn(1));
    EXPECT_FALSE(FxOn(3));
    EXPECT_FALSE(streak.stepUp.showPopupStepUp);
    h.StepFrame();
    EXPECT_EQ(SoundToolkit::PlayingCount(SoundCommon::ONE_CLEAR_STEP_UP), 1);
    h.StepFrames(14);   // a quarter of a second
    const float t = 15.f / 60.f / OneClearPopup::kStepUpSeconds;
    const float expected = values[1] + (values[2] - values[1]) * engine::EvaluateEase(View().CurveSilder(), t);
    EXPECT_NEAR(Slider(), expected, 0.02f);
    EXPECT_GT(Slider(), values[1]);
    EXPECT_LT(Slider(), values[2]);
    h.StepFrames(16);
    EXPECT_FLOAT_EQ(Slider(), values[2]);
    for (const auto& item : Slot(2).rewardItems)
        if (Shown(item->gameObject())) {
            EXPECT_TRUE(Shown(item->animatorGlowFX->gameObject()));
        }
    CloseAndSettle();

    SoundToolkit::StopAll();
    ShowFromQueue();
    EXPECT_FLOAT_EQ(Slider(), values[2]);
    EXPECT_TRUE(FxOn(2));
    h.StepFrame();
    EXPECT_TRUE(Idle(2));
    EXPECT_EQ(SoundToolkit::PlayingCount(SoundCommon::ONE_CLEAR_STEP_UP), 0);
    h.StepFrames(40);
    EXPECT_FLOAT_EQ(Slider(), values[2]);
}

// Without a pending step-up the slider rests at its step's value (3 and above share the last)
// and only that step's slot shows its idle effect; step 0 shows none.
TEST_F(OneClearPopupTest, TheRestingValuesForEachStep) {
    EnterLobby();
    for (int step = 0; step <= 4; ++step) {
        SCOPED_TRACE(step);
        G::oneClearInfo.step.SetValue(step);
        G::oneClearInfo.stepUp.Toggle(false);
        ShowFromQueue();
        EXPECT_FLOAT_EQ(Slider(), Popup()->aryStepSliderValues[static_cast<std::size_t>(std::min(step, 3))]);
        for (int slot = 1; slot <= 3; ++slot) EXPECT_EQ(FxOn(slot), slot == std::min(step, 3)) << slot;
        h.StepFrame();
        if (step > 0) {
            EXPECT_TRUE(Idle(std::min(step, 3)));
        }
        CloseAndSettle();
    }
    // A clear at step 3 stays at 3 without a step-up: the step-3 slot at rest.
    G::oneClearInfo.step.SetValue(3);
    G::NowPlayLevel = 45;
    G::oneClearInfo.UpdateOnGameResult(true, 45);
    EXPECT_TRUE(G::oneClearInfo.isStayMax);
    ShowFromQueue();
    EXPECT_FLOAT_EQ(Slider(), Popup()->aryStepSliderValues[3]);
    EXPECT_TRUE(FxOn(3));
}

// OK queues the pre-level popup of the level reached, whatever was being played, and clears the
// champion flag; the pre-level popup opens once 67 has closed. The time left counts on.
TEST_F(OneClearPopupTest, OkOpensThePreLevelPopupOfTheLevelReached) {
    EnterLobby();
    G::NowPlayLevel = 12;
    G::isChampLeagueLevel = true;
    ShowFromQueue();
    ASSERT_TRUE(Until(Up));
    EXPECT_EQ(View().txtRemain->text, GameUtils::SecToDHMS(G::oneClearInfo.remainTime.Value()));
    G::oneClearInfo.OnTick(61);
    EXPECT_EQ(View().txtRemain->text, GameUtils::SecToDHMS(G::oneClearInfo.remainTime.Value()));
    ASSERT_TRUE(Press(View().BtnOK()));
    EXPECT_EQ(G::NowPlayLevel, 45);
    EXPECT_FALSE(G::isChampLeagueLevel);
    EXPECT_TRUE(D::IsContain(D::POPUP_LEVELINFO));
    EXPECT_TRUE(Until([] { return D::POPUP_STATE() == D::POPUP_LEVELINFO; }));
    EXPECT_FALSE(Popup()->IsOpen());
}

// Presses while the popup opens are ignored and do not use its buttons up; the back key closes it.
TEST_F(OneClearPopupTest, PressesDuringTheOpeningAreIgnoredAndTheBackKeyCloses) {
    EnterLobby();
    ShowFromQueue();
    ASSERT_TRUE(Popup()->isTween);
    Press(View().BtnOK());
    EXPECT_FALSE(D::IsContain(D::POPUP_LEVELINFO));
    ASSERT_TRUE(Until(Up));
    h.PressBack();
    EXPECT_TRUE(Until([] { return D::POPUP_STATE() == 0 && !Popup()->IsOpen(); }));
    ShowFromQueue();
    ASSERT_TRUE(Until(Up));
    ASSERT_TRUE(Press(View().BtnOK()));
    EXPECT_TRUE(D::IsContain(D::POPUP_LEVELINFO));
}

// A reward with a zero id or count, or an id without a booster icon, hides that item (the
// latter logged); a step without a row keeps its slot and logs, and the popup still opens.
TEST_F(OneClearPopupTest, RewardRowsFillTheSlotsAndBadOnesHideTheirItems) {
    Streak(1, 3600, {{1, "8,0,6", "2,1,0"}, {2, "9,7", "5,3"}});
    EnterLobby();
    ShowFromQueue();
    const auto item = [](int step, int k) { return Slot(step).rewardItems[static_cast<std::size_t>(k)].get(); };
    EXPECT_TRUE(Shown(item(1, 0)->gameObject()));
    EXPECT_EQ(item(1, 0)->txtCount->text, "x2");
    EXPECT_EQ(item(1, 0)->imgIcon->sprite, "EarnItem_3");   // three moves: entry 2
    EXPECT_FALSE(Shown(item(1, 1)->gameObject()));          // id 0
    EXPECT_FALSE(Shown(item(1, 2)->gameObject()));          // count 0
    EXPECT_FALSE(Shown(item(2, 0)->gameObject()));          // id 9 has no booster icon
    EXPECT_TRUE(Logged("[OneClearPopup] no booster icon for item id 9: the reward is hidden"));
    EXPECT_TRUE(Shown(item(2, 1)->gameObject()));
    EXPECT_EQ(item(2, 1)->imgIcon->sprite, "EarnItem_5");   // the turtle: entry 1
    EXPECT_EQ(item(2, 1)->txtCount->text, "x3");
    EXPECT_FALSE(Shown(item(2, 2)->gameObject()));
    EXPECT_TRUE(Logged("[Error] OneClearPopup step3 reward information not found!!"));
    EXPECT_TRUE(Until(Up));
}

// The lobby's button: locked below the start level (not pressable, lock and unlock level shown,
// hats at half alpha), unlocked with the time left; a press queues 67; the event's end hides it.
TEST_F(OneClearPopupTest, TheLobbyButtonLockTimeLeftPressAndEnd) {
    struct Case {
        int level;
        bool locked;
    };
    for (const Case c : {Case{30, true}, Case{45, false}}) {
        SCOPED_TRACE(c.level);
        NetworkManager::Instance()->userInfo()->game_level = c.level;
        Lobby& lobby = EnterLobby();
        UIOneTryBtn* button = lobby.uiOneTryBtn.get();
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->gameObject()->activeSelf());
        EXPECT_EQ(button->BtnOneClear()->interactable, !c.locked);
        EXPECT_EQ(button->goLockIcon->activeSelf(), c.locked);
        EXPECT_EQ(button->txtUnlockLevel->gameObject()->activeSelf(), c.locked);
        EXPECT_EQ(button->txtRemain->gameObject()->activeSelf(), !c.locked);
        EXPECT_EQ(button->txtUnlockLevel->text, "Level 41");
        for (const auto& hat : button->imgHats) EXPECT_FLOAT_EQ(hat->color.a, c.locked ? 0.5f : 1.f);
        EXPECT_EQ(button->txtRemain->text, GameUtils::SecToDHMS(G::oneClearInfo.remainTime.Value()));
        if (!c.locked) {
            ASSERT_TRUE(Press(button->BtnOneClear()));
            EXPECT_TRUE(Until([] { return D::POPUP_STATE() == D::POPUP_ONE_CLEAR; }));
        }
        h.StepFrames(2);
    }
    // The countdown runs out: the button goes.
    UIOneTryBtn* button = Lobby::Existing()->uiOneTryBtn.get();
    G::oneClearInfo.OnTick(G::oneClearInfo.remainTime.Value());
    EXPECT_TRUE(button->gameObject()->activeSelf());   // 0 left: not over yet
    G::oneClearInfo.OnTick(1);
    EXPECT_FALSE(button->gameObject()->activeSelf());
}

} // namespace
