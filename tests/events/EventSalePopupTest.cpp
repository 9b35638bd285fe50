// The event-sale popups over the game-server double and the scripted store: the three slots and
// their prices, the free claim and the paid purchases with their purchase count, the all-bought
// sequence into popup 84, the dispatcher's rules, and popup 84's draw, whose reward is taken
// only once the draw succeeded (without a server account the popup closes and the reward waits).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/GameUtils.h"
#include "core/LocalDataManager.h"
#include "core/UserGameDataContainer.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupManager.h"
#include "economy/LifeManager.h"
#include "engine/GameObject.h"
#include "engine/KeyValueStore.h"
#include "engine/Renderers.h"
#include "events/EventSaleCompletePopup.h"
#include "events/EventSaleManager.h"
#include "events/EventSalePopup.h"
#include "events/UIEventSaleViews.h"
#include "progression/GachaPopup.h"
#include "server/ServerTestFixture.h"
#include "social/FacebookManager.h"
#include "support/PopupTestScene.h"
#include "support/ScriptedInAppStore.h"
#include "support/ScriptedSocialNetwork.h"

namespace {

using D = POPUP_DEFINE;
using G = GameGlobalData;
using testing_support::GameServerDouble;

// Describes the same sale twice, once on the server double and once in the local record. The popup
// draws from the record and its purchases go through the server, so group, time and level have to
// agree on both sides.
class EventSalePopupTest : public server_tests::ServerTest {
protected:
    void SetUp() override {
        // The base set-up runs first because the server and network used below belong to it.
        ServerTest::SetUp();
        network->retry = 0;
        D::ResetForTest();
        FacebookManager::ResetStaticsForTest();
        id = server.CreateAccount();
        server.EditAccount(id, [](GameServerDouble::Account& a) { a.game_level = 20; });
        server.OpenEventSale(3600, "c");
        // The paid products are registered with the server, which credits them, and with the
        // scripted store, which sells them. The ids must match on both sides or a purchase could
        // not run through.
        server.SetStoreProduct("dv2_exclusive_499", 499, 500);
        server.SetStoreProduct("dv2_exclusive_899", 899, 1200, {{2, 3}, {6, 2}});
        store->SetReady(true);
        store->products.push_back({"dv2_exclusive_499", "coins", 499, "$4.99", "USD"});
        store->products.push_back({"dv2_exclusive_899", "bundle", 899, "$8.99", "USD"});
        LocalDataManager::Instance()->SetHVUID(id);
        UserGameDataContainer record;
        record.userInfo.hv_uid = id;
        record.userInfo.game_level = 20;
        record.ev_labor_expose_info.group = "c";
        record.ev_labor_expose_info.pack_remain_time = 3600;
        for (const engine::Json& row : GameServerDouble::DefaultSalePackages())
            record.ev_labor_expose_list.push_back(engine::FromJsonValue<PackageList_Json>(row).value());
        GameDataManager::Instance()->gameDataContainer = std::move(record);
        sale = EventSaleManager::Instance();
        sale->Initialize(&Data().ev_labor_expose_info, &Data().ev_labor_purchase_list,
                         &Data().ev_labor_expose_list);
        sale->set_Url(server.loopback().Url("/sale"));
        sale->set_TitleImageName("t.png");
        sale->set_BGImageName("b.png");
        sale->set_ButtonImageName("k.png");
        LifeManager::Instance()->life = 5;
        social->Init([] {}, [](bool) {});
        G::CURRENT_SCENE = G::LOBBY_SCENE;
        testing_support::LoadPopupScene(h, "LobbyLike", {G::LOBBY_SCENE});
        // Start-up verifies the sale, so the record, the address and the three picture names have
        // to be in place by now. If the sale is not on, the test stops here and not later at a
        // popup that never shows.
        sale->StartUp();
        ASSERT_TRUE(sale->IsEventOn());
    }
    void TearDown() override {
        D::ResetForTest();
        FacebookManager::ResetStaticsForTest();
        ServerTest::TearDown();
    }

