#pragma once
// A bundle package row of the coin shop (packages 12..16): title, coins, price, picture,
// corner tag and up to eight content slots. Unlimited lives in slot 1 (id 10) are granted
// by the store service when the server confirms the purchase, never by the row.
#include <array>
#include <string>

#include "core/records/ShopRecords.h"
#include "economy/ShopRow.h"

namespace engine {
class Image;
}

class PackageItem final : public ShopRow {
public:
    static constexpr int kFirstPid = 12;
    static constexpr int kLastPid = 16;
    static constexpr int kSlotCount = 8;
    static constexpr std::string_view kTemplateName = "PackageItem";

    engine::Ref<engine::Text> ItemNameText;
    engine::Ref<engine::Image> PackageImage;
    engine::Ref<engine::GameObject> TagObject;
    std::array<engine::Ref<engine::GameObject>, kSlotCount> ItemObject;
    std::array<engine::Ref<engine::Image>, kSlotCount> ItemImage;
    std::array<engine::Ref<engine::Text>, kSlotCount> ItemText;
    engine::Ref<engine::GameObject> MostPopularObject;
    // Store products by pid - 12.
    std::array<std::string, 5> bundleIdStr = {"dv2_toy_bundle_pack", "dv2_super_bundle_pack", "dv2_mega_bundle_pack",
                                              "dv2_giant_bundle_pack", "dv2_legendary_bundle_pack"};
    bool isGetInfiniteLife = false;
    int infiniteLifeTime = 0;   // seconds

    static void RegisterTemplate();

    // Fills the row: tag 0 none, 1 the first tag, any other the second; position 1-based.
    // A pid outside 12..16 is refused with a warning (the caller skips the row).
    bool SetItem(const PackageList_Json& record, int tagIdx, int positionList);
    void ClickBuyButton() { BuyButton(); }

    // The title key of a pid; empty for any other.
    static std::string_view TitleKey(int pid);
    // The reward-icon index of a content id; -1 for none.
    static int ContentIconIndex(int contentId);
    // The text of slot 1: whole hours and "hr" for unlimited lives, else "x" and the count.
    static std::string SlotText(int slot, int id, int count);

protected:
    bool IsPackageRow() const override { return true; }
    std::optional<int> RecordCoins(int id) const override;
    std::optional<int> RecordPrice(int id) const override;
    std::optional<GameGlobalData::eProductType> ProductType() const override;
    bool IsShopId(int id) const override { return id >= kFirstPid && id <= kLastPid; }
};
