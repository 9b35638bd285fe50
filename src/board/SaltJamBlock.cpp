/*
 * Dresses an obstacle as one jam colour or as salt, answers whether a hit collects it, and plays
 * its break. SetData fixes colour, obstacle type, effect name and picture together, and the later
 * steps read what it stored. The two Try methods only move the block to a new state; Pang does the
 * breaking, through PangFX, and then books the return to the pool.
 */
#include "board/SaltJamBlock.h"

#include "board/IngameMapManager.h"
#include "core/audio/SoundCommon.h"

namespace {

constexpr float kReturnSeconds = 3.f;
constexpr int kSaltImage = 6;
constexpr const char* kJamEffects[] = {"FX_JamR", "FX_JamO", "FX_JamY", "FX_JamG", "FX_JamB", "FX_JamV"};

bool IsJamColor(BLOCK_COLOR_TYPE color) {
    return ToInt(color) >= ToInt(BLOCK_COLOR_TYPE::RED) && ToInt(color) < ToInt(BLOCK_COLOR_TYPE::MAX);
}

} // namespace

void SaltJamBlock::SetData(BLOCK_COLOR_TYPE color, int /*level*/) {
    // Armed again because a reused jar still carries the flag its last break cleared.
    needShowPangFX = true;
    if (color == BLOCK_COLOR_TYPE::RANDOM) {
        IngameMapManager* map = IngameMapManager::Instance();
        color = static_cast<BLOCK_COLOR_TYPE>(map ? map->random.Next(ToInt(BLOCK_COLOR_TYPE::MAX)) : 0);
    }
    if (IsJamColor(color)) {
        colorType = color;
        // The cast holds only while the jam obstacle types carry the same numbers as their
        // colours.
        obstacleType = static_cast<OBSTACLE_BLOCK_TYPE>(ToInt(color)); // JAM_RED .. JAM_PURPLE
        fxName = kJamEffects[ToInt(color)];
        SetIdleImage(&IngameImageManager::SaltJamBlock, "SaltJamBlock", ToInt(color));
    } else {
        colorType = BLOCK_COLOR_TYPE::NONE;
        obstacleType = OBSTACLE_BLOCK_TYPE::SALT;
        fxName = "FX_Salt";
        SetIdleImage(&IngameImageManager::SaltJamBlock, "SaltJamBlock", kSaltImage);
    }
    ShowIdleSprite(true);
}

bool SaltJamBlock::TryCollectObstacle(BLOCK_COLOR_TYPE color) {
    const bool salt = obstacleType == OBSTACLE_BLOCK_TYPE::SALT;
    // A jam takes its own colour or NONE; salt skips the test.
    if (!salt && color != colorType && color != BLOCK_COLOR_TYPE::NONE) return false;
    SetBlockState(BLOCK_STATE_TYPE::OBSTACLE_PANG);
    return true;
}

bool SaltJamBlock::TryObstaclePang() {
    SetBlockState(BLOCK_STATE_TYPE::PANG);
    return true;
}

void SaltJamBlock::PangFX() {
    // However often PangFX is reached, sound and effect play once per SetData.
    if (!needShowPangFX) return;
    needShowPangFX = false;
    ShowIdleSprite(false);
    const bool salt = obstacleType == OBSTACLE_BLOCK_TYPE::SALT;
    PlaySound(salt ? SoundCommon::INGAME_OBSTACLE_SALT : SoundCommon::INGAME_OBSTACLE_JAM);
    if (IngameMapManager* map = IngameMapManager::Instance()) map->PangSaltJamBlockFX(col, row, fxName);
}

void SaltJamBlock::Pang() {
    if (!IngameMapManager::ObjectPool().IsSpawned(gameObject())) return;
    PangFX();
    ReturnToPoolAfter(kReturnSeconds);
}
