#pragma once
// A bring-down piece: a goal object that is never popped. Pops, blasts and items leave it
// alone; it falls like a plain block as the cells below it clear, with its own look, and is
// collected (500 points, one BRING_DOWN goal) once it lands with no tile left below it in its
// column, or when the ice over such a piece breaks.
#include "board/BringDownPiece.h"

class BringDownBlock : public BringDownPiece {
public:
    BringDownBlock() : BringDownPiece(0.f, 0.f) {}

    void SetData(BLOCK_COLOR_TYPE color, int level) override;

    // The pang pass broke the hard cover over a piece that stays put: the bottom test.
    void CheckPangAfterCoverPang();
};
