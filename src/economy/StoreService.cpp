/*
 * Carries a purchase from the store's answer to the credited goods, with the ledger as the record
 * that outlives a crash. A paid purchase goes through RecordPaid into the ledger; Finish sends it
 * to the game server, and the reply ends in Delivered or NotDelivered, which call the waiting
 * shops back. finishing_ holds the waiters of each transaction under way and so keeps a second
 * request from being sent for it. Purchases left by earlier runs take the same path through
 * Finish, each delivery starting the next. The ledger has to be loaded before it is searched or
 * changed, so the public entry points call EnsureLedger first.
 */
#include "economy/StoreService.h"

#include <array>
#include <utility>

#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/UserGameDataContainer.h"
#include "core/Version_PL.h"
#include "core/records/CoinPurchaseEventInfo.h"
#include "economy/LifeManager.h"
#include "economy/StorePurchaseFailPopup.h"
#include "engine/Debug.h"
#include "events/MetaContentsManager.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/KeyValueStore.h"
#include "platform/InAppStore.h"
#include "server/NetworkManager.h"
#include "social/FacebookManager.h"

namespace {

// Its item id in the table is 1, the same as that of dv2_coin_60, so code that must tell the two
// apart compares the product id and not the item id.
constexpr std::string_view kStarterPack = "dv2_starter_pack";

// The mapping works one way only: pl_coin_60 and pl_coin_60_sale both give item 1, so an item id
// does not lead back to one product.
struct ProductRow {
    std::string_view productId;
    int itemId;
};

// What each store product sells: the shops' own tables, read backwards for purchases that come
// back without their shop (a restart, a pending purchase completed later).
constexpr std::array<ProductRow, 31> kProducts = {{
    {"dv2_coin_60", 1},          {"dv2_coin_110", 2},           {"dv2_coin_230", 3},
    {"dv2_coin_500", 4},         {"dv2_coin_1100", 5},          {"dv2_coin_2200", 6},
    {"dv2_toy_bundle_pack", 12}, {"dv2_super_bundle_pack", 13}, {"dv2_mega_bundle_pack", 14},
    {"dv2_giant_bundle_pack", 15}, {"dv2_legendary_bundle_pack", 16}, {"pl_coin_60", 1},
    {"pl_coin_110", 2},          {"pl_coin_230", 3},            {"pl_coin_500", 4},
    {"pl_coin_1100", 5},         {"pl_coin_60_sale", 1},        {"pl_coin_110_sale", 2},
    {"pl_coin_230_sale", 3},     {"pl_coin_500_sale", 4},       {"pl_coin_1100_sale", 5},
    {kStarterPack, 1},
    // The event sale's packages (20 and 23 share one product; the first is named here).
    {"dv2_exclusive_199", 17},  {"dv2_exclusive_399", 18},     {"dv2_exclusive_299", 19},
    {"dv2_exclusive_599", 20},  {"dv2_exclusive_499", 21},     {"dv2_exclusive_899", 22},
    {"dv2_exclusive_999", 24},  {"dv2_exclusive_1499", 25},    {"dv2_exclusive_2999", 26},
}};

// In the table this matches the five packs with item ids 12 to 16; the starter pack and the
// exclusive packages fall outside it.
bool IsBundleProduct(std::string_view productId) {
    return productId.starts_with("dv2_") && productId.ends_with("_bundle_pack");
}

// The flag alone is not enough: outside a development version, or before the version object
// exists, purchases go to the store as usual.
bool CheatPurchaseFail() {
    const Version_PL* version = Version_PL::Instance();
    return GameGlobalData::bCheatPurchaseFail && version && version->isDevVersion;
}

void PurchaseStep(IAP_PURCHASE_STEP step, int itemId, std::string_view productId) {
    if (FacebookManager* social = FacebookManager::Instance()) social->SendAppEventPurchaseStep(step, itemId, productId);
}

// Runs `run` on a later frame (at once when nothing runs frames), so that a shop always hears
// back after its call has returned.
void Later(std::function<void()> run) {
    if (!engine::Engine::HasCurrent()) {
        run();
        return;
    }
    engine::Engine::Current().routines().After(0, std::move(run), true);
}

// An empty weak pointer also reports itself expired, so hasOwner is needed to tell "no owner was
// given", which counts as alive, from "the owner was destroyed".
bool OwnerAlive(const std::weak_ptr<const void>& owner, bool hasOwner) { return !hasOwner || !owner.expired(); }

} // namespace

