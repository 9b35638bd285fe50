#include "board/IngameMapManager.h"

#include "board/BlockBase.h"
#include "board/BlockCoverBase.h"
#include "board/TileBase.h"
#include "core/GAME_STATIC_VARS.h"
#include "engine/Debug.h"
#include "session/ITEM_TYPE.h"

engine::Vector3 IngameMapManager::CellPosition(float x, float y) {
    const auto axis = [](float gap, float cell, int size) {
        return ((gap + cell) * static_cast<float>(size) + static_cast<float>(GAME_STATIC_VARS::MAP_ANCHOR)) /
               static_cast<float>(GAME_STATIC_VARS::MAP_SCALE);
    };
    return {axis(GAME_STATIC_VARS::MAP_WIDTH_GAP, x, GAME_STATIC_VARS::BLOCK_DEFAULT_WIDTH),
            axis(GAME_STATIC_VARS::MAP_HEIGHT_GAP, y, GAME_STATIC_VARS::BLOCK_DEFAULT_HEIGHT), 0.f};
}

engine::Pool& IngameMapManager::ObjectPool() { return engine::PoolManager::Pools(kObjectPoolName); }

// ---- cell accessors ----

TileBase* IngameMapManager::GetTile(int x, int y) const {
    return IsOnBoard(x, y) ? tiles[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)].get() : nullptr;
}

BlockBase* IngameMapManager::GetBlock(int x, int y) const {
    const TileBase* tile = GetTile(x, y);
    return tile ? tile->GetBlock() : nullptr;
}

BlockBase* IngameMapManager::PopBlock(int x, int y) {
    TileBase* tile = GetTile(x, y);
    return tile ? tile->PopBlock() : nullptr;
}

BlockCoverBase* IngameMapManager::GetBlockCover(int x, int y) const {
    const TileBase* tile = GetTile(x, y);
    return tile ? tile->GetBlockCover() : nullptr;
}

BlockCoverBase* IngameMapManager::PopBlockCover(int x, int y) {
    TileBase* tile = GetTile(x, y);
    return tile ? tile->PopBlockCover() : nullptr;
}

void IngameMapManager::SetIdleBlock(int x, int y, BlockBase* bb) {
    if (TileBase* tile = GetTile(x, y)) tile->SetIdleBlock(bb);
}

void IngameMapManager::SetNewBlock(int x, int y, BlockBase* bb, bool isNew) {
    if (TileBase* tile = GetTile(x, y)) tile->SetNewBlock(bb, isNew);
}

void IngameMapManager::SwapBlock(int x_1, int y_1, int x_2, int y_2) {
    TileBase* first = GetTile(x_1, y_1);
    TileBase* second = GetTile(x_2, y_2);
    if (!first || !second) return;
    BlockBase* firstBlock = first->GetBlock();
    BlockBase* secondBlock = second->GetBlock();
    first->PopBlock();
    second->PopBlock();
    first->SwapBlock(secondBlock);
    second->SwapBlock(firstBlock);
}

bool IngameMapManager::isAnyDropState() const {
    for (int x = 0; x < kBoardSize; ++x)
        for (int y = 0; y < kBoardSize; ++y)
            if (const BlockBase* bb = GetBlock(x, y); bb && bb->GetBlockState() == BLOCK_STATE_TYPE::DROP) return true;
    return false;
}

// ---- effect forwarders ----

void IngameMapManager::PangGenericBlockFX(int x, int y, const std::string& fxName) {
    if (TileBase* tile = GetTile(x, y)) tile->PangGenericBlockFX(fxName);
}

void IngameMapManager::PangRocketBlockFX(int x, int y, SPECIAL_BLOCK_TYPE type) {
    if (TileBase* tile = GetTile(x, y)) tile->PangRocketBlockFX(type);
}

void IngameMapManager::PangTNTBlockFX(int x, int y, int type) {
    if (TileBase* tile = GetTile(x, y)) tile->PangTNTBlockFX(type);
}

void IngameMapManager::PangSaltJamBlockFX(int x, int y, const std::string& fxName) {
    if (TileBase* tile = GetTile(x, y)) tile->PangSaltJamBlockFX(fxName);
}

void IngameMapManager::PangChocolateBlockFX(int x, int y, BLOCK_COLOR_TYPE color) {
    if (TileBase* tile = GetTile(x, y)) tile->PangChocolateBlockFX(color);
}

