#pragma once
// Batches that did not reach the analytics server, kept in 50 slots of the device store
// ("AE_CACHED_DATA_0" to "AE_CACHED_DATA_49") until a resend delivers them.
//
// A slot is unallocated (no key), empty ("-") or holds one batch. The empty and holding
// slots always form a prefix 0..k-1; every slot from k on is unallocated.
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace AppEvents {

struct CachedEventData {
    int index = 0;    // the slot
    std::string data; // the batch text
};

class AppEventDataCache {
public:
    static constexpr std::string_view KEY_PREFIX = "AE_CACHED_DATA_";
    static constexpr std::string_view EMPTY_SLOT_MARK = "-";
    static constexpr std::string_view UNALLOCATED_SLOT_MARK = "*";
    static constexpr int MAX_SLOTS = 50;

    // The one cache of the running engine; made, and its empty tail trimmed, on first use.
    static AppEventDataCache& GetInstance();

    AppEventDataCache(); // trims; use GetInstance

    // Stores a batch in the first free slot and names it; none when all 50 hold batches
    // (the batch is dropped).
    std::optional<int> Cache(std::string_view data);
    // The first held batch, skipping the given slots; none when there is none. Unless
    // `keepData`, its slot is marked empty.
    std::optional<CachedEventData> Retrieve(bool keepData, const std::set<int>& skipSlots = {});
    // Frees a slot that is in use; an unallocated or out-of-range slot is left alone.
    void EmptyIndex(int index);
    void EmptyIndex(const CachedEventData& data) { EmptyIndex(data.index); }

    static std::string SlotKey(int index);
    static std::string ReadSlot(int index); // "*" when unallocated

private:
    void TrimEmptyTailSlots();
};

} // namespace AppEvents
