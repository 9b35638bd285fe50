// Popup 39, the starter pack, in the lobby and the play scene over the scripted store and our
// game server: who is offered it and how often, what it shows, each purchase outcome (unlimited
// lives only once the server has credited the purchase), and its place in front of the coin
// shop. A slow credit plays on the double.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/GameDataManager.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupManager.h"
#include "core/popup/PopupSceneRegistry.h"
#include "economy/InGameStarterPackPopup.h"
#include "economy/LifeManager.h"
#include "economy/StarterPackPopup.h"
#include "economy/StorePurchaseFailPopup.h"
#include "economy/StoreService.h"
#include "engine/Canvas.h"
#include "engine/KeyValueStore.h"
#include "engine/Renderers.h"
#include "engine/Time.h"
#include "economy/PopupPlayerFixture.h"
#include "engine/Settings.h"
#include "platform/ReceiptSignature.h"
#include "server/ServerTestFixture.h"
#include "support/ScriptedInAppStore.h"
#include "support/ScriptedSocialNetwork.h"

namespace {

using D = POPUP_DEFINE;
using G = GameGlobalData;
using engine::GameObject;
using PurchaseAnswer = testing_support::ScriptedInAppStore::PurchaseAnswer;

// Plays the starter pack from its offer to its outcome. A check on the network manager puts the
// popup in the queue, pumped frames show it, and button paths in the scene press buy or close. The
// scripted store then answers, and for a paid purchase the server's reply decides whether coins
// and unlimited lives are granted. One fixture template sets up the same player over two bases,
// one with a running game server and one with a double that can be slowed down. Queue,
// preferences, settings and product ids are global, so cases in a loop have to restore what they
// change.
constexpr int kDay = 86400;
constexpr const char* kBuy = "Canvas/Popups/StarterPackPopup/Switch/Main/MainBG/BuyButton";
constexpr const char* kClose = "Canvas/Popups/StarterPackPopup/Switch/Main/MainBG/CloseButton";

// A player at level 20 with 100 coins who never paid, the starter package (a day of lives,
// 500 coins, three boosters) in the saved package list, a ready store, in the lobby.
template <class Player>
class StarterPack : public Player {
protected:
    void SetUp() override {
        Player::SetUp();
        // Player is a template parameter, so its members are found only through this->; a bare
        // name would not be looked up in the base.
        this->playScenePump = false;
        sdk->Init([] {}, [](bool) {});
        store->SetReady(true);
        store->defaultPriceText = "US$4.99";
        UserGameDataContainer record = this->NewPlayer(100, 20);
        this->network->retry = 0;
        PackageList_Json starter;
        starter.pid = 1;
        starter.coin = 500;
        starter.price = 499;
        starter.unlimit_life_time = kDay;
        starter.bundle_1_cnt = 1;
        starter.bundle_2_cnt = 2;
        starter.bundle_3_cnt = 3;
        starter.discountrate_tag = 60;
        // The player's level 20 lies above this 10, and the RegSinceAgo of 3 set below lies above
        // the 2 in the next line.
        starter.unlock_level = 10;
        starter.reg_since_ago = 2;
        record.packageList = {starter};
        // The record is moved away here, so it has to be complete by now. Later changes go through
        // Data() or Starter().
        this->UseRecord(std::move(record));
        engine::Prefs::SetInt("RegSinceAgo", 3);
        G::isCheckedGameStartUpPopup = true;
        lives = LifeManager::Instance();
        // Starts without unlimited lives, so a later 1 comes from the purchase or from the test
        // itself.
        lives->isFreeLife = 0;
        // Comes last, so the lobby starts with the store, the player record and the preferences
        // already in place.
        this->LoadPopupScene(G::LOBBY_SCENE);
    }
    UserGameDataContainer& Data() { return *GameDataManager::Instance()->gameDataContainer; }
    // Needs a package list that is not empty. SetUp puts the starter package in it as the only
    // entry.
    PackageList_Json& Starter() { return Data().packageList.front(); }

