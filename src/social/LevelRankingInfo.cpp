/*
 * Keeps the ranking lists in the vector the caller passed in, and finds or makes the player's own
 * entry there. Position i holds gid i + 1: the constructor sets this up and AddLevelRanking
 * carries it on. Recording a clear looks the player up first, appends the level if needed, adds
 * the entry and passes the trophy to GameDataManager, the source GetStarCount reads from.
 */
#include "social/LevelRankingInfo.h"

#include "core/GameDataManager.h"
#include "engine/Debug.h"

LevelRankingInfo::LevelRankingInfo(std::vector<GameRankList>& list, int nCurrentLevel) : rankingList_(&list) {
    list.clear();
    for (int level = 1; level <= nCurrentLevel; ++level) list.push_back(GameRankList{level, {}});
}

GameRank_Json* LevelRankingInfo::GetLevelRankingData(int nIdx) const {
    if (nIdx < 0 || static_cast<std::size_t>(nIdx) >= rankingList_->size()) return nullptr;
    const std::string& me = GameDataManager::MyHVUID();
    // Entries with an empty hv_uid are skipped, so a player whose own id is still empty matches
    // nobody.
    for (GameRank_Json& entry : (*rankingList_)[static_cast<std::size_t>(nIdx)].ranking)
        if (!entry.hv_uid.empty() && entry.hv_uid == me) return &entry;
    return nullptr;
}

void LevelRankingInfo::AddLevelRanking(int nIdx) {
    engine::Debug::Log("새로운 레벨 랭킹 추가");
    rankingList_->push_back(GameRankList{nIdx + 1, {}});
}

GameRank_Json* LevelRankingInfo::CheckAndAddRankData(int nIdx, int nScore, int nStarPoint) {
    if (GameRank_Json* mine = GetLevelRankingData(nIdx)) return mine;
    if (nIdx < 0 || static_cast<std::size_t>(nIdx) > rankingList_->size()) {
        engine::Debug::LogWarning("[Ranking] no level " + std::to_string(nIdx + 1) + " to record a clear in");
        return nullptr;
    }
    // With three levels held, nIdx 3 appends gid 4, while nIdx 4 was refused above, so no gap
    // arises.
    if (static_cast<std::size_t>(nIdx) == rankingList_->size()) AddLevelRanking(nIdx);

    GameRank_Json entry;
    if (const UserGameDataContainer* data = GameDataManager::GameData()) {
        entry.hv_uid = data->userInfo.hv_uid;
        entry.fb_uid = data->userInfo.fb_uid;
    }
    entry.best_score = std::to_string(nScore);
    entry.nBestScore = nScore;
    entry.star_point = nStarPoint;
    entry.rank = 0;
    // Taken after the append, which may move the outer vector's elements. The returned pointer
    // holds until the lists change again.
    std::vector<GameRank_Json>& ranking = (*rankingList_)[static_cast<std::size_t>(nIdx)].ranking;
    ranking.push_back(std::move(entry));
    if (GameDataManager* manager = GameDataManager::Instance()) manager->ADdStarPointToList(nIdx, nStarPoint);
    return &ranking.back();
}

void LevelRankingInfo::GetStarCount(int& bronzeCount, int& silverCount, int& goldCount) const {
    // Zeroed first, so the early return leaves defined counts.
    bronzeCount = silverCount = goldCount = 0;
    const UserGameDataContainer* data = GameDataManager::GameData();
    const GameDataManager* manager = GameDataManager::Instance();
    if (!data || !manager) return;
    const int reached = data->userInfo.game_level;
    for (const GameRankList& level : *rankingList_) {
        if (level.gid > reached) continue;
        switch (manager->GetStarPoint(level.gid)) {
        case 1: ++bronzeCount; break;
        case 2: ++silverCount; break;
        case 3: ++goldCount; break;
        default: break;
        }
    }
}
