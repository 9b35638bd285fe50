// The targeted offer (popup 85), headless in the lobby: against our game server, the shipped
// package offer at the session start with its view reported once; against the double, offers
// the server never sends and faults: the price table, the manager's keep-or-replace, the session-start show once per run with its
// funnel events, the sale price alone at a discount of 100 %, the registration before the coin
// shop until the offer runs out, a price without a product of its own, and the free bonus claim
// on refusal, transport failure, double press and success.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/GameGlobalData.h"
#include "core/popup/POPUP_DEFINE.h"
#include "engine/Debug.h"
#include "events/MetaContentsManager.h"
#include "events/OptimoveTargetingPopup.h"
#include "lobby/Lobby.h"
#include "platform/EventParameters.h"
#include "server/NetworkManager.h"
#include "support/GameServerDouble.h"
#include "support/SceneRun.h"
#include "support/ScriptedInAppStore.h"

namespace {

using G = GameGlobalData;
using D = POPUP_DEFINE;
using testing_support::GameServerDouble;
using Json = engine::Json;

template <class Run>
class OptimoveTargetingRun : public Run {
protected:
    static OptimoveTargeting::Manager& Manager() { return MetaContentsManager::Instance()->optimoveManager; }
    static OptimoveTargetingPopup& Popup() { return *OptimoveTargetingPopup::Instance(); }
    static int Coins() { return NetworkManager::Instance()->userInfo()->coin; }
    void Settle(double seconds = 1.0) {
        this->PumpUntil([] { return false; }, seconds);
    }
    // The analytics events of that name the sink passed on, in order.
    std::vector<testing_support::ScriptedSocialNetwork::LoggedEvent> Events(const std::string& name) const {
        std::vector<testing_support::ScriptedSocialNetwork::LoggedEvent> found;
        for (const auto& event : this->sdk->events)
            if (event.name == name) found.push_back(event);
        return found;
    }
    static std::string TextOf(const testing_support::ScriptedSocialNetwork::LoggedEvent& event, const char* key) {
        const platform::EventValue* value = event.parameters.Find(key);
        return value ? platform::EventValueText(*value) : std::string("<none>");
    }

