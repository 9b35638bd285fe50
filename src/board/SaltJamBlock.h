#pragma once
// Jam of one colour, taken by a pop of its colour beside it or by a blast, and salt, taken by
// a pop of any colour. One hit collects either; every jam counts for the jam goal.
#include <string>

#include "board/ObstacleBlock.h"

class SaltJamBlock : public ObstacleBlock {
public:
    bool needShowPangFX = true;    // the break is still to play in this use
    std::string fxName = "FX_Salt"; // the tile's break effect of this jar

    void SetData(BLOCK_COLOR_TYPE color, int level) override;
    bool TryCollectObstacle(BLOCK_COLOR_TYPE color) override;
    void Pang() override;
    void PangFX() override;
    bool TryObstaclePang() override;
};
