#pragma once
// A weighted table of ad rewards, parsed from one reward-table row of the server.
#include <vector>

class AdRewardTable {
public:
    struct RewardInfo {
        int rid = 0;     // reward id
        int count = 0;   // amount
        int rate = 0;    // weight of the draw
    };

    int type = 0;   // 0: boosters after failures, 1: the level's start-booster offer
    std::vector<RewardInfo> listInfos;

    // Initialize, RewardTableCount and GetRandomBooster land with the ad rules.
};
