#pragma once
// Friends' best scores per level, cached for one game-data load. Built empty at every load
// over the game data's own list (not a copy); a level's list is filled the first time it
// is shown. This holds the cache and the player's own entry; fetching, padding with stock
// rankers and sorting land with the friend score strip.
#include <string>
#include <vector>

#include "core/records/LevelRankingRecords.h"
#include "engine/Json.h"

class LevelRankingInfo {
public:
    // Empties `list` and gives each level from 1 to nCurrentLevel an empty entry. The cache
    // works on `list` itself, which must outlive it.
    LevelRankingInfo(std::vector<GameRankList>& list, int nCurrentLevel);

    // The player's own entry of level index nIdx (level - 1): the first whose hv_uid is the
    // player's server id. Null when out of range or not there.
    GameRank_Json* GetLevelRankingData(int nIdx) const;

    // Records a clear: the player's entry of level index nIdx, made with this score and
    // trophy when missing (the level appended when it directly follows the last held), the
    // trophy recorded in the saved star list. Null when nIdx is out of reach.
    GameRank_Json* CheckAndAddRankData(int nIdx, int nScore, int nStarPoint);
    void AddLevelRanking(int nIdx);

    // Levels up to the player's level reached by trophy (GameDataManager::GetStarPoint):
    // bronze 1, silver 2, gold 3; crystal, none and unplayed count nowhere.
    void GetStarCount(int& bronzeCount, int& silverCount, int& goldCount) const;

    std::vector<GameRankList>& rankingList() const { return *rankingList_; }

private:
    std::vector<GameRankList>* rankingList_;
};
