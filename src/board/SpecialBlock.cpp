/*
 * Holds what the special blocks share: switching the hint, refusing taps, dressing effects and
 * delaying a step. The static helpers pass over a missing object, component or renderer, so a
 * template that lacks one needs no check at the call.
 */
#include "board/SpecialBlock.h"

#include <utility>

#include "board/GVSortingGroup.h"
#include "board/IngameMapManager.h"

void SpecialBlock::OnEnable() {
    BlockBase::OnEnable();
    RemoveHintFX();
}

void SpecialBlock::UpdateHintFX() { Show(fxHint, isActiveHint); }

void SpecialBlock::RemoveHintFX() {
    isActiveHint = false;
    Show(fxHint, false);
}

bool SpecialBlock::CanTakeTap() {
    if (HasHardCover() || doingFX || stateType != BLOCK_STATE_TYPE::IDLE) return false;
    // With no map there is nothing to ask about falling blocks, and the block's own tests decide
    // alone.
    const IngameMapManager* map = IngameMapManager::Instance();
    return !(map && map->isAnyDropState());
}

void SpecialBlock::Show(const engine::Ref<engine::GameObject>& object, bool show) {
    if (object) object->SetActive(show);
}

engine::Animator* SpecialBlock::ControllerOf(const engine::Ref<engine::GameObject>& fx) {
    return fx ? fx->GetComponent<engine::Animator>() : nullptr;
}

void SpecialBlock::SetFlag(const engine::Ref<engine::Animator>& controller, const char* flag) {
    if (controller) controller->SetBool(flag, true);
}

void SpecialBlock::SetSprite(engine::SpriteRenderer* renderer, SpriteTable table, std::string_view tableName,
                             int index) {
    if (!renderer) return;
    if (IngameImageManager* images = IngameImageManager::Instance())
        renderer->sprite = images->SpriteAt(images->*table, tableName, index);
}

void SpecialBlock::SetGroupOrder(const engine::Ref<engine::GameObject>& fx, int order) {
    GVSortingGroup* group = fx ? fx->GetComponent<GVSortingGroup>() : nullptr;
    if (!group) return;
    group->orderInLayer = order;
    group->Apply();
}

engine::RoutineHandle SpecialBlock::After(double seconds, std::function<void()> step) {
    return StartCoroutine(AfterRoutine(seconds, std::move(step)));
}

// Both parameters are taken by value so that the coroutine owns the step across the wait. After
// has returned by the time it runs, and a reference to its argument would dangle.
engine::Routine SpecialBlock::AfterRoutine(double seconds, std::function<void()> step) {
    co_await engine::WaitForSeconds(seconds);
    step();
}
