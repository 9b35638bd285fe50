#pragma once
// The game's side of the in-app store, alive for the run: price texts, store purchases, their
// finishing with the game server, and the purchase-failure popup. Shops sell through it and
// never talk to the store or grant store goods themselves.
//
// A purchase runs in two halves. BuyProduct asks the store; a paid purchase is written to the
// device's purchase ledger before the shop hears of it. FinishPurchase asks the game server to
// credit it ("store_purchase"); on the server's success the ledger marks it delivered together
// with the device-side unlimited lives, and only then is the store told the purchase is done.
// What a crash or a lost reply leaves behind is delivered at the next start, once.
#include <functional>
#include <string>
#include <string_view>

#include "core/Singleton.h"
#include "engine/Object.h"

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

    // Starts a store purchase of `productId` for package/coin-pack id `itemId`. Later, on the
    // main thread, exactly one of the callbacks runs, unless the purchase stays pending (the
    // service then hides the loading blocker, shows the pending form and calls neither: it
    // delivers the purchase itself when it completes) or the store never answers. Callbacks are
    // dropped when `owner` (the row or popup) is destroyed first.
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

protected:
    void Awake() override;
};
