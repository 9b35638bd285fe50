#pragma once
// The phone's in-app store as the game uses it: start-up, the product catalogue, purchases and
// their finishing. A paid purchase stays "unfinished" at the store until the game says it has
// delivered it; the store reports what is unfinished at every start, as phone stores do.
//
// Desktop: a simulated store. Products come from "Store/products.json" in the built-in assets.
// A purchase is answered by the setting "store.outcome" ("paid", "failed", "cancelled",
// "pending" or "never") or, without it, by an overlay that asks. A pending purchase completes
// after "store.pending-seconds" (default 10) or at the next start. Paid and pending
// transactions are kept in "store-transactions.json" in the data folder until finished;
// receipts are signed with "store.receipt-key".
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/PlatformService.h"

namespace platform {

struct StoreProduct {
    std::string id;
    std::string title;
    int cents = 0;
    std::string priceText; // localised, as the store shows it
    std::string currencyCode = "USD"; // ISO 4217 code of the price
};

// A purchase the store has been paid for.
struct StoreTransaction {
    std::string transactionId;
    std::string productId;
    std::string receipt; // signed; never logged
};

enum class StorePurchaseOutcome { Paid, Failed, Cancelled, Pending };

struct StorePurchaseResult {
    StorePurchaseOutcome outcome = StorePurchaseOutcome::Failed;
    StoreTransaction transaction; // Paid only
    std::string reason;           // Failed and Cancelled: the store's words
};

class InAppStore : public PlatformService<InAppStore> {
public:
    static constexpr std::string_view kOutcomeSetting = "store.outcome";
    static constexpr std::string_view kPendingSecondsSetting = "store.pending-seconds";
    static constexpr std::string_view kProductsAsset = "Store/products.json";
    static constexpr std::string_view kTransactionsFile = "store-transactions.json";
    static constexpr std::string_view kOverlayName = "StoreOverlay";

    // Told whether the store came up. Runs on the main thread, possibly frames after the call,
    // so it may outlive the scene that asked: capture weak handles only.
    using InitializeCallback = std::function<void(bool success)>;
    using PurchaseCallback = std::function<void(const StorePurchaseResult&)>;
    // A purchase that was pending has been paid.
    using CompletedCallback = std::function<void(const StoreTransaction&)>;

    virtual ~InAppStore() = default;

    // Starts the store. `onDone` runs once per call, unless the store never answers.
    virtual void Initialize(InitializeCallback onDone) = 0;
    // True once an initialisation has succeeded.
    virtual bool IsReady() const = 0;

    virtual std::optional<StoreProduct> FindProduct(std::string_view productId) const = 0;
    // Buys one of a product. `onResult` runs once on the main thread, later (or never, when the
    // store never answers). A paid purchase is unfinished until FinishTransaction.
    virtual void Purchase(std::string_view productId, PurchaseCallback onResult) = 0;
    // Where a pending purchase's payment is reported when it comes during the run.
    virtual void SetCompletedListener(CompletedCallback listener) = 0;
    // Paid purchases not finished yet, oldest first.
    virtual std::vector<StoreTransaction> UnfinishedTransactions() const = 0;
    // The game has delivered the purchase: the store forgets it. Unknown ids are ignored.
    virtual void FinishTransaction(std::string_view transactionId) = 0;

    static std::unique_ptr<InAppStore> CreateDesktop();
};

} // namespace platform
