#pragma once
// The two-by-two bring-down piece: four objects of this class over two by two cells, the
// left-bottom one (the anchor) showing the piece, falling and collecting it; the others only
// hold their cells. The board sinks the four together (IngameMapManager::SetBlocksByBringDown2x2).
// Collected once it lands with no tile below it in either of its columns: 2000 points and one
// BRING_DOWN goal, counted on the anchor.
#include "board/TwoByTwoObstacle.h"
#include "engine/Routine.h"

class BringDown2x2Block : public TwoByTwoObstacle<BringDown2x2Block> {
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

    // The pass counts the piece through its anchor only.
    bool isLeftBottom() const { return isBaseBlock; }

protected:
    void FixedUpdate() override;

private:
    // The picture stands between its two columns and a little above its lower row.
    static constexpr float kColumnOffset = 0.5f;
    static constexpr float kRowOffset = 0.6f;

    engine::Routine StartDrop();
    engine::Routine TryRowZeroPang();
    // Nothing below it in one of its columns: the bottom of the board for this piece.
    bool IsAtBottom() const;
};
