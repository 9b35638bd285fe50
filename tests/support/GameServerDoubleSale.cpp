// The double's event sale: the sale's records and image options in the game data, and the
// free package "buy_labor_package" grants (its paid packages are credited by "store_purchase").
#include <string>

#include "support/GameServerDouble.h"

namespace testing_support {

namespace {

// Writes all sixteen bundle fields as zero, so a caller fills in only the slots it uses and a
// reader finds each key present whichever package it gets.
engine::Json Package(int pid, const std::string& name, int coin, int price, int tag) {
    engine::Json row = {{"pid", pid},     {"package_type", 0}, {"name", name},           {"coin", coin},
                        {"price", price}, {"discountrate_tag", tag}, {"target_group_name", "sale"}};
    for (int k = 1; k <= 8; ++k) {
        row["bundle_" + std::to_string(k) + "_id"] = 0;
        row["bundle_" + std::to_string(k) + "_cnt"] = 0;
    }
    return row;
}

engine::Json Option(int oid, const std::string& id, const std::string& value) {
    return {{"oid", oid}, {"option_id", id}, {"option_value", value}};
}

} // namespace

// The row order is free, coins, bundle. What makes the first row free is its coin value of 0,
// which is what OpenEventSale looks for; the other two carry 500 and 1200 and are passed over
// there.
engine::Json GameServerDouble::DefaultSalePackages() {
    engine::Json free = Package(17, "sale_free", 0, 0, 0);
    free["bundle_1_id"] = 14;   // medals
    free["bundle_1_cnt"] = 50;
    free["bundle_2_id"] = 10;   // unlimited lives, seconds
    free["bundle_2_cnt"] = 3600;
    engine::Json coins = Package(21, "sale_coins", 500, 499, 20);
    coins["bundle_1_id"] = 10;
    coins["bundle_1_cnt"] = 7200;
    engine::Json bundle = Package(22, "sale_bundle", 1200, 899, 40);
    bundle["bundle_1_id"] = 10;
    bundle["bundle_1_cnt"] = 10800;
    bundle["bundle_2_id"] = 2;
    bundle["bundle_2_cnt"] = 3;
    bundle["bundle_5_id"] = 6;
    bundle["bundle_5_cnt"] = 2;
    return engine::Json::array({free, coins, bundle});
}

engine::Json GameServerDouble::SaleImageOptions(const std::string& baseUrl) {
    return engine::Json::array({Option(901, "common_sale_img_url", baseUrl),
                                Option(902, "common_sale_img_title_name", "sale_title.png"),
                                Option(903, "common_sale_img_bg_name", "sale_bg.png"),
                                Option(904, "common_sale_img_btn_name", "sale_btn.png")});
}

// A null packages argument selects the default rows, while an empty array is kept and opens a sale
// with nothing in it. The purchase list is reset to empty each time, so reopening a sale forgets
// earlier purchases.
void GameServerDouble::OpenEventSale(int seconds, const std::string& group, engine::Json packages) {
    if (packages.is_null()) packages = DefaultSalePackages();
    SetGameData("ev_labor_expose_info", {{"group", group}, {"pack_remain_time", seconds}});
    SetGameData("ev_labor_purchase_list", engine::Json::array());
    SetGameData("ev_labor_expose_list", packages);
    for (const engine::Json& row : packages) {
        // A row without a coin field reads as -1, so only an explicit 0 counts as free.
        if (!row.is_object() || row.value("coin", -1) != 0) continue;
        std::map<int, int> items;
        for (int k = 1; k <= 8; ++k) {
            const int iid = row.value("bundle_" + std::to_string(k) + "_id", 0);
            // Only ids 2 to 7 become items, and two slots with the same id add up. The default
            // free package holds ids 14 and 10, so its map stays empty.
            if (iid == 2 || iid == 3 || iid == 4 || iid == 5 || iid == 6 || iid == 7)
                items[iid] += row.value("bundle_" + std::to_string(k) + "_cnt", 0);
        }
        // Called even when the map is empty, so the free package is registered by its pid alone.
        SetFreePackage(row.value("pid", 0), 0, std::move(items));
    }
}

} // namespace testing_support
