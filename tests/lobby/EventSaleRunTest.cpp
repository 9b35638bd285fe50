// The event sale through the real lobby against the game-server double: the start-up offers
// the sale popup once a run in place of the starter pack, the lobby's sale button shows the
// countdown and opens the popup, and with everything bought and the reward due the lobby opens
// the completion popup itself. Below its level, our game server's sale stays hidden.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/GameGlobalData.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/GameUtils.h"
#include "engine/KeyValueStore.h"
#include "engine/GameObject.h"
#include "engine/Renderers.h"
#include "events/EventSaleManager.h"
#include "events/EventSalePopup.h"
#include "events/UIEventSaleViews.h"
#include "events/UIEventSaleBtn.h"
#include "lobby/Lobby.h"
#include "support/GameServerDouble.h"
#include "support/SceneRun.h"
#include "support/ScriptedInAppStore.h"

namespace {

using D = POPUP_DEFINE;
using G = GameGlobalData;
using testing_support::GameServerDouble;

UIEventSaleBtn* SaleButton() {
    Lobby* lobby = Lobby::Existing();
    return lobby ? lobby->uiSaleBtn.get() : nullptr;
}

class EventSaleRunTest : public testing_support::SceneRunTest {
protected:
    void OpenSale() {
        engine::Json options = GameServerDouble::SaleImageOptions(server.loopback().Url("/sale"));
        options.push_back({{"oid", 1}, {"option_id", "popup_order_num"},
                           {"option_value", std::to_string(D::POPUP_EVENT_SALE) + "_" +
                                                std::to_string(D::POPUP_STARTERPACK)}});
        server.SetGameData("optionList", options);
        server.OpenEventSale(90, "a");
    }

    testing_support::ScopedInAppStore store;
};

TEST_F(EventSaleRunTest, TheLobbyOffersTheSaleOnceAndItsButtonCountsDownAndOpensIt) {
    OpenSale();
    ASSERT_TRUE(EnterLobbyAs(20));
    EventSaleManager* sale = EventSaleManager::Instance();
    ASSERT_TRUE(sale->IsEventOn());
    EXPECT_TRUE(sale->isShowThisSession);
    ASSERT_TRUE(Shown(D::POPUP_EVENT_SALE));
    EXPECT_FALSE(D::IsContain(D::POPUP_STARTERPACK)) << "no starter pack while the sale runs";
    ASSERT_NE(SaleButton(), nullptr);
    EXPECT_TRUE(SaleButton()->IsShown());
    EXPECT_EQ(SaleButton()->txtRemainTime->text.substr(0, 5), "00:01");
    ASSERT_TRUE(Press("CloseButton"));
    ASSERT_TRUE(PumpUntil([] { return D::GetNowPopupState() == 0; }));

    ASSERT_TRUE(Press("UIEventSaleBtn"));
    ASSERT_TRUE(Shown(D::POPUP_EVENT_SALE));
    EXPECT_EQ(G::specialPkgWhere, G::eSpecialPkgWhere::LOBBY_ICON);
    ASSERT_TRUE(Press("CloseButton"));
    ASSERT_TRUE(PumpUntil([] { return D::GetNowPopupState() == 0; }));

    // The time runs out: the button hides once the time is gone, and the sale is off.
    ASSERT_TRUE(PumpUntil([] { return !SaleButton() || !SaleButton()->IsShown(); }, 100.0));
    EXPECT_FALSE(sale->IsEventOn());
    EXPECT_FALSE(G::showBeforeCoinshop.IsExist(D::POPUP_EVENT_SALE));
}

TEST_F(EventSaleRunTest, EverythingBoughtWithTheRewardDueOpensTheCompletionPopupAtStart) {
    OpenSale();
    engine::Json bought = engine::Json::array();
    for (const engine::Json& row : GameServerDouble::DefaultSalePackages())
        bought.push_back({{"pay_id", row["pid"]}, {"wdate_key", "k"}});
    server.SetGameData("ev_labor_purchase_list", bought);
    engine::Prefs::SetInt(EventSaleManager::KEY_EVENT_SALE_REWARD, 1);
    ASSERT_TRUE(EnterLobbyAs(20));
    ASSERT_TRUE(Shown(D::POPUP_EVENT_SALE_COMPLETE));
    EXPECT_FALSE(EventSaleManager::Instance()->isShowThisSession);
}

// The shipped sale runs on our game server.
class EventSaleBelowItsLevelTest : public testing_support::GameServerRunTest {};

TEST_F(EventSaleBelowItsLevelTest, BelowLevelSixteenTheSaleStaysHidden) {
    ASSERT_TRUE(EnterLobbyAs(15));
    EXPECT_FALSE(EventSaleManager::Instance()->IsEventOn());
    ASSERT_NE(SaleButton(), nullptr);
    EXPECT_FALSE(SaleButton()->IsShown());
    PumpUntil([] { return false; }, 2.0);
    EXPECT_NE(D::GetNowPopupState(), D::POPUP_EVENT_SALE);
}

// The free package of the shipped sale shows the icon and count of the item it gives, and the
// claim grants that item.
class EventSaleOnOurServerTest : public testing_support::GameServerRunTest {};

TEST_F(EventSaleOnOurServerTest, TheFreePackageShowsTheItemItGivesAndItsClaimGrantsIt) {
    ASSERT_TRUE(EnterLobbyAs(20));
    ASSERT_TRUE(CloseUntilQuiet());
    ASSERT_TRUE(Press("UIEventSaleBtn"));
    ASSERT_TRUE(Shown(D::POPUP_EVENT_SALE));
    const std::vector<PackageList_Json>* packages = EventSaleManager::Instance()->listEventSalePackages();
    ASSERT_TRUE(packages && !packages->empty());
    const PackageList_Json& free = packages->front();
    ASSERT_EQ(free.coin, 0) << "the first package is the free one";
    ASSERT_NE(free.bundle_1_id, 14) << "the shipped free package gives an item, not medals";
    engine::GameObject* slot = EventSalePopup::Instance()->goSlots[0].get();
    ASSERT_NE(slot, nullptr);
    const auto* view = slot->GetComponent<UIEventSaleFreePackage>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->imgItemIcon->sprite, GameUtils::GetItemIcon(free.bundle_1_id));
    EXPECT_EQ(view->txtMedalCount->text, GameUtils::RewardCountToString(free.bundle_1_cnt, false));

    const std::int64_t before = Items(free.bundle_1_id);
    ASSERT_TRUE(h.PressButton(view->btnBuy->gameObject()->Path()));
    EXPECT_TRUE(PumpUntil([&] { return Items(free.bundle_1_id) == before + free.bundle_1_cnt; }))
        << "the claim gives the item the slot shows";
}

} // namespace
