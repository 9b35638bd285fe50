#include "board/IngameMatchManager.h"

#include <cmath>
#include <string>

#include "board/BlockBase.h"
#include "board/BlockCoverBase.h"
#include "board/IngameMapManager.h"
#include "board/ObstacleBlock.h"
#include "core/AudioManager.h"
#include "core/GameGlobalData.h"
#include "core/SoundCommon.h"
#include "engine/Debug.h"
#include "session/IngameStateManager.h"

namespace {

using STATE = BLOCK_STATE_TYPE;

constexpr int kUFOCluster = 9;
constexpr int kTNTCluster = 7;
constexpr int kRocketCluster = 5;

BlockBase* BlockAt(int x, int y) {
    const IngameMapManager* map = IngameMapManager::Instance();
    return map ? map->GetBlock(x, y) : nullptr;
}

bool IsSpecial(BlockBase& bb) { return bb.GetSpecial() != SPECIAL_BLOCK_TYPE::NONE; }
bool IsObstacle(BlockBase& bb) { return bb.GetObstacle() != OBSTACLE_BLOCK_TYPE::NONE; }

// The four neighbours in the order every fill visits them: left, down, right, up.
constexpr int kNeighbourX[] = {-1, 0, 1, 0};
constexpr int kNeighbourY[] = {0, -1, 0, 1};

void PlayMatchSound() { AudioManager::PlayEffect(SoundCommon::INGAME_BLOCK_MATCH, false); }

} // namespace

// ---- the tap ----

bool IngameMatchManager::TryMatch(BlockBase* bb) {
    if (!bb) return false;
    const int x = bb->GetX();
    const int y = bb->GetY();
    const BLOCK_COLOR_TYPE color = bb->GetColor();
    tapHits.clear();
    const int count = CheckMatch(x, y, color);

    // A closed gate lets the cluster through to the next smaller special, and finally to a pop.
    const IngameStateManager* state = IngameStateManager::Instance();
    struct Gate {
        int size;
        bool open;
        int* questCounter;
    };
    const Gate gates[] = {
        {kUFOCluster, state && state->CanMakeUFO(), &GameGlobalData::quest_ufo_create},
        {kTNTCluster, state && state->CanMakeTNT(), &GameGlobalData::quest_tnt_create},
        {kRocketCluster, state && state->CanMakeRocket(), &GameGlobalData::quest_rocket_create},
    };
    for (const Gate& gate : gates) {
        if (count < gate.size || !gate.open) continue;
        PlayMatchSound();
        if (IngameMapManager* map = IngameMapManager::Instance()) map->MakeSpecialBlock(x, y, color, gate.size);
        ++*gate.questCounter;
        return true;
    }

    if (count >= 2) {
        const int popped = ChangeToPang(x, y, color);
        if (popped != count) engine::Debug::Log("ChangeToPang() not Matched!!");
        PlayMatchSound();
        if (IngameMapManager* map = IngameMapManager::Instance()) map->PangBlocks(true);
        return true;
    }

    ReturnToIdle(x, y);
    return false;
}

int IngameMatchManager::CheckMatch(int x, int y, BLOCK_COLOR_TYPE color) {
    BlockBase* bb = BlockAt(x, y);
    if (!bb) return 0;
    // A can is offered the colour by every cluster cell that touches it, whatever its state.
    if (bb->GetObstacle() == OBSTACLE_BLOCK_TYPE::CAN) {
        if (bb->TryCollectObstacle(color)) tapHits.emplace_back(bb);
        return 0;
    }
    if (bb->GetBlockState() != STATE::IDLE) return 0;
    if (bb->HasHardCover()) {
        if (bb->TryCollectHardCover(color)) tapHits.emplace_back(bb);
        return 0;
    }
    if (IsSpecial(*bb)) return 0;
    if (IsObstacle(*bb)) {
        if (bb->TryCollectObstacle(color)) tapHits.emplace_back(bb);
        return 0;
    }
    if (bb->GetColor() != color) return 0;

    bb->SetBlockState(STATE::GENERAL_COMBINE);
    int count = 1;
    for (int side = 0; side < 4; ++side) count += CheckMatch(x + kNeighbourX[side], y + kNeighbourY[side], color);
    return count;
}

int IngameMatchManager::ChangeToPang(int x, int y, BLOCK_COLOR_TYPE color) {
    BlockBase* bb = BlockAt(x, y);
    if (!bb || bb->GetBlockState() != STATE::GENERAL_COMBINE || IsSpecial(*bb) || bb->GetColor() != color) return 0;
    bb->SetBlockState(STATE::PANG);
    int count = 1;
    for (int side = 0; side < 4; ++side) count += ChangeToPang(x + kNeighbourX[side], y + kNeighbourY[side], color);
    return count;
}

void IngameMatchManager::ReturnToIdle(int x, int y) {
    // Only the hits this tap offered are taken back: a neighbour still falling, or holding a hit
    // of an earlier pass, keeps its state. A taken-back hit leaves no counter behind, so it never
    // peels a layer later.
    for (const engine::Ref<BlockBase>& hit : tapHits) {
        BlockBase* bb = hit.get();
        if (!bb || std::abs(bb->GetX() - x) + std::abs(bb->GetY() - y) != 1) continue;
        auto* obstacle = dynamic_cast<ObstacleBlock*>(bb);
        if (obstacle && bb->GetBlockState() != STATE::COVER_PANG)
            obstacle->CancelCollectObstacle();
        else
            bb->SetBlockState(STATE::IDLE);
    }
    tapHits.clear();
}

