// A new player's starter pack, headless through the real scenes against the game-server double
// and the scripted store: the lobby's start offers it, the player buys it, the double credits
// the coins and boosters, the hour of unlimited lives comes with the server's confirmation,
// and the offer is gone for good.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "analytics/consent/GoogleFamilyPolicyManager.h"
#include "analytics/events/PerformanceChecker.h"
#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/Singleton.h"
#include "core/popup/POPUP_DEFINE.h"
#include "economy/LifeManager.h"
#include "economy/StarterPackPopup.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/KeyValueStore.h"
#include "engine/Scene.h"
#include "engine/Settings.h"
#include "engine/UIControls.h"
#include "lobby/Lobby.h"
#include "server/NetworkManager.h"
#include "session/GamePlayScene.h"
#include "support/EngineHarness.h"
#include "support/GameServerDouble.h"
#include "support/ScriptedInAppStore.h"
#include "support/ScriptedNetworkReachability.h"
#include "title/GameStart.h"
#include "title/InputScript.h"

namespace {

using namespace std::chrono_literals;
using G = GameGlobalData;
using D = POPUP_DEFINE;
using testing_support::GameServerDouble;

class StarterPackRunTest : public ::testing::Test {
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

    bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 30000ms) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            h.StepFrame();
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }
    bool Shown(int id) {
        const bool up = PumpUntil([id] { return D::GetNowPopupState() == id; });
        h.RunSeconds(1.0);
        return up && D::GetNowPopupState() == id;
    }
    bool Press(const std::string& name) {
        for (engine::Button* button : engine::FindObjectsOfType<engine::Button>())
            if (button->gameObject()->name() == name && button->gameObject()->activeInHierarchy())
                return h.PressButton(button->gameObject()->Path());
        ADD_FAILURE() << "no active button " << name;
        return false;
    }

    GameServerDouble server; // outlives the engine's HTTP client
    testing_support::ScopedNetworkReachability reachability;
    testing_support::ScopedInAppStore store;
    testing_support::EngineHarness h;
};

TEST_F(StarterPackRunTest, TheLobbyOffersItAtStartAndABuyIsCreditedWithItsLivesAfterTheServerConfirms) {
    const std::string id = server.CreateAccount();
    server.EditAccount(id, [](GameServerDouble::Account& a) {
        a.game_level = 12;
        a.coin = 100;
    });
    // The starter pack (unlocked at level 10, an hour of lives) is among the start-up popups.
    ASSERT_FALSE(server.PackageRecord(1).is_null());
    const int packageCoins = server.PackageRecord(1).value("coin", 0);
    const int packageSeconds = server.PackageRecord(1).value("unlimit_life_time", 0);
    ASSERT_GT(packageSeconds, 0);
    server.SetGameData("optionList", engine::Json::array({{{"oid", 1},
                                                           {"option_id", "popup_order_num"},
                                                           {"option_value", std::to_string(D::POPUP_STARTERPACK)}}}));
    engine::Prefs::SetInt(GoogleFamilyPolicyManager::kAgeKey, 20);
    engine::Prefs::SetString("hv_uid", id);

    engine::SceneManager::LoadScene(GameStart::kSceneName);
    std::string error;
    auto steps = InputScript::Load(std::string(DORVANE_SCRIPT_DIR) + "/title-guest-again.script", &error);
    ASSERT_TRUE(steps) << error;
    InputScript::Run(*steps);
    ASSERT_TRUE(PumpUntil([] { return engine::SceneManager::GetActiveSceneName() == "Lobby"; }));

    ASSERT_TRUE(Shown(D::POPUP_STARTERPACK));
    EXPECT_EQ(NetworkManager::Instance()->popupLocation, 0) << "the daily offer";
    const auto* from = StarterPackPopup::Instance()->appEventPayload.Find("FROM_WHERE");
    ASSERT_NE(from, nullptr);
    EXPECT_EQ(platform::EventValueText(*from), "Lobby Startup");
    LifeManager* lives = LifeManager::Instance();
    EXPECT_EQ(lives->isFreeLife, 0);

    ASSERT_TRUE(PumpUntil([this] { return store->IsReady(); }));
    ASSERT_TRUE(Press("BuyButton"));
    ASSERT_TRUE(PumpUntil([] { return D::GetNowPopupState() == 0; }));
    EXPECT_EQ(store->purchases, std::vector<std::string>{"dv2_starter_pack"});
    EXPECT_EQ(store->finished.size(), 1u) << "the store is told once the server has credited it";
    const std::optional<GameServerDouble::Account> account = server.AccountOf(id);
    EXPECT_EQ(account->coin, 100 + packageCoins);
    EXPECT_EQ(account->pay_count, 1);
    EXPECT_EQ(NetworkManager::Instance()->userInfo()->coin, 100 + packageCoins);
    EXPECT_EQ(lives->isFreeLife, 1);
    EXPECT_NEAR(lives->GetFreeLifeRemainTimeSec(), packageSeconds, 2);

    // A payer now: neither check offers it again.
    LocalDataManager::Instance()->InitOneDaySPData();
    NetworkManager::Instance()->CheckStarterPack(1);
    NetworkManager::Instance()->CheckOneDayStarterPack();
    EXPECT_FALSE(D::IsContain(D::POPUP_STARTERPACK));
}

} // namespace
