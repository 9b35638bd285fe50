#pragma once
// Jolts the board's scene objects for a blast. Each jolt puts every target at a random offset
// around local (0, 0); when the shake ends they are back at (0, 0), where they rest.
#include <cstdint>
#include <optional>
#include <vector>

#include "board/ShakeBoardData.h"
#include "board/ShakeType.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Routine.h"

class BoardShaker : public engine::Component {
public:
    std::vector<engine::Ref<engine::GameObject>> listShakeTargets; // set in the scene
    ShakeBoardData shakeData;                                       // set in the scene

    // Ends any shake in progress (targets back to (0, 0)), then plays the table's row for
    // `type`. A kind without a row does not shake.
    void Shake(std::int32_t type);
    void Shake(ShakeType type) { Shake(static_cast<std::int32_t>(type)); }

    // Every target's local position, keeping its depth.
    void SetPosition(float x, float y);

private:
    engine::Routine Shaking(ShakeInfo info);

    // The routine started last; kept after it ends, so the next Shake always resets first.
    std::optional<engine::RoutineHandle> shakeRoutine_;
};
