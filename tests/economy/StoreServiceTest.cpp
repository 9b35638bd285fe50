// Store purchases through the store service, on the scripted store and the game-server double:
// how each outcome reaches the shop, what the ledger holds at each step, that coins come from
// the server and unlimited lives only after its confirmation, once, also across a restart.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "core/GameDataManager.h"
#include "core/LocalDataManager.h"
#include "core/Version_PL.h"
#include "economy/LifeManager.h"
#include "economy/StorePurchaseFailPopup.h"
#include "economy/StoreService.h"
#include "engine/KeyValueStore.h"
#include "server/ServerTestFixture.h"
#include "social/FacebookManager.h"
#include "support/ScriptedInAppStore.h"
#include "support/ScriptedSocialNetwork.h"

namespace {

using server_tests::ServerTest;
using testing_support::GameServerDouble;
using testing_support::ScriptedInAppStore;
using PurchaseAnswer = testing_support::ScriptedInAppStore::PurchaseAnswer;

// 24 × 60 × 60 seconds. It is both the starter pack's lives in the saved package list and the
// amount the tests expect on the device, so the two cannot drift apart.
constexpr int kStoreServiceDay = 86400;

// A paying player in the lobby: an account with 100 coins, the saved package list with the
// starter pack (24 h of lives) and the Super bundle (2 h of lives in slot 1), a ready store.
class StoreServiceTest : public ServerTest {
protected:
    // The order matters: the base fixture comes first because it brings up the network and the
    // server double, and the account must exist before its id goes into the device's user data and
    // the saved game record.
    void SetUp() override {
        ServerTest::SetUp();
        network->retry = 0;
        sdk->Init([] {}, [](bool) {});
        engine::Debug::CaptureLines(true);
        engine::Debug::ClearCapturedLines();
        // Purchases need a store that is up. The test of the store's start takes this back with
        // SetReady(false).
        store->SetReady(true);
        id = server.CreateAccount();
        // The same 100 as in SetGameData, so the server and the device start equal and an expected
        // balance is 100 plus what the server credited, such as 100 + 500 = 600.
        server.EditAccount(id, [](GameServerDouble::Account& a) { a.coin = 100; });
        LocalDataManager::Instance()->SetHVUID(id);
        SetGameData();
        GameGlobalData::CURRENT_SCENE = GameGlobalData::LOBBY_SCENE;
        // The object handed to the service as the purchase's owner. Destroying it plays a shop
        // that was closed, after which its callbacks must stay silent.
        shop = engine::GameObject::Create("Shop");
    }
    void TearDown() override {
        engine::Debug::CaptureLines(false);
        ServerTest::TearDown();
    }
    // Replaces the whole saved record, so a test can call it again to get back to the starting
    // state. It needs id to be set already.
    void SetGameData() {
        UserGameDataContainer record;
        record.userInfo.hv_uid = id;
        record.userInfo.coin = 100;
        PackageList_Json starter;
        starter.pid = 1;
        // The packages carry unlimited lives in two shapes: the starter pack as a length in
        // seconds in its own field, the Super bundle as a bundle slot.
        starter.unlimit_life_time = kStoreServiceDay;
        starter.coin = 500;
        PackageList_Json super;
        super.pid = 13;
        super.coin = 800;
        // Slot item 10 is unlimited lives and its count is in seconds, so 7200 means two hours.
        super.bundle_1_id = 10;
        super.bundle_1_cnt = 7200;
        PackageList_Json mega;
        mega.pid = 14;
        mega.bundle_1_id = 3; // no lives in this one
        mega.bundle_1_cnt = 2;
        record.packageList = {starter, super, mega};
        GameDataManager::Instance()->gameDataContainer = std::move(record);
    }

