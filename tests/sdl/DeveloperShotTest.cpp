// The developer tools drawn offscreen over the real lobby: the options popup with the cheat
// panel in a developer build, the open panel, the debug console's overlay, the review request
// and its apology, and the release lobby's options (kept as dev-*.png and release-*.png in the
// current folder for people looking at them).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "SdlPlayScene.h"
#include "analytics/consent/GoogleFamilyPolicyManager.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/Version_PL.h"
#include "core/locale/LocaleManager.h"
#include "core/popup/ReviewPopup.h"
#include "engine/GameObject.h"
#include "engine/KeyValueStore.h"
#include "engine/UIControls.h"
#include "lobby/Lobby.h"
#include "lobby/LobbyScene.h"
#include "lobby/OptionPopup.h"
#include "platform/DebugConsole.h"
#include "server/NetworkManager.h"
#include "server/SRLogSendToJandi.h"

namespace sdl_test {
namespace {

bool PressNamed(testing_support::EngineHarness& h, const std::string& name) {
    for (engine::Button* button : engine::FindObjectsOfType<engine::Button>())
        if (button->gameObject()->name() == name && button->gameObject()->activeInHierarchy())
            return h.PressButton(button->gameObject()->Path());
    ADD_FAILURE() << "no active button " << name;
    return false;
}

// The real lobby without a server: a player at level 20 with every counter filled.
void LoadLobby(SdlPlayScene& s, bool developer) {
    Version_PL::developerBuild = developer;
    Version_PL::Instance()->isDevVersion = developer;
    engine::Prefs::SetInt(GoogleFamilyPolicyManager::kAgeKey, 20);
    GameGlobalData::GameMaxLevel = 60;
    GameDataManager::Instance()->gameDataContainer = UserGameDataContainer{};
    NetworkManager::Instance()->userInfo()->game_level = 20;
    s.harness().LoadScene(Lobby::kSceneName, &LobbyScene::Build);
    if (LocaleManager* locale = LocaleManager::Instance()) locale->Initialize(nullptr);
    s.harness().RunSeconds(1.0);
}

TEST(DeveloperShot, TheDeveloperToolsDrawOverTheLobby) {
    SdlPlayScene s;
    ASSERT_TRUE(s.backend().ok()) << s.backend().error();
    testing_support::EngineHarness& h = s.harness();
    LoadLobby(s, true);
    Lobby* lobby = Lobby::Existing();
    ASSERT_NE(lobby, nullptr);

    // The options button: the panel's bar and the options popup over it.
    ASSERT_TRUE(PressNamed(h, "OptionButton"));
    h.RunSeconds(1.0);
    ASSERT_TRUE(OptionPopup::Instance()->IsOpen());
    ASSERT_TRUE(lobby->CheatGameObj->activeSelf());
    EXPECT_TRUE(s.Capture("dev-options-panel.png"));
    OptionPopup::Instance()->Close();
    h.RunSeconds(1.0);

    // The panel's list open.
    ASSERT_TRUE(PressNamed(h, "CheatListButton"));
    h.RunSeconds(0.2);
    ASSERT_TRUE(lobby->CheatListObj->activeSelf());
    EXPECT_TRUE(s.Capture("dev-cheat-panel.png"));
    ASSERT_TRUE(PressNamed(h, "ShowPopupTest"));
    h.RunSeconds(0.2);
    EXPECT_TRUE(s.Capture("dev-cheat-popup-tests.png"));
    lobby->ClosePopupTest();
    lobby->CloseAll();
    h.RunSeconds(0.2);

    // The debug console's overlay over the lobby, on a console of this test's own.
    std::unique_ptr<platform::DebugConsole> previous =
        platform::DebugConsole::Exchange(std::make_unique<platform::DesktopDebugConsole>());
    SRLogSendToJandi::StartDebugConsole();
    h.StepFrame();
    platform::DebugConsole& console = platform::DebugConsole::Current();
    console.Toggle();
    h.RunSeconds(0.3);
    ASSERT_TRUE(console.IsShown());
    EXPECT_TRUE(s.Capture("dev-console.png"));
    console.Toggle();
    h.RunSeconds(0.2);
    platform::DebugConsole::Exchange(std::move(previous));

    // The review request with one star, then its apology.
    ReviewPopup* review = ReviewPopup::Instance();
    ASSERT_NE(review, nullptr);
    review->ShowPopup();
    h.RunSeconds(1.0);
    review->OnStarClick(0);
    h.RunSeconds(0.2);
    EXPECT_TRUE(s.Capture("dev-review.png"));
    review->ClosePoup();
    h.RunSeconds(1.0);
    ReviewSorryPopup* sorry = ReviewSorryPopup::Instance();
    ASSERT_NE(sorry, nullptr);
    sorry->ShowPopup();
    h.RunSeconds(1.0);
    EXPECT_TRUE(s.Capture("dev-review-sorry.png"));
    sorry->ClosePopup();
    h.RunSeconds(1.0);
    Version_PL::developerBuild = false;
}

TEST(DeveloperShot, TheReleaseLobbysOptionsHaveNoDeveloperControls) {
    SdlPlayScene s;
    ASSERT_TRUE(s.backend().ok()) << s.backend().error();
    LoadLobby(s, false);
    ASSERT_TRUE(PressNamed(s.harness(), "OptionButton"));
    s.harness().RunSeconds(1.0);
    ASSERT_TRUE(OptionPopup::Instance()->IsOpen());
    EXPECT_FALSE(Lobby::Existing()->CheatGameObj->activeSelf());
    EXPECT_TRUE(s.Capture("release-options.png"));
}

} // namespace
} // namespace sdl_test
