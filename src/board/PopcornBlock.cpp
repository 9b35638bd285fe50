/*
 * A layered obstacle that takes a hit in two steps. TryCollectObstacle only marks the hit, through
 * needPang, needPangFX and OBSTACLE_PANG; TryObstaclePang later takes one layer and answers
 * whether the piece is used up. remainCount drives the picture, the effect and that answer, so the
 * order in which it is read and lowered matters.
 */
#include "board/PopcornBlock.h"

#include <string>

#include "board/IngameMapManager.h"
#include "core/audio/SoundCommon.h"

namespace {

constexpr int kLayers = 4;
constexpr int kLayerPoints = 100;
constexpr float kReturnSeconds = 0.1f;

} // namespace

void PopcornBlock::SetBlockOrderUp() {
    BlockBase::SetBlockOrderUp();
    SetGroupOrder(fxPopcorn, originalSortingOrder - baseSortOrder + 1);
}

void PopcornBlock::SetBlockOrderOriginal() {
    BlockBase::SetBlockOrderOriginal();
    SetGroupOrder(fxPopcorn, originalSortingOrder);
}

void PopcornBlock::SetData(BLOCK_COLOR_TYPE /*color*/, int level) {
    obstacleType = OBSTACLE_BLOCK_TYPE::POPCORN;
    remainCount = level > 0 ? level : kLayers;
    // A pooled popcorn must not bring a hit of its last use into this one.
    needPang = false;
    needPangFX = false;
    ShowLayers();
    animator = fxPopcorn ? fxPopcorn->GetComponent<engine::Animator>() : nullptr;
    SetShown(fxPopcorn, false);
    ShowIdleSprite(true);
}

void PopcornBlock::SetBlockState(BLOCK_STATE_TYPE type) {
    // While layers are left a PANG becomes OBSTACLE_PANG. TryObstaclePang gets its PANG through
    // because it has lowered the count to 0 by then.
    if (type == BLOCK_STATE_TYPE::PANG && remainCount > 0) type = BLOCK_STATE_TYPE::OBSTACLE_PANG;
    if (type == BLOCK_STATE_TYPE::IDLE) needPang = false;
    stateType = type;
}

bool PopcornBlock::TryCollectObstacle(BLOCK_COLOR_TYPE /*color*/) {
    if (needPang) return false; // one layer per pass, blasts included
    SetBlockState(BLOCK_STATE_TYPE::OBSTACLE_PANG);
    needPang = true;
    needPangFX = true;
    return true;
}

bool PopcornBlock::TryObstaclePang() {
    needPang = false;
    // The effect must read the count before it drops: with 3 layers PangFX sets Popcorn03, then
    // the count becomes 2 and ShowLayers picks entry 1.
    if (remainCount > 0) PangFX();
    --remainCount;
    if (remainCount <= 0) {
        SetBlockState(BLOCK_STATE_TYPE::PANG);
        return true;
    }
    SetBlockState(BLOCK_STATE_TYPE::IDLE);
    ShowLayers();
    if (IngameMapManager* map = IngameMapManager::Instance()) map->onScore.Invoke(kLayerPoints);
    return false;
}

void PopcornBlock::CancelCollectObstacle() {
    // IDLE clears needPang but not this flag; left set, it would let a later PangFX play for a hit
    // that was taken back.
    needPangFX = false;
    SetBlockState(BLOCK_STATE_TYPE::IDLE);
}

void PopcornBlock::PangFX() {
    if (!needPangFX) return;
    PlaySound(SoundCommon::INGAME_OBSTACLE_POPCORN);
    needPangFX = false;
    ShowIdleSprite(false);
    if (remainCount < 2) {
        SetShown(fxPopcorn, false);
        if (IngameMapManager* map = IngameMapManager::Instance()) map->PangPopcornBlockFX(col, row);
        return;
    }
    SetShown(fxPopcorn, true);
    SetFlag(animator, "Popcorn0" + std::to_string(remainCount));
}

void PopcornBlock::Pang() { ReturnToPoolAfter(kReturnSeconds); }

void PopcornBlock::ShowLayers() { SetIdleImage(&IngameImageManager::PopcornBlock, "PopcornBlock", remainCount - 1); }
