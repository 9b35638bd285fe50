#pragma once
// Friends' best scores per level, cached for one game-data load. Built empty at every load
// over the game data's own list (not a copy); a level's list is filled the first time it
// is shown. This holds the cache and the player's own entry; fetching, padding with stock
// rankers and sorting land with the friend score strip.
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

class LevelRankingInfo {
public:
    // Empties `list` and gives each level from 1 to nCurrentLevel an empty entry. The cache
    // works on `list` itself, which must outlive it.
    LevelRankingInfo(std::vector<GameRankList>& list, int nCurrentLevel);

    // The player's own entry of level index nIdx (level - 1): the first whose hv_uid is the
    // player's server id. Null when out of range or not there.
    GameRank_Json* GetLevelRankingData(int nIdx) const;

    std::vector<GameRankList>& rankingList() const { return *rankingList_; }

private:
    std::vector<GameRankList>* rankingList_;
};