void IngameMapManager::PangPopcornBlockFX(int x, int y) {
    if (TileBase* tile = GetTile(x, y)) tile->PangPopcornBlockFX();
}

void IngameMapManager::PangJellyBlockFX(int x, int y) {
    if (TileBase* tile = GetTile(x, y)) tile->PangJellyBlockFX();
}

void IngameMapManager::PangPumpkinBlockFX(int x, int y) {
    if (TileBase* tile = GetTile(x, y)) tile->PangPumpkinBlockFX();
}

void IngameMapManager::PangPumpkin2x2BlockFX(int x, int y, bool isFinal) {
    if (TileBase* tile = GetTile(x, y)) tile->PangPumpkin2x2BlockFX(isFinal);
}

void IngameMapManager::PangBlockCoverFX(OBSTACLE_BLOCK_TYPE type, int x, int y) {
    if (TileBase* tile = GetTile(x, y)) tile->PangBlockCoverFX(type);
}

void IngameMapManager::CollectGoalEffect(int x, int y, const std::string& code, engine::Vector2 v, int goal_idx,
                                         bool scale_down) {
    if (TileBase* tile = GetTile(x, y)) tile->ShowCollectEffect(code, v.x, v.y, goal_idx, scale_down);
}

// ---- raised orders ----

namespace {

// What every item but the shuffle can hit: hard-covered cells, and plain blocks and
// obstacles other than the bring-down objects.
bool HitByAimedItem(BlockBase& bb) {
    if (bb.HasHardCover()) return true;
    const OBSTACLE_BLOCK_TYPE obstacle = bb.GetObstacle();
    return bb.GetSpecial() == SPECIAL_BLOCK_TYPE::NONE && obstacle != OBSTACLE_BLOCK_TYPE::BRING_DOWN &&
           obstacle != OBSTACLE_BLOCK_TYPE::BRING_DOWN_2X2;
}

// What the shuffle moves: plain blocks without a hard cover.
bool MovedByShuffle(BlockBase& bb) {
    return bb.GetSpecial() == SPECIAL_BLOCK_TYPE::NONE && bb.GetObstacle() == OBSTACLE_BLOCK_TYPE::NONE &&
           !bb.HasHardCover();
}

} // namespace

void IngameMapManager::SetBlocksOrderUp(ITEM_TYPE item) {
    for (int x = 0; x < kBoardSize; ++x)
        for (int y = 0; y < kBoardSize; ++y) {
            BlockBase* bb = GetBlock(x, y);
            if (!bb || !(item == ITEM_TYPE::SHUFFLE ? MovedByShuffle(*bb) : HitByAimedItem(*bb))) continue;
            bb->SetBlockOrderUp();
            if (BlockCoverBase* cover = GetBlockCover(x, y)) cover->SetBlockCoverOrderUp();
        }
}

void IngameMapManager::SetBlocksOrderOriginal() {
    for (int x = 0; x < kBoardSize; ++x)
        for (int y = 0; y < kBoardSize; ++y) {
            BlockBase* bb = GetBlock(x, y);
            if (!bb || !HitByAimedItem(*bb)) continue;
            bb->SetBlockOrderOriginal();
            if (BlockCoverBase* cover = GetBlockCover(x, y)) cover->SetBlockCoverOrderOriginal();
        }
}

// ---- colours ----

BLOCK_COLOR_TYPE IngameMapManager::GetRandomDropRates() {
    const auto droppable = [this](int c) {
        const auto entry = randCodeDic.find(colorCode[static_cast<std::size_t>(c)]);
        return entry != randCodeDic.end() && entry->second.level == 1;
    };
    bool any = false;
    for (int c = 0; c < ToInt(BLOCK_COLOR_TYPE::MAX); ++c) any = any || droppable(c);
    if (!any) {
        // The draw below would never end: the level drops no plain colour at all.
        engine::Debug::LogError("[IngameMapManager] a random colour was asked for but no colour drops in this level");
        return static_cast<BLOCK_COLOR_TYPE>(random.Next(ToInt(BLOCK_COLOR_TYPE::MAX)));
    }
    int c = 0;
    do {
        c = random.Next(ToInt(BLOCK_COLOR_TYPE::MAX));
    } while (!droppable(c));
    return static_cast<BLOCK_COLOR_TYPE>(c);
}
