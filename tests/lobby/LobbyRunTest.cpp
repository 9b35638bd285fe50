#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "analytics/consent/GoogleFamilyPolicyManager.h"
#include "analytics/events/PerformanceChecker.h"
#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/Singleton.h"
#include "core/popup/POPUP_DEFINE.h"
#include "economy/LifeManager.h"
#include "engine/Debug.h"
#include "engine/Input.h"
#include "engine/KeyValueStore.h"
#include "engine/Scene.h"
#include "engine/Settings.h"
#include "lobby/LevelInfoPopup.h"
#include "lobby/Lobby.h"
#include "server/NetworkManager.h"
#include "session/GamePlayScene.h"
#include "support/EngineHarness.h"
#include "support/GameServerDouble.h"
#include "support/ScriptedNetworkReachability.h"
#include "title/GameStart.h"
#include "title/InputScript.h"

namespace {

using namespace std::chrono_literals;
using G = GameGlobalData;
using D = POPUP_DEFINE;

// A returning player (level reached 5 on the double) from the boot scene through the title
// into the lobby, against the game-server double on loopback.
class LobbyRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSingletonsForTest();
        G::ResetForTest();
        D::ResetForTest();
        PerformanceChecker::ResetForTest();
        engine::Settings::ResetForTest();
        InputScript::failed = false;
        ASSERT_TRUE(server.Start());
        engine::Settings::Set(NetworkManager::kDevUrlSetting, server.Url());
        engine::Settings::Set(NetworkManager::kLiveUrlSetting, server.Url());
        GameStart::RegisterScenes();
        GamePlayScene::Register();
    }
    void TearDown() override {
        engine::Settings::ResetForTest();
        ResetSingletonsForTest();
        G::ResetForTest();
        D::ResetForTest();
    }

    // Real sockets: whole frames with a short breather between them.
    bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 20000ms) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            h.StepFrame();
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }

    testing_support::GameServerDouble server; // outlives the engine's HTTP client
    testing_support::ScopedNetworkReachability reachability;
    testing_support::EngineHarness h;
};

TEST_F(LobbyRunTest, AReturningPlayerReachesTheLobbyFromTheTitle) {
    const std::string id = server.CreateAccount();
    server.EditAccount(id, [](testing_support::GameServerDouble::Account& a) {
        a.game_level = 5;
        a.coin = 321;
    });
    // The double's game-init record with a start-up order: the level popup, then the quests.
    server.Handle("game_init_v2",
                  [](const testing_support::GameServerDouble::Command&,
                     testing_support::GameServerDouble::Account* account) -> engine::Json {
                      engine::Json user = engine::Json::object();
                      user["hv_uid"] = account ? account->hv_uid : std::string("none");
                      user["game_level"] = account ? account->game_level : 1;
                      user["coin"] = account ? account->coin : 0;
                      engine::Json result = engine::Json::object();
                      result["userInfo"] = std::move(user);
                      result["optionList"] = engine::Json::array(
                          {{{"oid", 1}, {"option_id", "popup_order_num"}, {"option_value", "1_36"}}});
                      return result;
                  });
    engine::Prefs::SetInt(GoogleFamilyPolicyManager::kAgeKey, 20); // asked on an earlier run
    engine::Prefs::SetString("hv_uid", id);

    engine::SceneManager::LoadScene(GameStart::kSceneName);
    std::string error;
    auto steps = InputScript::Load(std::string(DORVANE_SCRIPT_DIR) + "/title-guest-again.script", &error);
    ASSERT_TRUE(steps) << error;
    InputScript::Run(*steps);
    ASSERT_TRUE(PumpUntil([] { return engine::SceneManager::GetActiveSceneName() == "Lobby"; }))
        << engine::SceneManager::GetActiveSceneName();
    EXPECT_FALSE(InputScript::failed);
    h.StepFrames(3);

    Lobby* lobby = Lobby::Existing();
    ASSERT_NE(lobby, nullptr);
    EXPECT_TRUE(lobby->LobbyStartComplete);
    EXPECT_EQ(G::CURRENT_SCENE, G::LOBBY_SCENE);
    EXPECT_EQ(G::listGameStartUpPopupIDs, (std::vector<int>{1, 36}));
    // The start-up order put the level popup for level 5 first.
    EXPECT_EQ(G::NowPlayLevel, 5);
    EXPECT_EQ(D::POPUP_STATE(), D::POPUP_LEVELINFO);
    ASSERT_NE(LevelInfoPopup::Instance(), nullptr);
    EXPECT_EQ(LevelInfoPopup::Instance()->nowLevel, 5);
    EXPECT_EQ(lobby->textCoin->text, "321");
    EXPECT_EQ(lobby->textLifeCount->text, std::to_string(LifeManager::Instance()->life));

    h.RunSeconds(1.0);
    h.PressBack();
    h.RunSeconds(1.0);
    EXPECT_EQ(D::POPUP_STATE(), 0) << "the back key closes the pre-level popup";
    h.PressBack();
    h.RunSeconds(1.0);
    EXPECT_EQ(D::POPUP_STATE(), D::POPUP_QUIT) << "nothing on screen: the back key opens the quit popup";
}

} // namespace
