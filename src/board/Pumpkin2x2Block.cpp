/*
 * A large pumpkin spread over several objects, where the anchor holds the hits left and the
 * sources of damage, and the other quarters pass on to it. TryCollectObstacle marks the anchor,
 * SetDamageBaseXY then records where the blast went off, and AltPangFX turns the recorded sources
 * into lost hits. The count changes only in that last step, so a hit without a recorded source
 * costs nothing.
 */
#include "board/Pumpkin2x2Block.h"

#include <algorithm>

#include "board/IngameMapManager.h"
#include "core/audio/SoundCommon.h"

namespace {

constexpr double kDamageDelay = 0.15; // after a blast's effect
constexpr float kReturnSeconds = 2.f;

} // namespace

void Pumpkin2x2Block::SetData(BLOCK_COLOR_TYPE /*color*/, int level) {
    obstacleType = OBSTACLE_BLOCK_TYPE::PUMPKIN_2X2;
    colorType = BLOCK_COLOR_TYPE::NONE;
    SetQuarter(level);
    // A pooled pumpkin comes back whole and without the sources of its last use.
    damageBaseXY = -1;
    damageBases.clear();
    remainCount = isBaseBlock ? kHits : 0;
    // Any value above 0 lets the first damage pass through the guard in AltPangFX; that pass
    // replaces it with the real count.
    fxRemainCount = isBaseBlock ? 9 : 0;
    if (isBaseBlock)
        SetIdleImage(&IngameImageManager::Pumpkin2x2Block, "Pumpkin2x2Block", remainCount - 1);
    ShowIdleSprite(isBaseBlock);
}

void Pumpkin2x2Block::SetXY(int x, int y) {
    if (isBaseBlock) {
        BlockBase::SetXY(x, y);
    } else {
        col = x;
        row = y;
    }
    LinkAnchor(x, y);
}

void Pumpkin2x2Block::SetBlockState(BLOCK_STATE_TYPE type) {
    // A quarter accepts nothing but PANG, which the anchor sends from Pang, so a pending hit shows
    // on the anchor alone.
    if (!isBaseBlock) {
        if (type == BLOCK_STATE_TYPE::PANG) stateType = type;
        return;
    }
    if (type == BLOCK_STATE_TYPE::DROP) return;
    if (type == BLOCK_STATE_TYPE::PANG && remainCount > 0) type = BLOCK_STATE_TYPE::OBSTACLE_PANG;
    stateType = type;
}

bool Pumpkin2x2Block::TryCollectObstacle(BLOCK_COLOR_TYPE color) {
    if (color != BLOCK_COLOR_TYPE::NONE) return false;
    Pumpkin2x2Block* anchor = Anchor();
    if (!anchor) return false;
    anchor->SetBlockState(BLOCK_STATE_TYPE::OBSTACLE_PANG);
    return true;
}

void Pumpkin2x2Block::SetDamageBaseXY(int x, int y) {
    // A source off the board becomes -1 and is not recorded on the anchor.
    damageBaseXY = IngameMapManager::IsOnBoard(x, y) ? IngameMapManager::CellKey(x, y) : -1;
    Pumpkin2x2Block* anchor = Anchor();
    if (!anchor || damageBaseXY == -1) return;
    std::vector<int>& bases = anchor->damageBases;
    // One blast touching two quarters reports the same cell twice; its key is kept once and costs
    // one hit.
    if (std::find(bases.begin(), bases.end(), damageBaseXY) == bases.end()) bases.push_back(damageBaseXY);
}

bool Pumpkin2x2Block::CanDropableType() { return false; }

bool Pumpkin2x2Block::TryObstaclePang() { return SettleOnAnchor(); }

void Pumpkin2x2Block::PangFX() { PassOnAnchorAfter(kDamageDelay); }

void Pumpkin2x2Block::AltPangFX() {
    if (HandPassToAnchor()) return;
    if (fxRemainCount <= 0 || damageBases.empty()) return;
    const int sources = static_cast<int>(damageBases.size());
    // With 3 hits left, 2 sources leave 1 and picture entry 0. With 1 left, 2 sources are final
    // and the count is set to 0, never below.
    const bool isFinal = sources >= remainCount;
    if (!isFinal) {
        remainCount -= sources;
        SetIdleImage(&IngameImageManager::Pumpkin2x2Block, "Pumpkin2x2Block", remainCount - 1);
    } else {
        remainCount = 0;
        ShowIdleSprite(false);
    }
    if (IngameMapManager* map = IngameMapManager::Instance()) map->PangPumpkin2x2BlockFX(col, row, isFinal);
    // Emptied once spent, so another pass without a new source stops at the guard above.
    damageBases.clear();
    PlaySound(SoundCommon::INGAME_OBSTACLE_PUMPKIN);
    fxRemainCount = remainCount;
    ResetDamageBaseXY();
    for (Pumpkin2x2Block* quarter : Quarters()) quarter->ResetDamageBaseXY();
}

void Pumpkin2x2Block::Pang() {
    if (!IngameMapManager::ObjectPool().IsSpawned(gameObject())) return;
    if (isBaseBlock) {
        // The pang pass leaves the count to the pumpkin; the quarters follow it off the board.
        if (IngameMapManager* map = IngameMapManager::Instance()) map->onBlockCollected.Invoke(this, false);
        for (Pumpkin2x2Block* quarter : Quarters()) quarter->SetBlockState(BLOCK_STATE_TYPE::PANG);
    }
    ReturnToPoolAfter(kReturnSeconds);
}