void StoreService::Awake() { engine::DontDestroyOnLoad(gameObject()); }

int StoreService::ItemIdOfProduct(std::string_view productId) {
    for (const ProductRow& row : kProducts)
        if (row.productId == productId) return row.itemId;
    return 0;
}

// Runs when the payment is recorded, and the seconds are kept in the entry. GrantLives later uses
// that number, so a package list that changes between payment and delivery does not alter the
// grant. Each early return leaves the entry at the zero set first.
void StoreService::FillLives(StoreLedgerEntry& entry) {
    entry.lifeSeconds = 0;
    const NetworkManager* network = NetworkManager::Instance();
    if (!network) return;
    if (entry.productId == kStarterPack) {
        if (const PackageList_Json* starter = network->GetStarterPackageInfo())
            entry.lifeSeconds = std::max(0, starter->unlimit_life_time);
        return;
    }
    const UserGameDataContainer* record = GameDataManager::GameData();
    if (entry.productId.starts_with("dv2_exclusive_")) {
        // Every unlimited-life entry of the event-sale package counts.
        if (!record) return;
        for (const PackageList_Json& row : record->ev_labor_expose_list) {
            if (row.pid != entry.itemId) continue;
            // The eight slots are copied into arrays so that one loop can add them up. Slot ids
            // 10, 3, 10 with counts 3600, 5, 1800 give 5400 seconds: the 5 belongs to another id
            // and is left out.
            const int ids[8] = {row.bundle_1_id, row.bundle_2_id, row.bundle_3_id, row.bundle_4_id,
                                row.bundle_5_id, row.bundle_6_id, row.bundle_7_id, row.bundle_8_id};
            const int counts[8] = {row.bundle_1_cnt, row.bundle_2_cnt, row.bundle_3_cnt, row.bundle_4_cnt,
                                   row.bundle_5_cnt, row.bundle_6_cnt, row.bundle_7_cnt, row.bundle_8_cnt};
            for (int k = 0; k < 8; ++k)
                if (ids[k] == 10 && counts[k] > 0) entry.lifeSeconds += counts[k];
            // The first row with this package id decides, even when it holds no lives; the
            // targeted offer below is then not looked at.
            return;
        }
        // Otherwise the targeted offer's package, when it is the offer on hand.
        if (const MetaContentsManager* meta = MetaContentsManager::Instance()) {
            const PackageList_Json& offer = meta->optimoveManager.DataMgr().PackageInfo();
            if (offer.pid == entry.itemId)
                entry.lifeSeconds = OptimoveTargeting::DataManager::UnlimitedLifeSeconds(offer);
        }
        return;
    }
    // Product id and item id must both point to a bundle, since the row below is found by the item
    // id alone.
    if (!IsBundleProduct(entry.productId) || entry.itemId < 12 || entry.itemId > 16) return;
    if (!record) return;
    for (const PackageList_Json& row : record->packageList) {
        if (row.pid != entry.itemId) continue;
        // Only the first slot is read for these bundles, while the event sale above adds up all
        // eight.
        if (row.bundle_1_id == 10) entry.lifeSeconds = std::max(0, row.bundle_1_cnt);
        return;
    }
}

const StoreLedger& StoreService::ledger() {
    EnsureLedger();
    return ledger_;
}

// Reads the ledger on first use only. From then on the copy in memory is the one that is searched,
// changed and written back.
void StoreService::EnsureLedger() {
    if (ledgerLoaded_) return;
    ledgerLoaded_ = true;
    ledger_.Load();
}

