/*
 * Carries out the default life of a board piece: taking a cell, falling into it, shaking on a
 * failed tap, flying into a combine and going back to the pool. stateType links these steps:
 * FixedUpdate moves a block only while it is in DROP, and the combine paths go from ALL_COMBINE to
 * PANG_WITHOUT_SCORE. Positions come from the stored column and row through IngameMapManager, so
 * SetXY has to run before a fall, a cover lookup or a shuffle move relies on the cell.
 */
#include "board/BlockBase.h"

#include <utility>

#include "board/BlockCoverBase.h"
#include "board/IngameMapManager.h"
#include "core/GAME_STATIC_VARS.h"
#include "engine/GameObject.h"

namespace {

constexpr float kFallAcceleration = 0.02f; // board units per physics step, per step
constexpr double kCombineSeconds = 0.1;
constexpr float kShuffleStepBack = 0.3f;
constexpr float kShuffleBackSeconds = 0.2f;
constexpr float kShuffleMoveSeconds = 0.4f;

// The failed-tap shake: key angles and the time to reach each.
constexpr struct {
    float angle;
    // The outer keys turn 10 degrees in 0.03 s and the inner ones 20 degrees in 0.06 s, so the
    // speed stays even. The shake lasts 0.24 s and ends upright.
    float seconds;
} kTouchFailKeys[] = {{-10.f, 0.03f}, {10.f, 0.06f}, {-10.f, 0.06f}, {10.f, 0.06f}, {0.f, 0.03f}};

} // namespace

void BlockBase::OnEnable() {
    // A block despawned mid-fall or mid-shake must not bring that into its next use; a copy
    // that flies to a goal never enters a tile, so nothing else would stop its fall.
    stateType = BLOCK_STATE_TYPE::IDLE;
    accel = 0.f;
    clusterCheckID = -1;
    transform().localRotationZ = 0.f;
}

void BlockBase::SetXY(int x, int y) {
    col = x;
    row = y;
    originalSortingOrder = baseSortOrder + 2 * y;
    if (idleSprite) idleSprite->sortingOrder = originalSortingOrder;
}

void BlockBase::SetBlockOrderUp() {
    // Taking baseSortOrder off again leaves 2 * row + 1: row 3 goes from -28 to 7. Row 0 gets 1,
    // which is still above the normal order of row 17, 0.
    if (idleSprite) idleSprite->sortingOrder = originalSortingOrder - baseSortOrder + 1;
}

void BlockBase::SetBlockOrderOriginal() {
    if (idleSprite) idleSprite->sortingOrder = originalSortingOrder;
}

void BlockBase::SetData(BLOCK_COLOR_TYPE /*color*/, int /*level*/) {}

void BlockBase::SetBlockState(BLOCK_STATE_TYPE type) { stateType = type; }

bool BlockBase::ClickBlock() {
    PlayTouchFail();
    return false;
}

void BlockBase::PangCombo() {}

bool BlockBase::TryCollectObstacle(BLOCK_COLOR_TYPE /*color*/) { return true; }

void BlockBase::ChangeClusterImage(int /*count*/) {}

bool BlockBase::isNeedClusterColorSet() { return false; }

void BlockBase::ShowAnimAfterDrop() {}

bool BlockBase::CanDropableType() { return true; }

// The cover is looked up by cell at each call, not kept in the block; with no map or no cover the
// answer is false.
bool BlockBase::HasHardCover() {
    const IngameMapManager* map = IngameMapManager::Instance();
    BlockCoverBase* cover = map ? map->GetBlockCover(col, row) : nullptr;
    return cover && cover->IsHardCover();
}

bool BlockBase::TryCollectHardCover(BLOCK_COLOR_TYPE /*color*/) {
    if (!HasHardCover()) return false;
    SetBlockState(BLOCK_STATE_TYPE::COVER_PANG);
    return true;
}

bool BlockBase::TryCoverPang() {
    const IngameMapManager* map = IngameMapManager::Instance();
    BlockCoverBase* cover = map ? map->GetBlockCover(col, row) : nullptr;
    if (!cover) return false;
    // The state is reset before the cover plays its break; without a cover the method returns
    // earlier and leaves the state alone.
    SetBlockState(BLOCK_STATE_TYPE::IDLE);
    cover->PangBlockCoverFX();
    return true;
}

void BlockBase::Pang() {
    engine::Pool& pool = IngameMapManager::ObjectPool();
    if (pool.IsSpawned(gameObject())) pool.Despawn(gameObject());
}

void BlockBase::PangFX() {}

void BlockBase::CombineCenter(std::function<void()> onComplete) {
    StartCoroutine(CombineCenterRoutine(std::move(onComplete)));
}

