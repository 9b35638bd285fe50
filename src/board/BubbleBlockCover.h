#pragma once
// The soft cover: the block under it plays as if uncovered, and the bubble breaks with it.
// It keeps fixed orders: above every block normally, above every raised block when raised.
#include "board/BlockCoverBase.h"

class BubbleBlockCover : public BlockCoverBase {
public:
    static constexpr int kNormalOrder = -10;
    static constexpr int kRaisedOrder = 20;

    void SetBlockCoverOrderUp() override;
    void SetBlockCoverOrderOriginal() override;
    void PangBlockCoverFX() override;
    OBSTACLE_BLOCK_TYPE GetObstacle() override;
    void SetSortingOrder(int y) override;
};