    static UserGameDataContainer& Data() { return *GameDataManager::GameData(); }
    static EventSalePopup& Popup() { return *EventSalePopup::Instance(); }
    // Waits first for the dispatcher to show the expected popup, then for the sale popup's opening
    // tween to end. The two ids are separate because the dispatcher may answer a request with a
    // different popup.
    bool Open(int popupId = D::POPUP_EVENT_SALE, int expect = D::POPUP_EVENT_SALE) {
        D::Add(popupId);
        return PumpUntil([expect] { return D::GetNowPopupState() == expect; }) &&
               PumpUntil([] { return !EventSalePopup::Instance()->isTween; });
    }
    // Null for a slot whose package was already bought when the popup opened, so callers have to
    // check it.
    engine::GameObject* Slot(int i) { return Popup().goSlots[static_cast<std::size_t>(i)].get(); }
    // Presses the slot's real button by its path. A missing slot or button gives false, which
    // fails the caller's assertion before it waits for a purchase that was never started.
    bool Buy(int slot) {
        engine::GameObject* view = Slot(slot);
        if (!view) return false;
        engine::Transform* found = view->transform().Find("BuyButton");
        engine::GameObject* button = found ? &found->gameObject() : nullptr;
        return button && h.PressButton(button->Path());
    }
    static std::string TextOf(engine::GameObject* root, std::string_view path) {
        engine::Transform* place = root ? root->transform().Find(path) : nullptr;
        engine::GameObject* found = place ? &place->gameObject() : nullptr;
        engine::Text* text = found ? found->GetComponent<engine::Text>() : nullptr;
        return text ? text->text : std::string("<none>");
    }
    // Counts the commands the server has received since the start of the test, refused ones
    // included, since they were sent all the same.
    int Count(const std::string& cmd) const {
        int n = 0;
        for (const std::string& name : server.CommandNames()) n += name == cmd;
        return n;
    }

    // As members, the two doubles are in place before SetUp runs and stay until the fixture is
    // destroyed.
    testing_support::ScopedInAppStore store;
    testing_support::ScopedSocialNetwork social;
    std::string id;
    EventSaleManager* sale = nullptr;
};

TEST(EventSalePriceTest, ACoinPackageShowsTheStorePriceAndThePriceBeforeItsDiscount) {
    EXPECT_EQ(EventSalePopup::SalePriceText("USD", 499), "USD 4.99");
    EXPECT_EQ(EventSalePopup::OriginalPriceText("USD", 499, 20), "USD 6.24");   // 4.99 / 0.8 = 6.2375
    EXPECT_EQ(EventSalePopup::OriginalPriceText("USD", 499, 0), "USD 4.99");
    // 1.00 / (1 - 0.5) = 2.00, so the discount is taken off the original price, not added to the
    // sale price.
    EXPECT_EQ(EventSalePopup::OriginalPriceText("EUR", 100, 50), "EUR 2.00");
    // At 100 the divisor becomes 0 and above that it is negative. No price is returned in either
    // case, and the popup then hides the original price.
    EXPECT_EQ(EventSalePopup::OriginalPriceText("USD", 499, 100), std::nullopt) << "no finite price";
    EXPECT_EQ(EventSalePopup::OriginalPriceText("USD", 499, 150), std::nullopt);
}

TEST_F(EventSalePopupTest, TheSlotsShowTheirPackagesAndABoughtSlotItsMark) {
    // Registered before opening, because the popup decides while it builds its slots which of them
    // get the mark instead of a package.
    sale->RegistPurchasedItem(21);   // slot 1 already bought
    ASSERT_TRUE(Open());
    UIEventSalePopup* view = Popup().ui.get();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->listCompleteMark[1]->activeSelf());
    EXPECT_FALSE(view->listCompleteMark[0]->activeSelf());
    EXPECT_EQ(Slot(1), nullptr);
    ASSERT_NE(Slot(0), nullptr);
    ASSERT_NE(Slot(2), nullptr);
    EXPECT_EQ(TextOf(Slot(0), "txtMedalCount"), "50");
    EXPECT_EQ(TextOf(Slot(0), "txtUnlimitLifeHour"), "1hr");
    // The bundle: entries 1, 2 and 5 set → rows 0, 1 and 4 shown.
    auto* bundle = Slot(2)->GetComponent<UIEventSaleBundlePackage>();
    ASSERT_NE(bundle, nullptr);
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(bundle->listItems[static_cast<std::size_t>(k)].root->activeSelf(), k == 0 || k == 1 || k == 4) << k;
    EXPECT_EQ(TextOf(Slot(2), "SaleTag/txtSaleRate"), "40%");
    // The bundle shows the store's own price text, while the coin slot builds its text from the
    // currency code and the amount in cents, as in "USD 4.99".
    EXPECT_EQ(TextOf(Slot(2), "BuyButton/txtPrice"), "$8.99");
    EXPECT_NE(TextOf(view->gameObject(), "txtReaminTime"), "");
}

