#pragma once
// A coin-pack row of the coin shop (coin packs 1..6): coins and price.
#include <array>
#include <string>

#include "core/records/ShopRecords.h"
#include "economy/ShopRow.h"

class CoinItem final : public ShopRow {
public:
    static constexpr int kFirstCid = 1;
    static constexpr int kLastCid = 6;
    static constexpr std::string_view kTemplateName = "CoinItem";

    // Store products by cid - 1.
    std::array<std::string, 6> itemBundleStr = {"dv2_coin_60",  "dv2_coin_110",  "dv2_coin_230",
                                                "dv2_coin_500", "dv2_coin_1100", "dv2_coin_2200"};

    static void RegisterTemplate();

    // Fills the row; a cid outside 1..6 is refused with a warning (the caller skips the row).
    bool SetItem(const CoinList_Json& record, int positionList);
    void BuyCoinButton() { BuyButton(); }

protected:
    bool IsPackageRow() const override { return false; }
    std::optional<int> RecordCoins(int id) const override;
    std::optional<int> RecordPrice(int id) const override;
    std::optional<GameGlobalData::eProductType> ProductType() const override {
        return GameGlobalData::eProductType::COIN_PACK;
    }
    bool IsShopId(int id) const override { return id >= kFirstCid && id <= kLastCid; }
};
