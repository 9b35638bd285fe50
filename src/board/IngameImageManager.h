#pragma once
// The board's sprite tables. A sprite is its name; the play scene fills the tables (asset
// data). Until it does, each table holds placeholder names "<Table>_<index>" of the sizes
// the block kinds index, so every lookup the board makes finds a name.
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/Singleton.h"

class IngameImageManager : public Singleton<IngameImageManager> {
public:
    using SpriteTable = std::vector<std::string>;

    SpriteTable GenericBlock;    // colour × 4 + hint tier (0 plain, 1 rocket, 2 TNT, 3 UFO)
    SpriteTable UFOBlock;        // 0..5 by colour; 6 the random-colour goal icon
    SpriteTable TNTBlock;        // 0
    SpriteTable RocketBlock;     // 0 horizontal, 1 vertical
    SpriteTable SaltJamBlock;    // 0..5 jam by colour, 6 salt, 7 the jam goal icon
    SpriteTable PopcornBlock;    // layers − 1 (0..3); 4 the goal icon
    SpriteTable ChocolateBlock;  // plain 0..4 (4 also the goal icon); coloured 5..34; 35 the coloured goal icon
    SpriteTable ToasterBlock;    // 1 the goal icon
    SpriteTable BringDownBlock;  // 1 the goal icon
    SpriteTable BubbleBlock;     // 0 the cover, 1 the goal icon
    SpriteTable IceCubeBlock;    // 0 the cover, 1 the goal icon
    SpriteTable JellyBlock;      // 0 the goal icon
    SpriteTable CanBlock;        // 0 the goal icon
    SpriteTable DomePlateBlock;  // 0 the goal icon
    SpriteTable PumpkinBlock;    // 0 the goal icon
    SpriteTable Pumpkin2x2Block; // remaining hits − 1

    IngameImageManager();

    // The sprite at `index`, or no picture with one error line per table the scene left short.
    std::string SpriteAt(const SpriteTable& table, int index);

private:
    std::set<const SpriteTable*> reportedShortTables_;
};
