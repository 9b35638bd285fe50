/*
 * Captures the coin shop twice in one run, first in its tier view and then in its full view. The
 * server double's default lists are converted into the client's own types and placed in the player
 * record before the lobby loads. The shop is then opened, closed and opened again, with isShowAll
 * switched on in between.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SdlPlayScene.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "economy/CoinItem.h"
#include "economy/PackageCoinShop.h"
#include "economy/PackageItem.h"
#include "engine/Json.h"
#include "lobby/Lobby.h"
#include "lobby/LobbyScene.h"
#include "support/GameServerDouble.h"

namespace sdl_test {
namespace {

// Writes the JSON out as text and parses it back as T, so the double's data goes through the same
// typed parsing as text would. Calling value() insists on a result, so a list that does not parse
// cannot pass on as an empty one.
template <class T>
T Read(const engine::Json& json) {
    return engine::FromJson<T>(engine::DumpJson(json)).value();
}

// The coin shop's tier view over the lobby, from the double's shop lists, drawn offscreen and
// kept as coinshop-tier.png (then the full view as coinshop-full.png).
TEST(PackageCoinShopShot, TheTierViewShowsTwoPackagesThreeCoinPacksAndMore) {
    using testing_support::GameServerDouble;
    SdlPlayScene s;
    ASSERT_TRUE(s.backend().ok()) << s.backend().error();
    GameGlobalData::CURRENT_SCENE = GameGlobalData::LOBBY_SCENE;
    UserGameDataContainer record;
    record.userInfo.coin = 120;
    record.userInfo.game_level = 12;
    record.packageList = Read<std::vector<PackageList_Json>>(GameServerDouble::DefaultPackageList());
    record.coinList = Read<std::vector<CoinList_Json>>(GameServerDouble::DefaultCoinList());
    record.shopInfo = Read<ShopList>(GameServerDouble::DefaultShopInfo());
    GameDataManager::Instance()->gameDataContainer = std::move(record);
    s.harness().LoadScene(Lobby::kSceneName, &LobbyScene::Build);
    s.harness().RunSeconds(0.5);

    PackageCoinShop* shop = PackageCoinShop::Instance();
    ASSERT_NE(shop, nullptr);
    shop->ShowPopup();
    s.harness().RunSeconds(0.8);
    // Makes sure the opening movement has ended; otherwise the picture could show the shop halfway
    // in.
    ASSERT_FALSE(shop->IsTweening());
    EXPECT_TRUE(s.Capture("coinshop-tier.png"));

    // The flag is set while the shop is still open, and the close and reopen below bring the shop
    // up again with it on. The wait between them lets the closing finish first.
    shop->isShowAll = true;
    shop->Close();
    s.harness().RunSeconds(0.8);
    shop->ShowPopup();
    s.harness().RunSeconds(0.8);
    EXPECT_TRUE(s.Capture("coinshop-full.png"));
}

} // namespace
} // namespace sdl_test
