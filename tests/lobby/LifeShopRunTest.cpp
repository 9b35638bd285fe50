// A player out of lives, headless through the real scenes against our game server: from
// the title into the lobby, play from the pre-level popup at 0 lives gives the free hour and
// the level starts; later, at 0 lives again, play opens the life shop, the refill is bought on
// the server, the pre-level popup comes back and the level starts.
#include <gtest/gtest.h>

#include <string>

#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/popup/POPUP_DEFINE.h"
#include "economy/FreeLifePopup.h"
#include "economy/GoodsEarnManager.h"
#include "economy/LifeManager.h"
#include "economy/LifeShopPopup.h"
#include "engine/Scene.h"
#include "lobby/Lobby.h"
#include "server/NetworkManager.h"
#include "gameserver/GameData.h"
#include "gameserver/GameServer.h"
#include "support/SceneRun.h"

namespace {

using G = GameGlobalData;
using D = POPUP_DEFINE;

constexpr int kLifeShopLevel = 5;

class LifeShopRunTest : public testing_support::GameServerRunTest {
protected:
    static void OutOfLives() {
        LifeManager* lives = LifeManager::Instance();
        lives->isFreeLife = 0;
        lives->InitLifeTick();
        lives->life = 0;
    }
};

TEST_F(LifeShopRunTest, OutOfLivesTheFreeHourThenTheLifeShopRefillLeadIntoTheLevel) {
    const std::int64_t price = game->config().Data().LifePrice();
    ASSERT_GT(price, 0);
    ASSERT_TRUE(EnterLobbyAs(kLifeShopLevel, 1000));

    // 1. At 0 lives, never gifted: play gives the free hour, the pre-level popup comes back.
    ASSERT_TRUE(Shown(D::POPUP_LEVELINFO));
    EXPECT_EQ(G::NowPlayLevel, kLifeShopLevel);
    OutOfLives();
    ASSERT_TRUE(Press("PlayButton"));
    ASSERT_TRUE(Shown(D::POPUP_FREELIFE));
    EXPECT_EQ(LifeManager::Instance()->isFreeLife, 1);
    EXPECT_EQ(LifeManager::Instance()->freeFeedTime, FreeLifePopup::kFreeSeconds);
    ASSERT_TRUE(PumpUntil([this] { return Account("life_once_received") == 1; }));
    EXPECT_EQ(Sent("set_life_once"), 1);
    ASSERT_TRUE(Press("OKButton"));
    ASSERT_TRUE(Shown(D::POPUP_LEVELINFO));
    ASSERT_TRUE(Press("PlayButton"));
    ASSERT_TRUE(PumpUntil([] { return Playing(); }));
    EXPECT_EQ(Sent("game_start"), 1);
    EXPECT_EQ(LifeManager::Instance()->life, 0) << "no life taken while unlimited lives run";

    // 2. Back in the lobby later, at 0 lives with the hour over: play opens the life shop.
    engine::SceneManager::LoadScene("Lobby");
    ASSERT_TRUE(PumpUntil([] { return InLobby(); }));
    ASSERT_TRUE(CloseUntilQuiet());
    const std::int64_t coins = Account("coin"); // with what the lobby's notices paid
    OutOfLives();
    Lobby::Existing()->GameStart(kLifeShopLevel, false, false);
    ASSERT_TRUE(Shown(D::POPUP_LEVELINFO));
    ASSERT_TRUE(Press("PlayButton"));
    ASSERT_TRUE(Shown(D::POPUP_LIFESHOP));
    LifeShopPopup* shop = LifeShopPopup::Instance();
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(shop->lifePrice, price);
    EXPECT_TRUE(D::IsContain(D::POPUP_LEVELINFO)) << "the pre-level popup waits behind the shop";
    ASSERT_TRUE(Press("BuyButton"));
    ASSERT_TRUE(PumpUntil([] { return LifeManager::Instance()->life == 5; }));
    PumpUntil([] { return false; }, 0.5);
    EXPECT_EQ(GoodsEarnManager::Instance()->listSpawnedGoods.size(),
              static_cast<std::size_t>(LocalDataManager::Instance()->var.EarnHeartShop.count))
        << "hearts fly to the lobby's counter";
    EXPECT_EQ(Sent("life_buy"), 1);
    EXPECT_EQ(Account("coin"), coins - price);
    EXPECT_EQ(NetworkManager::Instance()->userInfo()->coin, coins - price);
    ASSERT_TRUE(Shown(D::POPUP_LEVELINFO)) << "the shop closes for the waiting pre-level popup";
    ASSERT_TRUE(Press("PlayButton"));
    ASSERT_TRUE(PumpUntil([] { return Playing(); }));
    EXPECT_EQ(Sent("game_start"), 2);
    EXPECT_EQ(LifeManager::Instance()->life, 4) << "the level took one of the refilled lives";
}

} // namespace
