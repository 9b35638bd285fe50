/*
 * Turns item ids and costume grades into sprite names in two steps: a small mapping picks a table
 * entry, then SpriteAt reads it with a range check. An id or grade without a mapping gives the
 * empty name silently, while a mapped entry missing from its table is also logged.
 * PlaceRewardSprites fills tables that are still empty, so it has to run before the lookups when
 * the scene supplied none.
 */
#include "core/ui/ImageManager.h"

#include <initializer_list>
#include <string>

#include "engine/Debug.h"
#include "engine/StringFormat.h"

namespace {

// Both markers are negative so that they cannot collide with a real entry, which starts at 0.
constexpr int kNoIcon = -1;
constexpr int kFromCostumes = -2;

// Entry of TreasureRewardIconImage for an item id.
int RewardIconIndex(int idx) {
    switch (idx) {
    // Shifted down by one: id 2 reads entry 1 and id 8 reads entry 7.
    case 2: case 3: case 4: case 5: case 6: case 7: case 8: return idx - 1;
    case 9: case 22: return 15;            // one-move buff
    case 10: case 11: case 12: return 10;  // unlimited lives
    case 15: return 11;                    // scissors
    case 16: case 18: case 20: return 13;  // turtle buff
    case 17: case 19: case 21: return 14;  // UFO buff
    case 23: case 24: case 25: return 16;  // rocket buff
    case 30: case 31: case 32: case 33: case 34: case 35: return kFromCostumes;
    default: return kNoIcon;
    }
}

} // namespace

std::string ImageManager::GetIconImage(int idx) {
    const int entry = RewardIconIndex(idx);
    // Costume ids start at 30, so id 33 reads entry 3, which PlaceRewardSprites names
    // costume_icon_33.
    if (entry == kFromCostumes) return SpriteAt(CostumeImage, "CostumeImage", idx - 30);
    if (entry == kNoIcon) return {};
    return SpriteAt(TreasureRewardIconImage, "TreasureRewardIconImage", entry);
}

std::string ImageManager::GetGradeImage(std::string_view grade) {
    const int entry = GradeIndex(grade);
    return entry < 0 ? std::string() : SpriteAt(CostumeGradeImage, "CostumeGradeImage", entry);
}

std::string ImageManager::GetGradeBackImage(std::string_view grade) {
    const int entry = GradeIndex(grade);
    return entry < 0 ? std::string() : SpriteAt(CostumeGradeBackImage, "CostumeGradeBackImage", entry);
}

void ImageManager::PlaceRewardSprites() {
    // Tests only for emptiness: a second call adds nothing, and a partly filled table is not
    // topped up.
    const auto fill = [](SpriteTable& table, std::string_view prefix, std::initializer_list<std::string_view> names) {
        if (!table.empty()) return;
        for (std::string_view name : names) table.push_back(std::string(prefix) + std::string(name));
    };
    // Seventeen names, because the highest entry RewardIconIndex returns is 16.
    if (TreasureRewardIconImage.empty())
        for (int i = 0; i < 17; ++i) TreasureRewardIconImage.push_back("reward_icon_" + std::to_string(i));
    fill(CostumeImage, "costume_icon_", {"30", "31", "32", "33", "34", "35"});
    fill(CostumeGradeImage, "costume_grade_", {"A", "B", "S"});
    fill(CostumeGradeBackImage, "costume_grade_back_", {"A", "B", "S"});
    fill(GachaBallUpImage, "gacha_ball_up_", {"item", "card", "gold"});
    fill(GachaBallDownImage, "gacha_ball_down_", {"item", "card", "gold"});
    fill(WelcomebackRewardBox, "welcomeback_box_", {"closed", "opened"});
    fill(ItemIconImage, "item_icon_", {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"});
    // By item id - 1: the items, then coins (9), unlimited lives (10 to 12), the medal buff (13),
    // medals (14) and scissors (15).
    fill(PackageItemImage, "",
         {"item_icon_0", "item_icon_1", "item_icon_2", "item_icon_3", "item_icon_4", "item_icon_5", "item_icon_6",
          "item_icon_7", "icon_coin", "reward_icon_10", "reward_icon_10", "reward_icon_10", "reward_icon_12",
          "reward_icon_0", "reward_icon_11"});
}

std::string ImageManager::GetImageName(int, int, int) { return {}; }

int ImageManager::GradeIndex(std::string_view grade) {
    if (grade == "A") return 0;
    if (grade == "B") return 1;
    if (grade == "S") return 2;
    return -1;
}

std::string ImageManager::SpriteAt(const SpriteTable& table, std::string_view tableName, int index) {
    if (index >= 0 && static_cast<std::size_t>(index) < table.size()) return table[static_cast<std::size_t>(index)];
    // insert reports true only for a name not yet in the set, so a lookup repeated every frame
    // logs once. The set keeps views, not copies, so tableName must outlive this object, as the
    // string literals passed here do.
    if (reportedShortTables_.insert(tableName).second)
        engine::Debug::LogError(engine::Format("[ImageManager] {0} holds {1} sprites; entry {2} was asked for",
                                               tableName, table.size(), index));
    return {};
}
