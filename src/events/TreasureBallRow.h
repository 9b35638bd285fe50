#pragma once
// The five-ball progress of the treasure road that the play scene's treasure popups show: per
// ball a cleared picture, a not-cleared picture, a check mark and the treasure icon that
// appears once the popup has opened.
#include <array>

#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {
class GameObject;
} // namespace engine

struct TreasureBallRow {
    static constexpr int kBalls = 5;
    using Row = std::array<engine::Ref<engine::GameObject>, kBalls>;

    Row ClearBallObject;
    Row NoneClearBallObject;
    Row ClearCheckObject;
    Row TreasureIconObj;

    // Builds the five balls in a row under `parent`, centred at `position`.
    static TreasureBallRow Build(engine::GameObject& parent, engine::Vector2 position);

    // The clear popup's row for treasure level `level`: the balls before it cleared with their
    // check marks, its own ball cleared without one, the rest not cleared.
    void SetCleared(int level);
    // The fail and continue popups' row: balls 1 to `level` cleared, the rest not; no marks.
    void SetReached(int level);
    // The treasure icons of the first `count` balls.
    void ShowIcons(int count);
    // The treasure icon of ball `ball` (1 to 5) alone.
    void ShowIcon(int ball);

private:
    void HideAll();
};