TEST_F(EventSalePopupTest, TheCoinSlotShowsBothPricesAndATagOfAHundredShowsTheSalePriceAlone) {
    ASSERT_TRUE(Open());
    EXPECT_EQ(TextOf(Slot(1), "BuyButton/txtSalePrice"), "USD 4.99");
    EXPECT_EQ(TextOf(Slot(1), "txtOriginalPrice"), "USD 6.24");
    EXPECT_EQ(TextOf(Slot(1), "SaleTag/txtSaleRate"), "20%");
    Popup().Close();
    PumpFrames(60);
    // Changed while the popup is closed, as the tag is read again at the next opening. The 60
    // frames before let the closing finish.
    Data().ev_labor_expose_list[1].discountrate_tag = 100;
    ASSERT_TRUE(Open());
    EXPECT_EQ(TextOf(Slot(1), "BuyButton/txtSalePrice"), "USD 4.99");
    // The label is switched off but stays in the slot, so Find still returns it.
    EXPECT_FALSE(Slot(1)->transform().Find("txtOriginalPrice")->gameObject().activeSelf());
}

TEST_F(EventSalePopupTest, BuyingEveryPackageCountsThePaidOnesThenHandsOverToTheCompletionPopup) {
    ASSERT_TRUE(Open());
    // The free package is claimed from the server; it grants its hour of lives here.
    ASSERT_TRUE(Buy(0));
    // The package is registered after the server has answered, so the purchase list is what to
    // wait for, not the button press.
    ASSERT_TRUE(PumpUntil([] { return Data().ev_labor_purchase_list.size() == 1; }));
    EXPECT_EQ(Count("buy_labor_package"), 1);
    EXPECT_EQ(store->purchases.size(), 0u);
    // The free package leaves the purchase count at 0. The two paid ones below raise it to 1 and
    // then 2.
    EXPECT_EQ(engine::Prefs::GetInt(EventSalePopup::KEY_SALE_NAME, 0), 0) << "position 1 is not counted";
    EXPECT_EQ(LifeManager::Instance()->isFreeLife, 1);
    // The flag is set while the purchase effect plays and holds the popup open. The Close below is
    // dropped, not postponed: once the flag clears, the popup is still there.
    EXPECT_TRUE(Popup().blockedBySFX);
    Popup().Close();   // refused while the effect runs
    PumpFrames(30);
    EXPECT_EQ(D::GetNowPopupState(), D::POPUP_EVENT_SALE);
    EXPECT_FALSE(Popup().blockedBySFX);

    // The coin package goes through the store and the server's credit.
    ASSERT_TRUE(Buy(1));
    ASSERT_TRUE(PumpUntil([] { return Data().ev_labor_purchase_list.size() == 2; }));
    EXPECT_EQ(store->purchases, std::vector<std::string>({"dv2_exclusive_499"}));
    EXPECT_EQ(Count("store_purchase"), 1);
    EXPECT_EQ(engine::Prefs::GetInt(EventSalePopup::KEY_SALE_NAME, 0), 1);
    // Lets the effect of this purchase end before the next button is pressed.
    PumpFrames(30);

    ASSERT_TRUE(Buy(2));
    ASSERT_TRUE(PumpUntil([] { return Data().ev_labor_purchase_list.size() == 3; }));
    EXPECT_EQ(engine::Prefs::GetInt(EventSalePopup::KEY_SALE_NAME, 0), 2);
    ASSERT_TRUE(PumpUntil([] { return EventSalePopup::Instance()->blockedBySFX; }));
    // The slot's exit takes 0.2 s; 1.5 s later the slots vanish, one more second and the popup
    // closes and 84 follows.
    h.RunSeconds(1.5);
    EXPECT_TRUE(Popup().ui->listSlots[0]->activeSelf());
    h.RunSeconds(0.3);
    EXPECT_FALSE(Popup().ui->listSlots[0]->activeSelf());
    EXPECT_EQ(D::GetNowPopupState(), D::POPUP_EVENT_SALE);
    // Brings the total to 2.8 seconds, just past the close at 2.7. By then the stored purchase
    // order is deleted and the reward flag is set, which keeps the sale on with nothing left to
    // buy.
    h.RunSeconds(1.0);
    EXPECT_FALSE(engine::Prefs::HasKey(EventSaleManager::KEY_PURCHASE_ORDER));
    EXPECT_EQ(engine::Prefs::GetInt(EventSaleManager::KEY_EVENT_SALE_REWARD, 0), 1);
    ASSERT_TRUE(PumpUntil([] { return D::GetNowPopupState() == D::POPUP_EVENT_SALE_COMPLETE; }));
    EXPECT_TRUE(sale->IsEventOn()) << "on while the reward waits";
}

