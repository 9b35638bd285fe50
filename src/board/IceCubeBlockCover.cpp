/*
 * Identifies the ice as a hard cover and plays its breaking effect.
 */
#include "board/IceCubeBlockCover.h"

void IceCubeBlockCover::PangBlockCoverFX() { PlayBreakEffect(); }

OBSTACLE_BLOCK_TYPE IceCubeBlockCover::GetObstacle() { return OBSTACLE_BLOCK_TYPE::ICECUBE; }

bool IceCubeBlockCover::IsHardCover() { return true; }
