#pragma once
// The start-booster offer of the level start: one random start booster for an ad or a few
// coins. One for the run, held by MetaContentsManager. This holds the offer's rules and
// the set-up at each game-data load and the booster earned for the next start; the offer
// panel is InGameStartBoosterAD, spawned into the goal slide.
#include <string_view>

#include "core/records/AdRewardTable.h"

class InGameBoosterAdManager {
public:
    static constexpr int DEFAULT_COIN_PRICE = 3;
    static constexpr int DEFAULT_AVAILABLE_AD_COUNT = 10;
    static constexpr int DEFAULT_LEVEL_PLAY_COUNT = 0;
    static constexpr int DEFAULT_LEVEL_LIMIT = 15;

    int coinPrice = DEFAULT_COIN_PRICE;
    int MaxAvailableShowCount = DEFAULT_AVAILABLE_AD_COUNT;   // kept, not consulted
    int LevelPlayCount = DEFAULT_LEVEL_PLAY_COUNT;            // plays between offers; 0 = every level
    int LevelLimit = DEFAULT_LEVEL_LIMIT;                     // first level of the offer
    int remainADCount = 0;                                    // ad offers left today
    int earnBoosterID = -1;                                   // for the next level start; -1 none
    AdRewardTable adRewardTable;
    int nowPlayCount = 0;

    // The limits of the ad rule of type 11, then the game data's first reward table of
    // type 1 (none keeps the table as it is).
    void Initialize(int maxAdCount, int maxPlayCount, int lvLimit);
    void SetReaminAdCount(int count) { remainADCount = count; }
    void InitCoin(int coin) { coinPrice = coin; }
    int RemainAdCount() const { return remainADCount; }
    void DecreaseRemainAdCount() {
        if (remainADCount > 0) --remainADCount;
    }
    // Level starts whose offer test failed since the last offer: a server play count of N
    // leaves N starts between two offers.
    void IncreasePlayCount() { ++nowPlayCount; }
    void ResetPlayCount() { nowPlayCount = 0; }

    // The offer's rules for the level about to be played, in order: a reward table, the
    // player's level reached and the level itself (not on treasure and crown levels) at
    // least LevelLimit, registered 30 days or more, never paid, an ad offer left today, and
    // the play count.
    bool IsBoosterAvailable(int level) const;
    // Draws a reward id by weight (-1 with an empty table) and keeps it for the next start.
    int GetRandomBooster();
    // The analytics name of a reward id; empty for an unknown one.
    static std::string_view BoosterName(int rewardId);
    // The booster earned for the next level start; the level start takes it and clears it.
    int EarnedBoosterID() const { return earnBoosterID; }
    void ClearBooster() { earnBoosterID = -1; }
};
