/*
 * Keeps paid purchases in memory and mirrors them as a JSON array in the device store. Load must
 * come first, as it replaces whatever is in memory; Add, Remove and edits through Find then change
 * only memory until Write is called and the preferences are saved. Reading is strict: a row that
 * fails a check goes to the aside key, and the remaining rows still load.
 */
#include "economy/StoreLedger.h"

#include <algorithm>
#include <utility>

#include "engine/Debug.h"
#include "engine/Json.h"
#include "engine/KeyValueStore.h"

namespace {

constexpr std::size_t kMaxText = 4096;

bool ReadText(const engine::Json& row, const char* name, std::string& out) {
    const auto it = row.find(name);
    if (it == row.end() || !it->is_string()) return false;
    const std::string& text = it->get_ref<const std::string&>();
    // Empty text counts as unreadable, so an entry without a transaction id, product id or receipt
    // is not accepted. The output is left untouched on failure.
    if (text.empty() || text.size() > kMaxText) return false;
    out = text;
    return true;
}

bool ReadInt(const engine::Json& row, const char* name, int low, int high, int& out) {
    const auto it = row.find(name);
    if (it == row.end() || !it->is_number_integer()) return false;
    // Read as 64 bits and compared before narrowing: 3000000000 is refused, where a direct
    // conversion to int could turn it into another number.
    const std::int64_t value = it->get<std::int64_t>();
    if (value < low || value > high) return false;
    out = static_cast<int>(value);
    return true;
}

bool ReadBool(const engine::Json& row, const char* name, bool& out) {
    const auto it = row.find(name);
    if (it == row.end() || !it->is_boolean()) return false;
    out = it->get<bool>();
    return true;
}

// Appends what did not read to the aside key, kept as it was.
void KeepAside(engine::Json kept) {
    const std::string old = engine::Prefs::GetString(StoreLedger::kAsideKey);
    engine::Json aside = engine::Json::array();
    // An earlier aside value that is not a readable array becomes the first element of a new one,
    // as a plain string, so appending does not overwrite it.
    if (!old.empty()) {
        auto parsed = engine::ParseJson(old, engine::JsonBudget::ForBytes(StoreLedger::kMaxBytes * 4));
        if (parsed.ok() && parsed.value().is_array())
            aside = std::move(parsed).value();
        else
            aside.push_back(old);
    }
    aside.push_back(std::move(kept));
    engine::Prefs::SetString(StoreLedger::kAsideKey, engine::DumpJson(aside));
}

} // namespace

void StoreLedger::Load() {
    entries_.clear();
    const std::string text = engine::Prefs::GetString(kKey);
    if (text.empty()) return;
    std::optional<engine::Json> rows;
    // Oversized text is not even parsed; it takes the same path as broken JSON.
    if (text.size() <= kMaxBytes) {
        auto parsed = engine::ParseJson(text, engine::JsonBudget::ForBytes(kMaxBytes));
        if (parsed.ok() && parsed.value().is_array()) rows = std::move(parsed).value();
    }
    if (!rows) {
        engine::Debug::LogWarning("[StoreLedger] the purchase ledger is unreadable; kept aside under storeLedgerAside");
        // The copy is written before the ledger key is deleted, and one save then commits both
        // changes.
        KeepAside(text);
        engine::Prefs::DeleteKey(kKey);
        engine::Prefs::Save();
        return;
    }
    bool movedAside = false;
    for (const engine::Json& row : *rows) {
        StoreLedgerEntry entry;
        const bool ok = row.is_object() && ReadText(row, "transaction_id", entry.transactionId) &&
                        ReadText(row, "product_id", entry.productId) &&
                        ReadInt(row, "item_id", 0, 1'000'000, entry.itemId) &&
                        ReadText(row, "receipt", entry.receipt) &&
                        ReadInt(row, "life_seconds", 0, 10 * 365 * 86400, entry.lifeSeconds) &&
                        ReadBool(row, "life_extends_start", entry.lifeExtendsStart) &&
                        ReadBool(row, "delivered", entry.delivered);
        // For a repeated transaction id the first row wins and later ones go aside, as do rows
        // beyond the 200th accepted entry.
        if (!ok || entries_.size() >= kMaxEntries || Find(entry.transactionId)) {
            engine::Debug::LogWarning("[StoreLedger] an unreadable purchase entry was kept aside");
            KeepAside(row);
            movedAside = true;
            continue;
        }
        entries_.push_back(std::move(entry));
    }
    if (movedAside) {
        // Rewrites the ledger without the moved rows; otherwise the next Load would put them aside
        // a second time.
        Write();
        engine::Prefs::Save();
    }
}

// The pointer refers into the vector, so Load, Add or Remove can invalidate it. Use it before
// calling them.
StoreLedgerEntry* StoreLedger::Find(std::string_view transactionId) {
    for (StoreLedgerEntry& entry : entries_)
        if (entry.transactionId == transactionId) return &entry;
    return nullptr;
}

bool StoreLedger::Add(StoreLedgerEntry entry) {
    if (Find(entry.transactionId)) return false;
    entries_.push_back(std::move(entry));
    return true;
}

void StoreLedger::Remove(std::string_view transactionId) {
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [&](const StoreLedgerEntry& entry) { return entry.transactionId == transactionId; }),
                   entries_.end());
}

void StoreLedger::Write() const {
    // An empty ledger is stored as no key at all, which Load reads as no entries.
    if (entries_.empty()) {
        engine::Prefs::DeleteKey(kKey);
        return;
    }
    engine::Json rows = engine::Json::array();
    for (const StoreLedgerEntry& entry : entries_) {
        // Load requires all seven fields under these names and types. A field renamed or left out
        // here would send each entry aside at the next start.
        engine::Json row = engine::Json::object();
        row["transaction_id"] = entry.transactionId;
        row["product_id"] = entry.productId;
        row["item_id"] = entry.itemId;
        row["receipt"] = entry.receipt;
        row["life_seconds"] = entry.lifeSeconds;
        row["life_extends_start"] = entry.lifeExtendsStart;
        row["delivered"] = entry.delivered;
        rows.push_back(std::move(row));
    }
    engine::Prefs::SetString(kKey, engine::DumpJson(rows));
}
