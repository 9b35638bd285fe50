#pragma once
// The server's shop records: packages, coin packs, the coin shop's own selection of both,
// and the life-shop rows. They come with the game-init record and are read by field name.
#include <string>
#include <vector>

#include "engine/Json.h"

// One package: the starter pack, a bundle, an event-sale or a targeted-offer pack.
struct PackageList_Json {
    int pid = 0;            // 1 the starter pack; 12..16 the bundles
    int package_type = 0;   // 4: a bonus targeted offer
    std::string name;
    int coin = 0;
    int price = 0;          // US cents
    int unlock_level = 0;
    int reg_since_ago = 0;
    int unlimit_life_time = 0;   // seconds
    int bundle_1_id = 0;
    int bundle_1_cnt = 0;
    int bundle_2_id = 0;
    int bundle_2_cnt = 0;
    int bundle_3_id = 0;
    int bundle_3_cnt = 0;
    int bundle_4_id = 0;
    int bundle_4_cnt = 0;
    int bundle_5_id = 0;
    int bundle_5_cnt = 0;
    int bundle_6_id = 0;
    int bundle_6_cnt = 0;
    int bundle_7_id = 0;
    int bundle_7_cnt = 0;
    int bundle_8_id = 0;
    int bundle_8_cnt = 0;
    int discountrate_tag = 0;   // percent
    std::string target_group_name;
    DORVANE_RECORD(PackageList_Json, pid, package_type, name, coin, price, unlock_level, reg_since_ago,
                   unlimit_life_time, bundle_1_id, bundle_1_cnt, bundle_2_id, bundle_2_cnt, bundle_3_id,
                   bundle_3_cnt, bundle_4_id, bundle_4_cnt, bundle_5_id, bundle_5_cnt, bundle_6_id, bundle_6_cnt,
                   bundle_7_id, bundle_7_cnt, bundle_8_id, bundle_8_cnt, discountrate_tag, target_group_name)
};

// One coin pack.
struct CoinList_Json {
    int cid = 0;   // 1..6
    std::string name;
    int coin = 0;
    int price = 0;       // US cents
    int tag = 0;         // 1 popular, 2 the second label, else none
    int sale_rate = 0;   // bonus percent
    int life_time = 0;
    DORVANE_RECORD(CoinList_Json, cid, name, coin, price, tag, sale_rate, life_time)
};

// The coin shop's tier view: which packs and packages it shows, in order.
struct ShopList {
    std::vector<CoinList_Json> shopCoinList;
    std::vector<PackageList_Json> shopPackageList;
    DORVANE_RECORD(ShopList, shopCoinList, shopPackageList)
};

// One life-shop row; row 1 is the full refill.
struct LifList_json {
    int iid = 0;
    int life_cnt = 0;
    int price = 0;   // coins
    DORVANE_RECORD(LifList_json, iid, life_cnt, price)
};