    // Counters instead of flags, so a callback that runs twice shows up as 2 and fails an equality
    // check.
    struct Outcome {
        int storeSuccess = 0, storeFailed = 0, finished = 0, notFinished = 0;
        std::string reason;
        StorePurchase purchase;
        // The store's success does not count as an end: FinishPurchase still has to report
        // finished or notFinished after it.
        bool done() const { return storeFailed + finished + notFinished > 0; }
    };
    // A shop's purchase as the rows make it: blocker up, buy, finish on the store's success.
    Outcome Buy(const std::string& product, int itemId, bool pump = true) {
        Outcome outcome;
        auto* out = &outcome;
        // Raised here and not lowered by this helper, so a test that finds isNetWorking false
        // afterwards knows the service took the blocker down.
        network->ShowLoadingAnimation(true, true);
        StoreService::Instance()->BuyProduct(
            product, itemId, shop,
            [this, out](const StorePurchase& purchase) {
                ++out->storeSuccess;
                out->purchase = purchase;
                // Finishing starts inside the store's success callback, so a paid purchase counts
                // one storeSuccess and then either finished or notFinished.
                StoreService::Instance()->FinishPurchase(
                    purchase, shop, [out] { ++out->finished; }, [out] { ++out->notFinished; });
            },
            [out](const std::string& reason) {
                ++out->storeFailed;
                out->reason = reason;
            });
        // Pass pump = false for answers that bring no outcome, such as pending; waiting for done()
        // would then use up the full three seconds.
        if (pump) {
            PumpUntil([&] { return outcome.done(); }, std::chrono::milliseconds(3000));
            // Two frames beyond the first outcome, so that a second, unwanted callback arriving
            // right after it is still counted.
            PumpFrames(2);
        }
        return outcome;
    }
    // Static, so the captureless lambdas given to PumpUntil can call it. It asks Instance() each
    // time and therefore follows a service that a test has destroyed and made anew.
    static const StoreLedger& Ledger() { return StoreService::Instance()->ledger(); }
    // The STEP texts of the purchase funnel in the order they were sent. An event without a STEP
    // is left out; a STEP that is not a string makes std::get throw and fails the test.
    std::vector<std::string> Steps() const {
        std::vector<std::string> steps;
        for (const auto& event : sdk->events)
            if (event.name == "PURCHASE_STEP_M")
                if (const auto* step = event.parameters.Find("STEP")) steps.push_back(std::get<std::string>(*step));
        return steps;
    }
    bool HasEvent(const std::string& name) const {
        for (const auto& event : sdk->events)
            if (event.name == name) return true;
        return false;
    }
    // The balance on the server double, not the device's copy in the game record, which is what
    // shows where coins really come from.
    int Coins() const { return server.AccountOf(id)->coin; }
    static LifeManager& Lives() { return *LifeManager::Instance(); }