void StoreService::EnsureStoreListener() {
    platform::InAppStore& store = platform::InAppStore::Current();
    // The store's address is compared instead of a plain flag, so a different current store gets
    // its own listener, while repeated calls for the same store register nothing new.
    if (listeningTo_ == &store) return;
    listeningTo_ = &store;
    store.SetCompletedListener(
        [self = engine::Ref<StoreService>(this)](const platform::StoreTransaction& transaction) {
            StoreService* live = self.get();
            if (!live) return;
            // A pending purchase was paid: delivered without its shop.
            live->RecordPaid(transaction, ItemIdOfProduct(transaction.productId));
            // The empty waiter has no owner and no callbacks, so the outcome is handled without
            // calling a shop.
            live->Finish(transaction.transactionId, {});
        });
}

std::string StoreService::GetPriceText(std::string_view productId) const {
    const std::optional<platform::StoreProduct> product = platform::InAppStore::Current().FindProduct(productId);
    return product ? product->priceText : std::string();
}

std::optional<platform::StoreProduct> StoreService::FindProduct(std::string_view productId) const {
    return platform::InAppStore::Current().FindProduct(productId);
}

void StoreService::RecordPaid(const platform::StoreTransaction& transaction, int itemId) {
    EnsureLedger();
    // The same transaction can come from the shop's purchase, the listener and the store's
    // unfinished list. The first record stands, and with it the delivered mark that keeps lives
    // from being granted twice.
    if (ledger_.Find(transaction.transactionId)) return;
    StoreLedgerEntry entry;
    entry.transactionId = transaction.transactionId;
    entry.productId = transaction.productId;
    // The shop's id wins because a product can stand for two packages: dv2_exclusive_599 sold as
    // 23 keeps 23, while the same product coming back without its shop is looked up as 20.
    entry.itemId = itemId > 0 ? itemId : ItemIdOfProduct(transaction.productId);
    entry.receipt = transaction.receipt;
    FillLives(entry);
    ledger_.Add(std::move(entry));
    ledger_.Write();
    // Committed before the server is asked: from here a crash cannot lose the payment.
    engine::Prefs::Save();
}

