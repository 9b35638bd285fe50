/*
 * Resets a pooled one-cell piece, and starts its collection when a cover breaks without any
 * landing step.
 */
#include "board/BringDownBlock.h"

void BringDownBlock::SetData(BLOCK_COLOR_TYPE /*color*/, int /*level*/) {
    obstacleType = OBSTACLE_BLOCK_TYPE::BRING_DOWN;
    colorType = BLOCK_COLOR_TYPE::NONE;
    ResetBringDown(true);
}

void BringDownBlock::CheckPangAfterCoverPang() {
    if (!IsAtBottom()) return;
    StartCoroutine(TryRowZeroPang());
}
