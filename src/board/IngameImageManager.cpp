#include "board/IngameImageManager.h"

#include <cstddef>

#include "engine/Debug.h"

namespace {

IngameImageManager::SpriteTable Placeholders(std::string_view table, int count) {
    IngameImageManager::SpriteTable names;
    names.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) names.push_back(std::string(table) + "_" + std::to_string(i));
    return names;
}

} // namespace

IngameImageManager::IngameImageManager()
    : GenericBlock(Placeholders("GenericBlock", 24)),
      UFOBlock(Placeholders("UFOBlock", 7)),
      TNTBlock(Placeholders("TNTBlock", 1)),
      RocketBlock(Placeholders("RocketBlock", 2)),
      SaltJamBlock(Placeholders("SaltJamBlock", 8)),
      PopcornBlock(Placeholders("PopcornBlock", 5)),
      ChocolateBlock(Placeholders("ChocolateBlock", 36)),
      ToasterBlock(Placeholders("ToasterBlock", 2)),
      BringDownBlock(Placeholders("BringDownBlock", 2)),
      BubbleBlock(Placeholders("BubbleBlock", 2)),
      IceCubeBlock(Placeholders("IceCubeBlock", 2)),
      JellyBlock(Placeholders("JellyBlock", 1)),
      CanBlock(Placeholders("CanBlock", 1)),
      DomePlateBlock(Placeholders("DomePlateBlock", 1)),
      PumpkinBlock(Placeholders("PumpkinBlock", 1)),
      Pumpkin2x2Block(Placeholders("Pumpkin2x2Block", 4)) {}

std::string IngameImageManager::SpriteAt(const SpriteTable& table, int index) {
    if (index >= 0 && static_cast<std::size_t>(index) < table.size()) return table[static_cast<std::size_t>(index)];
    if (reportedShortTables_.insert(&table).second)
        engine::Debug::LogError("[IngameImageManager] no sprite at index " + std::to_string(index) +
                                " of a table with " + std::to_string(table.size()));
    return {};
}
