#pragma once
// The sinking of bring-down 2×2 obstacles after a pass: each piece, bottom row first, sinks as
// far as it fits, and the two columns above it close up and refill. The board's methods of
// the same names hand their calls here.
class IngameMapManager;

class BringDown2x2Sinker {
public:
    explicit BringDown2x2Sinker(IngameMapManager& board) : map(board) {}

    // The first `bringDown2x2Count` pieces, bottom row first, sink as far as they fit.
    void SetBlocksByBringDown2x2(int bringDown2x2Count);
    // The lowest row at or below y where the piece with its left-bottom quarter at (x, y) fits:
    // tiles at that row and the one above in both columns, and only empty tiles in between.
    static int GetDestinationYBringDown2x2(const IngameMapManager& map, int x, int y);

private:
    // Column x above row topRow falls onto it and refills.
    void CompactAbove(int x, int topRow);

    IngameMapManager& map;
};