engine::Routine BlockBase::CombineCenterRoutine(std::function<void()> onComplete) {
    SetBlockState(BLOCK_STATE_TYPE::ALL_COMBINE);
    co_await engine::WaitForSeconds(kCombineSeconds);
    SetBlockState(BLOCK_STATE_TYPE::PANG_WITHOUT_SCORE);
    ShowIdleSprite(false);
    // Runs last, so the callback finds the block already hidden and in PANG_WITHOUT_SCORE.
    if (onComplete) onComplete();
}

void BlockBase::CombineBlocks(int x, int y, bool /*ufoRemove*/) { FlyToCombine(x, y, true, nullptr); }

void BlockBase::FlyToCombine(int x, int y, bool setStates, std::function<void()> atEnd) {
    if (setStates) SetBlockState(BLOCK_STATE_TYPE::ALL_COMBINE);
    engine::Ref<BlockBase> self(this);
    engine::tween::DOLocalMove(transform(), IngameMapManager::CellPosition(x, y), static_cast<float>(kCombineSeconds))
        .SetTarget(gameObject())
        .OnComplete([self, setStates, atEnd = std::move(atEnd)] {
            // The block may be gone by the time the flight ends; then neither the state nor atEnd
            // is touched.
            if (!self) return;
            if (setStates) self->SetBlockState(BLOCK_STATE_TYPE::PANG_WITHOUT_SCORE);
            if (atEnd) atEnd();
        });
}

int BlockBase::GetSortingOrder() const { return idleSprite ? idleSprite->sortingOrder : 0; }

void BlockBase::SetPrevXY(int x, int y) {
    prev_col = static_cast<float>(x);
    prev_row = static_cast<float>(y);
}

// Changes prev_col and prev_row, so SetPrevXY must come before each move. From column 2 to column
// 5 the block first backs to 1.7, then slides to 5. An axis that does not change takes the minus
// branch: row 4 dips to 3.7 and returns.
void BlockBase::UpdatePositionByColRow() {
    // A step back, away from the new cell, before the move to it.
    prev_col += prev_col > static_cast<float>(col) ? kShuffleStepBack : -kShuffleStepBack;
    prev_row += prev_row > static_cast<float>(row) ? kShuffleStepBack : -kShuffleStepBack;
    engine::Sequence move = engine::Sequence::Create();
    move.Append(engine::tween::DOLocalMove(transform(), IngameMapManager::CellPosition(prev_col, prev_row),
                                           kShuffleBackSeconds))
        .Append(engine::tween::DOLocalMove(
            transform(), IngameMapManager::CellPosition(col, row),
            kShuffleMoveSeconds))
        .SetTarget(gameObject());
}

void BlockBase::FixedUpdate() { Fall(); }

void BlockBase::Fall() {
    // StepFall runs only in DROP, because the state is tested first. IDLE is set before
    // ShowAnimAfterDrop, so an override sees a landed block.
    if (stateType != BLOCK_STATE_TYPE::DROP || !StepFall()) return;
    SetBlockState(BLOCK_STATE_TYPE::IDLE);
    ShowAnimAfterDrop();
}

bool BlockBase::StepFall() {
    engine::Vector3& position = transform().localPosition;
    const float candidate = position.y - accel;
    const float target = (GAME_STATIC_VARS::MAP_HEIGHT_GAP + static_cast<float>(row)) *
                         static_cast<float>(GAME_STATIC_VARS::BLOCK_DEFAULT_HEIGHT);
    // The candidate height is scaled and shifted by the anchor before it is compared with the
    // target row; reaching the target exactly counts as landing.
    const float reached = candidate * static_cast<float>(GAME_STATIC_VARS::MAP_SCALE) -
                          static_cast<float>(GAME_STATIC_VARS::MAP_ANCHOR);
    if (target < reached) {
        position.y = candidate;
        position.x = IngameMapManager::CellPosition(col, row).x;
        // Speed grows after the move, so a fall from rest moves 0, 0.02, 0.04, then 0.06 units:
        // 0.12 after four steps.
        accel += kFallAcceleration;
        return false;
    }
    accel = 0.f;
    // Snapping to the cell removes any overshoot of the last step.
    position = IngameMapManager::CellPosition(col, row);
    return true;
}

void BlockBase::PlayTouchFail() {
    if (touchFailSequence.IsActive()) {
        touchFailSequence.Restart();
        return;
    }
    touchFailSequence = engine::Sequence::Create();
    for (const auto& key : kTouchFailKeys)
        touchFailSequence.Append(engine::tween::DOLocalRotate(transform(), key.angle, key.seconds));
    // Auto-kill is off so that the finished sequence stays active and the next failed tap can
    // restart it.
    touchFailSequence.SetAutoKill(false).SetTarget(gameObject());
}

void BlockBase::ShowIdleSprite(bool show) {
    if (idleSprite) idleSprite->gameObject()->SetActive(show);
}