TEST_F(EventSalePopupTest, ARefusedFreeClaimRegistersNothingAndTheSlotStays) {
    server.AnswerUnsuccessful("buy_labor_package");
    ASSERT_TRUE(Open());
    ASSERT_TRUE(Buy(0));
    // A refusal leaves the purchase list as it was, so the test waits for the command to reach the
    // server. The 60 frames after it give the answer time to be handled, without which the checks
    // below would prove nothing.
    ASSERT_TRUE(PumpUntil([this] { return Count("buy_labor_package") == 1; }));
    PumpFrames(60);
    EXPECT_TRUE(Data().ev_labor_purchase_list.empty());
    EXPECT_NE(Slot(0), nullptr);
    EXPECT_FALSE(Popup().blockedBySFX);
    EXPECT_EQ(LifeManager::Instance()->isFreeLife, 0);
}

TEST_F(EventSalePopupTest, TheDispatcherShowsTheConnectionPopupOfflineAndTheRewardWhenAllIsBought) {
    // Being offline is checked when the popup is requested, so the connection popup takes its
    // place although the sale is on.
    reachability->SetOnline(false);
    D::Add(D::POPUP_EVENT_SALE);
    ASSERT_TRUE(PumpUntil([] { return D::GetNowPopupState() == D::POPUP_CONNECTION; }));
    reachability->SetOnline(true);
    // Drops the connection popup, which would otherwise still be up when the sale is requested
    // again.
    D::ResetForTest();
    PumpFrames(60);

    for (const PackageList_Json& p : Data().ev_labor_expose_list) sale->RegistPurchasedItem(p.pid);
    // With all packages bought and the reward waiting, a request for the sale popup is turned into
    // the completion popup.
    engine::Prefs::SetInt(EventSaleManager::KEY_EVENT_SALE_REWARD, 1);
    D::Add(D::POPUP_EVENT_SALE);
    ASSERT_TRUE(PumpUntil([] { return D::GetNowPopupState() == D::POPUP_EVENT_SALE_COMPLETE; }));
}

