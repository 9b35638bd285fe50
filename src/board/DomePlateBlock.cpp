/*
 * Counts hits as they arrive and applies them later in one step. TryCollectObstacle adds to
 * pangFXCount, and PangFX, called directly or from TryObstaclePang, takes the sum off remainCount
 * and shows the matching animation. TryRollbackState, run after a move's passes, closes a
 * half-open plate and clears pangThisTurn for the next move.
 */
#include "board/DomePlateBlock.h"

#include <algorithm>

#include "board/IngameMapManager.h"
#include "core/audio/SoundCommon.h"

namespace {

constexpr int kHits = 2;
constexpr float kReturnSeconds = 0.5f;
// Entry 0 of the plate's pictures is its goal icon.
constexpr int kLevelOneImage = 1;
constexpr int kOtherImage = 2;

} // namespace

void DomePlateBlock::SetXY(int x, int y) {
    BlockBase::SetXY(x, y);
    SetGroupOrder(fxDomePlate, originalSortingOrder);
}

void DomePlateBlock::SetBlockOrderUp() {
    BlockBase::SetBlockOrderUp();
    SetGroupOrder(fxDomePlate, originalSortingOrder - baseSortOrder + 1);
}

void DomePlateBlock::SetBlockOrderOriginal() {
    BlockBase::SetBlockOrderOriginal();
    SetGroupOrder(fxDomePlate, originalSortingOrder);
}

void DomePlateBlock::SetData(BLOCK_COLOR_TYPE /*color*/, int level) {
    obstacleType = OBSTACLE_BLOCK_TYPE::DOME_PLATE;
    // A pooled plate starts closed and unhit, not where its last use left it.
    remainCount = kHits;
    needPang = false;
    needPangFX = false;
    pangFXCount = 0;
    pangThisTurn = false;
    SetIdleImage(&IngameImageManager::DomePlateBlock, "DomePlateBlock", level == 1 ? kLevelOneImage : kOtherImage);
    animator = fxDomePlate ? fxDomePlate->GetComponent<engine::Animator>() : nullptr;
    SetShown(fxDomePlate, false);
    ShowIdleSprite(true);
}

void DomePlateBlock::SetBlockState(BLOCK_STATE_TYPE type) {
    // A plate with hits left cannot enter PANG; it takes OBSTACLE_PANG instead. So remainCount
    // must reach 0 first.
    if (type == BLOCK_STATE_TYPE::PANG && remainCount > 0) type = BLOCK_STATE_TYPE::OBSTACLE_PANG;
    if (type == BLOCK_STATE_TYPE::IDLE) needPang = false;
    stateType = type;
}

bool DomePlateBlock::TryCollectObstacle(BLOCK_COLOR_TYPE color) {
    // A blast comes with NONE and skips this test, but it sets needPang too, so a pop after it in
    // the same pass is refused.
    if (color != BLOCK_COLOR_TYPE::NONE && needPang) return false; // one pop hit per pass
    ++pangFXCount;
    SetBlockState(BLOCK_STATE_TYPE::OBSTACLE_PANG);
    needPang = true;
    needPangFX = true;
    return true;
}

bool DomePlateBlock::TryObstaclePang() {
    needPang = false;
    // PangFX lowers remainCount, so the test for a collected plate has to follow it.
    if (remainCount > 0) PangFX();
    pangThisTurn = true;
    if (remainCount <= 0) {
        SetBlockState(BLOCK_STATE_TYPE::PANG);
        return true;
    }
    SetBlockState(BLOCK_STATE_TYPE::IDLE);
    return false;
}

void DomePlateBlock::CancelCollectObstacle() {
    // Takes back one hit only; others still pending keep needPangFX set and are shown later.
    pangFXCount = std::max(pangFXCount - 1, 0);
    needPangFX = pangFXCount > 0;
    SetBlockState(BLOCK_STATE_TYPE::IDLE);
}

void DomePlateBlock::PangFX() {
    if (!needPangFX || remainCount <= 0) return;
    ShowIdleSprite(false);
    // From 2, one hit leaves 1 and opens the plate; two or more leave 0 or less and collect it.
    const int left = remainCount - pangFXCount;
    if (left == 1) {
        ShowDome("Domeplate_B");
        PlaySound(SoundCommon::INGAME_OBSTACLE_DOME_OPEN);
        remainCount = 1;
    } else if (left <= 0) {
        ShowDome("Domeplate_C");
        if (IngameMapManager* map = IngameMapManager::Instance()) map->onGoalEffect.Invoke(this);
        PlaySound(SoundCommon::INGAME_OBSTACLE_DOME_COLLECT);
        remainCount = 0;
    }
    pangFXCount = 0;
    needPangFX = false;
}

void DomePlateBlock::TryRollbackState() {
    // A plate opened in this move stays open, and closes after the next one without a hit.
    if (!pangThisTurn && remainCount == 1) {
        remainCount = kHits;
        ShowIdleSprite(false);
        ShowDome("Domeplate_A");
        PlaySound(SoundCommon::INGAME_OBSTACLE_DOME_CLOSE);
    }
    pangThisTurn = false;
}

void DomePlateBlock::Pang() { ReturnToPoolAfter(kReturnSeconds); }

void DomePlateBlock::ShowDome(const char* flag) {
    SetShown(fxDomePlate, true);
    SetFlag(animator, flag);
}