void StoreService::BuyProduct(std::string_view productId, int itemId, const engine::Object* owner,
                              std::function<void(const StorePurchase&)> onStoreSuccess,
                              std::function<void(const std::string& reason)> onStoreFailed) {
    EnsureLedger();
    EnsureStoreListener();
    // The answer can come long after this call, when the row or popup no longer exists. The token
    // lets the callback test for that without touching the owner.
    const std::weak_ptr<const void> ownerToken = owner ? owner->lifeToken() : std::weak_ptr<const void>();
    const bool hasOwner = owner != nullptr;
    // The callbacks run after the caller's text may be gone, so they hold their own copy.
    const std::string product(productId);
    PurchaseStep(IAP_PURCHASE_STEP::IAP_REQUEST, itemId, product);
    // The store is not asked at all on this path, but the shop sees the same failed step and
    // callback as after a real refusal.
    if (CheatPurchaseFail()) {
        engine::Debug::Log("[StoreService] the purchase-fail cheat is on: " + product + " fails");
        Later([ownerToken, hasOwner, itemId, product, onStoreFailed = std::move(onStoreFailed)] {
            PurchaseStep(IAP_PURCHASE_STEP::IAP_FAIL, itemId, product);
            if (OwnerAlive(ownerToken, hasOwner) && onStoreFailed) onStoreFailed("Cheat purchase fail");
        });
        return;
    }
    platform::InAppStore::Current().Purchase(
        product, [self = engine::Ref<StoreService>(this), ownerToken, hasOwner, itemId, product,
                  onStoreSuccess = std::move(onStoreSuccess),
                  onStoreFailed = std::move(onStoreFailed)](const platform::StorePurchaseResult& result) {
            StoreService* live = self.get();
            switch (result.outcome) {
            case platform::StorePurchaseOutcome::Paid: {
                PurchaseStep(IAP_PURCHASE_STEP::IAP_SUCCES, itemId, product);
                if (live) live->RecordPaid(result.transaction, itemId);
                const StorePurchase purchase{result.transaction.productId, itemId, result.transaction.transactionId,
                                             result.transaction.receipt};
                if (OwnerAlive(ownerToken, hasOwner) && onStoreSuccess) {
                    // Nothing is sent to the game server here. The shop has to pass this value to
                    // FinishPurchase; until it does, the entry waits in the ledger as undelivered.
                    onStoreSuccess(purchase);
                } else if (live) {
                    engine::Debug::Log("[StoreService] the shop closed before the store answered; " + product +
                                       " is delivered without it");
                    live->Finish(purchase.transactionId, {});
                }
                return;
            }
            case platform::StorePurchaseOutcome::Pending:
                engine::Debug::Log("[StoreService] the purchase of " + product + " is pending at the store");
                if (NetworkManager* network = NetworkManager::Instance()) network->ShowLoadingAnimation(false, false);
                if (live) live->ShowPurchaseFailPopup(StoreFailForm::Pending);
                return;
            case platform::StorePurchaseOutcome::Failed:
            // A purchase the player cancels is reported like a refused one; the shop can tell them
            // apart only by the reason text.
            case platform::StorePurchaseOutcome::Cancelled:
                PurchaseStep(IAP_PURCHASE_STEP::IAP_FAIL, itemId, product);
                engine::Debug::Log("[StoreService] the store did not sell " + product + ": " + result.reason);
                if (OwnerAlive(ownerToken, hasOwner) && onStoreFailed) onStoreFailed(result.reason);
                return;
            }
        });
}

void StoreService::FinishPurchase(const StorePurchase& purchase, const engine::Object* owner,
                                  std::function<void()> onFinished, std::function<void()> onNotFinished) {
    EnsureLedger();
    Waiter waiter;
    waiter.owner = owner ? owner->lifeToken() : std::weak_ptr<const void>();
    waiter.hasOwner = owner != nullptr;
    waiter.onFinished = std::move(onFinished);
    waiter.onNotFinished = std::move(onNotFinished);
    // The transaction id is the ledger's key and the receipt goes to the server, so neither can be
    // absent. The shop is answered before this call returns.
    if (purchase.transactionId.empty() || purchase.receipt.empty()) {
        engine::Debug::LogWarning("[StoreService] a purchase without its transaction cannot be finished");
        if (OwnerAlive(waiter.owner, waiter.hasOwner) && waiter.onNotFinished) waiter.onNotFinished();
        return;
    }
    if (!ledger_.Find(purchase.transactionId)) {
        // Normally there since the store's answer. Gone from the ledger and from the store's
        // unfinished purchases, it was delivered and finished already: sending it again would
        // grant its lives twice.
        bool unfinished = false;
        for (const platform::StoreTransaction& t : platform::InAppStore::Current().UnfinishedTransactions())
            unfinished = unfinished || t.transactionId == purchase.transactionId;
        if (!unfinished) {
            engine::Debug::Log("[StoreService] " + purchase.productId + " was delivered already");
            if (OwnerAlive(waiter.owner, waiter.hasOwner) && waiter.onFinished) waiter.onFinished();
            return;
        }
        // The store still holds the purchase as unfinished, so it is recorded now; Finish would
        // otherwise take the absent entry for a completed delivery.
        RecordPaid({purchase.transactionId, purchase.productId, purchase.receipt}, purchase.itemId);
    }
    Finish(purchase.transactionId, std::move(waiter));
}

