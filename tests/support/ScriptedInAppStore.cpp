/*
 * Plays the store side of initialisation and purchase from scripted answers. A purchase is
 * answered inside the call, unless the script says Never, in which case its callback waits for the
 * test. Paid purchases enter the unfinished list at once, while pending ones enter it only through
 * PayPending; both stay there until FinishTransaction names their id. Receipts are signed when the
 * transaction is created, so a pending purchase already carries its final id and receipt.
 */
#include "support/ScriptedInAppStore.h"

#include <algorithm>
#include <utility>

#include "engine/Json.h"
#include "platform/ReceiptSignature.h"

namespace testing_support {

void ScriptedInAppStore::Initialize(InitializeCallback onDone) {
    ++initializeCalls;
    switch (answer) {
    case Answer::Ok: Reply(std::move(onDone), true); break;
    case Answer::Fail: Reply(std::move(onDone), false); break;
    case Answer::Never: pending_.push_back(std::move(onDone)); break;
    }
}

bool ScriptedInAppStore::CompletePending(bool success) {
    if (pending_.empty()) return false;
    // The waiting callbacks are moved out first: one that calls Initialize again under Never joins
    // the emptied list and waits for the next round, instead of growing the vector being looped
    // over.
    std::vector<InitializeCallback> waiting = std::move(pending_);
    pending_.clear();
    for (InitializeCallback& onDone : waiting) Reply(std::move(onDone), success);
    return true;
}

void ScriptedInAppStore::Reply(InitializeCallback onDone, bool success) {
    // Set before the callback, so IsReady is already true inside it. A failure leaves the flag
    // alone, so a store that was ready stays ready.
    if (success) ready_ = true;
    if (onDone) onDone(success);
}

std::optional<platform::StoreProduct> ScriptedInAppStore::FindProduct(std::string_view productId) const {
    for (const platform::StoreProduct& product : products)
        if (product.id == productId) return product;
    // Listed products win; any other id gets a made-up product as long as a default price text is
    // set. The 199 is fixed and does not follow a changed text.
    if (defaultPriceText.empty()) return std::nullopt;
    return platform::StoreProduct{std::string(productId), std::string(productId), 199, defaultPriceText};
}

platform::StoreTransaction ScriptedInAppStore::NewTransaction(const std::string& productId) {
    platform::StoreTransaction transaction;
    // One counter serves paid, pending and added purchases: the first gets "stx-1", the next
    // "stx-2", whatever their kind.
    transaction.transactionId = "stx-" + std::to_string(nextTransaction_++);
    transaction.productId = productId;
    engine::Json payload = engine::Json::object();
    payload["transaction_id"] = transaction.transactionId;
    payload["product_id"] = productId;
    payload["purchase_time"] = 0;
    transaction.receipt =
        platform::ReceiptSignature::Sign(platform::ReceiptSignature::Key(), engine::DumpJson(payload));
    return transaction;
}

platform::StoreTransaction ScriptedInAppStore::AddUnfinished(const std::string& productId) {
    platform::StoreTransaction transaction = NewTransaction(productId);
    unfinished_.push_back(transaction);
    return transaction;
}

void ScriptedInAppStore::Purchase(std::string_view productId, PurchaseCallback onResult) {
    purchases.emplace_back(productId);
    if (purchaseAnswer == PurchaseAnswer::Never) {
        waiting_.push_back({std::string(productId), std::move(onResult)});
        return;
    }
    Resolve(std::string(productId), purchaseAnswer, onResult);
}

void ScriptedInAppStore::Resolve(const std::string& productId, PurchaseAnswer outcome,
                                 const PurchaseCallback& onResult) {
    platform::StorePurchaseResult result;
    switch (outcome) {
    case PurchaseAnswer::Paid:
        result.outcome = platform::StorePurchaseOutcome::Paid;
        result.transaction = NewTransaction(productId);
        // Stored before the callback runs, so a game that finishes the transaction inside it finds
        // the entry to remove.
        unfinished_.push_back(result.transaction);
        break;
    case PurchaseAnswer::Failed:
        result.outcome = platform::StorePurchaseOutcome::Failed;
        result.reason = failReason;
        break;
    case PurchaseAnswer::Cancelled:
        result.outcome = platform::StorePurchaseOutcome::Cancelled;
        result.reason = "User cancelled";
        break;
    case PurchaseAnswer::Pending:
        result.outcome = platform::StorePurchaseOutcome::Pending;
        // The buyer's callback hears only Pending; the later payment is reported through the
        // completed listener instead.
        pendingPurchases_.push_back(NewTransaction(productId));
        break;
    case PurchaseAnswer::Never: return;
    }
    if (onResult) onResult(result);
}

int ScriptedInAppStore::PayPending() {
    std::vector<platform::StoreTransaction> paid = std::move(pendingPurchases_);
    pendingPurchases_.clear();
    for (const platform::StoreTransaction& transaction : paid) {
        // Without a listener the transaction still becomes unfinished, and the game can find it
        // through UnfinishedTransactions.
        unfinished_.push_back(transaction);
        if (completed_) completed_(transaction);
    }
    return static_cast<int>(paid.size());
}

bool ScriptedInAppStore::AnswerWaitingPurchases(PurchaseAnswer outcome) {
    if (waiting_.empty()) return false;
    std::vector<Waiting> waiting = std::move(waiting_);
    waiting_.clear();
    for (const Waiting& purchase : waiting) Resolve(purchase.productId, outcome, purchase.onResult);
    return true;
}

void ScriptedInAppStore::FinishTransaction(std::string_view transactionId) {
    finished.emplace_back(transactionId);
    // An unknown id removes nothing, though the call is still recorded above.
    unfinished_.erase(std::remove_if(unfinished_.begin(), unfinished_.end(),
                                     [&](const platform::StoreTransaction& t) { return t.transactionId == transactionId; }),
                      unfinished_.end());
}

} // namespace testing_support
