#pragma once
// The two-by-two bring-down piece: four objects of this class over two by two cells, the
// left-bottom one (the anchor) showing the piece, falling and collecting it; the others only
// hold their cells. The board sinks the four together (IngameMapManager::SetBlocksByBringDown2x2).
// Collected once it lands with no tile below it in either of its columns: 2000 points and one
// BRING_DOWN goal, counted on the anchor.
#include "board/BringDownPiece.h"
#include "board/TwoByTwoObstacle.h"

class BringDown2x2Block : public TwoByTwoObstacle<BringDown2x2Block, BringDownPiece> {
public:
    BringDown2x2Block() : TwoByTwoObstacle(kColumnOffset, kRowOffset) {}

    void SetXY(int x, int y) override;
    void SetData(BLOCK_COLOR_TYPE color, int level) override;

    // The pass counts the piece through its anchor only.
    bool isLeftBottom() const { return isBaseBlock; }

protected:
    bool CarriesPiece() const override { return isBaseBlock; }
    // Nothing below it in one of its columns: the bottom of the board for this piece.
    bool IsAtBottom() const override;
    // The quarters leave with the anchor.
    void MarkCollected(IngameMapManager& map) override;

private:
    // The picture stands between its two columns and a little above its lower row.
    static constexpr float kColumnOffset = 0.5f;
    static constexpr float kRowOffset = 0.6f;
};
