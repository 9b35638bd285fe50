// The failed-batch cache: 50 store slots that keep their used part a prefix.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analytics/pipeline/AppEventDataCache.h"
#include "engine/Debug.h"
#include "engine/KeyValueStore.h"
#include "support/EngineHarness.h"

namespace {

using AppEvents::AppEventDataCache;

// What ReadSlot gives for a slot that has no stored value, unlike "-", which marks an allocated
// slot holding no batch.
constexpr const char* kUnallocated = "*";

// Slot contents from 0 up to the first unallocated one.
std::vector<std::string> Slots() {
    // Stops at the first hole, so a batch stranded behind one is missing from the result and the
    // comparison fails.
    std::vector<std::string> out;
    for (int i = 0; i < AppEventDataCache::MAX_SLOTS; ++i) {
        std::string value = AppEventDataCache::ReadSlot(i);
        if (value == kUnallocated) break;
        out.push_back(std::move(value));
    }
    return out;
}

// Writes the store directly, past the cache, so it must run before GetInstance for the first use
// to see these slots.
void Store(const std::vector<std::string>& slots) {
    for (std::size_t i = 0; i < slots.size(); ++i)
        engine::Prefs::SetString(AppEventDataCache::SlotKey(static_cast<int>(i)), slots[i]);
}

// Only the tail is trimmed: "-", "[B]", "-" keeps its leading "-", because removing it would leave
// a hole before the held batch.
TEST(AppEventDataCacheTest, FirstUseTrimsTheEmptyTailAndNeverAHeldBatch) {
    struct Case {
        std::vector<std::string> stored;
        std::vector<std::string> after;
    };
    const Case cases[] = {
        {{"[A]", "-", "-"}, {"[A]"}},
        {{"-", "[B]", "-"}, {"-", "[B]"}},
        {{"-", "-"}, {}},
        {{"[A]", "[B]"}, {"[A]", "[B]"}},
    };
    for (const Case& c : cases) {
        testing_support::EngineHarness h;
        Store(c.stored);
        AppEventDataCache::GetInstance();
        EXPECT_EQ(Slots(), c.after);
        // The trimmed slot's key must be gone from the store, not just marked empty.
        EXPECT_FALSE(engine::Prefs::HasKey(AppEventDataCache::SlotKey(static_cast<int>(c.after.size()))));
    }
}

TEST(AppEventDataCacheTest, RetrieveSkipsEmptyAndSkippedSlotsAndEmptiesOnlyWhenAsked) {
    testing_support::EngineHarness h;
    Store({"-", "[B]", "[C]"});
    AppEventDataCache& cache = AppEventDataCache::GetInstance();

    auto kept = cache.Retrieve(true);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->index, 1);
    EXPECT_EQ(kept->data, "[B]");
    EXPECT_EQ(Slots(), (std::vector<std::string>{"-", "[B]", "[C]"}));

    auto skipping = cache.Retrieve(true, {1});
    ASSERT_TRUE(skipping);
    EXPECT_EQ(skipping->data, "[C]");

    // Passing false empties the slot but keeps it allocated: slot 1 turns into "-", and "[C]"
    // stays at index 2.
    auto taken = cache.Retrieve(false);
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->data, "[B]");
    EXPECT_EQ(Slots(), (std::vector<std::string>{"-", "-", "[C]"}));

    // Slot 2 holds the only batch left, so skipping it leaves nothing to return.
    EXPECT_FALSE(cache.Retrieve(true, {2}));
}

TEST(AppEventDataCacheTest, CacheFillsTheFirstFreeSlotAndDropsWhenAllFiftyHold) {
    testing_support::EngineHarness h;
    AppEventDataCache& cache = AppEventDataCache::GetInstance();
    for (int i = 0; i < AppEventDataCache::MAX_SLOTS; ++i) EXPECT_EQ(cache.Cache("[" + std::to_string(i) + "]"), i);

    EXPECT_FALSE(cache.Cache("[late]"));
    EXPECT_TRUE(engine::Debug::HasLine("[AppEvents] The event cache is full; a batch was dropped."));

    // With all fifty slots held, freeing one in the middle makes it the first free slot, so the
    // next batch lands at 7.
    cache.EmptyIndex(7);
    EXPECT_EQ(cache.Cache("[again]"), 7);
    EXPECT_EQ(AppEventDataCache::ReadSlot(7), "[again]");
}

TEST(AppEventDataCacheTest, EmptyingKeepsThePrefixWhole) {
    testing_support::EngineHarness h;
    AppEventDataCache& cache = AppEventDataCache::GetInstance();
    cache.Cache("[A]");
    cache.Cache("[B]");
    cache.EmptyIndex(5);   // unallocated: a mark here would leave a hole before it
    cache.EmptyIndex(-1);
    cache.EmptyIndex(AppEventDataCache::MAX_SLOTS);
    EXPECT_EQ(Slots(), (std::vector<std::string>{"[A]", "[B]"}));
    EXPECT_FALSE(engine::Prefs::HasKey(AppEventDataCache::SlotKey(5)));

    // The emptied slot 0 is reused before the prefix grows; with 0 and 1 held again, "[D]"
    // allocates slot 2.
    cache.EmptyIndex(0);
    EXPECT_EQ(cache.Cache("[C]"), 0);
    EXPECT_EQ(cache.Cache("[D]"), 2);
    EXPECT_EQ(Slots(), (std::vector<std::string>{"[C]", "[B]", "[D]"}));
}

} // namespace
