#pragma once
// Board layout numbers. A cell is 100 × 100 units and the 9 × 9 board is anchored at -400,
// so cell (x, y) sits at ((gap + x) × 100 − 400) / 100 on each axis. The two gaps centre the
// used part of the board; the board set-up computes them for every level.
class GAME_STATIC_VARS {
public:
    static constexpr int BLOCK_DEFAULT_WIDTH = 100;
    static constexpr int BLOCK_DEFAULT_HEIGHT = 100;
    static constexpr int MAP_ANCHOR = -400;
    static constexpr int MAP_SCALE = 100;

    static inline float MAP_WIDTH_GAP = 0.f;
    static inline float MAP_HEIGHT_GAP = 0.f;

    // The gaps back to 0, for tests.
    static void ResetForTest() {
        MAP_WIDTH_GAP = 0.f;
        MAP_HEIGHT_GAP = 0.f;
    }
};
