// The store: the desktop store comes up on the next frame with its product list, sells as the
// settings or its sheet say, keeps paid purchases until they are finished and signs their
// receipts; the scripted store answers as told.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Debug.h"
#include "engine/FileSystem.h"
#include "engine/Json.h"
#include "engine/Settings.h"
#include "platform/InAppStore.h"
#include "platform/ReceiptSignature.h"
#include "support/EngineHarness.h"
#include "support/ScriptedInAppStore.h"
#include "support/TempFolder.h"

namespace {

using testing_support::ScriptedInAppStore;

TEST(InAppStoreTest, DesktopStoreAnswersEveryCallOnTheNextFrameEvenWithTheGameFrozen) {
    testing_support::EngineHarness h;
    std::unique_ptr<platform::InAppStore> store = platform::InAppStore::CreateDesktop();
    std::vector<bool> answers;
    EXPECT_FALSE(store->IsReady());

    // The time scale is zero before the first call, so an answer timed by scaled game time would
    // never arrive. Delivery follows frames instead.
    h.engine().SetTimeScale(0.f); // a paused game still hears back
    store->Initialize([&](bool ok) { answers.push_back(ok); });
    // A second call made while the first still waits gets an answer of its own, which is why two
    // values are expected after one frame.
    store->Initialize([&](bool ok) { answers.push_back(ok); });
    EXPECT_TRUE(answers.empty()) << "never inside the call";
    EXPECT_FALSE(store->IsReady());

    h.StepFrame();
    EXPECT_EQ(answers, (std::vector<bool>{true, true}));
    EXPECT_TRUE(store->IsReady());
    // Further frames would show a callback that stayed queued after it had been answered.
    h.StepFrames(3);
    EXPECT_EQ(answers.size(), 2u) << "once per call";
}

TEST(InAppStoreTest, DesktopStoreReplacedBeforeItAnswersDropsTheAnswer) {
    testing_support::EngineHarness h;
    std::unique_ptr<platform::InAppStore> store = platform::InAppStore::CreateDesktop();
    int answers = 0;
    store->Initialize([&](bool) { ++answers; });
    // Destroys the store while its answer is still due. The callback refers to a local of the
    // caller, so an answer arriving after the store is gone could reach an object that no longer
    // exists; dropping it is part of the contract.
    store.reset();
    h.StepFrames(2);
    EXPECT_EQ(answers, 0);
}

TEST(InAppStoreTest, TheCurrentStoreIsTheDesktopOneUntilAFakeIsInstalled) {
    // Clears any store installed earlier in the process, so the result does not depend on which
    // tests ran before.
    platform::InAppStore::Exchange(nullptr);
    {
        testing_support::ScopedInAppStore fake;
        fake->SetReady(true);
        EXPECT_TRUE(platform::InAppStore::Current().IsReady());
    }
    // The fake was ready, so a store that is not ready shows that the fake has gone and that its
    // state did not carry over.
    EXPECT_FALSE(platform::InAppStore::Current().IsReady()) << "a fresh desktop store after the fake";
    platform::InAppStore::Exchange(nullptr);
}

TEST(InAppStoreTest, ScriptedStoreAnswersOkFailsOrNeverAnswers) {
    // One way the scripted store can answer, with the callbacks, the readiness and so the waiting
    // count that must follow from it.
    struct Case {
        ScriptedInAppStore::Answer answer;
        std::vector<bool> answers;
        bool ready;
    };
    const Case cases[] = {
        {ScriptedInAppStore::Answer::Ok, {true}, true},
        {ScriptedInAppStore::Answer::Fail, {false}, false},
        {ScriptedInAppStore::Answer::Never, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        // A new fake for each case keeps the call count at one and stops a ready state from
        // reaching the next case.
        testing_support::ScopedInAppStore store;
        store->answer = c.answer;
        std::vector<bool> answers;
        platform::InAppStore::Current().Initialize([&](bool ok) { answers.push_back(ok); });
        EXPECT_EQ(store->initializeCalls, 1);
        // No frame is stepped, so the scripted store answers inside the call, unlike the desktop
        // store. Code that passes with this fake has not been shown to cope with a later answer.
        EXPECT_EQ(answers, c.answers);
        EXPECT_EQ(store->IsReady(), c.ready);
        // Only a callback that was never answered stays queued: Never leaves 1, while Ok and Fail
        // leave 0.
        EXPECT_EQ(store->pendingCount(), c.answers.empty() ? 1 : 0);
    }
}

TEST(InAppStoreTest, ScriptedStoreCompletesWhatWaitsWhenTold) {
    testing_support::ScopedInAppStore store;
    store->answer = ScriptedInAppStore::Answer::Never;
    std::vector<bool> answers;
    store->Initialize([&](bool ok) { answers.push_back(ok); });
    store->Initialize([&](bool ok) { answers.push_back(ok); });
    // One call answers both waiting callbacks and empties the queue, so the next call has nothing
    // to do and returns false.
    EXPECT_TRUE(store->CompletePending(true));
    EXPECT_EQ(answers, (std::vector<bool>{true, true}));
    EXPECT_TRUE(store->IsReady());
    EXPECT_FALSE(store->CompletePending(true)) << "nothing waits any more";
}

// ---- the desktop store's catalogue, purchases and file ----

using platform::InAppStore;
using platform::StorePurchaseOutcome;
using platform::StorePurchaseResult;

// A desktop store over a data folder, initialised, with the settings given.
class DesktopStoreTest : public ::testing::Test {
protected:
    void SetUp() override { engine::Settings::ResetForTest(); }
    void TearDown() override { engine::Settings::ResetForTest(); }

    // Creates and initialises a store on the harness's data folder, then steps the single frame
    // its answer needs. Tests declare the harness before the store, so the store is destroyed
    // first. Each call gives a new store that takes up what the transactions file holds, which is
    // how a restart is played.
    std::unique_ptr<InAppStore> Open(testing_support::EngineHarness& h) {
        std::unique_ptr<InAppStore> store = InAppStore::CreateDesktop();
        store->Initialize([](bool) {});
        h.StepFrame();
        EXPECT_TRUE(store->IsReady());
        return store;
    }
    // Buys one product and steps two frames for the answer; an empty result means the store did
    // not answer in that time. The callback writes to a local of this function, so it must not be
    // called once the function has returned. Purchases that wait for the store sheet are therefore
    // made without this helper.
    static std::optional<StorePurchaseResult> Buy(testing_support::EngineHarness& h, InAppStore& store,
                                                  const std::string& product) {
        std::optional<StorePurchaseResult> answer;
        store.Purchase(product, [&](const StorePurchaseResult& result) { answer = result; });
        EXPECT_FALSE(answer) << "never inside the call";
        h.StepFrames(2);
        return answer;
    }
    // The store's own file inside the data folder, for tests that read or rewrite it between two
    // runs.
    std::filesystem::path File() const { return data.path() / std::string(InAppStore::kTransactionsFile); }

    // Belongs to the fixture and not to a harness, so its contents survive when a test ends one
    // harness and starts another on the same folder. Each test still begins with an empty folder
    // of its own.
    testing_support::TempFolder data;
};

TEST_F(DesktopStoreTest, TheCatalogueHoldsEveryProductTheShopsSellWithItsPriceText) {
    testing_support::EngineHarness h{data.path()};
    const std::unique_ptr<InAppStore> store = Open(h);
    // Six packs, six plain coin sizes, and five further sizes that exist both at full price and on
    // sale: 6 + 6 + 10 = 22 ids to look up.
    std::vector<std::string> ids = {"dv2_toy_bundle_pack", "dv2_super_bundle_pack", "dv2_mega_bundle_pack",
                                    "dv2_giant_bundle_pack", "dv2_legendary_bundle_pack", "dv2_starter_pack"};
    for (int coins : {60, 110, 230, 500, 1100, 2200}) ids.push_back("dv2_coin_" + std::to_string(coins));
    // This family stops at 1100, so 2200 is asked for only under the other prefix.
    for (int coins : {60, 110, 230, 500, 1100}) {
        ids.push_back("pl_coin_" + std::to_string(coins));
        ids.push_back("pl_coin_" + std::to_string(coins) + "_sale");
    }
    for (const std::string& id : ids) {
        SCOPED_TRACE(id);
        const auto product = store->FindProduct(id);
        ASSERT_TRUE(product.has_value());
        EXPECT_FALSE(product->priceText.empty());
        EXPECT_GT(product->cents, 0);
    }
    EXPECT_EQ(store->FindProduct("dv2_coin_500")->priceText, "$7.99");
    // An id outside the catalogue gives no product, so callers must check the result before
    // reading a price.
    EXPECT_FALSE(store->FindProduct("dv2_coin_1").has_value());
}

TEST_F(DesktopStoreTest, TheOutcomeSettingDecidesHowAPurchaseEnds) {
    // One outcome setting with the answer it must give, the reason text that goes with it and the
    // number of transactions left to finish. Only a paid purchase leaves one; a pending one does
    // not count until it is paid.
    struct Case {
        const char* outcome;
        std::optional<StorePurchaseOutcome> answer; // none: the store never answers
        std::string reason;
        std::size_t unfinished;
    };
    const Case cases[] = {
        {"paid", StorePurchaseOutcome::Paid, "", 1},
        {"failed", StorePurchaseOutcome::Failed, "Payment declined", 0},
        {"cancelled", StorePurchaseOutcome::Cancelled, "User cancelled", 0},
        {"pending", StorePurchaseOutcome::Pending, "", 0},
        {"never", std::nullopt, "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outcome);
        // A folder for each case, because the paid case leaves an unfinished purchase in its file
        // that would raise the count in the cases after it.
        testing_support::TempFolder folder;
        testing_support::EngineHarness h{folder.path()};
        engine::Settings::Set(InAppStore::kOutcomeSetting, c.outcome);
        const std::unique_ptr<InAppStore> store = Open(h);
        const auto answer = Buy(h, *store, "dv2_coin_230");
        // Stops here if an answer is missing or unexpected, so the later reads of the answer
        // cannot touch an empty optional.
        ASSERT_EQ(answer.has_value(), c.answer.has_value());
        if (answer) {
            EXPECT_EQ(answer->outcome, *c.answer);
            EXPECT_EQ(answer->reason, c.reason);
        }
        EXPECT_EQ(store->UnfinishedTransactions().size(), c.unfinished);
        // True only in the paid case. The transaction handed to the buyer and the one the store
        // keeps must carry the same id, since that id is what finishes it.
        if (c.unfinished) {
            EXPECT_EQ(answer->transaction.productId, "dv2_coin_230");
            EXPECT_EQ(store->UnfinishedTransactions()[0].transactionId, answer->transaction.transactionId);
        }
    }
    testing_support::EngineHarness h{data.path()};
    const std::unique_ptr<InAppStore> store = Open(h);
    // The last outcome set above was "never", yet an unknown product still gets an answer, and
    // that answer is Failed. A caller is not left waiting for a product that does not exist.
    const auto unknown = Buy(h, *store, "dv2_coin_1");
    ASSERT_TRUE(unknown.has_value());
    EXPECT_EQ(unknown->outcome, StorePurchaseOutcome::Failed);
}

TEST_F(DesktopStoreTest, APaidPurchaseStaysUnfinishedAcrossRestartsUntilFinished) {
    engine::Settings::Set(InAppStore::kOutcomeSetting, "paid");
    // Declared outside the block so the first purchase can still be recognised after its harness
    // and store are gone.
    std::string id;
    {
        testing_support::EngineHarness h{data.path()};
        const std::unique_ptr<InAppStore> store = Open(h);
        id = Buy(h, *store, "dv2_starter_pack")->transaction.transactionId;
        Buy(h, *store, "dv2_coin_60");
    }
    // Two starts, because reading the unfinished list must not use it up: both see the same two
    // purchases, in the order they were bought.
    for (int start = 0; start < 2; ++start) {
        testing_support::EngineHarness h{data.path()};
        const std::unique_ptr<InAppStore> store = Open(h);
        const auto unfinished = store->UnfinishedTransactions();
        ASSERT_EQ(unfinished.size(), 2u) << "reported at every start";
        EXPECT_EQ(unfinished[0].transactionId, id);
        EXPECT_EQ(unfinished[0].productId, "dv2_starter_pack");
    }
    testing_support::EngineHarness h{data.path()};
    std::unique_ptr<InAppStore> store = Open(h);
    store->FinishTransaction(id);
    // An id that matches nothing is ignored, and the other purchase stays as it was.
    store->FinishTransaction("no-such-purchase");
    // The new store is opened before the assignment destroys the old one. The finished purchase
    // must therefore already be gone from the file when FinishTransaction returns, and not only
    // when the store is closed.
    store = Open(h);
    ASSERT_EQ(store->UnfinishedTransactions().size(), 1u);
    EXPECT_EQ(store->UnfinishedTransactions()[0].productId, "dv2_coin_60");
}

TEST_F(DesktopStoreTest, APendingPurchaseIsPaidAfterItsSecondsOrAtTheNextStart) {
    engine::Settings::Set(InAppStore::kOutcomeSetting, "pending");
    engine::Settings::Set(InAppStore::kPendingSecondsSetting, "2");
    {
        testing_support::EngineHarness h{data.path()};
        const std::unique_ptr<InAppStore> store = Open(h);
        std::vector<platform::StoreTransaction> completed;
        // The purchase callback has already been used for the Pending answer, so the later payment
        // is reported through this listener.
        store->SetCompletedListener([&](const platform::StoreTransaction& t) { completed.push_back(t); });
        EXPECT_EQ(Buy(h, *store, "dv2_mega_bundle_pack")->outcome, StorePurchaseOutcome::Pending);
        EXPECT_TRUE(store->UnfinishedTransactions().empty()) << "not paid yet";
        // 1.5 seconds is short of the 2 set above. Another 1.0 brings the total past 2.5, so the
        // payment falls in the second wait.
        h.RunSeconds(1.5);
        EXPECT_TRUE(completed.empty());
        h.RunSeconds(1.0);
        ASSERT_EQ(completed.size(), 1u);
        EXPECT_EQ(completed[0].productId, "dv2_mega_bundle_pack");
        EXPECT_EQ(store->UnfinishedTransactions().size(), 1u);
        // Finished so that the next start can find only the purchase made below; otherwise two
        // would be listed.
        store->FinishTransaction(completed[0].transactionId);
        // This one is cut off by the end of the run.
        Buy(h, *store, "dv2_coin_110");
    }
    testing_support::EngineHarness h{data.path()};
    const std::unique_ptr<InAppStore> store = Open(h);
    // Checked straight after opening, without waiting the two seconds: a purchase still pending
    // when the run ended counts as paid at the next start.
    ASSERT_EQ(store->UnfinishedTransactions().size(), 1u);
    EXPECT_EQ(store->UnfinishedTransactions()[0].productId, "dv2_coin_110");
}

TEST_F(DesktopStoreTest, ReceiptsAreSignedWithTheKeySettingAndNeverLogged) {
    engine::Settings::Set(InAppStore::kOutcomeSetting, "paid");
    // Differs from the default key, so the failed check with the default key below shows that this
    // setting was the one used for signing.
    engine::Settings::Set(platform::ReceiptSignature::kKeySetting, "k-under-test");
    testing_support::EngineHarness h{data.path()}; // captures the log
    const std::unique_ptr<InAppStore> store = Open(h);
    const std::string receipt = Buy(h, *store, "dv2_coin_500")->transaction.receipt;
    // Gives back the signed payload when the signature fits the key, and nothing otherwise, so the
    // product id is read only from checked text.
    const auto payload = platform::ReceiptSignature::Verify("k-under-test", receipt);
    ASSERT_TRUE(payload.has_value());
    const auto parsed = engine::ParseJson(*payload);
    ASSERT_TRUE(parsed.ok());
    EXPECT_EQ(parsed.value()["product_id"], "dv2_coin_500");
    EXPECT_FALSE(platform::ReceiptSignature::Verify(platform::ReceiptSignature::kDefaultKey, receipt));
    std::string forged = receipt;
    // Changes the fourth character whatever it was: '0' becomes '1' and anything else becomes '0'.
    // A fixed replacement could leave the receipt unchanged.
    forged[3] = forged[3] == '0' ? '1' : '0';
    EXPECT_FALSE(platform::ReceiptSignature::Verify("k-under-test", forged));
    for (const engine::LogLine& line : engine::Debug::CapturedLinesSnapshot()) {
        // Looks for the part after the dot, so a line quoting just that half is caught too.
        // Without a dot, npos + 1 wraps to 0 and the whole receipt is searched for.
        EXPECT_EQ(line.text.find(receipt.substr(receipt.find('.') + 1)), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find("k-under-test"), std::string::npos) << line.text;
    }
}

TEST(ReceiptSignatureTest, HmacMatchesTheStandardVectors) {
    // Turns the 32 raw bytes into 64 hex digits for comparison. The length is passed on its own
    // because a digest may contain zero bytes.
    const auto hex = [](const std::array<std::uint8_t, 32>& digest) {
        return platform::ReceiptSignature::Hex(std::string_view(reinterpret_cast<const char*>(digest.data()), 32));
    };
    EXPECT_EQ(hex(platform::ReceiptSignature::Sha256("abc")),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // 1000 bytes are 15 full blocks of 64 and 40 bytes over, so this covers hashing across many
    // blocks, where "abc" fits into one.
    EXPECT_EQ(hex(platform::ReceiptSignature::Sha256(std::string(1000, 'a'))),
              "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3");
    EXPECT_EQ(hex(platform::ReceiptSignature::HmacSha256("Jefe", "what do ya want for nothing?")),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    // The key has 131 bytes, more than the 64-byte block, so it has to be hashed down before it is
    // used; the shorter key above does not take that path.
    EXPECT_EQ(hex(platform::ReceiptSignature::HmacSha256(std::string(131, '\xaa'),
                                                         "Test Using Larger Than Block-Size Key - Hash Key First")),
              "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54");
    // Text without a separator and text whose first part is not hex both give no payload, so
    // malformed receipts end like wrongly signed ones.
    EXPECT_FALSE(platform::ReceiptSignature::Verify("k", "no-dot"));
    EXPECT_FALSE(platform::ReceiptSignature::Verify("k", "zz.00"));
}

TEST_F(DesktopStoreTest, AnUnreadableFileOrEntryIsKeptAsideNeverDropped) {
    engine::Settings::Set(InAppStore::kOutcomeSetting, "paid");
    {   // one good purchase, then an entry made unreadable beside it
        testing_support::EngineHarness h{data.path()};
        const std::unique_ptr<InAppStore> store = Open(h);
        Buy(h, *store, "dv2_coin_60");
    }
    auto document = engine::ParseJson(engine::FileSystem::ReadAllText(File()).value()).value();
    // The first added entry has a number where the id should be text, and no product at all. The
    // second has its fields as text, but a product id of 5000 characters. Both must be refused
    // without losing the good purchase that stands before them.
    document["transactions"].push_back({{"transaction_id", 7}, {"state", "paid"}});
    document["transactions"].push_back({{"transaction_id", "x"}, {"product_id", std::string(5000, 'p')},
                                        {"receipt", "r"}, {"state", "paid"}});
    ASSERT_TRUE(engine::FileSystem::WriteAllText(File(), engine::DumpJson(document)).ok());
    {   // the harness captures the log while it lives
        testing_support::EngineHarness h{data.path()};
        const std::unique_ptr<InAppStore> store = Open(h);
        EXPECT_EQ(store->UnfinishedTransactions().size(), 1u);
        int warnings = 0;
        for (const engine::LogLine& line : engine::Debug::CapturedLinesSnapshot())
            if (line.text == "[InAppStore] an unreadable purchase entry was kept aside") ++warnings;
        // One warning for each refused entry, so two bad entries cannot hide behind a single line.
        EXPECT_EQ(warnings, 2);
    }
    // Read after the store has closed: the three entries are now split into one under
    // "transactions" and two under "aside", so nothing was lost by rewriting the file.
    const auto kept = engine::ParseJson(engine::FileSystem::ReadAllText(File()).value()).value();
    EXPECT_EQ(kept["aside"].size(), 2u);
    EXPECT_EQ(kept["transactions"].size(), 1u);

    // A file that is not JSON at all: moved aside whole, and the store starts empty.
    ASSERT_TRUE(engine::FileSystem::WriteAllText(File(), "{\"transactions\": [ cut").ok());
    {
        testing_support::EngineHarness h{data.path()};
        const std::unique_ptr<InAppStore> store = Open(h);
        EXPECT_TRUE(store->UnfinishedTransactions().empty());
    }
    // The damaged text sits under another name, unchanged to the byte, so the store can write a
    // new file at the usual path without overwriting it.
    const auto aside = engine::FileSystem::ReadAllText(data.path() / "store-transactions.unreadable.json");
    ASSERT_TRUE(aside.ok());
    EXPECT_EQ(aside.value(), "{\"transactions\": [ cut");
}

TEST_F(DesktopStoreTest, WithoutAnOutcomeSettingTheStoreSheetAsks) {
    // Each row pairs a button of the sheet with the outcome it must give. The outcome setting
    // stays unset here because SetUp cleared the settings, and that is what brings the sheet up.
    const struct {
        const char* button;
        StorePurchaseOutcome outcome;
    } cases[] = {{"StoreOverlay/StorePayButton", StorePurchaseOutcome::Paid},
                 {"StoreOverlay/StorePendingButton", StorePurchaseOutcome::Pending},
                 {"StoreOverlay/StoreFailButton", StorePurchaseOutcome::Failed},
                 {"StoreOverlay/StoreCancelButton", StorePurchaseOutcome::Cancelled}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        testing_support::TempFolder folder;
        testing_support::EngineHarness h{folder.path()};
        const std::unique_ptr<InAppStore> store = Open(h);
        std::optional<StorePurchaseResult> answer;
        // Called directly because the answer depends on a button pressed later, so it would not
        // arrive within Buy's two frames.
        store->Purchase("dv2_coin_110", [&](const StorePurchaseResult& result) { answer = result; });
        h.StepFrames(2);
        ASSERT_NE(h.Find(InAppStore::kOverlayName), nullptr);
        EXPECT_FALSE(answer) << "the sheet waits for the player";
        ASSERT_TRUE(h.PressButton(c.button));
        h.StepFrames(2);
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(answer->outcome, c.outcome);
        // The sheet must be gone once it has answered, or it would stay over the game and could be
        // pressed a second time.
        EXPECT_EQ(h.Find(InAppStore::kOverlayName), nullptr);
    }
}

} // namespace
