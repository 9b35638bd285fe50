#include "board/ObstacleBlock.h"

#include "board/IngameMapManager.h"
#include "core/AudioManager.h"
#include "core/GAME_STATIC_VARS.h"
#include "session/GVSortingGroup.h"

bool ObstacleBlock::TryObstaclePang() { return false; }

void ObstacleBlock::CancelCollectObstacle() { SetBlockState(BLOCK_STATE_TYPE::IDLE); }

void ObstacleBlock::SetIdleImage(SpriteTable table, std::string_view tableName, int index) {
    if (!idleSprite) return;
    if (IngameImageManager* images = IngameImageManager::Instance())
        idleSprite->sprite = images->SpriteAt(images->*table, tableName, index);
}

void ObstacleBlock::ReturnToPoolAfter(float seconds) {
    engine::Pool& pool = IngameMapManager::ObjectPool();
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

// ---- the bring-down pieces' own fall ----

bool ObstacleBlock::StepBringDownFall(float columnOffset, float rowOffset) {
    constexpr float kFallAcceleration = 0.02f;
    engine::Vector3& position = transform().localPosition;
    const float candidate = position.y - accel;
    // The row above the target: the piece lands one row early.
    const float stop = (GAME_STATIC_VARS::MAP_HEIGHT_GAP + static_cast<float>(row) + 1.f + rowOffset) *
                       static_cast<float>(GAME_STATIC_VARS::BLOCK_DEFAULT_HEIGHT);
    const float reached = candidate * static_cast<float>(GAME_STATIC_VARS::MAP_SCALE) -
                          static_cast<float>(GAME_STATIC_VARS::MAP_ANCHOR);
    const float x = static_cast<float>(col) + columnOffset;
    if (stop < reached) {
        accel += kFallAcceleration;
        position.x = IngameMapManager::CellPosition(x, static_cast<float>(row)).x;
        position.y = candidate;
        return false;
    }
    accel = 0.f;
    position = IngameMapManager::CellPosition(x, static_cast<float>(row) + rowOffset);
    return true;
}

bool ObstacleBlock::HasTileBelow(int x, int y) {
    const IngameMapManager* map = IngameMapManager::Instance();
    if (!map) return false;
    for (int r = y - 1; r >= 0; --r)
        if (map->IsTileExist(x, r)) return true;
    return false;
}
