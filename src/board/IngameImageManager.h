#pragma once
// The board's sprite tables: block faces by kind and the goal icons. A sprite is its name;
// the scene fills the tables and code only reads them. How each table is indexed:
//   GenericBlock     colour * 4 + hint (0 plain, 1 rocket, 2 TNT, 3 UFO hint)
//   UFOBlock         0..5 by colour; 6 the goal icon of the random-colour UFO
//   TNTBlock         0
//   RocketBlock      0 horizontal, 1 vertical
//   SaltJamBlock     0..5 jam by colour, 6 salt, 7 the jam goal icon
//   PopcornBlock     remaining layers - 1 (0..3); 4 the goal icon
//   ChocolateBlock   plain: remaining layers - 1 (0..4; 4 also the goal icon);
//                    coloured: remaining layers + colour * 5 + 4 (5..34); 35 its goal icon
//   ToasterBlock, BringDownBlock, BubbleBlock, IceCubeBlock   1 the goal icon
//   JellyBlock, CanBlock, PumpkinBlock                         0 the goal icon
//   DomePlateBlock   0 the goal icon; 1 a plate of level 1, 2 of any other level
//   Pumpkin2x2Block  remaining hits - 1
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/Singleton.h"

class IngameImageManager : public Singleton<IngameImageManager> {
public:
    using SpriteTable = std::vector<std::string>;

    SpriteTable GenericBlock;
    SpriteTable UFOBlock;
    SpriteTable TNTBlock;
    SpriteTable RocketBlock;
    SpriteTable SaltJamBlock;
    SpriteTable PopcornBlock;
    SpriteTable ChocolateBlock;
    SpriteTable ToasterBlock;
    SpriteTable BringDownBlock;
    SpriteTable BubbleBlock;
    SpriteTable IceCubeBlock;
    SpriteTable JellyBlock;
    SpriteTable CanBlock;
    SpriteTable DomePlateBlock;
    SpriteTable PumpkinBlock;
    SpriteTable Pumpkin2x2Block;

    // table[index], or no picture when the scene left the table too short: a content error,
    // logged once per table.
    std::string SpriteAt(const SpriteTable& table, std::string_view tableName, int index);

private:
    std::set<std::string, std::less<>> reportedShortTables_;
};
