// The tour (scripts/tour.script) as `make tour` runs it, headless on the manual clock against our
// game server: a fresh device, the account the embedded server seeds at level 60, and a press
// through each lobby feature with its picture once the popup has settled, ending with a paid coin
// pack that the server credits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analytics/consent/GoogleFamilyPolicyManager.h"
#include "app/EmbeddedServer.h"
#include "engine/Debug.h"
#include "engine/KeyValueStore.h"
#include "engine/Scene.h"
#include "engine/Settings.h"
#include "server/NetworkManager.h"
#include "support/SceneRun.h"
#include "support/ScriptedInAppStore.h"
#include "title/GameStart.h"
#include "title/InputScript.h"

namespace {

class TourRunTest : public testing_support::GameServerRunTest {
protected:
    void TearDown() override {
        InputScript::onShot = nullptr;
        GameServerRunTest::TearDown();
    }
    testing_support::ScopedInAppStore store;
};

TEST_F(TourRunTest, TheTourPressesThroughEveryFeatureOfAPlayerFarInAndThePurchaseDelivers) {
    engine::Prefs::DeleteKey(GoogleFamilyPolicyManager::kAgeKey); // a fresh device asks
    engine::Settings::Set("server.seed-level", "60");
    engine::Settings::Set("server.seed-coins", "5000");
    EmbeddedServer::SeedPlayer(game.get());
    const std::string seeded = engine::Prefs::GetString("hv_uid");
    ASSERT_EQ(seeded.size(), 32u) << "the device keeps the seeded account";
    EmbeddedServer::SeedPlayer(game.get());
    EXPECT_EQ(engine::Prefs::GetString("hv_uid"), seeded) << "a device with an account keeps it";

    std::vector<std::string> shots;
    InputScript::onShot = [&shots](const std::string& file) { shots.push_back(file); };
    std::string error;
    const auto steps = InputScript::Load(std::string(DORVANE_SCRIPT_DIR) + "/tour.script", &error);
    ASSERT_TRUE(steps) << error;
    engine::SceneManager::LoadScene(GameStart::kSceneName);
    const engine::Ref<InputScript> script(InputScript::Run(*steps));
    PumpUntil([&script] { return InputScript::failed || !script.get() || script.get()->finished(); }, 900.0);
    EXPECT_FALSE(InputScript::failed);

    EXPECT_EQ(shots, (std::vector<std::string>{"tour-00-event-sale-at-start.png", "tour-01-quest-board.png",
                                               "tour-02-league.png", "tour-03-gacha.png", "tour-04-closet.png",
                                               "tour-05-event-sale.png", "tour-06-inbox.png", "tour-07-ranking.png",
                                               "tour-08-sale-before-the-shop.png", "tour-09-offer-before-the-shop.png",
                                               "tour-10-purchase-delivered.png", "tour-11-treasure-map.png"}));
    ASSERT_FALSE(store->purchases.empty()) << "the coin shop sold a pack";
    const UserInfo_Jons* user = NetworkManager::Instance()->userInfo();
    ASSERT_NE(user, nullptr);
    EXPECT_EQ(user->hv_uid, seeded);
    EXPECT_EQ(user->game_level, 60);
    EXPECT_GT(user->coin, 5000) << "the server credited the pack";
}

} // namespace
