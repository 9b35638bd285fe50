#pragma once
// Base of the blocks that big clusters leave behind: the rocket, the TNT and the UFO. A
// special joins no cluster and acts when it is tapped or a blast reaches it; what a blast
// removes belongs to the match manager. This base adds the combination hint, the tap's
// refusals shared by all three and the TNT-with-rocket effect that two of them override.
#include <functional>
#include <string_view>

#include "board/BlockBase.h"
#include "board/IngameImageManager.h"
#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/Object.h"
#include "engine/Routine.h"

class SpecialBlock : public BlockBase {
public:
    engine::Ref<engine::GameObject> fxHint; // the combination hint, set by the template
    bool isActiveHint = false;               // a special stands next to this one
    bool doingFX = false;                    // the creation effect runs: taps are refused

    virtual void ShowTNTxRocketPangFX() {}

    void SetActiveHint(bool activeHint) { isActiveHint = activeHint; }
    // The hint shows exactly while it is due.
    void UpdateHintFX();
    void RemoveHintFX();

protected:
    using SpriteTable = IngameImageManager::SpriteTable IngameImageManager::*;

    SpecialBlock() = default;

    // A special out of the pool shows no hint of its last use.
    void OnEnable() override;
    // Whether a tap may set the special off: not under a hard cover, not while new, not while
    // any block on the board falls, and only at rest. A refused tap neither shakes nor moves.
    bool CanTakeTap();

    static void Show(const engine::Ref<engine::GameObject>& object, bool show);
    static engine::Animator* ControllerOf(const engine::Ref<engine::GameObject>& fx);
    static void SetFlag(const engine::Ref<engine::Animator>& controller, const char* flag);
    // Face `index` of one of the image manager's tables.
    static void SetSprite(engine::SpriteRenderer* renderer, SpriteTable table, std::string_view tableName, int index);
    // The order of an effect object's sorting group, pushed to every renderer below it.
    static void SetGroupOrder(const engine::Ref<engine::GameObject>& fx, int order);
    // 2·row + 1: above every normal order, as a raised block.
    int RaisedOrder() const { return originalSortingOrder - baseSortOrder + 1; }

    // `step` after `seconds` of game time, unless the special has gone back to the pool.
    engine::RoutineHandle After(double seconds, std::function<void()> step);

private:
    engine::Routine AfterRoutine(double seconds, std::function<void()> step);
};
