#pragma once
// The flying start-booster icon: carries one rocket, TNT or UFO from above the board to
// its cell, where the board puts the special block as the icon lands. The board spawns it
// from the in-level pool as "FX_OneTryIngame"; it goes back there on landing.
#include <functional>
#include <string_view>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Renderers.h"
#include "engine/Routine.h"

class FxOneTryBooster : public engine::Component {
public:
    static constexpr std::string_view kTemplateName = "FX_OneTryIngame";

    engine::Ref<engine::Image> imgIcon;
    int x = 0;             // target column, 0..8
    int y = 0;             // target row, 0..8
    int specialType = 0;   // a SPECIAL_BLOCK_TYPE value: rocket 2, TNT 5, UFO 7

    // Registers the template; the play scene does this with the board's own.
    static void RegisterTemplate();

    // Entry `index` of the booster icon sprites.
    void SetIcon(int index);
    void SetNewBoosterValues(int targetX, int targetY, int type);

    // Flies toward `target` at `speed` world units a second and lands exactly on it; a long
    // frame snaps it there instead of passing it. `onArrive` is not called: the landing is
    // the board's. A new flight replaces one still under way.
    void MoveToPosition(engine::Vector3 target, float speed, std::function<void()> onArrive = {});
    // The same by duration: a straight line from where it stands, landing after `duration` s.
    void moveToDuration(engine::Vector3 target, float duration);

private:
    engine::Routine FlyBySpeed(engine::Vector3 target, float speed);
    engine::Routine FlyByDuration(engine::Vector3 target, float duration);
    void Land(engine::Vector3 target);

    engine::RoutineHandle flight_;
};
