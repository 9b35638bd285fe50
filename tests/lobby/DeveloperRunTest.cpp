// Whole runs through the real scenes as the makers and the players meet the developer tools:
// a developer build (the options button with the cheat panel, a switch, the debug console on
// F1, the panel's lives buttons, a cleared level leading to the review request and its
// apology) and a release build with nobody on the staff list (no test button, no panel, no
// console).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/LoopRun.h"
#include "core/GameConstant.h"
#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/Version_PL.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupManager.h"
#include "core/popup/ReviewPopup.h"
#include "economy/LifeManager.h"
#include "engine/Application.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Json.h"
#include "engine/UIControls.h"
#include "lobby/Lobby.h"
#include "lobby/OptionPopup.h"
#include "platform/DebugConsole.h"
#include "support/GameServerDouble.h"
#include "support/SceneRun.h"

namespace {

using D = POPUP_DEFINE;
using G = GameGlobalData;
using C = GameConstant;
using testing_support::GameServerDouble;

constexpr int kLevel = 20;

bool Active(const engine::GameObject* object) { return object && object->activeInHierarchy(); }

// A fresh desktop console for the length of a test: the real overlay and its F1.
struct FreshDesktopConsole {
    FreshDesktopConsole()
        : previous(platform::DebugConsole::Exchange(std::make_unique<platform::DesktopDebugConsole>())) {}
    ~FreshDesktopConsole() { platform::DebugConsole::Exchange(std::move(previous)); }
    platform::DebugConsole& operator*() const { return platform::DebugConsole::Current(); }
    std::unique_ptr<platform::DebugConsole> previous;
};

// On our game server; the review level, which the shipped data does not name, on the double.
template <class Run>
class DeveloperRun : public Run {
protected:
    void SetUp() override {
        Run::SetUp();
        engine::Application::SetUrlLauncher([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    void TearDown() override {
        engine::Application::SetUrlLauncher(nullptr);
        Version_PL::developerBuild = false;
        Run::TearDown();
    }

    static engine::GameObject* Panel() { return Lobby::Existing() ? Lobby::Existing()->CheatGameObj.get() : nullptr; }
    static engine::GameObject* PanelList() {
        return Lobby::Existing() ? Lobby::Existing()->CheatListObj.get() : nullptr;
    }
    void PressF1() {
        engine::Input::FeedKey(engine::KeyCode::F1, true);
        this->h.StepFrame();
        engine::Input::FeedKey(engine::KeyCode::F1, false);
        this->h.StepFrame();
    }
    // A tap on the middle of `object`, as a player's finger.
    void TapAt(const engine::GameObject& object) {
        const auto rect = engine::RectLayout::ScreenRect(object);
        ASSERT_TRUE(rect);
        const engine::Vector2 centre{rect->x + rect->width * 0.5f, rect->y + rect->height * 0.5f};
        this->h.PointerDown(centre);
        this->h.PointerUp(centre);
    }
    // Closes whatever comes up first until `popupId` is the popup on screen.
    bool ShownPast(int popupId, double seconds = 60.0) {
        const bool up = this->PumpUntil(
            [popupId] {
                const int now = D::GetNowPopupState();
                if (now != 0 && now != popupId && D::IsDisplayed()) PopupManager::Instance()->ClosePopup(now);
                return now == popupId;
            },
            seconds);
        return up && this->Shown(popupId);
    }
    bool Settled() {
        return this->PumpUntil([] { return !D::IsDisplayed(); }, 5.0);
    }

    std::vector<std::string> opened;
};

class DeveloperRunTest : public DeveloperRun<testing_support::GameServerRunTest> {};
class DeveloperReviewRunTest : public DeveloperRun<testing_support::SceneRunTest> {};

TEST_F(DeveloperReviewRunTest, ADeveloperBuildOpensTheCheatPanelWithTheOptionsAndTheConsoleOnF1) {
    Version_PL::developerBuild = true;
    FreshDesktopConsole desktop;
    platform::DebugConsole& console = *desktop;
    // The review request comes back in the lobby after the clear of this level.
    server.SetGameData("optionList", engine::Json::array({{{"oid", 1},
                                                           {"option_id", std::string(C::OPTION_ID_REVIEW_FIRST_LEVEL)},
                                                           {"option_value", std::to_string(kLevel)}}}));
    PlayEasyLevels("b1_2/", 20);
    autoplay::LoopRun* bot = autoplay::LoopRun::Launch(1);
    bot->stallSeconds = 600.0;
    bot->sceneStallSeconds = 600.0;

    ASSERT_TRUE(EnterLobbyAs(kLevel));
    ASSERT_TRUE(CloseUntilQuiet());
    ASSERT_TRUE(Version_PL::Instance()->isDevVersion);
    EXPECT_EQ(G::review_first_level, kLevel);

    // The boot started the console, hidden; F1 shows it over the lobby and hides it again.
    EXPECT_TRUE(console.IsStarted());
    EXPECT_FALSE(console.IsShown());
    PressF1();
    EXPECT_TRUE(console.IsShown());
    EXPECT_TRUE(Active(engine::GameObject::Find(platform::DesktopDebugConsole::kOverlayName)));
    PressF1();
    EXPECT_FALSE(console.IsShown());

    // The options button shows the panel (list closed) and opens the options.
    ASSERT_NE(Panel(), nullptr);
    EXPECT_FALSE(Panel()->activeSelf());
    ASSERT_TRUE(Press("OptionButton"));
    ASSERT_TRUE(Shown(D::POPUP_LOBBYOPTION));
    EXPECT_TRUE(Panel()->activeSelf());
    EXPECT_FALSE(PanelList()->activeSelf());
    EXPECT_TRUE(G::isCheat);
    OptionPopup& options = *OptionPopup::Instance();
    EXPECT_TRUE(Active(options.btnLanguage.get())) << "the language list is a developer's";
    EXPECT_FALSE(Active(options.TestButton.get())) << "nobody is on the staff list";

    // Music off: the faces, the flag and the stored value follow.
    ASSERT_TRUE(Press("SoundOffButton"));
    EXPECT_FALSE(G::isBGM);
    EXPECT_EQ(LocalDataManager::Instance()->GetBgmData(), 1);
    EXPECT_TRUE(Active(options.SoundOnObject.get()));
    ASSERT_TRUE(Press("CloseButton"));
    ASSERT_TRUE(Settled());
    EXPECT_FALSE(options.IsOpen());
    EXPECT_TRUE(Panel()->activeSelf()) << "the panel stays when the options close";

    // The panel's lives buttons: one life less, then full.
    LifeManager& lives = *LifeManager::Instance();
    ASSERT_EQ(lives.life, lives.maxLifeCount);
    ASSERT_TRUE(Press("CheatListButton"));
    EXPECT_TRUE(PanelList()->activeSelf());
    // Both toggles read off, check marks included, until pressed.
    for (engine::Toggle* toggle :
         {Lobby::Existing()->toggleQuestReward2.get(), Lobby::Existing()->toggleForcePurchaseFail.get()}) {
        ASSERT_NE(toggle, nullptr);
        EXPECT_FALSE(toggle->isOn());
        EXPECT_FLOAT_EQ(toggle->graphic->color.a, 0.f) << toggle->gameObject()->name();
    }
    TapAt(*Lobby::Existing()->toggleQuestReward2->gameObject());
    EXPECT_TRUE(G::bCheatQuestRewardX2);
    EXPECT_FLOAT_EQ(Lobby::Existing()->toggleQuestReward2->graphic->color.a, 1.f);
    ASSERT_TRUE(Press("minusLife"));
    EXPECT_EQ(lives.life, lives.maxLifeCount - 1);
    ASSERT_TRUE(Press("HeartButtonTest"));
    EXPECT_EQ(lives.life, lives.maxLifeCount);

    // The panel's level button opens the pre-level popup of the level reached; the bot clears it.
    ASSERT_TRUE(Press("TestClickLevel"));
    ASSERT_TRUE(Shown(D::POPUP_LEVELINFO));
    EXPECT_EQ(G::NowPlayLevel, kLevel);
    ASSERT_TRUE(Press("PlayButton"));
    ASSERT_TRUE(PumpUntil([] { return Playing(); }, 30.0));
    ASSERT_TRUE(PumpUntil(
        [] {
            for (engine::Button* button : engine::FindObjectsOfType<engine::Button>())
                if (button->gameObject()->name() == "NextButton" && button->gameObject()->activeInHierarchy())
                    return true;
            return false;
        },
        300.0));
    PumpUntil([] { return false; }, 1.0);
    ASSERT_TRUE(Press("NextButton"));
    ASSERT_TRUE(PumpUntil([] { return InLobby(); }, 60.0));
    EXPECT_EQ(bot->decisions(), std::vector<std::string>{"20 clear"});

    // Back in the lobby after the review level: the check asks for a review.
    ASSERT_TRUE(ShownPast(D::POPUP_REVIEW));
    EXPECT_EQ(LocalDataManager::Instance()->GetWriteReviewState(), C::REVIEW_STATE_NOT_WRITE_REVIEW);
    ReviewPopup& review = *ReviewPopup::Instance();
    EXPECT_FALSE(Active(review.buttonRate.get()));
    ASSERT_TRUE(Press("StarButton0"));
    EXPECT_TRUE(Active(review.buttonRate.get())) << "one star is enough to rate";
    EXPECT_TRUE(Active(review.listStarts[0].get()));
    EXPECT_FALSE(Active(review.listStarts[1].get()));
    // Closing instead of rating leads to the apology; Later leaves the question for another run.
    ASSERT_TRUE(Press("CloseButton"));
    ASSERT_TRUE(Shown(D::POPUP_REVIEW_SORRY));
    ASSERT_TRUE(Press("LaterButton"));
    ASSERT_TRUE(Settled());
    EXPECT_EQ(LocalDataManager::Instance()->GetWriteReviewState(), C::REVIEW_STATE_NOT_WRITE_REVIEW);
    EXPECT_TRUE(opened.empty()) << "neither the store nor the help desk opened";
}

TEST_F(DeveloperRunTest, AReleaseBuildWithNoStaffShowsNoTestButtonNoPanelAndNoConsole) {
    FreshDesktopConsole desktop;
    ASSERT_TRUE(EnterLobbyAs(kLevel));
    ASSERT_TRUE(CloseUntilQuiet());
    ASSERT_FALSE(Version_PL::Instance()->isDevVersion);

    ASSERT_TRUE(Press("OptionButton"));
    ASSERT_TRUE(Shown(D::POPUP_LOBBYOPTION));
    OptionPopup& options = *OptionPopup::Instance();
    EXPECT_TRUE(options.GreyfenUID.empty());
    EXPECT_FALSE(Active(options.TestButton.get()));
    EXPECT_FALSE(Active(options.btnLanguage.get()));
    EXPECT_FALSE(Active(Panel()));
    EXPECT_FALSE(G::isRealServerCheat);
    ASSERT_TRUE(Press("CloseButton"));
    ASSERT_TRUE(Settled());

    // F1 does nothing: the console was never started.
    PressF1();
    EXPECT_FALSE((*desktop).IsStarted());
    EXPECT_FALSE((*desktop).IsShown());
    EXPECT_EQ(engine::GameObject::Find(platform::DesktopDebugConsole::kOverlayName), nullptr);
    EXPECT_FALSE(Active(Panel()));
}

} // namespace