    // As fixture members the scoped doubles outlive TearDown, so the base fixture's clean-up still
    // runs against the scripted store and network.
    testing_support::ScopedInAppStore store;
    testing_support::ScopedSocialNetwork sdk;
    std::string id;
    engine::GameObject* shop = nullptr;
};

// Runs one coin purchase through each answer the store can give and compares the shop's callbacks,
// the server's balance, the ledger, the store's open transactions, the blocker and the analytics
// steps. Only the refused case leaves something behind: one ledger entry and one transaction
// unfinished at the store.
TEST_F(StoreServiceTest, EachOutcomeReachesTheShopTheLedgerAndTheServerAsItShould) {
    struct Case {
        const char* name;
        PurchaseAnswer answer;
        bool serverRefuses;
        int storeSuccess, storeFailed, finished, notFinished;
        std::string reason;
        // Starts from 100 in each case; the confirmed purchase of 500 gives 600 and the others
        // stay at 100.
        int coinsAfter;
        std::size_t ledgerAfter;     // entries left
        std::size_t unfinishedAfter; // at the store
        bool blockerUp;
        std::vector<std::string> steps;
    };
    const Case cases[] = {
        {"paid and confirmed", PurchaseAnswer::Paid, false, 1, 0, 1, 0, "", 600, 0, 0, true,
         {"1 - 0: IAP_REQUEST", "1 - 1: IAP_SUCCESS"}},
        {"paid and refused", PurchaseAnswer::Paid, true, 1, 0, 0, 1, "", 100, 1, 1, true,
         {"1 - 0: IAP_REQUEST", "1 - 1: IAP_SUCCESS"}},
        {"failed", PurchaseAnswer::Failed, false, 0, 1, 0, 0, "Payment declined", 100, 0, 0, true,
         {"1 - 0: IAP_REQUEST", "1 - 2: IAP_FAILED"}},
        {"cancelled", PurchaseAnswer::Cancelled, false, 0, 1, 0, 0, "User cancelled", 100, 0, 0, true,
         {"1 - 0: IAP_REQUEST", "1 - 2: IAP_FAILED"}},
        {"pending", PurchaseAnswer::Pending, false, 0, 0, 0, 0, "", 100, 0, 0, false, {"1 - 0: IAP_REQUEST"}},
        {"unanswered", PurchaseAnswer::Never, false, 0, 0, 0, 0, "", 100, 0, 0, true, {"1 - 0: IAP_REQUEST"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh service and store for each case.
        engine::Destroy(StoreService::Instance()->gameObject());
        // Gives the destroyed service a frame to go, so that the next Instance() call does not
        // meet the old one.
        PumpFrames(1);
        // The refused case ends with an entry in the saved ledger. Left there, it would reach the
        // next case, which expects an empty one.
        engine::Prefs::DeleteKey(StoreLedger::kKey);
        // Stands in for the fixture's store during this round, so transactions left unfinished by
        // an earlier case are not counted in this one.
        testing_support::ScopedInAppStore fresh;
        fresh->SetReady(true);
        fresh->purchaseAnswer = c.answer;
        server.EditAccount(id, [](GameServerDouble::Account& a) { a.coin = 100; });
        if (c.serverRefuses) server.AnswerUnsuccessful("store_purchase");
        SetGameData();
        sdk->events.clear();

        // Pending and unanswered purchases call none of the ending callbacks, so they are not
        // waited for; the three frames below are enough for the pending popup.
        const Outcome o = Buy("dv2_coin_500", 4, c.answer != PurchaseAnswer::Pending && c.answer != PurchaseAnswer::Never);
        PumpFrames(3);
        EXPECT_EQ(o.storeSuccess, c.storeSuccess);
        EXPECT_EQ(o.storeFailed, c.storeFailed);
        EXPECT_EQ(o.finished, c.finished);
        EXPECT_EQ(o.notFinished, c.notFinished);
        EXPECT_EQ(o.reason, c.reason);
        EXPECT_EQ(Coins(), c.coinsAfter) << "coins only from the server";
        EXPECT_EQ(Ledger().entries().size(), c.ledgerAfter);
        EXPECT_EQ(fresh->UnfinishedTransactions().size(), c.unfinishedAfter);
        EXPECT_EQ(network->isNetWorking, c.blockerUp) << "the shop hides its blocker; the service only for pending";
        EXPECT_EQ(Steps(), c.steps);
        EXPECT_EQ(HasEvent("IAP_FAILED_M"), c.serverRefuses) << "the service reports a finishing that failed";
        // The entry may be read only where one is expected. Undelivered is what lets a later start
        // try it again.
        if (c.ledgerAfter) {
            EXPECT_FALSE(Ledger().entries()[0].delivered);
        }
        StorePurchaseFailPopup* popup = StorePurchaseFailPopup::Current();
        EXPECT_EQ(popup != nullptr, c.answer == PurchaseAnswer::Pending);
        // Closed before the next round, because the unanswered case that follows expects no popup.
        if (popup) {
            EXPECT_EQ(popup->form, StoreFailForm::Pending);
            popup->Close();
        }
        // Lifts the refusal set for this case; otherwise the server would go on refusing in the
        // rounds and purchases after it.
        server.AnswerSuccessful("store_purchase");
    }
}

TEST_F(StoreServiceTest, TheFirstPaidPurchaseRaisesPayCountAndSendsTheFirstPurchaseEvent) {
    GameGlobalData::coinPurchaseInfo = CoinPurchaseEventInfo(230, "3.99", 3, "User click", false);
    const Outcome o = Buy("dv2_coin_230", 3);
    ASSERT_EQ(o.finished, 1);
    const auto account = server.AccountOf(id);
    EXPECT_EQ(account->pay_count, 1);
    // The price 3.99 in hundredths: the account keeps whole numbers.
    EXPECT_EQ(account->pay_price, 399);
    // 100 at the start plus the 230 bought, read from the device's record this time.
    EXPECT_EQ(GameDataManager::GameData()->userInfo.coin, 330) << "the new user record came with the reply";
    EXPECT_TRUE(HasEvent("FIRST_TIME_PURCHASE"));
    // The credited coins follow as earned with real money, before this purchase's payment.
    const auto earned = std::find_if(sdk->events.begin(), sdk->events.end(),
                                     [](const auto& event) { return event.name == "COIN_EARNED_M_1"; });
    ASSERT_NE(earned, sdk->events.end());
    EXPECT_EQ(earned->valueToSum, 230.f);
    EXPECT_EQ(*earned->parameters.Find("EARNED_BY"), platform::EventValue(std::string("Purchased with Real Money")));
    EXPECT_EQ(*earned->parameters.Find("PLAYER_TOTAL_SPENT_IN_DOLLAR"), platform::EventValue(0.f));
    EXPECT_EQ(*earned->parameters.Find("PLAYER_TOTAL_PURCHASE_COUNT"), platform::EventValue(0));

    // Without this the first purchase's FIRST_TIME_PURCHASE would still be in the list and the
    // check below would fail.
    sdk->events.clear();
    ASSERT_EQ(Buy("dv2_coin_60", 1).finished, 1);
    EXPECT_EQ(server.AccountOf(id)->pay_count, 2);
    EXPECT_FALSE(HasEvent("FIRST_TIME_PURCHASE"));
    // The purchase's own batch: another request may have reached the server after it.
    const auto envelopes = server.Envelopes();
    // Searched from the newest back, because the first purchase's batch also begins with
    // store_purchase. Empty batches are skipped before front() is called on them.
    const auto purchase = std::find_if(envelopes.rbegin(), envelopes.rend(), [](const auto& envelope) {
        return !envelope.empty() && envelope.front().cmd == "store_purchase";
    });
    ASSERT_NE(purchase, envelopes.rend());
    const auto& commands = *purchase;
    // The user's record and items are asked for in the same batch as the purchase, so one reply
    // brings the credit and the state after it.
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[0].cmd, "store_purchase");
    EXPECT_EQ(commands[1].cmd, "user_info");
    EXPECT_EQ(commands[2].cmd, "user_item");
    for (const char* key : {"product_id", "item_id", "transaction_id", "receipt"})
        EXPECT_TRUE(commands[0].params.contains(key)) << key;
    // Item 1 is the second purchase; the first one was item 3, so this also proves the right batch
    // was found.
    EXPECT_EQ(commands[0].params["item_id"], 1);
}

TEST_F(StoreServiceTest, UnlimitedLivesComeOnlyWithTheServersConfirmationAndOnce) {
    // Refused first: nothing on the device.
    server.AnswerUnsuccessful("store_purchase");
    Outcome o = Buy("dv2_super_bundle_pack", 13);
    ASSERT_EQ(o.notFinished, 1);
    EXPECT_EQ(Lives().isFreeLife, 0);
    EXPECT_EQ(engine::Prefs::GetInt("FreeLifeAble", 0), 0);
    ASSERT_EQ(Ledger().entries().size(), 1u);
    // The length of the lives is written into the entry at purchase time, from slot 1 of the Super
    // bundle, though nothing has been granted yet.
    EXPECT_EQ(Ledger().entries()[0].lifeSeconds, 7200);

    // The next start delivers it without a shop: lives once, coins once.
    server.AnswerSuccessful("store_purchase");
    StoreService::Instance()->DeliverLeftovers();
    ASSERT_TRUE(PumpUntil([] { return Ledger().entries().empty(); }));
    EXPECT_EQ(Lives().isFreeLife, 1);
    EXPECT_EQ(Lives().freeFeedTime, 7200);
    EXPECT_EQ(engine::Prefs::GetInt("FreeFeedTime", 0), 7200) << "saved with the delivered mark";
    // 100 plus the bundle's 800, credited once although the purchase was sent twice.
    EXPECT_EQ(Coins(), 900);
    EXPECT_TRUE(store->UnfinishedTransactions().empty());
    // With the ledger empty and the store's transaction finished there is nothing left to deliver;
    // a second grant would make 14400.
    StoreService::Instance()->DeliverLeftovers();
    PumpFrames(10);
    EXPECT_EQ(Lives().freeFeedTime, 7200);

    // A package without lives in slot 1 grants none.
    ASSERT_EQ(Buy("dv2_mega_bundle_pack", 14).finished, 1);
    // The Mega bundle's slot holds item 3 with a count of 2. Taking the count without looking at
    // the item would give 7202.
    EXPECT_EQ(Lives().freeFeedTime, 7200);
}

TEST_F(StoreServiceTest, APurchaseFinishedTwiceIsSentAndGrantedOnce) {
    const Outcome o = Buy("dv2_super_bundle_pack", 13);
    ASSERT_EQ(o.finished, 1);
    const auto storeCommands = [this] {
        int n = 0;
        for (const std::string& name : server.CommandNames()) n += name == "store_purchase";
        return n;
    };
    ASSERT_EQ(storeCommands(), 1);
    int again = 0;
    // The purchase is already delivered and gone from the ledger, yet the caller still gets its
    // success callback, so a shop is not left waiting. No new command goes to the server.
    StoreService::Instance()->FinishPurchase(o.purchase, shop, [&] { ++again; }, nullptr);
    PumpFrames(5);
    EXPECT_EQ(again, 1);
    EXPECT_EQ(storeCommands(), 1);
    EXPECT_EQ(Lives().freeFeedTime, 7200);
    EXPECT_TRUE(Ledger().entries().empty());
}

TEST_F(StoreServiceTest, TheStarterPacksDayLengthensRunningLivesAndTheirCountdown) {
    // Ten minutes of unlimited lives left.
    LifeManager& lives = Lives();
    lives.LoadLifeData();
    lives.InitLifeTick();
    lives.isFreeLife = 1;
    lives.freeFeedTime = 600;
    // Saved after the fields are set, so memory and the saved values agree on 600 seconds before
    // the purchase adds to them.
    lives.SaveLifeData();
    // The remaining time is the length counted from this tick. The grant must lengthen the time
    // and leave the tick alone, or the seconds already used would be given again.
    const int start = lives.lastLifeTick;
    ASSERT_EQ(Buy("dv2_starter_pack", 1).finished, 1);
    EXPECT_EQ(lives.isFreeLife, 1);
    // 600 + 86400 = 87000 seconds: the pack adds to the running lives and does not replace them.
    EXPECT_EQ(lives.freeFeedTime, 600 + kStoreServiceDay);
    EXPECT_EQ(lives.lastLifeTick, start);
    EXPECT_EQ(engine::Prefs::GetInt("FreeFeedTime", 0), 600 + kStoreServiceDay);
    EXPECT_EQ(lives.GetFreeLifeRemainTimeSec(), 600 + kStoreServiceDay) << "the countdown shows 24 h and 10 min";
    const auto account = server.AccountOf(id);
    EXPECT_EQ(account->coin, 600);
    EXPECT_EQ(account->items.at(6), 1);
}

TEST_F(StoreServiceTest, AReplayOfACreditedPurchaseIsCreditedZeroAndStillDeliversTheLivesOnce) {
    // Paid, and the server credited it, but the game never heard back: the ledger still says paid.
    std::optional<StorePurchase> paid;
    // Buys without calling FinishPurchase, so the ledger keeps the entry as paid.
    StoreService::Instance()->BuyProduct(
        "dv2_super_bundle_pack", 13, shop, [&](const StorePurchase& purchase) { paid = purchase; }, nullptr);
    // No frame has been pumped: the scripted store's paid answer arrives inside BuyProduct.
    ASSERT_TRUE(paid.has_value());
    std::optional<NetworkManager::StorePurchaseReply> first;
    // Sent past the service, straight through the network manager. The server credits the
    // transaction while the ledger learns nothing of it, just as when a reply is lost.
    network->SendStorePurchase(paid->productId, paid->itemId, paid->transactionId, paid->receipt,
                               [&](const NetworkManager::StorePurchaseReply& reply) { first = reply; });
    ASSERT_TRUE(PumpUntil([&] { return first.has_value(); }));
    EXPECT_EQ(first->credited, 800);
    ASSERT_EQ(Ledger().entries().size(), 1u);
    EXPECT_EQ(Lives().isFreeLife, 0);

    // Sends the same transaction id again. The server recognises it and credits nothing, so the
    // balance stays at 100 + 800 and not 1700, while the lives, which the device had not granted
    // yet, still come.
    StoreService::Instance()->DeliverLeftovers();
    ASSERT_TRUE(PumpUntil([] { return Ledger().entries().empty(); }));
    EXPECT_EQ(Coins(), 900) << "credited once";
    EXPECT_EQ(Lives().freeFeedTime, 7200);
    EXPECT_EQ(server.StoreCredits().at(paid->transactionId).replays, 1) << "the replay answered 0";
    EXPECT_TRUE(store->UnfinishedTransactions().empty());
}

TEST_F(StoreServiceTest, ABadReceiptIsRefusedAndKeptForLater) {
    // The server now checks receipts with a different key, so the receipt the store signs no
    // longer passes.
    server.SetReceiptKey("another key");
    const engine::LogLevel level = engine::Debug::Level();
    engine::Debug::SetLevel(engine::LogLevel::Debug); // the requests themselves reach the log
    const Outcome o = Buy("dv2_coin_110", 2);
    engine::Debug::SetLevel(level);
    // Proves the requests really were logged. Without it the search below could pass just because
    // there was nothing to find.
    EXPECT_TRUE(engine::Debug::HasLine("store_purchase"));
    EXPECT_EQ(o.notFinished, 1);
    EXPECT_EQ(Coins(), 100);
    EXPECT_EQ(Ledger().entries().size(), 1u) << "a paid receipt is never dropped";
    EXPECT_EQ(store->UnfinishedTransactions().size(), 1u);
    for (const engine::LogLine& line : engine::Debug::CapturedLinesSnapshot()) {
        const std::string& receipt = Ledger().entries()[0].receipt;
        // Looks for the part of the receipt after its first dot. Without a dot, find gives npos,
        // npos + 1 wraps to 0, and the whole receipt is searched for.
        EXPECT_EQ(line.text.find(receipt.substr(receipt.find('.') + 1)), std::string::npos) << line.text;
        // The player's id must stay out of the log as well.
        EXPECT_EQ(line.text.find(id), std::string::npos) << line.text;
    }
}

TEST_F(StoreServiceTest, APendingPurchaseIsDeliveredWithoutItsShopWhenTheStoreCompletesIt) {
    store->purchaseAnswer = PurchaseAnswer::Pending;
    const Outcome o = Buy("dv2_super_bundle_pack", 13, false);
    PumpFrames(2);
    EXPECT_FALSE(network->isNetWorking);
    ASSERT_NE(StorePurchaseFailPopup::Current(), nullptr);
    EXPECT_EQ(StorePurchaseFailPopup::Current()->form, StoreFailForm::Pending);
    ASSERT_NE(h.Find(std::string(StorePurchaseFailPopup::kObjectName) + "/MainBG/StoreFailOkButton"), nullptr);
    EXPECT_TRUE(h.PressButton(std::string(StorePurchaseFailPopup::kObjectName) + "/MainBG/StoreFailOkButton"));
    PumpFrames(2);
    EXPECT_EQ(StorePurchaseFailPopup::Current(), nullptr);

    engine::Destroy(shop); // the shop is long gone when the store completes
    PumpFrames(1);
    // The store completes the one pending payment and reports how many it completed. With the shop
    // destroyed, the service has to deliver it by itself.
    ASSERT_EQ(store->PayPending(), 1);
    ASSERT_TRUE(PumpUntil([] { return Ledger().entries().empty() && !StoreService::Instance()->IsDelivering(); }));
    EXPECT_EQ(Coins(), 900);
    EXPECT_EQ(Lives().freeFeedTime, 7200);
    EXPECT_EQ(o.storeSuccess + o.storeFailed + o.finished + o.notFinished, 0) << "the shop heard nothing";
    // Finished at the store exactly once, so the store will not hand it over again.
    EXPECT_EQ(store->finished.size(), 1u);
}

TEST_F(StoreServiceTest, AShopClosedBeforeTheStoreAnswersHearsNothingAndThePurchaseIsStillDelivered) {
    store->purchaseAnswer = PurchaseAnswer::Never;
    const Outcome o = Buy("dv2_coin_500", 4, false);
    engine::Destroy(shop);
    // The shop has to be gone before the store answers, so the answer meets a purchase without an
    // owner.
    PumpFrames(1);
    ASSERT_TRUE(store->AnswerWaitingPurchases(PurchaseAnswer::Paid));
    ASSERT_TRUE(PumpUntil([] { return Ledger().entries().empty() && !StoreService::Instance()->IsDelivering(); }));
    EXPECT_EQ(o.storeSuccess, 0);
    EXPECT_EQ(Coins(), 600);
}

TEST_F(StoreServiceTest, AtStartTheStoresUnfinishedPurchasesAreDeliveredOnceWhenEverythingIsThere) {
    // Known to the store alone: no purchase was made through the service, so the ledger has no
    // entry and the lives must be found through the product's package.
    const platform::StoreTransaction left = store->AddUnfinished("dv2_starter_pack");
    // Offline, or without game data: nothing is sent.
    reachability->SetOnline(false);
    StoreService::Instance()->StartUp(false);
    StoreService::Instance()->DeliverLeftovers();
    PumpFrames(5);
    EXPECT_TRUE(server.StoreCredits().empty());
    reachability->SetOnline(true);
    StoreService::Instance()->StartUp(true);
    // Waits for the server's credit first. The ledger is empty before the delivery begins too, so
    // waiting for that alone could end at once.
    ASSERT_TRUE(PumpUntil([&] { return server.StoreCredits().count(left.transactionId) > 0; }));
    ASSERT_TRUE(PumpUntil([] { return Ledger().entries().empty(); }));
    EXPECT_EQ(Lives().isFreeLife, 1);
    EXPECT_EQ(Lives().freeFeedTime, kStoreServiceDay);
    EXPECT_EQ(store->finished, std::vector<std::string>{left.transactionId});
    EXPECT_EQ(Coins(), 600);
}

TEST_F(StoreServiceTest, TheStoreComesUpAtTheLobbysStartAndThenDeliversWhatIsLeft) {
    // SetUp made the store ready; this test needs it down so that StartUp has to bring it up.
    store->SetReady(false);
    // The initialisation is asked for but stays open until CompletePending answers it, which
    // leaves time to see that nothing is sent meanwhile.
    store->answer = ScriptedInAppStore::Answer::Never;
    const platform::StoreTransaction left = store->AddUnfinished("dv2_coin_60");
    StoreService::Instance()->StartUp(true);
    EXPECT_EQ(store->initializeCalls, 1);
    PumpFrames(3);
    EXPECT_TRUE(server.StoreCredits().empty()) << "not before the store is ready";
    store->CompletePending(true);
    ASSERT_TRUE(PumpUntil([&] { return server.StoreCredits().count(left.transactionId) > 0; }));
    ASSERT_TRUE(PumpUntil([] { return Ledger().entries().empty(); }));
}

TEST_F(StoreServiceTest, ThePurchaseFailCheatFailsEveryPurchaseInDeveloperBuildsOnly) {
    GameGlobalData::bCheatPurchaseFail = true;
    // The cheat flag stays on in both rounds; the build kind alone decides whether it counts.
    for (const bool dev : {true, false}) {
        SCOPED_TRACE(dev ? "developer build" : "live build");
        Version_PL::Instance()->isDevVersion = dev;
        // Cleared each round, so an empty list at the end means this purchase did not reach the
        // store.
        store->purchases.clear();
        const Outcome o = Buy("dv2_coin_60", 1);
        EXPECT_EQ(o.storeFailed, dev ? 1 : 0);
        EXPECT_EQ(o.finished, dev ? 0 : 1);
        EXPECT_EQ(store->purchases.empty(), dev) << "the cheat never reaches the store";
    }
}

TEST_F(StoreServiceTest, PriceTextsComeFromTheStore) {
    store->products = {{"dv2_coin_60", "60", 99, "$0.99"}};
    EXPECT_EQ(StoreService::Instance()->GetPriceText("dv2_coin_60"), "$0.99");
    // dv2_coin_110 is not among the listed products, so it would get the default text. With that
    // cleared the price is empty, and the service makes none up.
    store->defaultPriceText.clear();
    EXPECT_EQ(StoreService::Instance()->GetPriceText("dv2_coin_110"), "");
}

TEST_F(StoreServiceTest, TheFailurePopupShowsEachFormAndOneAtATime) {
    for (const StoreFailForm form : {StoreFailForm::Store, StoreFailForm::Finishing, StoreFailForm::Pending}) {
        // The popup of the form before is still open here, so each call after the first must
        // replace it.
        StoreService::Instance()->ShowPurchaseFailPopup(form);
        PumpFrames(1);
        StorePurchaseFailPopup* popup = StorePurchaseFailPopup::Current();
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->form, form);
        EXPECT_EQ(popup->title->text, StorePurchaseFailPopup::TitleOf(form));
    }
    // Gives the replaced popups time to go before the count; three were shown and one may remain.
    PumpFrames(2);
    EXPECT_EQ(engine::FindObjectsOfType<StorePurchaseFailPopup>().size(), 1u);
    h.PressBack();
    PumpFrames(2);
    EXPECT_EQ(StorePurchaseFailPopup::Current(), nullptr);
}

// ---- the ledger on the device ----

TEST_F(StoreServiceTest, AnUnreadableLedgerOrEntryIsKeptAsideNeverDropped) {
    store->purchaseAnswer = PurchaseAnswer::Paid;
    // The refusal keeps the paid purchase in the saved ledger, which gives the test one real,
    // valid row to put bad ones beside.
    server.AnswerUnsuccessful("store_purchase");
    Buy("dv2_coin_60", 1);
    ASSERT_EQ(Ledger().entries().size(), 1u);
    auto rows = engine::ParseJson(engine::Prefs::GetString(StoreLedger::kKey)).value();
    // Two kinds of bad row: an object whose receipt is a number, and a value that is no object at
    // all.
    rows.push_back({{"transaction_id", "t2"}, {"receipt", 5}});
    rows.push_back("not an entry");
    engine::Prefs::SetString(StoreLedger::kKey, engine::DumpJson(rows));

    // A second ledger over the same saved key, as a restarted game would load it.
    StoreLedger ledger;
    ledger.Load();
    EXPECT_EQ(ledger.entries().size(), 1u);
    const auto aside = engine::ParseJson(engine::Prefs::GetString(StoreLedger::kAsideKey)).value();
    ASSERT_EQ(aside.size(), 2u);
    EXPECT_EQ(aside[1], "not an entry");

    // Text broken off in the middle cannot be split into rows, so it goes aside whole, as one
    // string behind the two rows already there: 2 + 1 = 3.
    engine::Prefs::SetString(StoreLedger::kKey, "[{\"transaction_id\": cut");
    ledger.Load();
    EXPECT_TRUE(ledger.entries().empty());
    const auto later = engine::ParseJson(engine::Prefs::GetString(StoreLedger::kAsideKey)).value();
    ASSERT_EQ(later.size(), 3u);
    EXPECT_EQ(later[2], "[{\"transaction_id\": cut");
    // The broken text is removed from the main key once it is kept aside, so the next load does
    // not put it there a second time.
    EXPECT_FALSE(engine::Prefs::HasKey(StoreLedger::kKey));

    // One byte over the limit, and all opening brackets, so it is also nested as deep as text of
    // that size can be. Loading must end with an empty ledger.
    engine::Prefs::SetString(StoreLedger::kKey, std::string(StoreLedger::kMaxBytes + 1, '['));
    ledger.Load();
    EXPECT_TRUE(ledger.entries().empty());
}

} // namespace
