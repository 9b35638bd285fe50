#include "board/BringDownBlock.h"

#include "board/IngameMapManager.h"
#include "core/SoundCommon.h"
#include "session/IngameStateManager.h"

namespace {

constexpr double kStartDropSeconds = 0.1;
constexpr double kCollectStepSeconds = 0.1;
// A stale row from the piece's last use must not read as a one-row move.
constexpr int kNoRow = -100;

} // namespace

void BringDownBlock::SetData(BLOCK_COLOR_TYPE /*color*/, int /*level*/) {
    obstacleType = OBSTACLE_BLOCK_TYPE::BRING_DOWN;
    colorType = BLOCK_COLOR_TYPE::NONE;
    animator = fxBringDown ? fxBringDown->GetComponent<engine::Animator>() : nullptr;
    moveOneRow = false;
    row = kNoRow;
    SetShown(fxBringDown, true); // hidden by the collection of its last use
    SetFlag(animator, "BringDown3");
}

void BringDownBlock::SetXY(int x, int y) {
    if (row - y == 1) moveOneRow = true;
    col = x;
    row = y;
    originalSortingOrder = baseSortOrder + 2 * y;
    if (idleSprite) idleSprite->sortingOrder = originalSortingOrder;
    SetGroupOrder(fxBringDown, originalSortingOrder);
}

void BringDownBlock::SetBlockOrderUp() { SetGroupOrder(fxBringDown, originalSortingOrder - baseSortOrder + 1); }

void BringDownBlock::SetBlockOrderOriginal() { SetGroupOrder(fxBringDown, originalSortingOrder); }

void BringDownBlock::SetBlockState(BLOCK_STATE_TYPE type) {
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

void BringDownBlock::CancelCollectObstacle() {} // it took no hit

engine::Routine BringDownBlock::StartDrop() {
    co_await engine::WaitForSeconds(kStartDropSeconds);
    if (moveOneRow)
        moveOneRow = false; // the fall may begin: one step into the cell below
    else
        SetFlag(animator, "BringDown2");
}

void BringDownBlock::FixedUpdate() {
    if (stateType != BLOCK_STATE_TYPE::DROP || moveOneRow) return;
    if (!StepBringDownFall(0.f, 0.f)) return;
    SetFlag(animator, "BringDown3");
    PlaySound(SoundCommon::INGAME_OBSTACLE_BRINGDOWN);
    stateType = BLOCK_STATE_TYPE::IDLE;
    if (!HasTileBelow(col, row)) StartCoroutine(TryRowZeroPang());
}

void BringDownBlock::CheckPangAfterCoverPang() {
    if (!HasTileBelow(col, row)) StartCoroutine(TryRowZeroPang());
}

engine::Routine BringDownBlock::TryRowZeroPang() {
    co_await engine::WaitForSeconds(kCollectStepSeconds);
    if (IngameStateManager* state = IngameStateManager::Instance()) state->TryCollectGoalEffect(this);
    SetShown(fxBringDown, false);
    co_await engine::WaitForSeconds(kCollectStepSeconds);
    IngameMapManager* map = IngameMapManager::Instance();
    // Only a piece still resting in its cell is collected; one already taken is left alone.
    if (!map || map->GetBlock(col, row) != this || stateType != BLOCK_STATE_TYPE::IDLE) {
        SetShown(fxBringDown, true);
        co_return;
    }
    stateType = BLOCK_STATE_TYPE::PANG;
    map->PangBlocks(false);
}
