#pragma once
// A weighted table of ad rewards, parsed from one reward-table row of the server.
#include <vector>

#include "core/records/AdRecords.h"

class AdRewardTable {
public:
    struct RewardInfo {
        int rid = 0;     // reward id
        int count = 0;   // amount
        int rate = 0;    // weight of the draw
    };

    int type = 0;   // 0: boosters after failures, 1: the level's start-booster offer
    std::vector<RewardInfo> listInfos;

    // Replaces the rows from the row's parallel comma lists. A position whose id or weight
    // is not a number, or that has no weight or amount, is skipped; an amount that is not
    // a number counts 1 and is logged.
    void Initialize(const AdRewardTable_Json& json);
    // 0: no booster can be offered.
    int RewardTableCount() const { return static_cast<int>(listInfos.size()); }

    // A reward id drawn by weight; -1 for an empty table. With every weight 0, the first id.
    int GetRandomBooster() const;
    // The id that `r` lands on, walking the weights in table order (0 <= r < their sum);
    // the first id when r falls past them all; -1 for an empty table.
    int BoosterAt(int r) const;
};
