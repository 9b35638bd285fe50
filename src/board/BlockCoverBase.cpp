/*
 * Draws a pooled cover in its row's order, can raise it above that order, and breaks it once per
 * use. OnEnable resets what the last use changed; Break plays the effect, reports the cover's kind
 * to the map and despawns it. The break effect flag and originalSortingOrder carry the state
 * between these calls.
 */
#include "board/BlockCoverBase.h"

#include "board/IngameMapManager.h"
#include "engine/GameObject.h"

void BlockCoverBase::OnEnable() {
    // The pool hands a cover back as its last use left it: broken and hidden, maybe raised.
    isNeedPangFX = true;
    ShowSprite(true);
    SetBlockCoverOrderOriginal();
}

// Taking the base offset away lifts the cover: row 3 rests at -33 + 6 = -27 and rises to -27 + 33
// + 2 = 8.
void BlockCoverBase::SetBlockCoverOrderUp() { SetSpriteOrder(originalSortingOrder - baseSortOrder + 2); }

void BlockCoverBase::SetBlockCoverOrderOriginal() { SetSpriteOrder(originalSortingOrder); }

void BlockCoverBase::PangBlockCoverFX() {}

OBSTACLE_BLOCK_TYPE BlockCoverBase::GetObstacle() { return OBSTACLE_BLOCK_TYPE::NONE; }

bool BlockCoverBase::IsHardCover() { return false; }

void BlockCoverBase::SetSortingOrder(int y) {
    originalSortingOrder = baseSortOrder + 2 * y;
    SetSpriteOrder(originalSortingOrder);
}

void BlockCoverBase::Break() {
    PangBlockCoverFX();
    engine::Pool& pool = IngameMapManager::ObjectPool();
    // Tested before the event, so a repeated break is not counted twice.
    if (!pool.IsSpawned(gameObject())) return;
    if (IngameMapManager* map = IngameMapManager::Instance()) map->onCoverBroken.Invoke(GetObstacle());
    pool.Despawn(gameObject());
}

int BlockCoverBase::GetSortingOrder() const { return idleSprite ? idleSprite->sortingOrder : 0; }

void BlockCoverBase::SetSpriteOrder(int order) {
    if (idleSprite) idleSprite->sortingOrder = order;
}

void BlockCoverBase::ShowSprite(bool show) {
    if (idleSprite) idleSprite->gameObject()->SetActive(show);
}

void BlockCoverBase::PlayBreakEffect() {
    if (!isNeedPangFX) return;
    isNeedPangFX = false;
    ShowSprite(false);
    if (IngameMapManager* map = IngameMapManager::Instance()) map->PangBlockCoverFX(GetObstacle(), col, row);
}
