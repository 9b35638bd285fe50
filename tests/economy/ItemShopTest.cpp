// The in-level item shop (18) in the real play scene: its filling from the catalogue, the coin
// counter over the blocker, a bundle press by price, coins and network (sent, short of coins,
// offline), the goods a bought bundle sends flying, and a purchase without a reply. The lobby
// twin shares these steps; its reply routing is in tests/server/ShopCommandsTest.cpp.
#include "session/LevelEndTestFixture.h"

#include <string>
#include <vector>

#include "core/LocalDataManager.h"
#include "core/popup/POPUP_DEFINE.h"
#include "economy/GoodsEarnManager.h"
#include "economy/ItemShopPopup.h"
#include "economy/PackageCoinShop.h"
#include "engine/GameObject.h"
#include "support/ScriptedNetworkReachability.h"

namespace {

using D = POPUP_DEFINE;

class ItemShopTest : public LevelEndFixture {
protected:
    void SetUp() override {
        LevelEndFixture::SetUp();
        reachability->SetOnline(true);
        NetworkManager::Instance()->retry = 0;
    }

    static ItemList_Json Row(int iid, int price1, int price2, int price3) {
        ItemList_Json row;
        row.iid = iid;
        row.bundle_1_cnt = 1;
        row.bundle_1_price = price1;
        row.bundle_2_cnt = 3;
        row.bundle_2_price = price2;
        row.bundle_2_sale_rate = 10;
        row.bundle_3_cnt = 10;
        row.bundle_3_price = price3;
        row.bundle_3_sale_rate = 25;
        return row;
    }
    static UserInfo_Jons& User() { return *NetworkManager::Instance()->userInfo(); }

    // The shop of `item` opened from the queue by the play scene's pump, its animation over.
    ItemShopPopup& Open(int item) {
        ItemShopPopup* shop = ItemShopPopup::Instance();
        shop->CurrentItem = item;
        D::Add(D::POPUP_INGAMEITEMSHOP);
        h.StepFrame();
        h.RunSeconds(1.0);
        EXPECT_EQ(D::GetNowPopupState(), D::POPUP_INGAMEITEMSHOP);
        EXPECT_FALSE(shop->isTween);
        return *shop;
    }
    void CloseShop(ItemShopPopup& shop) {
        shop.Close();
        h.RunSeconds(1.0);
    }
    // No game server here: a purchase sent fails as a lost connection; the frames until that
    // failure has been handled (the shop on screen, online, stays as it is).
    void SettlePurchase() {
        NetworkManager* network = NetworkManager::Instance();
        for (int frames = 0; !network->itemBuyHash.empty() && frames < 600; ++frames) h.StepFrame();
        EXPECT_TRUE(network->itemBuyHash.empty());
    }

