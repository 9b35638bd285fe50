// The lobby's start-up with every kind of live-event record at once, headless against the
// game-server double: the welcome-back offer, the targeted offer and the event sale come in the
// server's "popup_order_num" order, with the forced notice after them, and each is taken as a
// player would: the welcome-back claim, the offer's free bonus, the notice's reward, the sale's
// free package from the server and a paid package through the store stand-in, credited by the
// double.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GameDataManager.h"
#include "core/popup/POPUP_DEFINE.h"
#include "economy/LifeManager.h"
#include "events/EventSaleManager.h"
#include "events/EventSalePopup.h"
#include "events/NoticePopup.h"
#include "events/OptimoveTargetingPopup.h"
#include "server/NetworkManager.h"
#include "support/GameServerDouble.h"
#include "support/SceneRun.h"
#include "support/ScriptedInAppStore.h"

namespace {

using D = POPUP_DEFINE;
using testing_support::GameServerDouble;
using Json = engine::Json;

class EventsStartUpRunTest : public testing_support::SceneRunTest {
protected:
    void SetUp() override {
        SceneRunTest::SetUp();
        Json options = GameServerDouble::SaleImageOptions(server.loopback().Url("/sale"));
        options.push_back({{"oid", 1},
                           {"option_id", "popup_order_num"},
                           {"option_value", Order({D::POPUP_WELCOMEBACK, D::POPUP_OPTIMOVE_TARGETING,
                                                   D::POPUP_EVENT_SALE, D::POPUP_STARTERPACK})}});
        server.SetGameData("optionList", options);
        server.SetWelcomeback(GameServerDouble::WelcomebackOffer(4, 86'400, 17, 3600));
        server.SetGameData("ev_optimove_expose_info", GameServerDouble::OptimoveExpose(3600));
        server.SetGameData("ev_optimove_expose_list",
                           Json::array({GameServerDouble::OptimovePackage(214, 4, 0, 0, {{9, 250}})}));
        server.SetGameData("notice", Json::array({GameServerDouble::NoticeRecord(7, 900, {{9, 50}}, 1)}));
        server.OpenEventSale(3600, "a");
        server.SetStoreProduct("dv2_exclusive_499", 499, 500);
        store->SetReady(true);
        store->products.push_back({"dv2_exclusive_499", "coins", 499, "$4.99", "USD"});
        // Each popup that comes up, once, in the order it came.
        onFrame = [this] {
            const int state = D::POPUP_STATE();
            if (state != 0 && (shown.empty() || shown.back() != state)) shown.push_back(state);
        };
    }

    static std::string Order(const std::vector<int>& ids) {
        std::string text;
        for (int id : ids) text += (text.empty() ? "" : "_") + std::to_string(id);
        return text;
    }
    static int Coins() { return NetworkManager::Instance()->userInfo()->coin; }
    static std::size_t Bought() { return GameDataManager::GameData()->ev_labor_purchase_list.size(); }
    bool BuySlot(int slot) {
        engine::GameObject* view = EventSalePopup::Instance()->goSlots[static_cast<std::size_t>(slot)].get();
        engine::Transform* button = view ? view->transform().Find("BuyButton") : nullptr;
        return button && h.PressButton(button->gameObject().Path());
    }
    bool Closed(int popupId) {
        return PumpUntil([popupId] { return D::POPUP_STATE() != popupId; }, 30.0);
    }

    testing_support::ScopedInAppStore store;
    std::vector<int> shown;
};

TEST_F(EventsStartUpRunTest, EveryOfferComesInTheServersOrderAndEachIsTaken) {
    ASSERT_TRUE(EnterLobbyAs(20, [](GameServerDouble::Account& a) { a.coin = 100; }));

    // The 4-6-day welcome-back reward first: granted once the server says yes.
    ASSERT_TRUE(Shown(D::POPUP_WELCOMEBACK));
    ASSERT_TRUE(Press("ClaimButton"));
    ASSERT_TRUE(Closed(D::POPUP_WELCOMEBACK));
    EXPECT_EQ(server.WelcomebackClaims(), 1);
    EXPECT_EQ(LifeManager::Instance()->isTurtleBuff, 1);

    // The targeted offer's free bonus: 250 coins on the server's yes.
    ASSERT_TRUE(Shown(D::POPUP_OPTIMOVE_TARGETING));
    OptimoveTargetingPopup::Instance()->OnClaimButton();
    ASSERT_TRUE(Closed(D::POPUP_OPTIMOVE_TARGETING));
    EXPECT_EQ(server.OptimoveBonusClaims(), std::vector<int>{214});
    ASSERT_TRUE(PumpUntil([] { return Coins() == 350; }, 10.0)) << Coins();

    // The event sale: the free package from the server, the coin package through the store.
    ASSERT_TRUE(Shown(D::POPUP_EVENT_SALE));
    EXPECT_FALSE(D::IsContain(D::POPUP_STARTERPACK)) << "no starter pack while the sale runs";
    ASSERT_TRUE(BuySlot(0));
    ASSERT_TRUE(PumpUntil([] { return Bought() == 1; }));
    EXPECT_EQ(Sent("buy_labor_package"), 1);
    EXPECT_TRUE(store->purchases.empty());
    PumpUntil([] { return !EventSalePopup::Instance()->blockedBySFX; }, 2.0);
    ASSERT_TRUE(BuySlot(1));
    ASSERT_TRUE(PumpUntil([] { return Bought() == 2; }));
    EXPECT_EQ(store->purchases, std::vector<std::string>{"dv2_exclusive_499"});
    EXPECT_EQ(Sent("store_purchase"), 1);
    ASSERT_TRUE(PumpUntil([] { return Coins() == 850; }, 10.0)) << "the double credits the pack's 500 coins: " << Coins();
    PumpUntil([] { return !EventSalePopup::Instance()->blockedBySFX; }, 2.0);
    EventSalePopup::Instance()->Close();
    ASSERT_TRUE(Closed(D::POPUP_EVENT_SALE));

    // The forced notice last: its 50 coins come with the server's user record.
    ASSERT_TRUE(PumpUntil([] { return D::POPUP_STATE() == D::POPUP_NOTICE && !NoticePopup::Instance()->isTween; }));
    NoticePopup::Instance()->OnClickOK();
    ASSERT_TRUE(Closed(D::POPUP_NOTICE));
    EXPECT_EQ(server.NoticeClaims(), std::vector<int>{7});
    ASSERT_TRUE(PumpUntil([] { return Coins() == 900; }, 10.0)) << Coins();

    EXPECT_EQ(shown, (std::vector<int>{D::POPUP_WELCOMEBACK, D::POPUP_OPTIMOVE_TARGETING, D::POPUP_EVENT_SALE,
                                       D::POPUP_NOTICE}));
}

// A start-up order that names no welcome-back entry still shows the player's welcome-back reward.
class WelcomeBackOutsideTheOrderTest : public testing_support::SceneRunTest {};

TEST_F(WelcomeBackOutsideTheOrderTest, TheRewardComesAlsoWhenTheServersStartUpOrderLeavesItOut) {
    server.SetGameData("optionList",
                       Json::array({{{"oid", 1}, {"option_id", "popup_order_num"}, {"option_value", "50_71"}}}));
    server.SetWelcomeback(GameServerDouble::WelcomebackOffer(4, 86'400, 17, 3600));
    ASSERT_TRUE(EnterLobbyAs(10, [](GameServerDouble::Account& a) {
        a.items[2] = 1;
        a.items[3] = 1;
    }));
    EXPECT_TRUE(Shown(D::POPUP_WELCOMEBACK));
}

} // namespace
