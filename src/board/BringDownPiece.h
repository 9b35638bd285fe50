#pragma once
// What the one-cell and the 2×2 bring-down pieces share: the look, the fall and the collection.
// A piece falls like a plain block as the cells below it clear and is collected once it lands
// at its bottom (no tile below it), or when the ice over such a piece breaks. Pops, blasts and
// items leave it alone.
#include "board/ObstacleBlock.h"
#include "engine/Routine.h"

class IngameMapManager;

class BringDownPiece : public ObstacleBlock {
public:
    engine::Ref<engine::GameObject> fxBringDown; // the animated piece, set by the template
    engine::Ref<engine::Animator> animator;      // fxBringDown's controller
    bool moveOneRow = false;                     // the last move was exactly one row down

    void SetXY(int x, int y) override;
    void SetBlockOrderUp() override;
    void SetBlockOrderOriginal() override;
    void SetBlockState(BLOCK_STATE_TYPE type) override;
    void CancelCollectObstacle() override;

protected:
    // The picture stands `columnOffset` and `rowOffset` off its cell's centre.
    BringDownPiece(float columnOffset, float rowOffset) : columnOffset_(columnOffset), rowOffset_(rowOffset) {}

    // From SetData: a piece fresh from the pool, its picture shown (and set to rest) or hidden.
    void ResetBringDown(bool shown);
    // The object that shows, falls and collects the piece (false for a 2×2 piece's quarters).
    virtual bool CarriesPiece() const { return true; }
    // Nothing below it: the bottom of the board for this piece.
    virtual bool IsAtBottom() const;
    // The collection goes through: the piece's cells leave in the pang pass.
    virtual void MarkCollected(IngameMapManager& map);
    // The collection: the fly-to-goal copy, then the piece's own pang pass.
    engine::Routine TryRowZeroPang();
    // A tile stands in column x below row y.
    static bool HasTileBelow(int x, int y);

    void FixedUpdate() override;

private:
    float columnOffset_;
    float rowOffset_;

    engine::Routine StartDrop();
    // One physics step: the piece stops one row above its cell and drops into it in one step.
    // True on the landing step.
    bool StepFall();
};
