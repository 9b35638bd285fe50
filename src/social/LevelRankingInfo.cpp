#include "social/LevelRankingInfo.h"

#include "core/GameDataManager.h"

LevelRankingInfo::LevelRankingInfo(std::vector<GameRankList>& list, int nCurrentLevel) : rankingList_(&list) {
    list.clear();
    for (int level = 1; level <= nCurrentLevel; ++level) list.push_back(GameRankList{level, {}});
}

GameRank_Json* LevelRankingInfo::GetLevelRankingData(int nIdx) const {
    if (nIdx < 0 || static_cast<std::size_t>(nIdx) >= rankingList_->size()) return nullptr;
    const std::string& me = GameDataManager::MyHVUID();
    for (GameRank_Json& entry : (*rankingList_)[static_cast<std::size_t>(nIdx)].ranking)
        if (!entry.hv_uid.empty() && entry.hv_uid == me) return &entry;
    return nullptr;
}
