#pragma once
// The game's shared sprite tables and the few lookups made on them. A sprite is its name;
// the empty name is "no picture". The scene fills the tables (asset data, never changed by
// code); the lookups read them by the fixed indices below.
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/Singleton.h"

class ImageManager : public Singleton<ImageManager> {
public:
    using SpriteTable = std::vector<std::string>;

    SpriteTable ItemIconImage;           // by GameUtils::GetItemIcon, 0..12
    SpriteTable TreasureRewardIconImage; // reward icons, as GetIconImage maps item ids
    SpriteTable CostumeImage;            // costume id - 30
    SpriteTable CostumeGradeImage;       // 0 "A", 1 "B", 2 "S"
    SpriteTable CostumeGradeBackImage;   // same order
    SpriteTable earnItemImage;           // by GameUtils::LeagueRewardIDToEarnItemImageIndex
    SpriteTable questIconImage;
    SpriteTable questRewardImage;
    SpriteTable NormalBlock;
    std::string BunnyImage;
    SpriteTable JandiImage;
    SpriteTable PackageItemImage;        // item id - 1
    SpriteTable CoinPackageImage;
    SpriteTable CoinTagImage;
    SpriteTable BoosterItemImage;        // item id - 6: 0 UFO, 1 turtle, 2 extra 3 moves
    SpriteTable GachaBallUpImage;
    SpriteTable GachaBallDownImage;
    SpriteTable TreasureLevelBallImage;  // 0 open, 1 locked
    SpriteTable WelcomebackRewardBox;    // 0 closed, 1 opened
    SpriteTable adRewardImage;           // by advertised booster id
    std::string rewardBox;
    SpriteTable LobbYBackGroundImage;
    std::string textureDefaultPic;       // default portrait texture
    std::string defaultPortrait;         // default portrait sprite
    SpriteTable userFrameImage;
    SpriteTable DummyImage;              // stock portraits

    // Reward icon of an item, buff or costume id; empty for any other id.
    std::string GetIconImage(int idx);
    // Badge and card background of costume grade "A", "B" or "S" (case matters); empty otherwise.
    std::string GetGradeImage(std::string_view grade);
    std::string GetGradeBackImage(std::string_view grade);
    // The reward icons, the item and package-item icons, the costume pictures with their grade
    // badges and backs, and the capsule halves (0 item, 1 card "B"/"A", 2 gold), under the names
    // the placeholder art draws; a table the scene has filled is kept.
    void PlaceRewardSprites();
    // Kept for the scenes that still name it; there is no picture behind it.
    std::string GetImageName(int color, int blockType, int obstacleType);

    // Entry `index` of a table. A table the scene left too short is a content error: no
    // picture, and one line per table.
    std::string SpriteAt(const SpriteTable& table, std::string_view tableName, int index);

private:
    static int GradeIndex(std::string_view grade);

    std::set<std::string_view> reportedShortTables_;
};
