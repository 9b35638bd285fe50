#pragma once
// The start-item advice: after repeated failures on the last life the game suggests one start
// booster for the next attempt (popup 49). Every place that queues the advice asks IsDue, so
// the lobby's level start, the fail popup's retry and the life shop agree on when it is due.
#include <span>
#include <string_view>
#include <vector>

#include "core/records/ItemRecords.h"
#include "economy/Goods.h"

class LifeManager;

class StartItemAdvice {
public:
    // One row per booster the advice can offer; a pick indexes this table.
    struct Offer {
        int itemId;                  // 8 +3 moves, 6 UFO, 7 turtle
        std::string_view nameKey;    // the field holding the name key: strID_Move_Name, ...
        int picture;                 // index into the popup's itemImage
        Goods::Type goods;           // what flies after a purchase
        std::string_view priceText;  // shown when the catalogue has no row for the item
    };
    static constexpr int kPicks = 3;
    static std::span<const Offer> Offers();
    // The pick of item 6, 7 or 8; -1 for any other id.
    static int PickOfItem(int itemId);

    // The advice is due: the level being played is at least start_item_use_level (waived in a
    // crown level when `crownWaivesLevel`), recommed_retry_count has reached
    // start_item_use_buy_count, and the player is down to exactly one life.
    static bool IsDue(int life, bool crownWaivesLevel = false);
    // The same with the lives LifeManager holds now.
    static bool IsDue(bool crownWaivesLevel = false);

    // The picks the player could use now, in inventory order: boosters owned at least once
    // whose timed buff (rocket for +3 moves, UFO, turtle) is not running (no buffs without `buffs`).
    static std::vector<int> UseCandidates(const std::vector<MyItem_Json>& owned, const LifeManager* buffs);
};
