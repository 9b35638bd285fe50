#pragma once
// The event sale's records in the game data: the player's exposure and the packages owned.
#include <string>

#include "engine/Json.h"

struct EventSaleExposeInfo {
    std::string group;         // the player's group for this sale, "a" to "h"
    int pack_remain_time = 0;  // seconds
    DORVANE_RECORD(EventSaleExposeInfo, group, pack_remain_time)
};

struct EventSalePurchasedInfo {
    int pay_id = 0;   // pid of an owned package
    std::string wdate_key;
    DORVANE_RECORD(EventSalePurchasedInfo, pay_id, wdate_key)
};
