// Arbitrary text as the five code strings of a level record, one per line: goal_data,
// drop_rate, block_data, block_cover_data, drop_block_data. The board builds the level or
// refuses it, as the decoder alone says; either way nothing reads outside the board, every
// placed piece knows its own cell, and a refused level leaves nothing out of the pool.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "board/BlockBase.h"
#include "board/BoardTemplates.h"
#include "board/IngameImageManager.h"
#include "board/IngameMapManager.h"
#include "board/LevelDecoder.h"
#include "board/TileBase.h"
#include "core/records/LevelRecords.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Templates.h"
#include "engine/Time.h"

namespace {

// The block classes not built yet, so that their codes reach the placement too.
class StandInBlock : public BlockBase {};

std::unique_ptr<engine::Engine> gEngine;

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

std::string_view NextLine(std::string_view& text) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    return line;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    engine::Debug::SetConsoleOutput(false);
    engine::Random::SetGlobalSeed(1);
    gEngine = std::make_unique<engine::Engine>(std::make_unique<engine::ManualClock>());
    BoardTemplates::Register();
    BoardTemplates::FillSprites(*IngameImageManager::Instance());
    for (const char* object : {"BringDownBlock", "BringDownBlock2x2", "ToasterBlock", "SaltJamBlock", "PopcornBlock",
                               "ChocolateBlock", "JellyBlock", "CanBlock", "DomePlateBlock", "PumpkinBlock",
                               "Pumpkin2x2Block"})
        engine::Templates::Register(object, [](engine::GameObject& root) { root.AddComponent<StandInBlock>(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    GameInfo_Json record;
    record.gid = 1;
    record.goal_data = std::string(NextLine(text));
    record.drop_rate = std::string(NextLine(text));
    record.block_data = std::string(NextLine(text));
    record.block_cover_data = std::string(NextLine(text));
    record.drop_block_data = std::string(NextLine(text));

    const LevelDecoder::Result decoded = LevelDecoder::Decode(record);
    IngameMapManager* map = IngameMapManager::Instance();
    const bool built = map->StartLevel(record);
    Check(built == decoded.plan.has_value() && built == decoded.refusal.empty());
    int tiles = 0;
    if (decoded.plan)
        for (const auto& column : decoded.plan->blocks.codes)
            for (const std::string& code : column) tiles += code == "0" ? 0 : 1;
    int pieces = 0;
    for (int x = 0; x < IngameMapManager::kBoardSize; ++x)
        for (int y = 0; y < IngameMapManager::kBoardSize; ++y) {
            const TileBase* tile = map->GetTile(x, y);
            if (!tile) continue;
            Check(built && tile->GetX() == x && tile->GetY() == y);
            --tiles;
            ++pieces;
            if (const BlockBase* block = tile->GetBlock()) {
                Check(block->GetX() == x && block->GetY() == y);
                ++pieces;
            }
            if (tile->GetBlockCover()) ++pieces;
        }
    Check(tiles == 0 && IngameMapManager::ObjectPool().spawnedCount() == pieces);
    if (built)
        for (int x = -1; x <= IngameMapManager::kBoardSize; ++x) {
            map->RollDropRate(x, true);
            map->RollDropRate(x, false);
        }
    gEngine->Step();
    return 0;
}
