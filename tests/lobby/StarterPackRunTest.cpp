// A new player's starter pack, headless through the real scenes against our game server and
// the scripted store: the lobby's start offers it, the player buys it, the server credits
// the coins and boosters, the hour of unlimited lives comes with the server's confirmation,
// and the offer is gone for good.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/popup/POPUP_DEFINE.h"
#include "economy/LifeManager.h"
#include "economy/StarterPackPopup.h"
#include "server/NetworkManager.h"
#include "support/SceneRun.h"
#include "support/ScriptedInAppStore.h"

namespace {

using G = GameGlobalData;
using D = POPUP_DEFINE;

class StarterPackRunTest : public testing_support::GameServerRunTest {
protected:
    testing_support::ScopedInAppStore store;
};

TEST_F(StarterPackRunTest, TheLobbyOffersItAtStartAndABuyIsCreditedWithItsLivesAfterTheServerConfirms) {
    // The starter pack (unlocked at level 10, an hour of lives) is among the start-up popups.
    ASSERT_FALSE(PackageRecord(1).is_null());
    const int packageCoins = PackageRecord(1).value("coin", 0);
    const int packageSeconds = PackageRecord(1).value("unlimit_life_time", 0);
    ASSERT_GT(packageSeconds, 0);
    ASSERT_TRUE(EnterLobbyAs(12, 100));

    ASSERT_TRUE(CloseUntilShown(D::POPUP_STARTERPACK));
    const std::int64_t before = Account("coin"); // what the offers before it paid included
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
    EXPECT_EQ(Account("coin"), before + packageCoins);
    EXPECT_EQ(Account("pay_count"), 1);
    EXPECT_EQ(NetworkManager::Instance()->userInfo()->coin, before + packageCoins);
    EXPECT_EQ(lives->isFreeLife, 1);
    EXPECT_NEAR(lives->GetFreeLifeRemainTimeSec(), packageSeconds, 2);

    // A payer now: neither check offers it again.
    LocalDataManager::Instance()->InitOneDaySPData();
    NetworkManager::Instance()->CheckStarterPack(1);
    NetworkManager::Instance()->CheckOneDayStarterPack();
    EXPECT_FALSE(D::IsContain(D::POPUP_STARTERPACK));
}

} // namespace