    // The pump's next frames show the offer; its open animation runs out.
    bool Offered() {
        // This moves the game on and is not a plain query. It returns false at once when another
        // popup or none is up; otherwise it runs 60 more frames and reports whether the animation
        // has ended. Buttons are pressed only after it returned true.
        this->PumpFrames(2);
        if (D::GetNowPopupState() != D::POPUP_STARTERPACK) return false;
        this->PumpFrames(60);
        return !StarterPackPopup::Instance()->isTween;
    }
    void CloseOffer() {
        // Closes with the back key, which adds no exit event. It expects nothing to follow, so it
        // does not fit a test with another popup waiting in the queue.
        this->h.PressBack();
        this->PumpFrames(60);
        EXPECT_EQ(D::GetNowPopupState(), 0);
    }

    // Lists the POPUP_INFO values in the order they were sent and leaves out events without one.
    // The list grows over the whole test unless sdk->events is cleared.
    std::vector<std::string> StarterEvents() const {
        std::vector<std::string> infos;
        for (const auto& event : sdk->events)
            if (event.name == "STARTER_PACKAGE_M")
                if (const auto* info = event.parameters.Find("POPUP_INFO"))
                    infos.push_back(platform::EventValueText(*info));
        return infos;
    }
    int Events(const std::string& name) const {
        int n = 0;
        for (const auto& event : sdk->events)
            if (event.name == name) ++n;
        return n;
    }
    bool BlockerUp() const {
        // The scene may have no blocker, and that counts as not up.
        const GameObject* blocker = PopupSceneRegistry::PopupBlocker(G::LOBBY_SCENE);
        return blocker && blocker->activeSelf();
    }

