#include "session/IngameTouchManager.h"

#include "board/IngameMapManager.h"
#include "board/IngameMatchManager.h"
#include "board/TileBase.h"
#include "engine/Camera.h"
#include "engine/EventSystem.h"
#include "engine/Input.h"
#include "engine/Physics2D.h"
#include "session/IngameStateManager.h"
#include "session/IngameTutorialManager.h"
#include "session/ItemUsePopup.h"

using GAME_STATE = IngameStateManager::GAME_STATE;

void IngameTouchManager::Update() {
    if (engine::Input::GetMouseButtonDown(0)) {
        MouseDownCheck();
    } else if (engine::Input::GetMouseButtonUp(0)) {
        CastRay();
    }
}

engine::Ticks IngameTouchManager::Now() { return engine::Engine::Current().clock().Monotonic(); }

bool IngameTouchManager::IsPointerOverUIObject() { return engine::EventSystem::IsPointerOverUI(); }

TileBase* IngameTouchManager::RayCastTile() {
    const engine::Camera* camera = engine::Camera::main();
    if (!camera) return nullptr;
    const engine::Vector3 pointer = engine::Input::mousePosition();
    const engine::Vector3 world = camera->ScreenToWorldPoint({pointer.x, pointer.y, 0.f});
    const engine::RaycastHit2D hit = engine::Physics2D::Raycast({world.x, world.y});
    if (!hit) return nullptr;
    return hit.collider->gameObject()->GetComponentInParent<TileBase>();
}

void IngameTouchManager::MouseDownCheck() {
    const IngameStateManager* state = IngameStateManager::Instance();
    const bool itemSelected = state && state->GetSelectedItem() != ITEM_TYPE::NONE;
    if (!itemSelected && IsPointerOverUIObject()) return;
    const TileBase* tile = RayCastTile();
    if (!tile) return; // a miss keeps the previous press
    lastX = tile->GetX();
    lastY = tile->GetY();
    startTick = Now();
}

void IngameTouchManager::CastRay() {
    IngameStateManager* state = IngameStateManager::Instance();
    IngameTutorialManager* tutorial = IngameTutorialManager::Instance();
    if (!state) return;
    const auto tutorialRuns = [tutorial] { return tutorial && tutorial->IsTutorialState(); };
    const auto itemSelected = [state] { return state->GetSelectedItem() != ITEM_TYPE::NONE; };

    // 1. A tap-anywhere tutorial step takes any release; otherwise the interface keeps its own.
    if (tutorialRuns()) {
        if (tutorial->IsAnyTouchState()) {
            tutorial->ShowNextTutorial();
            return;
        }
    } else if (!itemSelected() && IsPointerOverUIObject()) {
        return;
    }

    // 2. A tap during the finale skips it; the state is then past FINALE and the gates stop.
    if (state->GetGameState() == GAME_STATE::FINALE) state->SkipFinale();

    // 3. The board takes taps only while it is at rest and moves are left.
    const IngameMatchManager* match = IngameMatchManager::Instance();
    const IngameMapManager* map = IngameMapManager::Instance();
    const bool open = (state->GetGameState() == GAME_STATE::PLAY || tutorialRuns()) &&
                      !(match && match->getRemainingPang() > 0) && state->GetMoveCount() != 0 &&
                      !(map && map->IsJellyIncreaseFX()) && !(map && map->IsSettingStartItem);
    if (!open) return;

    // 4. and 5.
    TileBase* tile = RayCastTile();
    if (isLock) return;

    // 6. The tap itself.
    if (tile) {
        const bool otherCell = tile->GetX() != lastX || tile->GetY() != lastY;
        const bool pressedOnBoard = lastX >= 0; // before any press on the board, every release counts
        if (otherCell && pressedOnBoard && Now() - startTick < kCrossCellTicks) return;
        if (tile->TryMove()) {
            state->Move();
            if (tutorialRuns()) tutorial->ShowNextTutorial();
            return;
        }
    }

    // 7. A release over the interface gives up the selected item.
    if (itemSelected() && IsPointerOverUIObject()) {
        ItemUsePopup* panel = ItemUsePopup::Instance();
        if (panel && panel->IsOpen() && panel->CanClose() && !tutorialRuns()) panel->CancelItem();
    }
}
