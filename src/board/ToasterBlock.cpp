/*
 * Turns hits on a fixed obstacle into toasts that fly to the goal. TryCollectObstacle notes a hit
 * in needPang, TryObstaclePang passes it to PangFX, and ToastRoutine runs the animation, the
 * flight and the goal count. needPangFX is the lock between them: PangFX clears it, and the
 * routine sets it again once the toast has left.
 */
#include "board/ToasterBlock.h"

#include "board/IngameMapManager.h"
#include "core/audio/SoundCommon.h"
#include "engine/Tween.h"

namespace {

// The goal counts 0.81 + 0.7 = 1.51 s after the shot.
constexpr double kToastLeavesSeconds = 0.81;
constexpr double kToastFlightSeconds = 0.7;

// Takes the caller's reference itself and clears it, so a second call does nothing; an object the
// pool already has back is not despawned again.
void GiveBack(engine::Ref<engine::GameObject>& object) {
    engine::Pool& pool = IngameMapManager::ObjectPool();
    if (object && pool.IsSpawned(object.get())) pool.Despawn(object.get());
    object = nullptr;
}

} // namespace

void ToasterBlock::SetData(BLOCK_COLOR_TYPE /*color*/, int /*level*/) {
    obstacleType = OBSTACLE_BLOCK_TYPE::TOASTER;
    // A pooled toaster comes back ready for a hit, whatever its last toast was doing.
    needPangFX = true;
    needPang = false;
    ShowIdleSprite(true);
}

void ToasterBlock::SetBlockState(BLOCK_STATE_TYPE type) {
    // Other states are ignored, so the DROP that TileBase::SetNewBlock asks for leaves the toaster
    // as it was.
    if (type == BLOCK_STATE_TYPE::IDLE || type == BLOCK_STATE_TYPE::OBSTACLE_PANG) stateType = type;
}

bool ToasterBlock::TryCollectObstacle(BLOCK_COLOR_TYPE /*color*/) {
    if (!needPangFX) return false; // a toast is in flight
    SetBlockState(BLOCK_STATE_TYPE::OBSTACLE_PANG);
    needPang = true;
    return true;
}

bool ToasterBlock::CanDropableType() { return false; }

bool ToasterBlock::TryObstaclePang() {
    if (needPangFX && needPang) PangFX();
    SetBlockState(BLOCK_STATE_TYPE::IDLE);
    return true; // collected, and it stays in its cell
}

void ToasterBlock::CancelCollectObstacle() {
    // needPangFX is left alone: dropping a hit does not unlock a toaster whose toast has yet to
    // leave.
    needPang = false;
    SetBlockState(BLOCK_STATE_TYPE::IDLE);
}

void ToasterBlock::PangFX() {
    const IngameMapManager* board = IngameMapManager::Instance();
    // Leaves before the lock is touched, which is why hits go on being accepted in the finale.
    if (board && board->rules.inFinale) return;
    if (!needPangFX) return;
    needPangFX = false;
    StartCoroutine(ToastRoutine());
}

engine::Routine ToasterBlock::ToastRoutine() {
    GiveBack(toast);
    toast = IngameMapManager::ObjectPool().Spawn("FX_Toaster", gameObject());
    engine::Animator* toastController = toast ? toast->GetComponentInChildren<engine::Animator>(true) : nullptr;
    if (toast) toast->transform().localPosition = engine::Vector3{};
    if (toastController) toastController->SetBool("Toaster1", true);
    ShowIdleSprite(false);
    PlaySound(SoundCommon::INGAME_OBSTACLE_TOAST);
    co_await engine::WaitForSeconds(kToastLeavesSeconds);

    needPangFX = true;
    // TryObstaclePang does not clear the hit. Left set, it would make the next pang pass shoot a
    // toast without a new hit.
    needPang = false;
    ShowIdleSprite(true);
    if (toast)
        if (auto* controller = toast->GetComponentInChildren<engine::Animator>(true)) controller->SetBool("Toaster2", true);
    // The toast dips down to its goal icon; it counts once it lands.
    IngameMapManager* map = IngameMapManager::Instance();
    const int slot = map ? map->rules.toasterGoalIndex : 0;
    if (toast && map) {
        const engine::Vector2 goal = map->rules.toasterGoalPosition;
        // The landing point lies 1.4 below the goal position: a goal at y = 5 gives 3.6.
        const engine::Vector3 target{goal.x, goal.y - 1.4f, toast->transform().position().z};
        engine::tween::DOJump(toast->transform(), target, -2.0f, 1, static_cast<float>(kToastFlightSeconds));
    }
    co_await engine::WaitForSeconds(kToastFlightSeconds);
    // The board is looked up again, as it may have gone during the flight.
    if (IngameMapManager* landed = IngameMapManager::Instance()) landed->onGoalCount.Invoke(slot);
    GiveBack(toast);
}

void ToasterBlock::OnDisable() { GiveBack(toast); }