    // These are declared here, so they are built after the Player base and destroyed before it.
    testing_support::ScopedInAppStore store;
    testing_support::ScopedSocialNetwork sdk;
    LifeManager* lives = nullptr;
};

// The first fixture can read and set the account at the server; the second can delay the server's
// answer.
class StarterPackTest : public StarterPack<economy_tests::PopupPlayerRunTest> {};
class StarterPackFaultTest : public StarterPack<economy_tests::PopupPlayerTest> {};

// ---- who is offered it ----

TEST_F(StarterPackTest, TheDailyOfferComesOnceADayToPlayersWhoNeverPaid) {
    network->CheckOneDayStarterPack();
    ASSERT_TRUE(Offered());
    // The daily check records location 0, while the shop check in the queue test records the 1 it
    // is given.
    EXPECT_EQ(network->popupLocation, 0);
    CloseOffer();
    network->CheckOneDayStarterPack();
    EXPECT_FALSE(Offered()) << "once on the same day of the year";

    // The next day it comes again.
    h.clock().SetUtcMicros(h.clock().UtcMicros() + std::int64_t{kDay} * 1'000'000);
    network->CheckOneDayStarterPack();
    ASSERT_TRUE(Offered());
    CloseOffer();

    // Once the player has paid, neither the daily check nor a shop offers it, on any day.
    Data().userInfo.pay_count = 1;
    // A day is 86,400,000,000 microseconds, more than 32 bits hold, so the widening has to come
    // before the multiplication.
    h.clock().SetUtcMicros(h.clock().UtcMicros() + std::int64_t{kDay} * 1'000'000);
    network->CheckOneDayStarterPack();
    network->CheckStarterPack(1);
    EXPECT_FALSE(Offered());
    // Offered alone would also be false with the offer still waiting in the queue, so the queue is
    // checked as well.
    EXPECT_TRUE(D::IsEmpty());
}

// ---- what it shows ----

TEST_F(StarterPackTest, TheOfferShowsWholeHoursTheContentsAndPricesSizedByLengthInEachScene) {
    // Each case gives the scene, the lives in seconds, the store's price text, and then the
    // expected texts and font sizes of the two prices.
    struct Case {
        const char* name;
        bool inLevel;
        int lifeSeconds;
        std::string storePrice;
        std::string hours, before, after;
        int beforeSize, afterSize;
    };
    // The level popup puts a space after the first character, and the font size follows the
    // resulting length. "US$4.99" has 7 characters and gives 36 and 40; with the space it has 8,
    // and the first size drops to 32. "$4.99" and "$ 4.99" are short enough for 36 and 50. Hours
    // are whole: 5400 / 3600 = 1.
    const Case cases[] = {
        {"lobby, an hour and a half", false, 5400, "US$4.99", "1 Hour", "US$4.99", "US$4.99", 36, 40},
        {"lobby, a day", false, kDay, "US$4.99", "24 Hour", "US$4.99", "US$4.99", 36, 40},
        {"lobby, a short price", false, kDay, "$4.99", "24 Hour", "$4.99", "$4.99", 36, 50},
        {"level, the space makes it longer", true, kDay, "US$4.99", "24 Hour", "U S$4.99", "U S$4.99", 32, 40},
        {"level, a short price", true, kDay, "$4.99", "24 Hour", "$ 4.99", "$ 4.99", 36, 50},
        {"no price from the store", false, kDay, "", "24 Hour", "", "", 36, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Starter().unlimit_life_time = c.lifeSeconds;
        store->defaultPriceText = c.storePrice;
        // The lobby and level popups are separate types with the same field names, so a generic
        // lambda checks both.
        const auto check = [&](auto& popup) {
            // Set to true on purpose, so the check after InitPopup can tell a reset from a value
            // that was false all along.
            popup.isPurchased = true;
            popup.InitPopup();
            EXPECT_FALSE(popup.isPurchased) << "every filling starts a new showing";
            EXPECT_EQ(popup.freeLifeText->text, c.hours);
            EXPECT_EQ(popup.coinText->text, "x500");
            EXPECT_EQ(popup.bundleText1->text, "x1");
            EXPECT_EQ(popup.bundleText2->text, "x2");
            EXPECT_EQ(popup.bundleText3->text, "x3");
            EXPECT_EQ(popup.saleRateText->text, "60%");
            EXPECT_EQ(popup.priceBeforeText->text, c.before);
            EXPECT_EQ(popup.priceAfterText->text, c.after);
            EXPECT_EQ(popup.priceBeforeText->fontSize, c.beforeSize);
            EXPECT_EQ(popup.priceAfterText->fontSize, c.afterSize);
        };
        if (c.inLevel) {
            // The level popup is fetched only once its scene is loaded. The lobby is loaded again
            // afterwards, because the next case may need the lobby popup.
            LoadPopupScene(G::INGAME_SCENE);
            check(*InGameStarterPackPopup::Instance());
            LoadPopupScene(G::LOBBY_SCENE);
        } else {
            check(*StarterPackPopup::Instance());
        }
    }
}

TEST_F(StarterPackTest, APayloadIsKeptUntilTheCloseAndTheCloseButtonAloneReportsAnExit) {
    StarterPackPopup* popup = StarterPackPopup::Instance();
    platform::EventParameters payload;
    payload.Set("FROM_WHERE", std::string("Lobby Startup"));
    popup->setAppEventPayload(payload);
    popup->setAppEventPayload(nullptr);
    EXPECT_EQ(popup->appEventPayload, payload) << "a null payload is ignored";

    // The payload is set before the popup is shown and has to survive the opening. It is the close
    // that empties it.
    network->CheckStarterPack(1);
    ASSERT_TRUE(Offered());
    EXPECT_EQ(popup->appEventPayload, payload);
    CloseOffer();
    EXPECT_TRUE(popup->appEventPayload.empty());
    EXPECT_FALSE(BlockerUp());

    network->CheckStarterPack(1);
    ASSERT_TRUE(Offered());
    // The same offer closed through its button, to set its exit event against the back key's
    // silence.
    ASSERT_TRUE(h.PressButton(kClose));
    PumpFrames(60);
    EXPECT_EQ(D::GetNowPopupState(), 0);
    // Shown, shown, the close button: the back key is not the player's exit.
    EXPECT_EQ(StarterEvents(),
              (std::vector<std::string>{"Show_Starter_Popup", "Show_Starter_Popup", "Exit_Button_Starter_Popup"}));
}

// ---- buying ----

TEST_F(StarterPackTest, EachPurchaseOutcomeGrantsTheLivesOnlyOnceTheServerHasCreditedIt) {
    // One row per outcome. The fields after serverRefuses are what is expected once everything has
    // settled.
    struct Case {
        const char* name;
        PurchaseAnswer answer;
        bool serverRefuses;
        bool closed;                        // the offer closed itself
        std::optional<StoreFailForm> form; // the failure notice shown
        int coins;                          // at the server afterwards
        bool lives;                         // unlimited lives granted
        bool failureEvent;                  // "IAP_FAILED_M" sent
        std::vector<std::string> events;
    };
    const std::vector<std::string> opened{"Show_Starter_Popup", "Buy_Button_Starter_Popup"};
    const std::vector<std::string> bought{"Show_Starter_Popup", "Buy_Button_Starter_Popup", "Purchased"};
    // The coins come from the server's own package record and not from the 500 in the saved list,
    // since the server does the crediting.
    const int credited = 100 + PackageRecord(1).value("coin", 0);
    // A missing record would give 0 coins and make a credited purchase look the same as a refused
    // one.
    ASSERT_GT(credited, 100);
    // In the refused case the store was paid, so "Purchased" is reported, yet coins and lives stay
    // as they were and a failure event follows. A cancelled purchase ends like a failed one. A
    // pending one shows its own notice and sends no failure event.
    const Case cases[] = {
        {"paid and confirmed", PurchaseAnswer::Paid, false, true, std::nullopt, credited, true, false, bought},
        {"paid and refused", PurchaseAnswer::Paid, true, false, StoreFailForm::Finishing, 100, false, true, bought},
        {"failed", PurchaseAnswer::Failed, false, false, StoreFailForm::Store, 100, false, true, opened},
        {"cancelled", PurchaseAnswer::Cancelled, false, false, StoreFailForm::Store, 100, false, true, opened},
        {"pending", PurchaseAnswer::Pending, false, false, StoreFailForm::Pending, 100, false, false, opened},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The events are compared as a whole list, so those of the previous case have to go first.
        sdk->events.clear();
        lives->isFreeLife = 0;
        lives->freeFeedTime = 0;
        // The cleared values are saved too, so the lives granted in an earlier case do not come
        // back from storage.
        lives->SaveLifeData();
        store->purchaseAnswer = c.answer;
        // The server refuses a receipt signed with another key.
        if (c.serverRefuses) engine::Settings::Set(platform::ReceiptSignature::kKeySetting, "another key");
        network->CheckStarterPack(4);
        ASSERT_TRUE(Offered());
        StarterPackPopup* popup = StarterPackPopup::Instance();
        ASSERT_TRUE(h.PressButton(kBuy));
        // Each outcome ends closed or with the store service's notice.
        EXPECT_TRUE(PumpUntil([&] {
            return D::GetNowPopupState() == 0 || StorePurchaseFailPopup::Current() != nullptr;
        }));
        // More frames after the first sign of an outcome, so that a late close, notice or grant
        // would still be seen by the checks below.
        PumpFrames(70);

        EXPECT_EQ(popup->packageId, "dv2_starter_pack");
        EXPECT_EQ(popup->pid, 1);
        EXPECT_EQ(G::productID, "dv2_starter_pack");
        EXPECT_EQ(D::GetNowPopupState(), c.closed ? 0 : D::POPUP_STARTERPACK) << "a failure leaves the offer open";
        // The flag goes with the close: a purchase the server refused leaves it false although the
        // store was paid.
        EXPECT_EQ(popup->isPurchased, c.closed);
        const StorePurchaseFailPopup* notice = StorePurchaseFailPopup::Current();
        EXPECT_EQ(notice != nullptr, c.form.has_value());
        // Guards both dereferences; a mismatch has already been reported by the check before.
        if (notice && c.form) {
            EXPECT_EQ(notice->form, *c.form);
        }
        // Read at the server, whereas the lives below are the client's own state.
        EXPECT_EQ(Account("coin"), c.coins);
        EXPECT_EQ(lives->isFreeLife, c.lives ? 1 : 0);
        // Two seconds of slack for the time that passes between the grant and this check.
        EXPECT_NEAR(lives->GetFreeLifeRemainTimeSec(), c.lives ? kDay : 0, 2);
        EXPECT_EQ(StarterEvents(), c.events);
        EXPECT_EQ(Events("IAP_FAILED_M"), c.failureEvent ? 1 : 0);
        // Checked only for a completed purchase: the first case stores the 1 and nothing in the
        // loop removes it, so later cases could not expect its absence.
        if (c.closed) {
            EXPECT_EQ(engine::Prefs::GetInt("PID", 0), 1);
        }

        // Back to an unpaid player with nothing on screen.
        if (StorePurchaseFailPopup* shown = StorePurchaseFailPopup::Current()) shown->Close();
        // The notice is closed first because it lies over the offer, which a failure has left
        // open.
        if (D::GetNowPopupState() == D::POPUP_STARTERPACK) CloseOffer();
        // The key is a global setting. Left changed, it would make the server refuse the receipts
        // of later cases too.
        engine::Settings::Set(platform::ReceiptSignature::kKeySetting,
                              std::string(platform::ReceiptSignature::kDefaultKey));
        SetAccount("coin", 100);
        // The count is reset at the server and in the local data. A player with a payment is no
        // longer offered the pack, so the next case would stop at Offered.
        SetAccount("pay_count", 0);
        Data().userInfo.pay_count = 0;
        Data().userInfo.coin = 100;
        PumpFrames(5);
    }
}

TEST_F(StarterPackFaultTest, RunningUnlimitedLivesLastTheWholePackLongerAndNothingIsGrantedBeforeTheServerAnswers) {
    // Ten minutes left of unlimited lives.
    lives->isFreeLife = 1;
    // The 600 seconds count from this tick, so it has to be the current time for the full ten
    // minutes to be left.
    lives->lastLifeTick = static_cast<int>(engine::Time::UtcNowSeconds());
    lives->freeFeedTime = 600;
    lives->SaveLifeData();
    ASSERT_EQ(lives->GetFreeLifeRemainTimeSec(), 600);

    // Queued before the purchase, so there is a stretch in which the store has been paid and the
    // server has not yet answered.
    server.QueueDelay(std::chrono::milliseconds(300));
    network->CheckStarterPack(1);
    ASSERT_TRUE(Offered());
    ASSERT_TRUE(h.PressButton(kBuy));
    // The store has been paid; the server's answer is still on its way.
    ASSERT_TRUE(PumpUntil([&] { return store->purchases.size() == 1 && network->isNetWorking; }));
    // At most 600, as the old countdown may have moved on. A grant at this point would have added
    // a day.
    EXPECT_LE(lives->GetFreeLifeRemainTimeSec(), 600) << "nothing granted at the store's success";
    ASSERT_TRUE(PumpUntil([&] { return D::GetNowPopupState() == 0; }));
    EXPECT_EQ(lives->isFreeLife, 1);
    // 86400 + 600 = 87000 seconds in all, with ten seconds allowed for the time since the
    // purchase.
    EXPECT_GE(lives->GetFreeLifeRemainTimeSec(), kDay + 590) << "the countdown shows the longer time";
    // They run for the day and the ten minutes from the purchase, and end then.
    const std::int64_t bought = h.clock().UtcMicros();
    // Both jumps are measured from the same moment. At 86990 seconds the lives still run, and at
    // 87005 they are past their end at about 87000.
    h.clock().SetUtcMicros(bought + std::int64_t{kDay + 590} * 1'000'000);
    // Setting the clock does not change the flag by itself; this call compares the lives with the
    // new time.
    lives->RefreshLifeTime();
    EXPECT_EQ(lives->isFreeLife, 1);
    h.clock().SetUtcMicros(bought + std::int64_t{kDay + 605} * 1'000'000);
    lives->RefreshLifeTime();
    EXPECT_EQ(lives->isFreeLife, 0);
}

// ---- the queue ----

TEST_F(StarterPackTest, AShortOfCoinsShopShowsTheStarterPackBeforeTheCoinShop) {
    // The shop is queued first and the offer lands behind it in the list. The list is taken from
    // the back, so the offer shows first.
    D::Add(D::POPUP_COINSHOP);
    network->CheckStarterPack(1);
    EXPECT_EQ(D::listPopup, (std::vector<int>{D::POPUP_COINSHOP, D::POPUP_STARTERPACK}));
    ASSERT_TRUE(Offered());
    EXPECT_EQ(network->popupLocation, 1);
    EXPECT_EQ(D::listPopup, (std::vector<int>{D::POPUP_COINSHOP})) << "the coin shop waits behind it";
    EXPECT_TRUE(BlockerUp());
    // The back key is pressed directly, because CloseOffer expects no popup afterwards and here
    // the coin shop is next.
    h.PressBack();
    PumpFrames(60);
    EXPECT_TRUE(D::IsEmpty()) << "the coin shop's turn came next";
}

} // namespace
