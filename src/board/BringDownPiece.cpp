#include "board/BringDownPiece.h"

#include "board/IngameMapManager.h"
#include "core/GAME_STATIC_VARS.h"
#include "core/audio/SoundCommon.h"

namespace {

constexpr double kStartDropSeconds = 0.1;
constexpr double kCollectStepSeconds = 0.1;
// A stale row from the piece's last use must not read as a one-row move.
constexpr int kNoRow = -100;

} // namespace

void BringDownPiece::ResetBringDown(bool shown) {
    moveOneRow = false;
    row = kNoRow;
    SetShown(fxBringDown, shown); // hidden by the collection of its last use
    if (!shown) return;
    animator = fxBringDown ? fxBringDown->GetComponent<engine::Animator>() : nullptr;
    SetFlag(animator, "BringDown3");
}

void BringDownPiece::SetXY(int x, int y) {
    if (row - y == 1) moveOneRow = true;
    col = x;
    row = y;
    originalSortingOrder = baseSortOrder + 2 * y;
    if (idleSprite) idleSprite->sortingOrder = originalSortingOrder;
    SetGroupOrder(fxBringDown, originalSortingOrder);
}

void BringDownPiece::SetBlockOrderUp() {
    if (CarriesPiece()) SetGroupOrder(fxBringDown, originalSortingOrder - baseSortOrder + 1);
}

void BringDownPiece::SetBlockOrderOriginal() {
    if (CarriesPiece()) SetGroupOrder(fxBringDown, originalSortingOrder);
}

void BringDownPiece::SetBlockState(BLOCK_STATE_TYPE type) {
    if (!CarriesPiece()) return; // a quarter only holds its cell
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

void BringDownPiece::CancelCollectObstacle() {} // it took no hit

engine::Routine BringDownPiece::StartDrop() {
    co_await engine::WaitForSeconds(kStartDropSeconds);
    if (moveOneRow)
        moveOneRow = false; // the fall may begin: one step into the cell below
    else
        SetFlag(animator, "BringDown2");
}

bool BringDownPiece::IsAtBottom() const { return !HasTileBelow(col, row); }

void BringDownPiece::FixedUpdate() {
    if (!CarriesPiece() || stateType != BLOCK_STATE_TYPE::DROP || moveOneRow) return;
    if (!StepFall()) return;
    SetFlag(animator, "BringDown3");
    PlaySound(SoundCommon::INGAME_OBSTACLE_BRINGDOWN);
    stateType = BLOCK_STATE_TYPE::IDLE;
    if (IsAtBottom()) StartCoroutine(TryRowZeroPang());
}

void BringDownPiece::MarkCollected(IngameMapManager& /*map*/) { stateType = BLOCK_STATE_TYPE::PANG; }

engine::Routine BringDownPiece::TryRowZeroPang() {
    co_await engine::WaitForSeconds(kCollectStepSeconds);
    if (IngameMapManager* map = IngameMapManager::Instance()) map->onGoalEffect.Invoke(this);
    SetShown(fxBringDown, false);
    co_await engine::WaitForSeconds(kCollectStepSeconds);
    IngameMapManager* map = IngameMapManager::Instance();
    // Only a piece still resting in its cell is collected; one already taken is left alone.
    if (!map || map->GetBlock(col, row) != this || stateType != BLOCK_STATE_TYPE::IDLE) {
        SetShown(fxBringDown, true);
        co_return;
    }
    MarkCollected(*map);
    map->PangBlocks(false);
}

bool BringDownPiece::StepFall() {
    constexpr float kFallAcceleration = 0.02f;
    engine::Vector3& position = transform().localPosition;
    const float candidate = position.y - accel;
    // The row above the target: the piece lands one row early.
    const float stop = (GAME_STATIC_VARS::MAP_HEIGHT_GAP + static_cast<float>(row) + 1.f + rowOffset_) *
                       static_cast<float>(GAME_STATIC_VARS::BLOCK_DEFAULT_HEIGHT);
    const float reached = candidate * static_cast<float>(GAME_STATIC_VARS::MAP_SCALE) -
                          static_cast<float>(GAME_STATIC_VARS::MAP_ANCHOR);
    const float x = static_cast<float>(col) + columnOffset_;
    if (stop < reached) {
        accel += kFallAcceleration;
        position.x = IngameMapManager::CellPosition(x, static_cast<float>(row)).x;
        position.y = candidate;
        return false;
    }
    accel = 0.f;
    position = IngameMapManager::CellPosition(x, static_cast<float>(row) + rowOffset_);
    return true;
}

bool BringDownPiece::HasTileBelow(int x, int y) {
    const IngameMapManager* map = IngameMapManager::Instance();
    if (!map) return false;
    for (int r = y - 1; r >= 0; --r)
        if (map->IsTileExist(x, r)) return true;
    return false;
}
