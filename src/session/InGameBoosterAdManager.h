#pragma once
// The start-booster offer of the level start: one random start booster for an ad or a few
// coins. One for the run, held by MetaContentsManager. This holds the offer's rules and
// the set-up at each game-data load and the booster earned for the next start; the offer
// panel itself lands with the goal slide.
#include "economy/AdRewardTable.h"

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
    // The booster earned for the next level start; the level start takes it and clears it.
    int EarnedBoosterID() const { return earnBoosterID; }
    void ClearBooster() { earnBoosterID = -1; }
};
