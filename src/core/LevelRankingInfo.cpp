/*
 * Fills, sorts and hands out the per-level score lists held in the vector given to the
 * constructor, where index nIdx stands for level nIdx + 1. SetFriendList either asks the server
 * hook for a level's list or goes straight to Serve, which pads and sorts it and then calls the
 * one waiting callback. CheckAndAddRankData puts the player's own entry in after a clear and
 * passes the trophy to GameDataManager, whose star points GetStarCount later tallies.
 */
#include "core/LevelRankingInfo.h"

#include <algorithm>

#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/GameHooks.h"
#include "core/NumberText.h"
#include "engine/Debug.h"

LevelRankingInfo::LevelRankingInfo(std::vector<GameRankList>& list, int nCurrentLevel) : rankingList_(&list) {
    list.clear();
    for (int level = 1; level <= nCurrentLevel; ++level) list.push_back(GameRankList{level, {}});
}

// The pointer leads into the level's own vector, so adding to or sorting that list can leave it
// dangling or on another ranker.
GameRank_Json* LevelRankingInfo::GetLevelRankingData(int nIdx) const {
    if (nIdx < 0 || static_cast<std::size_t>(nIdx) >= rankingList_->size()) return nullptr;
    const std::string& me = GameDataManager::MyHVUID();
    // Stock rankers have an empty hv_uid; without the empty test, a player whose own id is still
    // empty would match one of them.
    for (GameRank_Json& entry : (*rankingList_)[static_cast<std::size_t>(nIdx)].ranking)
        if (!entry.hv_uid.empty() && entry.hv_uid == me) return &entry;
    return nullptr;
}

GameRank_Json* LevelRankingInfo::GetCurrentLevelRankingList() const {
    return GetLevelRankingData(GameGlobalData::NowPlayLevel - 1);
}

void LevelRankingInfo::AddLevelRanking(int nIdx) {
    engine::Debug::Log("새로운 레벨 랭킹 추가");
    rankingList_->push_back(GameRankList{nIdx + 1, {}});
}

GameRank_Json* LevelRankingInfo::CheckAndAddRankData(int nIdx, int nScore, int nStarPoint) {
    // An entry already present comes back untouched; nScore and nStarPoint go into a new one only.
    if (GameRank_Json* mine = GetLevelRankingData(nIdx)) return mine;
    // An index equal to the size is let through: with 10 levels held, nIdx 10 is appended below,
    // while 11 would leave a gap and shift levels off their indexes.
    if (nIdx < 0 || static_cast<std::size_t>(nIdx) > rankingList_->size()) {
        engine::Debug::LogWarning("[Ranking] no level " + std::to_string(nIdx + 1) + " to record a clear in");
        return nullptr;
    }
    if (static_cast<std::size_t>(nIdx) == rankingList_->size()) AddLevelRanking(nIdx);

    GameRank_Json entry;
    if (const UserGameDataContainer* data = GameDataManager::GameData()) {
        entry.hv_uid = data->userInfo.hv_uid;
        entry.fb_uid = data->userInfo.fb_uid;
    }
    // Text and number are both set, because MakeUpFriendList overwrites nBestScore from a
    // non-empty best_score before it sorts.
    entry.best_score = std::to_string(nScore);
    entry.nBestScore = nScore;
    entry.star_point = nStarPoint;
    entry.rank = 0;
    // Taken only after AddLevelRanking, since growing the outer vector can move the lists.
    std::vector<GameRank_Json>& ranking = (*rankingList_)[static_cast<std::size_t>(nIdx)].ranking;
    ranking.push_back(std::move(entry));
    if (GameDataManager* manager = GameDataManager::Instance()) manager->ADdStarPointToList(nIdx, nStarPoint);
    return &ranking.back();
}