    testing_support::ScopedInAppStore store;
};

class OptimoveTargetingRunTest : public OptimoveTargetingRun<testing_support::GameServerRunTest> {};

class OptimoveTargetingRunFaultTest : public OptimoveTargetingRun<testing_support::SceneRunTest> {
protected:
    void Offer(const Json& expose, const Json& package, bool startUpOrder = true) {
        server.SetGameData("ev_optimove_expose_info", expose);
        server.SetGameData("ev_optimove_expose_list", Json::array({package}));
        if (startUpOrder)
            server.SetGameData("optionList", Json::array({{{"oid", 1},
                                                           {"option_id", "popup_order_num"},
                                                           {"option_value", std::to_string(D::POPUP_OPTIMOVE_TARGETING)}}}));
    }
};

TEST(OptimovePriceTable, AListedPriceHasItsProductAndAnUnlistedOneTakesTheLargestWithAnErrorLine) {
    engine::Debug::CaptureLines(true);
    engine::Debug::ClearCapturedLines();
    EXPECT_EQ(MetaContentsManager::GetExclusiveBundleIDByPrice(499), "dv2_exclusive_499");
    EXPECT_EQ(MetaContentsManager::GetExclusiveBundleIDByPrice(3999), "dv2_exclusive_3999");
    EXPECT_FALSE(engine::Debug::HasLine("Can't find bundle id"));
    EXPECT_EQ(MetaContentsManager::GetExclusiveBundleIDByPrice(799), "dv2_exclusive_3999");
    EXPECT_TRUE(engine::Debug::HasLine("[Fatal Error] Can't find bundle id for price:799"));
    engine::Debug::CaptureLines(false);
}

TEST_F(OptimoveTargetingRunTest, TheShippedPackageShowsAtTheSessionStartAndItsViewIsReportedOnce) {
    ASSERT_TRUE(EnterLobbyAs(20));
    ASSERT_TRUE(CloseUntilShown(D::POPUP_OPTIMOVE_TARGETING));
    EXPECT_EQ(Popup().type, OptimoveTargetingPopup::PopupType::PACKAGE);
    EXPECT_EQ(Manager().DataMgr().PackageInfo().pid, 25);
    EXPECT_EQ(Popup().ui->txtPackageCoin->text, "x800");
    EXPECT_EQ(Popup().productID, std::optional<std::string>("dv2_exclusive_1499"));
    // Shown once a run: the view goes to the server, which keeps it for the run.
    ASSERT_TRUE(PumpUntil([this] { return Sent("set_ev_optimove_view") == 1; }, 5.0));
    ASSERT_EQ(Events("OPTIMOVE_OFFER_POPUP_OPENED_M").size(), 1u);
    EXPECT_EQ(TextOf(Events("OPTIMOVE_OFFER_POPUP_OPENED_M")[0], "PRODUCT_CODE"), "25");
    ASSERT_TRUE(Press("CloseButton"));
    ASSERT_TRUE(PumpUntil([] { return D::POPUP_STATE() != D::POPUP_OPTIMOVE_TARGETING && !Popup().isTween; }));
    EXPECT_TRUE(Manager().IsPopupShowedOnSessionStart());
    Lobby::Existing()->InitOptimoveTargeting();
    EXPECT_FALSE(D::IsContain(D::POPUP_OPTIMOVE_TARGETING)) << "the same run's lobby does not try again";
    EXPECT_EQ(Sent("set_ev_optimove_view"), 1);
}

TEST_F(OptimoveTargetingRunFaultTest, TheSessionStartShowsOnceAndALaterInitKeepsOrReplacesTheOffer) {
    store->products.push_back({"dv2_exclusive_499", "Exclusive offer", 499, "$4.99"});
    Offer(GameServerDouble::OptimoveExpose(3600),
          GameServerDouble::OptimovePackage(210, 1, 499, 500, {{10, 7200}}, 50));
    ASSERT_TRUE(EnterLobbyAs(12));
    ASSERT_TRUE(Shown(D::POPUP_OPTIMOVE_TARGETING));
    EXPECT_EQ(Popup().type, OptimoveTargetingPopup::PopupType::COIN_LIFE);
    EXPECT_EQ(Popup().ui->txtCoin->text, "x500");
    EXPECT_EQ(Popup().ui->txtLife->text, "2hr");
    EXPECT_EQ(Popup().ui->txtSalePrice->text, "USD 4.99");
    EXPECT_EQ(Popup().ui->txtOriginalPrice->text, "USD 9.98");
    EXPECT_EQ(Sent("set_ev_optimove_view"), 0) << "a paid offer without is_once reports no view";
    ASSERT_TRUE(Press("CloseButton"));
    ASSERT_TRUE(PumpUntil([] { return D::POPUP_STATE() == 0 && !Popup().isTween; }));
    // Opened and closed without a buy tap: the funnel's first step, prices in cents.
    const auto opened = Events("OPTIMOVE_OFFER_POPUP_OPENED_M");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].valueToSum, std::optional<float>(0.f));
    EXPECT_EQ(TextOf(opened[0], "PRICE_IN_DOLLAR"), "499");
    EXPECT_EQ(TextOf(opened[0], "PRODUCT_CODE"), "210");
    const auto steps = Events("OPTIMOVE_OFFER_CONVERSION_RATE_M");
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(TextOf(steps[0], "PURCHASE_STEP_REACHED"), "1. Popup Opened");

    // A discount of 100 % or more has no price before it: the sale price stands alone.
    Manager().DataMgr().packageInfo.discountrate_tag = 100;
    D::Add(D::POPUP_OPTIMOVE_TARGETING);
    ASSERT_TRUE(Shown(D::POPUP_OPTIMOVE_TARGETING));
    EXPECT_EQ(Popup().ui->txtSalePrice->text, "USD 4.99");
    EXPECT_FALSE(Popup().ui->txtOriginalPrice->gameObject()->activeSelf());
    ASSERT_TRUE(Press("CloseButton"));
    ASSERT_TRUE(PumpUntil([] { return D::POPUP_STATE() == 0 && !Popup().isTween; }));

    // The same run's lobby does not try again, though the offer is still unviewed.
    EXPECT_TRUE(Manager().IsPopupShowedOnSessionStart());
    Lobby::Existing()->InitOptimoveTargeting();
    EXPECT_FALSE(D::IsContain(D::POPUP_OPTIMOVE_TARGETING));

    // A game init without the offer keeps it; one with an offer replaces it and its time.
    const OptimoveExposeInfo none;
    const std::vector<PackageList_Json> empty;
    Manager().Initialize(&none, &empty);
    EXPECT_EQ(Manager().DataMgr().PackageInfo().pid, 210);
    OptimoveExposeInfo later;
    later.pack_remain_time = 100;
    PackageList_Json second;
    second.pid = 211;
    second.price = 199;
    PackageList_Json third;
    third.pid = 212;
    const std::vector<PackageList_Json> two{second, third};
    Manager().Initialize(&later, &two);
    EXPECT_EQ(Manager().DataMgr().PackageInfo().pid, 211) << "only the first package is offered";
    EXPECT_EQ(Manager().DataMgr().ExposeInfo().pack_remain_time, 100);
    Settle(2.2);
    EXPECT_LE(Manager().DataMgr().ExposeInfo().pack_remain_time, 99) << "the new countdown runs";
}

