#pragma once
// One level the server marks hard, with the start booster it recommends.

#include "engine/Json.h"

struct HardLevelInfo {
    int gid = 0;        // level number
    int best_iid = 0;   // recommended start booster: item 8, 6 or 7
    DORVANE_RECORD(HardLevelInfo, gid, best_iid)
};
