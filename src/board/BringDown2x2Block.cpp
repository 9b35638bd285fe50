#include "board/BringDown2x2Block.h"

#include <utility>

#include "board/IngameMapManager.h"
#include "core/SoundCommon.h"
#include "session/IngameStateManager.h"

namespace {

constexpr double kStartDropSeconds = 0.1;
constexpr double kCollectStepSeconds = 0.1;
constexpr int kNoRow = -100;

} // namespace

void BringDown2x2Block::SetData(BLOCK_COLOR_TYPE /*color*/, int level) {
    obstacleType = OBSTACLE_BLOCK_TYPE::BRING_DOWN_2X2;
    colorType = BLOCK_COLOR_TYPE::NONE;
    SetQuarter(level);
    moveOneRow = false;
    row = kNoRow;
    // A pooled object may have been a quarter, or a collected anchor, last time.
    SetShown(fxBringDown, isBaseBlock);
    ShowIdleSprite(isBaseBlock);
    if (!isBaseBlock) return;
    animator = fxBringDown ? fxBringDown->GetComponent<engine::Animator>() : nullptr;
    SetFlag(animator, "BringDown3");
}

void BringDown2x2Block::SetXY(int x, int y) {
    if (row - y == 1) moveOneRow = true;
    col = x;
    row = y;
    originalSortingOrder = baseSortOrder + 2 * y;
    if (idleSprite) idleSprite->sortingOrder = originalSortingOrder;
    SetGroupOrder(fxBringDown, originalSortingOrder);
    LinkAnchor(x, y);
}

void BringDown2x2Block::SetBlockOrderUp() {
    if (isBaseBlock) SetGroupOrder(fxBringDown, originalSortingOrder - baseSortOrder + 1);
}

void BringDown2x2Block::SetBlockOrderOriginal() {
    if (isBaseBlock) SetGroupOrder(fxBringDown, originalSortingOrder);
}

void BringDown2x2Block::SetBlockState(BLOCK_STATE_TYPE type) {
    if (!isBaseBlock) return; // a quarter only holds its cell
    switch (type) {
    case BLOCK_STATE_TYPE::DROP:
        SetFlag(animator, "BringDown1");
        StartCoroutine(StartDrop());
        stateType = type;
        break;
    case BLOCK_STATE_TYPE::IDLE:
    case BLOCK_STATE_TYPE::COVER_PANG: stateType = type; break;
    default: break; // no pop, blast or item removes it
    }
}

void BringDown2x2Block::CancelCollectObstacle() {} // it took no hit

engine::Routine BringDown2x2Block::StartDrop() {
    co_await engine::WaitForSeconds(kStartDropSeconds);
    if (moveOneRow)
        moveOneRow = false;
    else
        SetFlag(animator, "BringDown2");
}

bool BringDown2x2Block::IsAtBottom() const { return !HasTileBelow(col, row) || !HasTileBelow(col + 1, row); }

void BringDown2x2Block::FixedUpdate() {
    if (!isBaseBlock || stateType != BLOCK_STATE_TYPE::DROP || moveOneRow) return;
    if (!StepBringDownFall(kColumnOffset, kRowOffset)) return;
    SetFlag(animator, "BringDown3");
    PlaySound(SoundCommon::INGAME_OBSTACLE_BRINGDOWN);
    stateType = BLOCK_STATE_TYPE::IDLE;
    if (IsAtBottom()) StartCoroutine(TryRowZeroPang());
}

engine::Routine BringDown2x2Block::TryRowZeroPang() {
    co_await engine::WaitForSeconds(kCollectStepSeconds);
    if (IngameStateManager* state = IngameStateManager::Instance()) state->TryCollectGoalEffect(this);
    SetShown(fxBringDown, false);
    co_await engine::WaitForSeconds(kCollectStepSeconds);
    IngameMapManager* map = IngameMapManager::Instance();
    if (!map || map->GetBlock(col, row) != this || stateType != BLOCK_STATE_TYPE::IDLE) {
        SetShown(fxBringDown, true);
        co_return;
    }
    stateType = BLOCK_STATE_TYPE::PANG;
    for (const auto& [dx, dy] : {std::pair{0, 1}, std::pair{1, 0}, std::pair{1, 1}})
        if (auto* quarter = dynamic_cast<BringDown2x2Block*>(map->GetBlock(col + dx, row + dy));
            quarter && quarter->GetObstacle() == OBSTACLE_BLOCK_TYPE::BRING_DOWN_2X2)
            quarter->stateType = BLOCK_STATE_TYPE::PANG;
    map->PangBlocks(false);
}
