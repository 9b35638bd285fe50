/*
 * Serialises level records to JSON and writes them as the game's and the server's level files.
 * ContainerText gives the full text, Pack compresses it, and ServerText keeps just the fields used
 * for scoring. WriteAssets is the step that touches the disk: it packs once and writes the same
 * bytes under both data names, then one count under both count names, then the server list.
 */
#include "tools/levelpack/LevelPacker.h"

#include <cstdint>
#include <span>

#include "core/ZipUtil.h"
#include "engine/Json.h"

namespace levelpack {

std::string LevelPacker::ContainerText(const std::vector<GameInfo_Json>& levels) {
    GameLevelDataContainer container;
    container.gameRankList = levels;
    return engine::ToJson(std::vector<GameLevelDataContainer>{std::move(container)});
}

engine::BytesResult LevelPacker::Pack(const std::vector<GameInfo_Json>& levels) {
    const std::string text = ContainerText(levels);
    // The span only views `text`, so `text` has to live until CompressBytes returns.
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    return ZipUtil::CompressBytes(bytes, kBlockSize);
}

std::string LevelPacker::ServerText(const std::vector<GameInfo_Json>& levels) {
    engine::Json list = engine::Json::array();
    for (const GameInfo_Json& level : levels)
        list.push_back({{"gid", level.gid},
                        {"star_point_1", level.star_point_1},
                        {"star_point_2", level.star_point_2},
                        {"star_point_3", level.star_point_3},
                        {"move", level.move}});
    return engine::DumpJson(list);
}

engine::FileStatus LevelPacker::WriteAssets(const std::vector<GameInfo_Json>& levels,
                                            const std::filesystem::path& folder) {
    // Packing comes before the folder is made, so levels that fail to pack leave the disk
    // untouched. After that the first failed write ends the call, and files already written stay.
    engine::BytesResult packed = Pack(levels);
    if (!packed) return engine::FileStatus::Fail("packing the levels: " + packed.error());
    if (engine::FileStatus made = engine::FileSystem::CreateDirectory(folder); !made) return made;
    const std::string count = std::to_string(levels.size());
    for (std::string_view data : {kLevelDataFile, kDeveloperLevelDataFile})
        if (engine::FileStatus written = engine::FileSystem::WriteAllBytes(folder / data, packed.value()); !written)
            return written;
    for (std::string_view name : {kLevelCountFile, kDeveloperLevelCountFile})
        if (engine::FileStatus written = engine::FileSystem::WriteAllText(folder / name, count); !written)
            return written;
    return engine::FileSystem::WriteAllText(folder / kServerLevelFile, ServerText(levels));
}

} // namespace levelpack
