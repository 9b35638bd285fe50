#pragma once
// The hard cover: it locks the block under it until a neighbouring pop, a blast or an item
// breaks the ice. It draws one order above the block of its cell.
#include "board/BlockCoverBase.h"

class IceCubeBlockCover : public BlockCoverBase {
public:
    void PangBlockCoverFX() override;
    OBSTACLE_BLOCK_TYPE GetObstacle() override;
    bool IsHardCover() override;
};
