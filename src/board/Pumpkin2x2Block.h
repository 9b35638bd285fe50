#pragma once
// The large pumpkin: two by two cells, three hits, taken from specials and items only (a pop
// beside it does nothing). All the cells one blast, dart or punch hits count as one hit: the
// hit's source is the cell where it went off, and each damage pass takes one hit per distinct
// source. Like the can, each covered cell holds its own object (see TwoByTwoObstacle) and the
// anchor carries the look and the counters. Collected with its last hit: 800 points and one
// PUMPKIN goal.
#include <vector>

#include "board/TwoByTwoObstacle.h"

class Pumpkin2x2Block : public TwoByTwoObstacle<Pumpkin2x2Block> {
public:
    static constexpr int kHits = 3;

    int remainCount = kHits;   // hits left
    int fxRemainCount = 9;     // hits left as last drawn; the damage pass runs while above 0
    int damageBaseXY = -1;     // the last source recorded through this quarter
    std::vector<int> damageBases; // distinct sources (cell keys) since the last damage pass

    void SetXY(int x, int y) override;
    void SetData(BLOCK_COLOR_TYPE color, int level) override;
    void SetBlockState(BLOCK_STATE_TYPE type) override;
    bool TryCollectObstacle(BLOCK_COLOR_TYPE color) override;
    bool CanDropableType() override;
    void Pang() override;
    void PangFX() override;
    bool TryObstaclePang() override;

    // Called right after a taken hit with the cell where the special or item went off.
    void SetDamageBaseXY(int x, int y);
    void ResetDamageBaseXY() { damageBaseXY = -1; }
    // The damage pass on the anchor: one hit per distinct source.
    void AltPangFX();
};