void LevelRankingInfo::GetStarCount(int& bronzeCount, int& silverCount, int& goldCount) const {
    // Zeroed before the early return, so the caller gets defined counts without game data too.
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

// ---- serving a level ----

void LevelRankingInfo::SetFriendList(int level, OnComplete onComplete) {
    onCompleteEvent = std::move(onComplete);
    pendingLevel_ = level;
    const int nIdx = level - 1;
    if (nIdx < 0 || static_cast<std::size_t>(nIdx) > rankingList_->size()) {
        engine::Debug::LogWarning("[Ranking] no level " + std::to_string(level) + " to serve");
        onCompleteEvent = nullptr;
        return;
    }
    if (static_cast<std::size_t>(nIdx) == rankingList_->size()) AddLevelRanking(nIdx);

    // Each test guards the next, and the request goes out last. If the hook returns false, control
    // falls through and the level is served from what is held.
    if (!(*rankingList_)[static_cast<std::size_t>(nIdx)].IsRankingDataExist() && GameHooks::NetworkReachable() &&
        GameHooks::fetchLevelRanking &&
        GameHooks::fetchLevelRanking(
            level, [this, level, alive = std::weak_ptr<bool>(alive_)](const std::vector<GameRank_Json>* ranking) {
                // Must come before any member is touched: the lambda holds a bare `this`, and
                // alive_ dies with the object.
                if (alive.expired()) return;
                const std::size_t index = static_cast<std::size_t>(level - 1);
                if (index >= rankingList_->size()) return;
                (*rankingList_)[index].ranking = ranking ? *ranking : std::vector<GameRank_Json>{};
                // A null reply has left the list empty, so Serve pads it and the callback still
                // gets five rankers.
                Serve(level);
            }))
        return;
    Serve(level);
}

void LevelRankingInfo::Serve(int level) {
    std::vector<GameRank_Json>& ranking = (*rankingList_)[static_cast<std::size_t>(level - 1)].ranking;
    MakeUpFriendList(ranking, level);
    // A reply for another level than the one now waiting fills its own list and calls nobody.
    if (!onCompleteEvent || pendingLevel_ != level) return;
    // Moved out and cleared before the call, so a callback that calls SetFriendList again doesn't
    // have its new request wiped.
    OnComplete callback = std::move(onCompleteEvent);
    onCompleteEvent = nullptr;
    callback(ranking);
}

void LevelRankingInfo::ClearOnCompleteEvent() {
    onCompleteEvent = nullptr;
    pendingLevel_ = 0;
}

void LevelRankingInfo::MakeUpFriendList(std::vector<GameRank_Json>& friendList, int level) const {
    // Two entries become seven, and a padded list is then too long to be padded again on the next
    // serving.
    if (friendList.size() <= 2) AddDummyRankers(friendList, level);
    for (GameRank_Json& entry : friendList) {
        if (entry.best_score.empty()) continue;
        entry.nBestScore = NumberText::ParseInt(entry.best_score).value_or(0);
    }
    std::sort(friendList.begin(), friendList.end(),
              [](const GameRank_Json& a, const GameRank_Json& b) { return a.nBestScore > b.nBestScore; });
}

void LevelRankingInfo::AddDummyRankers(std::vector<GameRank_Json>& friendList, int level) const {
    for (int idx = 0; idx < 5; ++idx) friendList.push_back(createDummy(idx, level));
}

GameRank_Json LevelRankingInfo::createDummy(int idx, int level) const {
    int p1 = 0, p2 = 0, p3 = 0;
    if (const GameLevelDataContainer* levels = GameDataManager::LevelData();
        levels && level >= 1 && static_cast<std::size_t>(level) <= levels->gameRankList.size()) {
        const GameInfo_Json& info = levels->gameRankList[static_cast<std::size_t>(level - 1)];
        p1 = info.star_point_1;
        p2 = info.star_point_2;
        p3 = info.star_point_3;
    }
    // Thresholds 100, 200 and 300 give 100, 200, 300, 250 and 150; without level data all five
    // scores are 0.
    const int scores[5] = {p1, p2, p3, (p2 + p3) / 2, (p1 + p2) / 2};
    const int i = std::clamp(idx, 0, 4);
    GameRank_Json dummy;
    // The name travels in fb_uid and hv_uid stays empty, which keeps GetLevelRankingData from
    // taking a stock ranker for the player.
    dummy.fb_uid = kDummyNames[i];
    dummy.nBestScore = scores[i];
    dummy.best_score = std::to_string(scores[i]);
    dummy.star_point = 0;
    dummy.rank = 0;
    return dummy;
}
