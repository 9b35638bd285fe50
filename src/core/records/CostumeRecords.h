#pragma once
// The costume records of the server: the costume catalogue, the player's cards and the worn
// costume, the claim reply and the claim history. The costume commands fill them.
#include <string>
#include <vector>

#include "engine/Json.h"

// One costume of the catalogue.
struct CostuemSpec {
    int iid = 0;          // costume item id; 30 is the mascot's default costume
    int require_card = 0; // cards that complete it
    int reward_1 = 0;     // item id of its effect
    int reward_1_num = 0; // the effect's amount (seconds for a timed effect)
    DORVANE_RECORD(CostuemSpec, iid, require_card, reward_1, reward_1_num)
};

// One costume of the player's.
struct MyCostuemInfo {
    int iid = 0;
    int item_cnt = 0; // cards owned
    int is_wear = 0;  // 1: worn
    DORVANE_RECORD(MyCostuemInfo, iid, item_cnt, is_wear)
};

struct CostumeInfo {
    std::vector<CostuemSpec> specCostume;
    std::vector<MyCostuemInfo> myCostumeList;
    int chargeRemainTime = 0; // seconds until the worn costume's effect can be claimed again
    DORVANE_RECORD(CostumeInfo, specCostume, myCostumeList, chargeRemainTime)
};

// The reply of a costume claim: what was granted.
struct CostumeReward {
    int iid = 0;
    int reward_1 = 0;
    int reward_1_num = 0;
    DORVANE_RECORD(CostumeReward, iid, reward_1, reward_1_num)
};

// How often each costume's effect was claimed (both numbers are texts on the wire).
struct ClaimCostumeHistory {
    std::string iid;
    std::string claim_count;
    DORVANE_RECORD(ClaimCostumeHistory, iid, claim_count)
};
