#pragma once
// In-app store fake: each Initialize and each Purchase is answered as the test scripts it, and
// the calls are counted. Paid purchases get receipts signed with the store's key setting, so
// the game-server double accepts them; they stay unfinished until the game finishes them.
//
//     testing_support::ScopedInAppStore store;   // installed for this test
//     store->answer = testing_support::ScriptedInAppStore::Answer::Never;
//     ... game calls Initialize ...
//     store->CompletePending(true);
//     store->purchaseAnswer = testing_support::ScriptedInAppStore::PurchaseAnswer::Pending;
//     ... game buys ...
//     store->PayPending();   // the pending purchase is paid; the game hears of it
#include <string>
#include <vector>

#include "platform/InAppStore.h"

namespace testing_support {

class ScriptedInAppStore final : public platform::InAppStore {
public:
    enum class Answer { Ok, Fail, Never };
    enum class PurchaseAnswer { Paid, Failed, Cancelled, Pending, Never };

    // Script.
    Answer answer = Answer::Ok;
    PurchaseAnswer purchaseAnswer = PurchaseAnswer::Paid;
    std::string failReason = "Payment declined";
    // Every product sells at this price text unless listed in `priceTexts`; "" knows none.
    std::string defaultPriceText = "$1.99";
    std::vector<platform::StoreProduct> products; // added to by the default price for any id

    // Record.
    int initializeCalls = 0;
    std::vector<std::string> purchases;           // product ids, in order
    std::vector<std::string> finished;            // transaction ids, in order

    // Answers the initialisations left waiting under Answer::Never; false when none waits.
    bool CompletePending(bool success);
    int pendingCount() const { return static_cast<int>(pending_.size()); }
    // Marks the store ready (or not) without an initialisation, as after an earlier run.
    void SetReady(bool ready) { ready_ = ready; }

    // A paid purchase the store has not been told is finished, as a crash leaves it.
    platform::StoreTransaction AddUnfinished(const std::string& productId);
    // Pays every pending purchase and reports each to the completed listener.
    int PayPending();
    // Answers the purchases left waiting under PurchaseAnswer::Never; false when none waits.
    bool AnswerWaitingPurchases(PurchaseAnswer outcome);
    int waitingPurchases() const { return static_cast<int>(waiting_.size()); }
    bool HasListener() const { return static_cast<bool>(completed_); }

    void Initialize(InitializeCallback onDone) override;
    bool IsReady() const override { return ready_; }
    std::optional<platform::StoreProduct> FindProduct(std::string_view productId) const override;
    void Purchase(std::string_view productId, PurchaseCallback onResult) override;
    void SetCompletedListener(CompletedCallback listener) override { completed_ = std::move(listener); }
    std::vector<platform::StoreTransaction> UnfinishedTransactions() const override { return unfinished_; }
    void FinishTransaction(std::string_view transactionId) override;

private:
    struct Waiting {
        std::string productId;
        PurchaseCallback onResult;
    };
    void Reply(InitializeCallback onDone, bool success);
    void Resolve(const std::string& productId, PurchaseAnswer outcome, const PurchaseCallback& onResult);
    platform::StoreTransaction NewTransaction(const std::string& productId);

    bool ready_ = false;
    int nextTransaction_ = 1;
    std::vector<InitializeCallback> pending_;
    std::vector<Waiting> waiting_;
    std::vector<platform::StoreTransaction> pendingPurchases_;
    std::vector<platform::StoreTransaction> unfinished_;
    CompletedCallback completed_;
};

using ScopedInAppStore = platform::ScopedPlatformService<platform::InAppStore, ScriptedInAppStore>;

} // namespace testing_support
