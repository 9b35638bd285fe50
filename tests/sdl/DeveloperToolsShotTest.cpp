#include <gtest/gtest.h>

#include <memory>

#include "SdlPlayScene.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/Version_PL.h"
#include "engine/Debug.h"
#include "lobby/Lobby.h"
#include "lobby/LobbyScene.h"
#include "lobby/OptionPopup.h"
#include "platform/DebugConsole.h"
#include "server/NetworkManager.h"
#include "server/SRLogSendToJandi.h"

namespace sdl_test {
namespace {

// A developer build's lobby drawn offscreen: the cheat panel from the options button with its
// list and its popup page, then the debug console over it (kept as cheat-panel.png,
// cheat-popups.png and debug-console.png for people looking at them).
TEST(DeveloperToolsShot, TheCheatPanelAndTheDebugConsoleDrawOverTheLobby) {
    SdlPlayScene s;
    ASSERT_TRUE(s.backend().ok()) << s.backend().error();
    GameGlobalData::GameMaxLevel = 60;
    GameDataManager::Instance()->gameDataContainer = UserGameDataContainer{};
    NetworkManager::Instance()->userInfo()->game_level = 5;
    Version_PL::developerBuild = true; // --dev, for the build information the lobby finds
    s.harness().LoadScene(Lobby::kSceneName, &LobbyScene::Build);
    s.harness().RunSeconds(1.0);
    Lobby* lobby = Lobby::Existing();
    ASSERT_NE(lobby, nullptr);
    lobby->ShowOption();
    s.harness().RunSeconds(1.0);
    OptionPopup::Instance()->Close(); // the options popup opens with the panel, over it
    s.harness().RunSeconds(1.0);
    lobby->ShowCheatList();
    s.harness().RunSeconds(0.2);
    EXPECT_TRUE(s.Capture("cheat-panel.png"));
    ASSERT_TRUE(lobby->CheatGameObj->activeInHierarchy());
    lobby->ShowPopupTest();
    s.harness().RunSeconds(0.2);
    EXPECT_TRUE(s.Capture("cheat-popups.png"));
    lobby->ClosePopupTest();

    std::unique_ptr<platform::DebugConsole> previous =
        platform::DebugConsole::Exchange(std::make_unique<platform::DesktopDebugConsole>());
    SRLogSendToJandi::StartDebugConsole();
    for (int i = 1; i <= 12; ++i) engine::Debug::Log("[Shot] log line " + std::to_string(i));
    platform::DebugConsole::Current().Toggle();
    s.harness().RunSeconds(0.2);
    EXPECT_TRUE(s.Capture("debug-console.png"));
    EXPECT_NE(platform::DebugConsole::Current().LogText().find("[Shot] log line 12"), std::string::npos);
    platform::DebugConsole::Exchange(std::move(previous));
    engine::Debug::KeepRecentLines(0);
    Version_PL::developerBuild = false;
}

} // namespace
} // namespace sdl_test
