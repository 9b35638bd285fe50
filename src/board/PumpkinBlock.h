#pragma once
// Pumpkin: a pop beside it does nothing; one blast or item collects it.
#include "board/ObstacleBlock.h"

class PumpkinBlock : public ObstacleBlock {
public:
    bool needShowPangFX = true; // the break is still to play in this use

    void SetData(BLOCK_COLOR_TYPE color, int level) override;
    bool TryCollectObstacle(BLOCK_COLOR_TYPE color) override;
    void Pang() override;
    void PangFX() override;
    bool TryObstaclePang() override;
};
