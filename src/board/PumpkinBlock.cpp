/*
 * An obstacle used up by a single blast or item: the hit sets OBSTACLE_PANG, TryObstaclePang moves
 * it straight to PANG, and Pang sends it back to the pool. SetData arms needShowPangFX, so the
 * break plays once per use.
 */
#include "board/PumpkinBlock.h"

#include "board/IngameMapManager.h"
#include "core/audio/SoundCommon.h"

namespace {

constexpr float kReturnSeconds = 3.f;

} // namespace

void PumpkinBlock::SetData(BLOCK_COLOR_TYPE /*color*/, int /*level*/) {
    obstacleType = OBSTACLE_BLOCK_TYPE::PUMPKIN;
    needShowPangFX = true;
    ShowIdleSprite(true);
}

bool PumpkinBlock::TryCollectObstacle(BLOCK_COLOR_TYPE color) {
    if (color != BLOCK_COLOR_TYPE::NONE) return false;
    SetBlockState(BLOCK_STATE_TYPE::OBSTACLE_PANG);
    return true;
}

bool PumpkinBlock::TryObstaclePang() {
    SetBlockState(BLOCK_STATE_TYPE::PANG);
    return true;
}

void PumpkinBlock::PangFX() {
    if (!needShowPangFX) return;
    needShowPangFX = false;
    ShowIdleSprite(false);
    PlaySound(SoundCommon::INGAME_OBSTACLE_PUMPKIN);
    if (IngameMapManager* map = IngameMapManager::Instance()) map->PangPumpkinBlockFX(col, row);
}

void PumpkinBlock::Pang() {
    if (!IngameMapManager::ObjectPool().IsSpawned(gameObject())) return;
    // Plays the break if no earlier call did; otherwise the flag makes this do nothing.
    PangFX();
    ReturnToPoolAfter(kReturnSeconds);
}
