/*
 * Keeps undelivered batches directly in the preference store, with no copy in memory, so each call
 * sees the stored state. Cache fills the lowest free slot and Retrieve takes the lowest held one.
 * Freeing a slot writes the empty mark instead of deleting its key, because scans stop at the
 * first missing key; only trimming deletes keys, and only behind the last held batch.
 */
#include "analytics/pipeline/AppEventDataCache.h"

#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/KeyValueStore.h"

namespace AppEvents {

AppEventDataCache& AppEventDataCache::GetInstance() {
    // Per engine: a restart over the same data folder trims again, as a new run would.
    return engine::Engine::Current().Service<AppEventDataCache>();
}

AppEventDataCache::AppEventDataCache() { TrimEmptyTailSlots(); }

std::string AppEventDataCache::SlotKey(int index) { return std::string(KEY_PREFIX) + std::to_string(index); }

std::string AppEventDataCache::ReadSlot(int index) {
    return engine::Prefs::GetString(SlotKey(index), UNALLOCATED_SLOT_MARK);
}

void AppEventDataCache::TrimEmptyTailSlots() {
    int end = 0;         // first unallocated slot
    int lastHolding = -1;
    for (; end < MAX_SLOTS; ++end) {
        const std::string value = ReadSlot(end);
        if (value == UNALLOCATED_SLOT_MARK) break;
        if (value != EMPTY_SLOT_MARK) lastHolding = end;
    }
    // With slots "A", "-", "B", "-", "-", end is 5 and lastHolding is 2, so slots 3 and 4 are
    // deleted while the gap at 1 stays.
    for (int i = lastHolding + 1; i < end; ++i) engine::Prefs::DeleteKey(SlotKey(i));
}

std::optional<int> AppEventDataCache::Cache(std::string_view data) {
    for (int i = 0; i < MAX_SLOTS; ++i) {
        const std::string value = ReadSlot(i);
        if (value != EMPTY_SLOT_MARK && value != UNALLOCATED_SLOT_MARK) continue;
        engine::Prefs::SetString(SlotKey(i), data);
        return i;
    }
    engine::Debug::LogWarning("[AppEvents] The event cache is full; a batch was dropped.");
    return std::nullopt;
}

std::optional<CachedEventData> AppEventDataCache::Retrieve(bool keepData, const std::set<int>& skipSlots) {
    for (int i = 0; i < MAX_SLOTS; ++i) {
        std::string value = ReadSlot(i);
        // Nothing can be held beyond the first unallocated slot, so the search ends here.
        if (value == UNALLOCATED_SLOT_MARK) return std::nullopt;
        if (value == EMPTY_SLOT_MARK || skipSlots.count(i) != 0) continue;
        if (!keepData) EmptyIndex(i);
        return CachedEventData{i, std::move(value)};
    }
    return std::nullopt;
}

void AppEventDataCache::EmptyIndex(int index) {
    if (index < 0 || index >= MAX_SLOTS || ReadSlot(index) == UNALLOCATED_SLOT_MARK) return;
    engine::Prefs::SetString(SlotKey(index), EMPTY_SLOT_MARK);
}

} // namespace AppEvents
