#pragma once
// A bring-down piece: a goal object that is never popped. Pops, blasts and items leave it
// alone; it falls like a plain block as the cells below it clear, with its own look, and is
// collected (500 points, one BRING_DOWN goal) once it lands with no tile left below it in its
// column, or when the ice over such a piece breaks.
#include "board/ObstacleBlock.h"
#include "engine/Routine.h"

class BringDownBlock : public ObstacleBlock {
public:
    engine::Ref<engine::GameObject> fxBringDown; // the animated piece, set by the template
    engine::Ref<engine::Animator> animator;      // fxBringDown's controller
    bool moveOneRow = false;                     // the last move was exactly one row down

    void SetXY(int x, int y) override;
    void SetBlockOrderUp() override;
    void SetBlockOrderOriginal() override;
    void SetData(BLOCK_COLOR_TYPE color, int level) override;
    void SetBlockState(BLOCK_STATE_TYPE type) override;
    void CancelCollectObstacle() override;

    // The pang pass broke the hard cover over a piece that stays put: the bottom test.
    void CheckPangAfterCoverPang();

protected:
    void FixedUpdate() override;

private:
    engine::Routine StartDrop();
    // The collection: the fly-to-goal copy, then the piece's own pang pass.
    engine::Routine TryRowZeroPang();
};
