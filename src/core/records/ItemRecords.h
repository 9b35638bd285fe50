#pragma once
// The server's item records: the catalogue row of a sellable item and the inventory row
// of an owned one. Both come with the game-init record and are read by field name.
#include <string>

#include "engine/Json.h"

// Catalogue row. The sale-rate keys really are spelled two ways.
struct ItemList_Json {
    int iid = 0;
    int item_type = 0;      // 1 start booster, 2 in-level item, anything else "other"
    std::string name;
    std::string item_desc;
    int unlock_level = 0;   // locked while the player's level reached is below this
    int bundle_1_cnt = 0;
    int bundle_1_price = 0;
    int bundle_1_saleRate = 0;
    int bundle_2_cnt = 0;
    int bundle_2_price = 0;
    int bundle_2_sale_rate = 0;
    int bundle_3_cnt = 0;
    int bundle_3_price = 0;
    int bundle_3_sale_rate = 0;
    int time_limit = 0;
    DORVANE_RECORD(ItemList_Json, iid, item_type, name, item_desc, unlock_level, bundle_1_cnt, bundle_1_price,
                   bundle_1_saleRate, bundle_2_cnt, bundle_2_price, bundle_2_sale_rate, bundle_3_cnt,
                   bundle_3_price, bundle_3_sale_rate, time_limit)
};

// Inventory row: how many of an item the player holds.
struct MyItem_Json {
    int iid = 0;
    int item_cnt = 0;
    DORVANE_RECORD(MyItem_Json, iid, item_cnt)
};