    testing_support::ScopedNetworkReachability reachability;
};

TEST_F(ItemShopTest, TheShopShowsTheItemsBundlesAndTheCoinCounterOverTheBlocker) {
    IngameStateManager& state = Play(12, 12);
    GameDataManager::GameData()->itemList = {Row(3, 100, 270, 750), Row(7, 150, 400, 1200)};

    ItemShopPopup& shop = Open(3);
    EXPECT_EQ(shop.buyItemIndex, -1);
    EXPECT_EQ(shop.Item1CoinText->text, "100");
    EXPECT_EQ(shop.Item3CoinText->text, "750");
    EXPECT_EQ(shop.Item2CntText->text, "X 3");
    EXPECT_EQ(shop.Item2SaleText->text, "10%");
    EXPECT_EQ(shop.Item3SaleText->text, "25%");
    EXPECT_EQ(shop.Item1Image->sprite, "item_dart_hor");
    for (std::size_t i = 0; i < shop.itemObj.size(); ++i) EXPECT_EQ(shop.itemObj[i]->activeSelf(), i == 1) << i;
    // The counters are shown, the coins just above the blocker, under the popups.
    ASSERT_TRUE(state.CoinUI->activeSelf());
    EXPECT_TRUE(state.LifeUI->activeSelf());
    EXPECT_EQ(state.CoinUI->parent(), state.popUpBlocker->parent());
    EXPECT_EQ(state.CoinUI->transform().GetSiblingIndex(), state.popUpBlocker->transform().GetSiblingIndex() + 1);
    CloseShop(shop);
    EXPECT_FALSE(state.CoinUI->activeSelf());
    EXPECT_FALSE(state.popUpBlocker->activeSelf());

    // Opened again on another item: filled again from its row; an unknown item leaves the texts.
    ItemShopPopup& turtle = Open(7);
    EXPECT_EQ(turtle.Item1CoinText->text, "150");
    EXPECT_EQ(turtle.Item1Image->sprite, "EarnItem_5");
    EXPECT_TRUE(turtle.itemObj[6]->activeSelf());
    CloseShop(turtle);
    ItemShopPopup& unknown = Open(42);
    EXPECT_EQ(unknown.Item1CoinText->text, "150");
    for (const auto& object : unknown.itemObj) EXPECT_FALSE(object->activeSelf());
    // The coin counter a second time over the blocker stays right above it.
    EXPECT_EQ(state.CoinUI->transform().GetSiblingIndex(), state.popUpBlocker->transform().GetSiblingIndex() + 1);
    CloseShop(unknown);
}

TEST_F(ItemShopTest, ABundlePressBuysMakesWayForTheCoinShopOrForTheConnectionPopup) {
    Play(12, 12);
    struct Case {
        const char* name;
        int item;
        int price;       // of bundle 2; no catalogue row when below -100
        int coins;
        bool online;
        bool starterPack; // the starter pack applies
        bool sent;
        std::vector<int> queued; // afterwards, first shown last
        int coinShopLocation;
    };
    const Case cases[] = {
        {"coins equal to the price", 3, 300, 300, true, false, true, {}, 0},
        {"a negative price", 3, -1, 0, true, false, true, {}, 0},
        {"no catalogue row", 3, -999, 0, true, false, true, {}, 0},
        {"short, an in-level item", 3, 301, 300, true, false, false, {18, 3}, 2},
        {"short, a booster", 6, 301, 300, true, false, false, {18, 3}, 1},
        {"short, the starter pack applies", 3, 301, 300, true, true, false, {18, 3, 39}, 2},
        {"offline", 3, 10, 300, false, false, false, {18, 4}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        G::CoinShopLocation = 0;
        GameDataManager::GameData()->itemList.clear();
        if (c.price > -100) GameDataManager::GameData()->itemList = {Row(c.item, 1, c.price, 1000)};
        GameDataManager::GameData()->packageList.clear();
        if (c.starterPack) {
            PackageList_Json starter;
            starter.pid = 1;
            GameDataManager::GameData()->packageList = {starter};
        }
        User().coin = c.coins;
        NetworkManager* network = NetworkManager::Instance();
        network->buyId = 0; // what the last purchase sent bought
        ItemShopPopup& shop = Open(c.item);
        reachability->SetOnline(c.online);
        // Through the bundle row's button, as the player presses it.
        ASSERT_TRUE(h.PressButton(PathOf(shop.fromPositions[1].get()) + "/BuyButton"));
        EXPECT_EQ(network->buyId, c.sent ? c.item : 0);
        if (c.sent) {
            EXPECT_EQ(network->buyBundleId, 2);
        }
        EXPECT_EQ(shop.isItem, !c.sent);
        EXPECT_EQ(D::listPopup, c.queued);
        EXPECT_EQ(G::CoinShopLocation, c.coinShopLocation);
        if (c.coinShopLocation != 0) {
            // The coin shop and the starter pack know what the player was short for.
            ASSERT_NE(PackageCoinShop::Instance(), nullptr);
            const platform::EventParameters& payload = PackageCoinShop::Instance()->appEventPayload;
            ASSERT_TRUE(payload.Find("FROM_WHERE") && payload.Find("TARGET_PRICE") && payload.Find("LEVEL"));
            EXPECT_EQ(platform::EventValueText(*payload.Find("FROM_WHERE")), "InGame Item Shop Popup");
            EXPECT_EQ(platform::EventValueText(*payload.Find("TARGET_ITEM")), std::to_string(c.item));
            EXPECT_EQ(platform::EventValueText(*payload.Find("TARGET_PRICE")), std::to_string(c.price));
            EXPECT_EQ(platform::EventValueText(*payload.Find("LEVEL")), "12");
        }
        // What was queued is not opened here: the pump would show it once the shop has closed.
        D::listPopup.clear();
        h.RunSeconds(1.0);
        EXPECT_EQ(shop.IsOpen(), c.sent) << "made way, or waits for the reply";
        if (c.sent) {
            // Until the shop has closed further presses are ignored, the reply lost or not.
            network->buyId = 0;
            shop.BuyItem(1);
            SettlePurchase();
            shop.BuyItem(1);
            EXPECT_EQ(network->buyId, 0);
            CloseShop(shop);
            EXPECT_TRUE(shop.isItem) << "closing ends the wait";
        }
        reachability->SetOnline(true);
    }
}

TEST_F(ItemShopTest, PressesDuringTheOpenAnimationAreIgnored) {
    Play(12, 12);
    GameDataManager::GameData()->itemList = {Row(3, 1, 1, 1)};
    User().coin = 1000;
    ItemShopPopup* shop = ItemShopPopup::Instance();
    shop->CurrentItem = 3;
    shop->ShowPopup();
    ASSERT_TRUE(shop->isTween);
    NetworkManager::Instance()->buyId = 0;
    shop->BuyItem(1);
    EXPECT_EQ(NetworkManager::Instance()->buyId, 0);
    EXPECT_TRUE(shop->isItem);
}

TEST_F(ItemShopTest, ABoughtBundleSendsItsTunedNumberOfGoodsAndTheShopCloses) {
    Play(12, 12);
    GameDataManager::GameData()->itemList = {Row(3, 1, 1, 1), Row(8, 1, 1, 1)};
    User().coin = 1000;
    const std::vector<CountValuePair>& tuning = LocalDataManager::Instance()->var.ItemShop;
    ASSERT_EQ(tuning.size(), 3u);
    for (const int item : {3, 8})
        for (int bundle = 1; bundle <= 3; ++bundle) {
            SCOPED_TRACE(std::to_string(item) + " bundle " + std::to_string(bundle));
            ItemShopPopup& shop = Open(item);
            shop.BuyItem(bundle);
            SettlePurchase();
            shop.OnItemBuySuccessed(); // the reply counted as done
            h.RunSeconds(0.1 + tuning[static_cast<std::size_t>(bundle - 1)].time);
            GoodsEarnManager* goods = GoodsEarnManager::Instance();
            EXPECT_EQ(static_cast<int>(goods->listSpawnedGoods.size()),
                      tuning[static_cast<std::size_t>(bundle - 1)].count)
                << "the tuning's count, not the bundle's";
            h.RunSeconds(1.5);
            EXPECT_FALSE(shop.IsOpen());
            EXPECT_TRUE(shop.isItem);
            goods->listSpawnedGoods.clear();
        }
    // A reply after a filling without a press: no goods, the shop closes.
    ItemShopPopup& shop = Open(3);
    shop.OnItemBuySuccessed();
    h.RunSeconds(1.0);
    EXPECT_TRUE(GoodsEarnManager::Instance()->listSpawnedGoods.empty());
    EXPECT_FALSE(shop.IsOpen());
}

TEST_F(ItemShopTest, APurchaseWithoutAReplyWaitsOnlineAndMakesWayOffline) {
    Play(12, 12);
    GameDataManager::GameData()->itemList = {Row(4, 5, 5, 5)};
    User().coin = 1000;
    ItemShopPopup& shop = Open(4);
    shop.BuyItem(2);
    SettlePurchase(); // the failure reached the shop
    EXPECT_TRUE(shop.IsOpen());
    EXPECT_FALSE(shop.isItem) << "presses stay ignored until it closes";
    EXPECT_TRUE(D::IsEmpty());

    reachability->SetOnline(false);
    shop.OnItemBuyFailed();
    EXPECT_EQ(D::listPopup, (std::vector<int>{D::POPUP_INGAMEITEMSHOP, D::POPUP_CONNECTION}));
    h.RunSeconds(1.0);
    EXPECT_FALSE(shop.IsOpen());
    EXPECT_EQ(D::GetNowPopupState(), D::POPUP_CONNECTION) << "the connection popup first";
    EXPECT_EQ(D::listPopup, (std::vector<int>{D::POPUP_INGAMEITEMSHOP}));
    EXPECT_EQ(shop.CurrentItem, 4) << "it comes back on the same item";
}

} // namespace