// The id is taken by value because Delivered removes the ledger entry that the caller may have
// read it from.
void StoreService::Finish(std::string transactionId, Waiter waiter) {
    const StoreLedgerEntry* entry = ledger_.Find(transactionId);
    if (!entry) {
        // Delivered and finished already (a second finishing of the same purchase).
        if (OwnerAlive(waiter.owner, waiter.hasOwner) && waiter.onFinished) waiter.onFinished();
        return;
    }
    // Must be read before the next line, which creates the key. The first call finds no key and
    // sends the request; a second call during the wait finds one and only adds its waiter.
    const bool sending = finishing_.count(transactionId) > 0;
    finishing_[transactionId].push_back(std::move(waiter));
    if (sending) return; // one request per transaction; every waiter hears its outcome
    // An earlier run got as far as the delivered mark but not the removal. Only the closing steps
    // are repeated: the server is not asked again, no lives are granted, and the zero keeps the
    // coin events from being sent.
    if (entry->delivered) {
        Delivered(transactionId, 0);
        return;
    }
    NetworkManager* network = NetworkManager::Instance();
    if (!network) {
        NotDelivered(transactionId, "No network manager");
        return;
    }
    // The balance before the credit, kept for the first-purchase event: 200 here and 260 after the
    // reply report a gain of 60.
    if (const UserInfo_Jons* user = network->userInfo()) network->prevCoin = user->coin;
    network->SendStorePurchase(entry->productId, entry->itemId, entry->transactionId, entry->receipt,
                               [self = engine::Ref<StoreService>(this),
                                transactionId](const NetworkManager::StorePurchaseReply& reply) {
                                   StoreService* live = self.get();
                                   if (!live) return;
                                   if (reply.success)
                                       live->Delivered(transactionId, reply.credited);
                                   else
                                       live->NotDelivered(transactionId, reply.reason);
                               });
}

void StoreService::GrantLives(const StoreLedgerEntry& entry) {
    if (entry.lifeSeconds <= 0) return;
    LifeManager* lives = LifeManager::Instance();
    if (!lives) return;
    // Before the life clock runs its fields are not read yet: read them, or the grant would
    // overwrite the saved lives with defaults.
    if (!lives->LifeTimerDisposable) lives->LoadLifeData();
    // Running unlimited lives last longer by a longer period, never by a later start: the
    // countdown shows at most the period's length (a clock set back must not show more), so a
    // start moved a day ahead would go on showing the old time for that day.
    if (lives->isFreeLife != 1) {
        lives->InitLifeTick();
        lives->isFreeLife = 1;
    }
    // With 3600 seconds already running, a package of 1800 makes the period 5400 seconds long.
    lives->freeFeedTime += entry.lifeSeconds;
    lives->SaveLifeData();
}

void StoreService::Delivered(std::string transactionId, int credited) {
    StoreLedgerEntry* entry = ledger_.Find(transactionId);
    // Copied because the entry is removed below, while the events after that still need the
    // product id.
    std::string productId = entry ? entry->productId : std::string();
    if (entry && !entry->delivered) {
        GrantLives(*entry);
        entry->delivered = true;
        ledger_.Write();
        // The delivered mark and the lives land in the same commit: both or neither.
        engine::Prefs::Save();
        engine::Debug::Log("[StoreService] " + productId + " delivered (" + std::to_string(credited) +
                           " coins credited)");
    }
    // Comes after the commit of the delivered mark and before the removal. If the run ends between
    // these steps, the entry is still there at the next start and passes through here again
    // without a second grant.
    platform::InAppStore::Current().FinishTransaction(transactionId);
    ledger_.Remove(transactionId);
    ledger_.Write();
    engine::Prefs::Save();

    if (credited > 0) {
        const NetworkManager* network = NetworkManager::Instance();
        const UserInfo_Jons* user = network ? network->userInfo() : nullptr;
        FacebookManager* social = FacebookManager::Instance();
        if (user && user->pay_count == 1 && social) {
            const std::string price = GetPriceText(productId);
            social->SendAppEventPlayerFirstPurchase(user->coin - network->prevCoin, price, network->locationID,
                                                    productId.ends_with("_sale"), productId == kStarterPack);
        }
        // The coins the server credited for the money, after the first-purchase event.
        if (social) social->SendAppEventCoinEarned(credited, "Purchased with Real Money", false, true);
    }
    // The waiters are moved out and the key erased before a callback runs. A callback may start
    // another purchase or ask IsDelivering, and must find this transaction closed.
    std::vector<Waiter> waiters = std::move(finishing_[transactionId]);
    finishing_.erase(transactionId);
    for (Waiter& waiter : waiters)
        if (OwnerAlive(waiter.owner, waiter.hasOwner) && waiter.onFinished) waiter.onFinished();
    if (deliveringLeftovers_) DeliverNextLeftover();
}

