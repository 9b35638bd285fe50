#include "board/BubbleBlockCover.h"

void BubbleBlockCover::SetBlockCoverOrderUp() { SetSpriteOrder(kRaisedOrder); }

void BubbleBlockCover::SetBlockCoverOrderOriginal() { SetSpriteOrder(kNormalOrder); }

void BubbleBlockCover::PangBlockCoverFX() { PlayBreakEffect(); }

OBSTACLE_BLOCK_TYPE BubbleBlockCover::GetObstacle() { return OBSTACLE_BLOCK_TYPE::BUBBLE; }

// The bubble keeps the order of its template whatever the row.
void BubbleBlockCover::SetSortingOrder(int /*y*/) {}
