// The coin shops headless through the real scenes and the scripted store: from the lobby's coin
// button, our game server's data (no "new_coin_shop") opens the legacy shop, where a coin pack is
// bought; the double's "new_coin_shop" 1 opens the package shop, where a bundle and a coin pack
// are bought. The server credits each purchase and the lobby's coin counter ends at its balance.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/GameGlobalData.h"
#include "core/popup/POPUP_DEFINE.h"
#include "economy/CoinItem.h"
#include "economy/CoinShopPopup.h"
#include "economy/PackageCoinShop.h"
#include "economy/PackageItem.h"
#include "engine/GameObject.h"
#include "engine/KeyValueStore.h"
#include "engine/UIControls.h"
#include "lobby/Lobby.h"
#include "server/NetworkManager.h"
#include "support/GameServerDouble.h"
#include "support/SceneRun.h"
#include "support/ScriptedInAppStore.h"

namespace {

using G = GameGlobalData;
using D = POPUP_DEFINE;

template <class Run>
class CoinShopRun : public Run {
protected:
    // A player below the starter pack's level (so no offer comes between) reaches the lobby, sees
    // its start-up popups and opens the shop with the coin button.
    void OpenTheShopFromTheLobby() {
        ASSERT_TRUE(this->EnterLobbyAs(5, std::int64_t{kStartCoins}));
        id = this->accountId;
        ASSERT_TRUE(this->PumpUntil([this] { return store->IsReady(); }));
        ASSERT_TRUE(this->CloseUntilQuiet());
        startCoins = Balance(); // with what the start-up notice paid
        lobby = Lobby::Existing();
        ASSERT_NE(lobby, nullptr);
        ASSERT_EQ(lobby->textCoin->text, std::to_string(startCoins));

        lobby->ShowCoinShopPopup();
        ASSERT_TRUE(this->PumpUntil([] { return D::GetNowPopupState() == D::POPUP_COINSHOP; }));
        this->PumpUntil([] { return false; }, 1.0); // the open animation
    }

    // Presses a buy button and waits until the server has credited it and the coins have landed.
    void BuyWith(const std::function<void()>& press, std::size_t purchasesSoFar) {
        press();
        ASSERT_TRUE(this->PumpUntil([&] { return store->finished.size() == purchasesSoFar + 1; }));
        this->PumpUntil([] { return false; }, 4.0); // the coins fly
        EXPECT_FALSE(NetworkManager::Instance()->isNetWorking) << "the loading blocker is down";
    }
    // The account's coins as the server keeps them.
    virtual std::int64_t Balance() const = 0;

    static constexpr int kStartCoins = 321;
    testing_support::ScopedInAppStore store;
    std::string id;
    std::int64_t startCoins = 0;
    Lobby* lobby = nullptr;
};

class CoinShopRunTest : public CoinShopRun<testing_support::GameServerRunTest> {
protected:
    std::int64_t Balance() const override { return Account("coin"); }
};

// The package shop, which the shipped data does not name.
class CoinShopDoubleTest : public CoinShopRun<testing_support::SceneRunTest> {
protected:
    std::int64_t Balance() const override { return server.AccountOf(id)->coin; }
};

template <class Row>
Row* RowOf(int rowId) {
    for (Row* row : engine::FindObjectsOfType<Row>())
        if (row->coinID == rowId && row->gameObject()->activeInHierarchy()) return row;
    return nullptr;
}

TEST_F(CoinShopDoubleTest, ThePackageShopSellsABundleAndACoinPackCreditedByTheServer) {
    server.SetGameData("optionList",
                       engine::Json::array({{{"oid", 1}, {"option_id", "new_coin_shop"}, {"option_value", "1"}}}));
    OpenTheShopFromTheLobby();
    ASSERT_NE(PackageCoinShop::Instance(), nullptr);
    ASSERT_TRUE(PackageCoinShop::Instance()->Switch->activeSelf()) << "the package shop answers 3";

    const engine::Json shopInfo = server.PackageRecord(12);
    const int bundleCoins = shopInfo.value("coin", 0);
    const int packCoins = server.CoinRecord(1).value("coin", 0);
    ASSERT_GT(bundleCoins, 0);
    ASSERT_GT(packCoins, 0);

    // The tier view shows the server's first two packages and three coin packs; the full view all.
    PackageCoinShop::Instance()->ShowAllPackageItem();
    h.StepFrame();
    PackageItem* bundle = RowOf<PackageItem>(12);
    ASSERT_NE(bundle, nullptr);
    // The rows of a view share their names, so their buttons are pressed through the row.
    BuyWith([bundle] { bundle->ClickBuyButton(); }, 0);
    EXPECT_EQ(Balance(), startCoins + bundleCoins);
    EXPECT_EQ(server.AccountOf(id)->pay_count, 1);

    CoinItem* pack = RowOf<CoinItem>(1);
    ASSERT_NE(pack, nullptr);
    BuyWith([pack] { pack->BuyCoinButton(); }, 1);

    EXPECT_EQ(store->purchases, (std::vector<std::string>{"dv2_toy_bundle_pack", "dv2_coin_60"}));
    const std::int64_t balance = startCoins + bundleCoins + packCoins;
    EXPECT_EQ(Balance(), balance);
    EXPECT_EQ(server.AccountOf(id)->pay_count, 2);
    EXPECT_EQ(NetworkManager::Instance()->userInfo()->coin, balance);
    EXPECT_EQ(lobby->textCoin->text, std::to_string(balance));
    EXPECT_EQ(D::GetNowPopupState(), D::POPUP_COINSHOP) << "the shop stays for another purchase";
}

TEST_F(CoinShopRunTest, TheLegacyShopSellsACoinPackCreditedByTheServer) {
    OpenTheShopFromTheLobby();
    CoinShopPopup* shop = CoinShopPopup::Instance();
    ASSERT_NE(shop, nullptr);
    ASSERT_TRUE(shop->Switch->activeSelf()) << "the legacy shop answers 3 while new_coin_shop is 0";
    const int packCoins = CoinRecord(3).value("coin", 0);
    ASSERT_GT(packCoins, 0);
    EXPECT_EQ(shop->coinText3->text, std::to_string(packCoins));

    engine::GameObject* button = nullptr;
    for (engine::Button* candidate : engine::FindObjectsOfType<engine::Button>())
        if (candidate->gameObject()->name() == "Buy3Button" && candidate->gameObject()->activeInHierarchy())
            button = candidate->gameObject();
    ASSERT_NE(button, nullptr);
    BuyWith([&] { ASSERT_TRUE(h.PressButton(button->Path())); }, 0);

    EXPECT_EQ(store->purchases, std::vector<std::string>{"pl_coin_230"});
    EXPECT_EQ(Balance(), startCoins + packCoins);
    EXPECT_EQ(lobby->textCoin->text, std::to_string(startCoins + packCoins));
    EXPECT_EQ(engine::Prefs::GetInt("CID", 0), 3);
    EXPECT_EQ(D::GetNowPopupState(), D::POPUP_COINSHOP) << "the shop stays for another purchase";
}

} // namespace
