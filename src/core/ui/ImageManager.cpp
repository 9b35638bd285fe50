#include "core/ui/ImageManager.h"

#include "engine/Debug.h"
#include "engine/StringFormat.h"

namespace {

constexpr int kNoIcon = -1;
constexpr int kFromCostumes = -2;

// Entry of TreasureRewardIconImage for an item id.
int RewardIconIndex(int idx) {
    switch (idx) {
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

std::string ImageManager::GetImageName(int, int, int) { return {}; }

int ImageManager::GradeIndex(std::string_view grade) {
    if (grade == "A") return 0;
    if (grade == "B") return 1;
    if (grade == "S") return 2;
    return -1;
}

std::string ImageManager::SpriteAt(const SpriteTable& table, std::string_view tableName, int index) {
    if (index >= 0 && static_cast<std::size_t>(index) < table.size()) return table[static_cast<std::size_t>(index)];
    if (reportedShortTables_.insert(tableName).second)
        engine::Debug::LogError(engine::Format("[ImageManager] {0} holds {1} sprites; entry {2} was asked for",
                                               tableName, table.size(), index));
    return {};
}
