/*
 * Shared groundwork for pieces that are hit rather than matched: default hit handling that never
 * gives the piece up, and helpers for pictures, effects, sorting and pooling. Subclasses override
 * the hit methods and call the helpers from their own overrides.
 */
#include "board/ObstacleBlock.h"

#include "board/GVSortingGroup.h"
#include "board/IngameMapManager.h"
#include "core/audio/AudioManager.h"

bool ObstacleBlock::TryObstaclePang() { return false; }

// SetBlockState is virtual, so a subclass that drops its pending hit on IDLE does so here too.
void ObstacleBlock::CancelCollectObstacle() { SetBlockState(BLOCK_STATE_TYPE::IDLE); }

void ObstacleBlock::SetIdleImage(SpriteTable table, std::string_view tableName, int index) {
    if (!idleSprite) return;
    if (IngameImageManager* images = IngameImageManager::Instance())
        idleSprite->sprite = images->SpriteAt(images->*table, tableName, index);
}

void ObstacleBlock::ReturnToPoolAfter(float seconds) {
    engine::Pool& pool = IngameMapManager::ObjectPool();
    // An object already back in the pool is left alone, so a late call queues no second despawn.
    if (pool.IsSpawned(gameObject())) pool.Despawn(gameObject(), seconds);
}

void ObstacleBlock::SetShown(const engine::Ref<engine::GameObject>& object, bool show) {
    if (object) object->SetActive(show);
}

void ObstacleBlock::SetFlag(const engine::Ref<engine::Animator>& animator, const std::string& flag) {
    if (animator) animator->SetBool(flag, true);
}

void ObstacleBlock::SetGroupOrder(const engine::Ref<engine::GameObject>& fx, int order) {
    GVSortingGroup* group = fx ? fx->GetComponent<GVSortingGroup>() : nullptr;
    if (!group) return;
    group->orderInLayer = order;
    group->Apply();
}

void ObstacleBlock::PlaySound(std::string_view soundId) { AudioManager::PlayEffect(soundId, false); }

// ---- the 2×2 pieces ----

BlockBase* ObstacleBlock::BlockAt(int x, int y) {
    const IngameMapManager* map = IngameMapManager::Instance();
    return map ? map->GetBlock(x, y) : nullptr;
}