// The ledger entry is left as it is and the store is not told to finish, so the purchase can be
// sent again later. Only the waiters are let go.
void StoreService::NotDelivered(std::string transactionId, const std::string& reason) {
    engine::Debug::LogWarning("[StoreService] the game server did not credit a purchase: " + reason +
                              "; it stays in the ledger for the next start");
    if (FacebookManager* social = FacebookManager::Instance()) social->SendAppEventIAPFail(reason);
    std::vector<Waiter> waiters = std::move(finishing_[transactionId]);
    finishing_.erase(transactionId);
    for (Waiter& waiter : waiters)
        if (OwnerAlive(waiter.owner, waiter.hasOwner) && waiter.onNotFinished) waiter.onNotFinished();
    // Going on would pick the same entry again, as it is still in the ledger and no longer in
    // finishing_.
    if (deliveringLeftovers_) {
        // The server is not answering this run: the rest waits for the next start too.
        deliveringLeftovers_ = false;
    }
}

void StoreService::StartUp(bool reachable) {
    // Both calls come before the checks on store and network, so a pending purchase that gets paid
    // is written to the ledger even when the server cannot be reached.
    EnsureLedger();
    EnsureStoreListener();
    platform::InAppStore& store = platform::InAppStore::Current();
    if (store.IsReady()) {
        if (reachable) DeliverLeftovers();
        return;
    }
    if (!reachable) return;
    // Not ready again at the next start when this fails: that start tries once more.
    store.Initialize([self = engine::Ref<StoreService>(this)](bool success) {
        if (!success) {
            engine::Debug::LogWarning("[StoreService] the store did not come up; tried again at the next lobby");
            return;
        }
        if (StoreService* live = self.get()) live->DeliverLeftovers();
    });
}

void StoreService::DeliverLeftovers() {
    EnsureLedger();
    EnsureStoreListener();
    platform::InAppStore& store = platform::InAppStore::Current();
    const NetworkManager* network = NetworkManager::Instance();
    if (!store.IsReady() || NetworkManager::IsOffLine() || !NetworkManager::HasAccount() || !network ||
        !network->userInfo())
        return;
    // The store's unfinished purchases are merged into the ledger first, so that the run has a
    // single list to work through.
    for (const platform::StoreTransaction& transaction : store.UnfinishedTransactions())
        RecordPaid(transaction, ItemIdOfProduct(transaction.productId));
    // A run under way searches the ledger anew after each delivery and so picks up the entries
    // just added.
    if (deliveringLeftovers_) return;
    deliveringLeftovers_ = true;
    DeliverNextLeftover();
}

void StoreService::DeliverNextLeftover() {
    for (const StoreLedgerEntry& entry : ledger_.entries()) {
        // This one already has a request under way, for instance from a shop, and its own reply
        // will settle it.
        if (finishing_.count(entry.transactionId)) continue;
        engine::Debug::Log("[StoreService] delivering a purchase of " + entry.productId + " left by an earlier run");
        // Finish can deliver at once and remove this entry, so the id is copied and the loop is
        // left straight after the call instead of going on over a changed list.
        Finish(std::string(entry.transactionId), {});
        return;
    }
    deliveringLeftovers_ = false;
}

void StoreService::ShowPurchaseFailPopup(StoreFailForm form) { StorePurchaseFailPopup::Show(form); }
