#pragma once
// One friend's best result on a level, as the level records carry it.
#include <string>

#include "engine/Json.h"

struct GameRank {
    int rank = 0;             // as the server gave it; not used for order
    std::string hv_uid;       // empty for stock rankers
    std::string fb_uid;       // a stock ranker's name
    std::string best_score;   // decimal text
    int star_point = 0;       // 1 bronze .. 4 crystal; 0 for stock rankers
    int nBestScore = 0;       // best_score as a number

    DORVANE_RECORD(GameRank, rank, hv_uid, fb_uid, best_score, star_point, nBestScore)
};
