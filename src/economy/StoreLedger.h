#pragma once
// The device's record of store purchases the game has been paid for but not yet seen through:
// one entry per paid receipt, under the device-store key "storeLedger", from the moment the
// store reports the payment until the store has been told the purchase is finished. An entry
// marked delivered has been credited by the game server and its device-side goods (unlimited
// lives) granted; what is left to do for it is telling the store.
//
// The value is read back with bounds. Entries that do not read are moved, as they were, to
// "storeLedgerAside" with a warning, never dropped.
#include <string>
#include <string_view>
#include <vector>

struct StoreLedgerEntry {
    std::string transactionId;
    std::string productId;
    int itemId = 0;
    std::string receipt; // never logged
    int lifeSeconds = 0;        // device-side unlimited lives the purchase grants
    bool lifeExtendsStart = false; // while unlimited lives run, lengthen them from their start
    bool delivered = false;
};

class StoreLedger {
public:
    static constexpr std::string_view kKey = "storeLedger";
    static constexpr std::string_view kAsideKey = "storeLedgerAside";
    static constexpr std::size_t kMaxBytes = std::size_t{256} << 10;
    static constexpr std::size_t kMaxEntries = 200;

    // Reads the device store (and moves what does not read aside).
    void Load();
    const std::vector<StoreLedgerEntry>& entries() const { return entries_; }
    StoreLedgerEntry* Find(std::string_view transactionId);
    // False when the transaction is there already.
    bool Add(StoreLedgerEntry entry);
    void Remove(std::string_view transactionId);
    // Writes the entries to the device store; the caller commits (engine::Prefs::Save).
    void Write() const;

private:
    std::vector<StoreLedgerEntry> entries_;
};
