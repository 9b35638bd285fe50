#include "board/JellyBlock.h"

#include <algorithm>

#include "board/IngameMapManager.h"
#include "board/TileBase.h"
#include "core/audio/SoundCommon.h"
#include "engine/GameObject.h"

namespace {

constexpr const char* kReachFlags[] = {"JellyLeft", "JellyRight", "JellyUp", "JellyDown"};
// The reach draws above or below its neighbours by the side it reaches to.
constexpr int kReachOrderOffset[] = {1, 1, 3, -1};

// The neighbours as IngameMapManager::IsNextJelly numbers them: right, left, below, above.
constexpr int kSideX[] = {1, -1, 0, 0};
constexpr int kSideY[] = {0, 0, -1, 1};

int RateNeighbour(const IngameMapManager& map, int x, int y) {
    const TileBase* tile = map.GetTile(x, y);
    if (!tile) return -1; // a hole or off the board
    BlockBase* bb = tile->GetBlock();
    if (!bb) return 2;
    if (bb->HasHardCover()) return -1;
    if (bb->GetObstacle() != OBSTACLE_BLOCK_TYPE::NONE) return -1;
    return bb->GetSpecial() == SPECIAL_BLOCK_TYPE::NONE ? 1 : 0;
}

} // namespace

void JellyBlock::SetData(BLOCK_COLOR_TYPE /*color*/, int level) {
    obstacleType = OBSTACLE_BLOCK_TYPE::JELLY;
    colorType = BLOCK_COLOR_TYPE::NONE;
    specialType = SPECIAL_BLOCK_TYPE::NONE;
    // A pooled jelly must not bring a hit or a grow-in of its last use into this one.
    needPangFX = false;
    replacedBlock = nullptr;
    animator = fxJelly ? fxJelly->GetComponent<engine::Animator>() : nullptr;
    if (animator)
        for (const char* flag : kReachFlags) animator->SetBool(flag, false);
    SetShown(fxJelly, false);
    ShowIdleSprite(level == 0);
}

bool JellyBlock::CanDropableType() { return false; }

bool JellyBlock::TryCollectObstacle(BLOCK_COLOR_TYPE /*color*/) {
    SetBlockState(BLOCK_STATE_TYPE::OBSTACLE_PANG);
    needPangFX = true;
    return true;
}

bool JellyBlock::TryObstaclePang() {
    PangFX();
    SetBlockState(BLOCK_STATE_TYPE::PANG);
    return true;
}

void JellyBlock::CancelCollectObstacle() {
    needPangFX = false;
    SetBlockState(BLOCK_STATE_TYPE::IDLE);
}

void JellyBlock::PangFX() {
    if (!needPangFX) return;
    needPangFX = false;
    ShowIdleSprite(false);
    if (IngameMapManager* map = IngameMapManager::Instance()) map->PangJellyBlockFX(col, row);
}

void JellyBlock::Pang() { ReturnToPoolAfter(kReturnSeconds); }

int JellyBlock::CheckNextBlock() {
    if (HasHardCover()) return -1;
    const IngameMapManager* map = IngameMapManager::Instance();
    if (!map) return -1;
    // Left, right, below, above; only the best rating counts.
    const int rates[] = {RateNeighbour(*map, col - 1, row), RateNeighbour(*map, col + 1, row),
                         RateNeighbour(*map, col, row - 1), RateNeighbour(*map, col, row + 1)};
    return *std::max_element(std::begin(rates), std::end(rates));
}

void JellyBlock::Increase(BlockBase* prevbb) {
    IngameMapManager* map = IngameMapManager::Instance();
    replacedBlock = prevbb;
    bool sourceReaches = false;
    if (map) {
        const int d = map->IsNextJelly(col, row);
        if (d >= 0 && d < 4) {
            auto* source = dynamic_cast<JellyBlock*>(map->GetBlock(col + kSideX[d], row + kSideY[d]));
            if (source && source != this) {
                source->ShowIncreaseFX(d);
                sourceReaches = true;
            }
        }
    }
    StartCoroutine(IncreaseRoutine(sourceReaches));
}

engine::Routine JellyBlock::IncreaseRoutine(bool sourceReaches) {
    co_await engine::WaitForSeconds(kIncreaseSeconds);
    engine::Pool& pool = IngameMapManager::ObjectPool();
    if (BlockBase* old = replacedBlock.get(); old && pool.IsSpawned(old->gameObject())) pool.Despawn(old->gameObject());
    replacedBlock = nullptr;
    ShowIdleSprite(true);
    transform().localPosition = IngameMapManager::CellPosition(col, row);
    // The source's reach clears the board's effect flag; with no source to reach (a jelly put
    // down by hand), nothing else would, and taps would stay refused.
    if (!sourceReaches)
        if (IngameMapManager* map = IngameMapManager::Instance()) map->SetJellyFxTime(false);
}

void JellyBlock::ShowIncreaseFX(int direction) {
    SetShown(fxJelly, true);
    PlaySound(SoundCommon::INGAME_OBSTACLE_JELLY_ADD);
    if (direction >= 0 && direction < 4) {
        const auto side = static_cast<std::size_t>(direction);
        SetGroupOrder(fxJelly, baseSortOrder + 2 * row + kReachOrderOffset[side]);
        SetFlag(animator, kReachFlags[side]);
    }
    StartCoroutine(HideIncreaseFX());
}

engine::Routine JellyBlock::HideIncreaseFX() {
    co_await engine::WaitForSeconds(kIncreaseSeconds);
    SetShown(fxJelly, false);
    if (IngameMapManager* map = IngameMapManager::Instance()) map->SetJellyFxTime(false);
}

void JellyBlock::OnDisable() {
    // The grow-in stopped with this jelly (the board was cleared under it): the block it was
    // replacing is in no cell, so nobody else would take it back.
    BlockBase* old = replacedBlock.get();
    replacedBlock = nullptr;
    if (!old) return;
    engine::Pool& pool = IngameMapManager::ObjectPool();
    if (pool.IsSpawned(old->gameObject())) pool.Despawn(old->gameObject());
}
