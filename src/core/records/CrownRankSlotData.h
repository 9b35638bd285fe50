#pragma once
// One row of a crown-contest ranking.
#include <string>

struct CrownRankSlotData {
    int rank = 0;
    bool isPlayer = false;
    std::string fb_uid;   // empty: the default portrait
    int score = 0;
    std::string name;
    int reward_1_iid = 0;   // 0: none
    int reward_1_value = 0;
    int reward_2_iid = 0;
    int reward_2_value = 0;
};
