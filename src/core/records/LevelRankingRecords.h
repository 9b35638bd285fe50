#pragma once
// Friends' best scores for one level, as the server sends them.
#include <string>
#include <vector>

#include "engine/Json.h"

struct GameRank_Json {
    int rank = 0;             // as the server gave it; not used for order
    std::string hv_uid;       // empty for stock rankers
    std::string fb_uid;       // a stock ranker's name
    std::string best_score;   // decimal text
    int star_point = 0;       // 1 bronze .. 4 crystal; 0 for stock rankers
    int nBestScore = 0;       // best_score as a number
    DORVANE_RECORD(GameRank_Json, rank, hv_uid, fb_uid, best_score, star_point, nBestScore)
};

// One level's entries.
struct GameRankList {
    int gid = 0;   // level, from 1
    std::vector<GameRank_Json> ranking;
    DORVANE_RECORD(GameRankList, gid, ranking)

    bool IsRankingDataExist() const { return !ranking.empty(); }
};
