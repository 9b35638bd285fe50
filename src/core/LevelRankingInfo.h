#pragma once
// Friends' best scores per level, cached for one game-data load. Built empty at every load
// over the game data's own list (not a copy); a level's list is filled the first time it
// is shown ("game_level_rank"), padded with five stock rankers when it holds two entries or
// fewer, and sorted by best score. The friend score strip reads the lists.
#include <functional>
#include <memory>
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
    GameRank_Json* GetLevelRankingList(int nIdx) const { return GetLevelRankingData(nIdx); }
    // The player's entry of the level being played (GameGlobalData::NowPlayLevel).
    GameRank_Json* GetCurrentLevelRankingList() const;

    // Records a clear: the player's entry of level index nIdx, made with this score and
    // trophy when missing (the level appended when it directly follows the last held), the
    // trophy recorded in the saved star list. Null when nIdx is out of reach.
    GameRank_Json* CheckAndAddRankData(int nIdx, int nScore, int nStarPoint);
    void AddLevelRanking(int nIdx);

    // Levels up to the player's level reached by trophy (GameDataManager::GetStarPoint):
    // bronze 1, silver 2, gold 3; crystal, none and unplayed count nowhere.
    void GetStarCount(int& bronzeCount, int& silverCount, int& goldCount) const;

    using OnComplete = std::function<void(std::vector<GameRank_Json>&)>;
    // Hands the level's list, padded and sorted, to `onComplete`: at once when the list is
    // held or the device is offline, else after the server's reply. A later call replaces a
    // callback still waiting; a reply reaches only a callback that waits for its own level.
    // `level` is at most one past the levels held (that level is appended).
    void SetFriendList(int level, OnComplete onComplete);
    // Drops the waiting callback (its popup has closed); the reply still fills the cache.
    void ClearOnCompleteEvent();
    // Pads a list of 2 entries or fewer with the stock rankers, reads every best_score into
    // nBestScore (0 when not a number) and sorts by it, highest first.
    void MakeUpFriendList(std::vector<GameRank_Json>& friendList, int level) const;
    void AddDummyRankers(std::vector<GameRank_Json>& friendList, int level) const;
    // Stock ranker idx (0..4) from the level's trophy thresholds.
    GameRank_Json createDummy(int idx, int level) const;

    // Stock rankers' names, in their order.
    static constexpr const char* kDummyNames[5] = {"Tobrun", "Zevo", "Vaddo", "Ziva", "Zudava"};

    std::vector<GameRankList>& rankingList() const { return *rankingList_; }
    bool HasPendingCallback() const { return static_cast<bool>(onCompleteEvent); }

private:
    void Serve(int level);

    std::vector<GameRankList>* rankingList_;
    OnComplete onCompleteEvent;
    int pendingLevel_ = 0;   // the level the waiting callback asked for
    // Replies that come after this cache is gone (a new game initialisation) are dropped.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
