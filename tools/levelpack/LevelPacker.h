#pragma once
// Packs level records into the built-in level asset the game loads: a JSON array
// [ {"gameRankList": [...], "subGameList": []} ] in the compressed container of ZipUtil,
// and the level count as decimal text; the developer build's "_TS" twins hold the same.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/records/LevelRecords.h"
#include "engine/FileSystem.h"

namespace levelpack {

class LevelPacker {
public:
    static constexpr int kBlockSize = 9;

    // File names under InitData/, as the engine's resource lookup finds them.
    static constexpr std::string_view kLevelDataFile = "GameLevelData.bytes";
    static constexpr std::string_view kLevelCountFile = "GameLevelData_Count.txt";
    static constexpr std::string_view kDeveloperLevelDataFile = "GameLevelData_TS.bytes";
    static constexpr std::string_view kDeveloperLevelCountFile = "GameLevelData_Count_TS.txt";
    // The game server's copy: what it scores a result against (gid, the trophy thresholds,
    // the moves), plain JSON.
    static constexpr std::string_view kServerLevelFile = "GameServerLevels.json";

    // The uncompressed asset text.
    static std::string ContainerText(const std::vector<GameInfo_Json>& levels);
    static engine::BytesResult Pack(const std::vector<GameInfo_Json>& levels);
    static std::string ServerText(const std::vector<GameInfo_Json>& levels);

    // Writes the five files into `folder` (made when missing), each atomically.
    static engine::FileStatus WriteAssets(const std::vector<GameInfo_Json>& levels,
                                          const std::filesystem::path& folder);
};

} // namespace levelpack
