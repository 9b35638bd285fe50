/*
 * Sets up each of the four quarters and marks them for removal together, while BringDownPiece runs
 * the fall and calls IsAtBottom on landing and MarkCollected just before the pang pass.
 */
#include "board/BringDown2x2Block.h"

#include <utility>

#include "board/IngameMapManager.h"

void BringDown2x2Block::SetData(BLOCK_COLOR_TYPE /*color*/, int level) {
    obstacleType = OBSTACLE_BLOCK_TYPE::BRING_DOWN_2X2;
    colorType = BLOCK_COLOR_TYPE::NONE;
    SetQuarter(level);
    // A pooled object may have been a quarter, or a collected anchor, last time.
    ResetBringDown(isBaseBlock);
    ShowIdleSprite(isBaseBlock);
}

void BringDown2x2Block::SetXY(int x, int y) {
    BringDownPiece::SetXY(x, y);
    LinkAnchor(x, y);
}

// One blocked column is enough, since sinking needs tiles under both.
bool BringDown2x2Block::IsAtBottom() const { return !HasTileBelow(col, row) || !HasTileBelow(col + 1, row); }

// Writes stateType directly because SetBlockState returns early on a quarter.
void BringDown2x2Block::MarkCollected(IngameMapManager& map) {
    BringDownPiece::MarkCollected(map);
    for (const auto& [dx, dy] : {std::pair{0, 1}, std::pair{1, 0}, std::pair{1, 1}})
        if (auto* quarter = dynamic_cast<BringDown2x2Block*>(map.GetBlock(col + dx, row + dy));
            quarter && quarter->GetObstacle() == OBSTACLE_BLOCK_TYPE::BRING_DOWN_2X2)
            quarter->stateType = BLOCK_STATE_TYPE::PANG;
}