TEST_F(OptimoveTargetingRunFaultTest, BeforeTheCoinShopUntilTheOfferRunsOut) {
    // Viewed already: no session-start show, but the coin shop still brings it.
    Offer(GameServerDouble::OptimoveExpose(3, 1, 0, 0, 1), GameServerDouble::OptimovePackage(212, 1, 199, 120, {}),
          false);
    ASSERT_TRUE(EnterLobbyAs(12));
    Settle();
    EXPECT_FALSE(D::IsDisplayed());
    EXPECT_TRUE(G::showBeforeCoinshop.IsExist(D::POPUP_OPTIMOVE_TARGETING));
    D::Add(D::POPUP_COINSHOP);
    ASSERT_TRUE(Shown(D::POPUP_OPTIMOVE_TARGETING));
    EXPECT_EQ(Popup().type, OptimoveTargetingPopup::PopupType::COIN);
    EXPECT_EQ(Popup().ui->txtCoinOnly->text, "x120");
    h.PressBack();
    Settle(4.0);
    EXPECT_LE(Manager().DataMgr().ExposeInfo().pack_remain_time, 0);
    EXPECT_FALSE(G::showBeforeCoinshop.IsExist(D::POPUP_OPTIMOVE_TARGETING)) << "withdrawn when its time is up";
}

TEST_F(OptimoveTargetingRunFaultTest, APriceWithoutAProductOfItsOwnIsOfferedAsTheLargestProductAtThatProductsPrice) {
    engine::Debug::CaptureLines(true);
    store->SetReady(true);
    store->products.push_back({"dv2_exclusive_3999", "coins", 3999, "$39.99", "USD"});
    Offer(GameServerDouble::OptimoveExpose(3600, 1), GameServerDouble::OptimovePackage(213, 1, 799, 900, {{3, 2}}));
    ASSERT_TRUE(EnterLobbyAs(12));
    ASSERT_TRUE(Shown(D::POPUP_OPTIMOVE_TARGETING));
    EXPECT_TRUE(engine::Debug::HasLine("Can't find bundle id for price:799"));
    EXPECT_EQ(Popup().productID, std::optional<std::string>("dv2_exclusive_3999"));
    EXPECT_EQ(Popup().ui->txtSalePrice->text, "USD 39.99") << "the player sees what the store will charge";
    engine::Debug::CaptureLines(false);
}

TEST_F(OptimoveTargetingRunFaultTest, TheBonusIsGrantedOnceOnlyWhenTheServerAcceptsTheClaim) {
    Offer(GameServerDouble::OptimoveExpose(3600, 1), GameServerDouble::OptimovePackage(214, 4, 0, 0, {{9, 250}}));
    ASSERT_TRUE(EnterLobbyAs(12, [](GameServerDouble::Account& a) { a.coin = 100; }));
    ASSERT_TRUE(Shown(D::POPUP_OPTIMOVE_TARGETING));
    EXPECT_EQ(Popup().type, OptimoveTargetingPopup::PopupType::BONUS);
    EXPECT_EQ(Popup().ui->txtBonusCount->text, "x250");
    EXPECT_FALSE(Popup().ui->imgBonusItem->sprite.empty()) << "the coins' picture";
    ASSERT_TRUE(PumpUntil([this] { return Sent("set_ev_optimove_view") == 1; })) << "a bonus always reports its view";
    const auto waitClaim = [this] { return PumpUntil([] { return !Popup().isClaiming; }, 30.0); };

    // Refused: nothing granted, the offer stays open.
    server.AnswerUnsuccessful("set_ev_optimove_bonus");
    ASSERT_TRUE(Press("ClaimButton"));
    ASSERT_TRUE(waitClaim());
    EXPECT_TRUE(Shown(D::POPUP_OPTIMOVE_TARGETING));
    EXPECT_EQ(Coins(), 100);
    server.AnswerSuccessful("set_ev_optimove_bonus");

    // Unreachable server: the same.
    server.FailTransport("set_ev_optimove_bonus");
    ASSERT_TRUE(Press("CloseButton")) << "the bonus layout's close button claims too";
    ASSERT_TRUE(waitClaim());
    EXPECT_TRUE(Shown(D::POPUP_OPTIMOVE_TARGETING));
    EXPECT_EQ(Coins(), 100);
    server.FailTransport("set_ev_optimove_bonus", false);

    // Accepted, pressed twice: one claim, 250 coins, the popup closes and the offer is spent.
    server.ClearRecord();
    ASSERT_TRUE(Press("ClaimButton"));
    ASSERT_TRUE(Press("ClaimButton"));
    ASSERT_TRUE(PumpUntil([] { return D::POPUP_STATE() == 0; }, 30.0));
    EXPECT_EQ(Sent("set_ev_optimove_bonus"), 1);
    EXPECT_EQ(server.OptimoveBonusClaims(), std::vector<int>{214});
    EXPECT_EQ(Coins(), 350);
    EXPECT_EQ(Events("OPTIMOVE_REWARD_POPUP_OPENED_M").size(), 1u);
    EXPECT_EQ(Events("OPTIMOVE_REWARD_CLAIMED_M").size(), 1u) << "claimed once, on the accepted reply";
    EXPECT_FALSE(G::showBeforeCoinshop.IsExist(D::POPUP_OPTIMOVE_TARGETING));
    EXPECT_LE(Manager().DataMgr().ExposeInfo().pack_remain_time, 0) << "the offer is spent";
}

} // namespace
