#pragma once
// The game's side of the in-app store, alive for the run: price texts, store purchases, their
// finishing with the game server, and the purchase-failure popup. Shops sell through it and
// never talk to the store or grant store goods themselves.
//
// A purchase runs in two halves. BuyProduct asks the store; a paid purchase is written to the
// device's purchase ledger (StoreLedger) and committed before the shop hears of it.
// FinishPurchase asks the game server to credit it ("store_purchase"); on the server's success
// the ledger marks it delivered together with the device-side unlimited lives, in one commit,
// and only then is the store told the purchase is done. What a crash, a lost reply or a closed
// shop leaves behind is delivered at the next start (DeliverLeftovers), once, without a row or
// flying coins; so is a pending purchase when the store completes it.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Singleton.h"
#include "economy/StoreLedger.h"
#include "engine/Object.h"

namespace platform {
struct StoreTransaction;
struct StoreProduct;
}

// A purchase the store has been paid for, as the shops hand it back for finishing.
struct StorePurchase {
    std::string productId;
    int itemId = 0; // the package or coin-pack id the shop sold
    std::string transactionId;
    std::string receipt; // signed by the store; never logged
};

// The three forms of the purchase-failure popup: the store refused, the server did not credit
// a paid purchase, or the purchase waits for the store (it is delivered when it completes).
enum class StoreFailForm { Store, Finishing, Pending };

class StoreService : public Singleton<StoreService> {
public:
    // Localised price text of a product, "" when the store does not know it.
    std::string GetPriceText(std::string_view productId) const;
    // The store's record of a product (its price in cents and its currency); none when the
    // store does not know it.
    std::optional<platform::StoreProduct> FindProduct(std::string_view productId) const;

    // Starts a store purchase of `productId` for package/coin-pack id `itemId`. Later, on the
    // main thread, exactly one of the callbacks runs, unless the purchase stays pending (the
    // service then hides the loading blocker, shows the pending form and calls neither: it
    // delivers the purchase itself when it completes) or the store never answers. Callbacks are
    // dropped when `owner` (the row or popup) is destroyed first; a paid purchase is then
    // finished by the service itself.
    void BuyProduct(std::string_view productId, int itemId, const engine::Object* owner,
                    std::function<void(const StorePurchase&)> onStoreSuccess,
                    std::function<void(const std::string& reason)> onStoreFailed);

    // Sends "store_purchase" (+ "user_info", "user_item"); on the server's success it marks the
    // ledger entry delivered and grants the package's device-side unlimited lives in one commit,
    // tells the store to finish, then runs onFinished; otherwise onNotFinished. Rows and popups
    // never grant unlimited lives themselves.
    void FinishPurchase(const StorePurchase& purchase, const engine::Object* owner, std::function<void()> onFinished,
                        std::function<void()> onNotFinished);

    void ShowPurchaseFailPopup(StoreFailForm form);

    // ---- start-up ----
    // The lobby's start: brings the store up when it is not ready and the network is there;
    // once it is ready, what earlier runs left is delivered.
    void StartUp(bool reachable);
    // Delivers every paid purchase not delivered yet (the ledger's and the store's unfinished
    // ones), one after another, when the game data, the store and the server are there.
    void DeliverLeftovers();
    bool IsDelivering() const { return !finishing_.empty(); }

    // The package or coin-pack id a store product sells (0: none of ours).
    static int ItemIdOfProduct(std::string_view productId);
    // The device-side unlimited lives a purchase grants, from the saved package list.
    static void FillLives(StoreLedgerEntry& entry);

    const StoreLedger& ledger();


protected:
    void Awake() override;

private:
    struct Waiter {
        std::weak_ptr<const void> owner;
        bool hasOwner = false;
        std::function<void()> onFinished;
        std::function<void()> onNotFinished;
    };

    void EnsureLedger();
    void EnsureStoreListener();
    void RecordPaid(const platform::StoreTransaction& transaction, int itemId);
    void Finish(std::string transactionId, Waiter waiter);
    void Delivered(std::string transactionId, int credited);
    void NotDelivered(std::string transactionId, const std::string& reason);
    void GrantLives(const StoreLedgerEntry& entry);
    void DeliverNextLeftover();

    StoreLedger ledger_;
    bool ledgerLoaded_ = false;
    const void* listeningTo_ = nullptr; // the store that reports completed pending purchases to us
    bool deliveringLeftovers_ = false;
    std::map<std::string, std::vector<Waiter>> finishing_; // transaction id to who waits for it
};
