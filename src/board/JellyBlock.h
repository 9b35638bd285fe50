#pragma once
// Jelly: a one-cell obstacle that one hit of any kind removes, and that grows. After a move in
// which no jelly was removed, the board lets it spread into one neighbouring cell (the board
// picks the cell; this class rates the neighbours, plays the reach and grows the new jelly in).
// Jelly never falls and holds up what stands above it.
#include "board/ObstacleBlock.h"
#include "engine/Routine.h"

class JellyBlock : public ObstacleBlock {
public:
    // A spread jelly stays hidden this long while its source reaches over, and taps wait.
    static constexpr double kIncreaseSeconds = 0.8;
    static constexpr float kReturnSeconds = 0.1f;

    engine::Ref<engine::GameObject> fxJelly; // the reaching animation, set by the template
    engine::Ref<engine::Animator> animator;  // fxJelly's controller
    bool needPangFX = false;                 // the break effect is still to play

    // Level 0 is a jelly of the level's map, shown at once; any other level a spread one, hidden
    // until it has grown in.
    void SetData(BLOCK_COLOR_TYPE color, int level) override;
    bool CanDropableType() override;
    bool TryCollectObstacle(BLOCK_COLOR_TYPE color) override;
    bool TryObstaclePang() override;
    void CancelCollectObstacle() override;
    void PangFX() override;
    void Pang() override;

    // The best free neighbour for spreading: 2 an empty tile, 1 an uncovered plain block, 0 an
    // uncovered special; −1 when none, or when this jelly is under a hard cover itself.
    int CheckNextBlock();
    // The grow-in of a jelly just handed to its cell; `prevbb` is the block it replaces, if any.
    void Increase(BlockBase* prevbb);
    // The reach toward the cell this jelly spread to; `direction` is this jelly's side seen from
    // there (IngameMapManager::IsNextJelly).
    void ShowIncreaseFX(int direction);

protected:
    // A jelly taken back mid-grow-in lets go of the block it was replacing.
    void OnDisable() override;

private:
    engine::Routine IncreaseRoutine(bool sourceReaches);
    engine::Routine HideIncreaseFX();

    engine::Ref<BlockBase> replacedBlock; // shown under the reach until the grow-in ends
};
