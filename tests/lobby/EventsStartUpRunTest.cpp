// The lobby's start-up with every kind of live-event record at once, headless. Against our game
// server, a player back after five days at level 20: the welcome-back offer, the event sale and
// the shipped targeted offer come in the server's "popup_order_num" order with the forced notice,
// and each is taken as a player would: the welcome-back claim, the sale's free package from the
// server and a paid package through the store stand-in, credited by the server, and the notice's
// reward. Against the double, a free bonus offer the shipped data does not hold, and a start-up
// order that leaves the welcome-back entry out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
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
#include "support/ServerSeeds.h"
#include "support/ScriptedInAppStore.h"

namespace {

using D = POPUP_DEFINE;
using testing_support::GameServerDouble;
using Json = engine::Json;

// Each popup that comes up, once, in the order it came.
template <class Run>
class EventsStartUpRun : public Run {
protected:
    void NoteThePopups() {
        this->onFrame = [this] {
            const int state = D::POPUP_STATE();
            if (state != 0 && (shown.empty() || shown.back() != state)) shown.push_back(state);
        };
    }
    static int Coins() { return NetworkManager::Instance()->userInfo()->coin; }
    static std::size_t Bought() { return GameDataManager::GameData()->ev_labor_purchase_list.size(); }
    bool BuySlot(int slot) {
        engine::GameObject* view = EventSalePopup::Instance()->goSlots[static_cast<std::size_t>(slot)].get();
        engine::Transform* button = view ? view->transform().Find("BuyButton") : nullptr;
        return button && this->h.PressButton(button->gameObject().Path());
    }
    bool Closed(int popupId) {
        return this->PumpUntil([popupId] { return D::POPUP_STATE() != popupId; }, 30.0);
    }

    testing_support::ScopedInAppStore store;
    std::vector<int> shown;
};

class EventsStartUpRunTest : public EventsStartUpRun<testing_support::GameServerRunTest> {};

TEST_F(EventsStartUpRunTest, TheShippedOffersComeInTheServersOrderAndEachIsTaken) {
    store->SetReady(true);
    store->products.push_back({"dv2_exclusive_499", "coins", 499, "$4.99", "USD"});
    NoteThePopups();
    accountId = SeedAccount(20, 100);
    testing_support::SeedAbsence(*this, accountId, 5);
    ASSERT_TRUE(EnterLobby());

    // The 4-6-day welcome-back reward first: the turtle buff once the server says yes.
    ASSERT_TRUE(CloseUntilShown(D::POPUP_WELCOMEBACK));
    ASSERT_TRUE(Press("ClaimButton"));
    ASSERT_TRUE(Closed(D::POPUP_WELCOMEBACK));
    EXPECT_EQ(Sent("set_ev_welcomeback_reward"), 1);
    EXPECT_EQ(LifeManager::Instance()->isTurtleBuff, 1);

    // The event sale: the free package from the server, the 4.99 package through the store.
    ASSERT_TRUE(CloseUntilShown(D::POPUP_EVENT_SALE));
    EXPECT_FALSE(D::IsContain(D::POPUP_STARTERPACK)) << "no starter pack while the sale runs";
    const std::int64_t coins = Account("coin");
    ASSERT_TRUE(BuySlot(0));
    ASSERT_TRUE(PumpUntil([] { return Bought() == 1; }));
    EXPECT_EQ(Sent("buy_labor_package"), 1);
    EXPECT_TRUE(store->purchases.empty());
    PumpUntil([] { return !EventSalePopup::Instance()->blockedBySFX; }, 2.0);
    ASSERT_TRUE(BuySlot(1));
    ASSERT_TRUE(PumpUntil([] { return Bought() == 2; }));
    EXPECT_EQ(store->purchases, std::vector<std::string>{"dv2_exclusive_499"});
    EXPECT_EQ(Sent("store_purchase"), 1);
    ASSERT_TRUE(PumpUntil([this, coins] { return Account("coin") == coins + 500; }, 10.0))
        << "the server credits the package's 500 coins: " << Account("coin");
    ASSERT_TRUE(PumpUntil([this] { return Coins() == Account("coin"); }, 10.0)) << Coins();
    PumpUntil([] { return !EventSalePopup::Instance()->blockedBySFX; }, 2.0);
    EventSalePopup::Instance()->Close();
    ASSERT_TRUE(Closed(D::POPUP_EVENT_SALE));

    // The targeted offer after it, left; the forced notice pays its 50 coins.
    ASSERT_TRUE(CloseUntilShown(D::POPUP_NOTICE));
    const std::int64_t beforeNotice = Account("coin");
    NoticePopup::Instance()->OnClickOK();
    ASSERT_TRUE(Closed(D::POPUP_NOTICE));
    ASSERT_TRUE(PumpUntil([this, beforeNotice] { return Account("coin") == beforeNotice + 50; }, 10.0));
    ASSERT_TRUE(PumpUntil([this] { return Coins() == Account("coin"); }, 10.0)) << Coins();

    // The server's order: the welcome-back before the sale, the sale before the targeted offer.
    const auto at = [this](int popup) { return std::find(shown.begin(), shown.end(), popup) - shown.begin(); };
    ASSERT_LT(at(D::POPUP_OPTIMOVE_TARGETING), static_cast<std::ptrdiff_t>(shown.size()));
    EXPECT_LT(at(D::POPUP_WELCOMEBACK), at(D::POPUP_EVENT_SALE));
    EXPECT_LT(at(D::POPUP_EVENT_SALE), at(D::POPUP_OPTIMOVE_TARGETING));
}

class EventsStartUpRunFaultTest : public EventsStartUpRun<testing_support::SceneRunTest> {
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
        NoteThePopups();
    }

    static std::string Order(const std::vector<int>& ids) {
        std::string text;
        for (int id : ids) text += (text.empty() ? "" : "_") + std::to_string(id);
        return text;
    }
};

TEST_F(EventsStartUpRunFaultTest, AFreeBonusOfferAmongTheOthersComesInTheServersOrderAndEachIsTaken) {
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