// ---- cluster sizes ----

int IngameMatchManager::GetMatchCount(int x, int y, BLOCK_COLOR_TYPE color, int id) {
    BlockBase* bb = BlockAt(x, y);
    if (!bb || bb->HasHardCover() || IsSpecial(*bb) || IsObstacle(*bb) || bb->GetColor() != color ||
        bb->GetBlockState() == STATE::DROP || bb->GetClusterCheckID() == id)
        return 0;
    bb->SetClusterCheckID(id);
    int count = 1;
    for (int side = 0; side < 4; ++side)
        count += GetMatchCount(x + kNeighbourX[side], y + kNeighbourY[side], color, id);
    return count;
}

bool IngameMatchManager::CheckConnectOtherGeneralBlock(int x, int y) {
    for (int side = 0; side < 4; ++side) {
        BlockBase* bb = BlockAt(x + kNeighbourX[side], y + kNeighbourY[side]);
        if (bb && !IsSpecial(*bb) && !IsObstacle(*bb) && !bb->HasHardCover()) return true;
    }
    return false;
}

void IngameMatchManager::TryNextObstaclePang(int x, int y, BLOCK_COLOR_TYPE color) {
    BlockBase* bb = BlockAt(x, y);
    if (!bb || bb->GetBlockState() != STATE::IDLE) return;
    if (bb->HasHardCover())
        bb->TryCollectHardCover(color);
    else if (IsObstacle(*bb))
        bb->TryCollectObstacle(color);
}

// ---- pending pangs ----

int IngameMatchManager::getRemainingPang() const {
    return lastSpecialCount > 0 ? lastSpecialCount : remainingPang + tntRemainingPang;
}

void IngameMatchManager::RemoveRemainingPang() {
    if (--remainingPang > 0) return;
    remainingPang = 0;
    if (tntRemainingPang != 0) return;
    if (IngameMapManager* map = IngameMapManager::Instance()) map->UpdateBlockImage(true);
}

void IngameMatchManager::RemoveTNTRemainingPang(double interval) { StartCoroutine(TryRemoveTNTRemainingPang(interval)); }

void IngameMatchManager::SetClusterCount(int id, int value) {
    if (id >= 0 && id < kCellCount) clusterCount[static_cast<std::size_t>(id)] = value;
}

int IngameMatchManager::GetClusterCount(int id) const {
    return id >= 0 && id < kCellCount ? clusterCount[static_cast<std::size_t>(id)] : 0;
}

// ---- timed routines ----

engine::Routine IngameMatchManager::TryRemoveTNTRemainingPang(double interval) {
    co_await engine::WaitForSeconds(interval);
    if (tntRemainingPang > 0) --tntRemainingPang;
}

engine::Routine IngameMatchManager::TryPang(double interval, bool isUFO) {
    if (IngameStateManager* state = IngameStateManager::Instance()) state->TouchLock(true);
    ++remainingPang;
    co_await engine::WaitForSeconds(interval);
    if (!isUFOFinalTime || isUFO)
        if (IngameMapManager* map = IngameMapManager::Instance()) map->PangBlocks(false);
    RemoveRemainingPang();
    if (getRemainingPang() <= 0) {
        remainingPang = 0;
        if (IngameStateManager* state = IngameStateManager::Instance()) state->TouchLock(false);
    }
}

engine::Routine IngameMatchManager::TryNextCombo(engine::Ref<BlockBase> block, double interval) {
    ++remainingPang;
    co_await engine::WaitForSeconds(interval);
    const IngameStateManager* state = IngameStateManager::Instance();
    // The special fires itself only if it is still READY_TO_PANG.
    if (block && !(state && state->IsSkipFinale())) block->PangCombo();
    RemoveRemainingPang();
}

engine::Routine IngameMatchManager::PlayPangFX(engine::Ref<BlockBase> block, double interval) {
    engine::Ref<BlockCoverBase> cover;
    if (block)
        if (const IngameMapManager* map = IngameMapManager::Instance())
            cover = map->GetBlockCover(block->GetX(), block->GetY());
    co_await engine::WaitForSeconds(std::abs(interval));
    if (cover && cover->IsHardCover()) {
        cover->Break();
        co_return;
    }
    if (!block) co_return;
    block->PangFX();
    if (cover && !IsObstacle(*block)) cover->Break();
}

engine::Routine IngameMatchManager::TryGenericPangSound(double interval) {
    co_await engine::WaitForSeconds(interval);
    PlayMatchSound();
}

engine::Routine IngameMatchManager::DecreaseSpecialCount(double interval) {
    co_await engine::WaitForSeconds(interval);
    if (lastSpecialCount <= 0) co_return;
    --lastSpecialCount;
    engine::Debug::Log("lastspecialcount:" + std::to_string(lastSpecialCount));
}
