#pragma once
// The start boosters one step of the one-clear streak gives: item ids with their counts.
#include <vector>

struct OneClearBoosterRewardInfo {
    int step = 0;
    std::vector<int> listID;      // 8 three moves, 6 UFO, 7 turtle
    std::vector<int> listCount;   // parallel to listID
};