TEST_F(EventSalePopupTest, TheRewardIsTakenOnlyOnceTheDrawSucceeds) {
    for (const PackageList_Json& p : Data().ev_labor_expose_list) sale->RegistPurchasedItem(p.pid);
    engine::Prefs::SetInt(EventSaleManager::KEY_EVENT_SALE_REWARD, 1);
    EventSaleCompletePopup* complete = EventSaleCompletePopup::Instance();

    // Without a server account the draw cannot be asked for: OK closes the popup, the reward waits.
    const auto open = [complete] {
        return D::GetNowPopupState() == D::POPUP_EVENT_SALE_COMPLETE && !complete->isTween;
    };
    // Stands for a player without a server account. No draw command is sent, yet the popup still
    // closes, and state 0 means that no popup is showing.
    LocalDataManager::Instance()->SetHVUID("none");
    D::Add(D::POPUP_EVENT_SALE_COMPLETE);
    ASSERT_TRUE(PumpUntil(open));
    ASSERT_TRUE(h.PressButton(complete->btnOK->gameObject()->Path()));
    ASSERT_TRUE(PumpUntil([] { return D::GetNowPopupState() == 0; }));
    EXPECT_EQ(Count("set_gacha"), 0);
    EXPECT_TRUE(sale->NeedToReward());
    LocalDataManager::Instance()->SetHVUID(id);
    PumpFrames(30);

    // A failed draw closes the popup and keeps the reward: it is offered again.
    server.AnswerUnsuccessful("set_gacha");
    D::Add(D::POPUP_EVENT_SALE_COMPLETE);
    ASSERT_TRUE(PumpUntil([complete] { return D::GetNowPopupState() == D::POPUP_EVENT_SALE_COMPLETE && !complete->isTween; }));
    ASSERT_TRUE(h.PressButton(complete->btnOK->gameObject()->Path()));
    ASSERT_TRUE(PumpUntil([] { return D::GetNowPopupState() == 0; }));
    EXPECT_EQ(Count("set_gacha"), 1);
    EXPECT_TRUE(sale->NeedToReward());
    EXPECT_TRUE(sale->IsEventOn());
    // Completing the reward would set this to 0, so time still being left shows that it was not
    // completed after the refusal.
    EXPECT_GT(Data().ev_labor_expose_info.pack_remain_time, 0);

    // Offered again; this time the draw succeeds, the sale ends and the capsule machine opens.
    server.AnswerSuccessful("set_gacha");
    PumpFrames(30);
    D::Add(D::POPUP_EVENT_SALE_COMPLETE);
    ASSERT_TRUE(PumpUntil([complete] { return D::GetNowPopupState() == D::POPUP_EVENT_SALE_COMPLETE && !complete->isTween; }));
    ASSERT_TRUE(h.PressButton(complete->btnOK->gameObject()->Path()));
    // The success is seen by the capsule machine opening instead of state 0. By then the reward
    // has been taken, and the draw is marked as the free premium one.
    ASSERT_TRUE(PumpUntil([] { return D::GetNowPopupState() == D::POPUP_GACHA; }));
    EXPECT_FALSE(sale->NeedToReward());
    EXPECT_FALSE(sale->IsEventOn());
    EXPECT_TRUE(GachaPopup::Instance()->isFreePremiumGacha);
}

} // namespace

namespace {

// The buy tap takes the purchase snapshot the purchase events read: the package's coins, its
// price as dollar text, its place and the sale flag, with the player's coins before.
TEST_F(EventSalePopupTest, ABuyTapTakesThePurchaseSnapshotOfThePackage) {
    // A store that never answers holds the purchase open, so what is checked below can come only
    // from the tap and not from a finished purchase.
    store->purchaseAnswer = testing_support::ScriptedInAppStore::PurchaseAnswer::Never;
    Data().userInfo.coin = 321;
    ASSERT_TRUE(Open());
    // Emptied first, so that a filled value is sure to come from this tap.
    G::coinPurchaseInfo.reset();
    ASSERT_TRUE(Buy(1));
    ASSERT_TRUE(G::coinPurchaseInfo.has_value()) << "the store has not answered yet";
    EXPECT_EQ(G::coinPurchaseInfo->purchaseCoin, 500);
    EXPECT_EQ(G::coinPurchaseInfo->pruchasePriceInDollar, "4.99");
    EXPECT_EQ(G::coinPurchaseInfo->currentCoin, 321);
    EXPECT_TRUE(G::coinPurchaseInfo->isOnSale);
    EXPECT_EQ(GameUtils::PackagePriceInDollarText(0), "0.00") << "a free package";
    // The text has no leading zero below one dollar, so 99 cents gives ".99", while 0 is written
    // out as "0.00". Whatever reads the price has to accept both forms.
    EXPECT_EQ(GameUtils::PackagePriceInDollarText(99), ".99");
}

} // namespace
