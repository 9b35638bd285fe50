#pragma once
// The capsule machine's records: what the machines can give ("get_spec_gacha") and one draw
// ("set_gacha"). The server draws; the client shows the capsules and applies their buffs.
#include <vector>

#include "engine/Json.h"

// The "flag" of a draw.
enum class GachaType { FREE_GACHA = 0, PAY_GACHA = 1, REWARD_FREE_PREMIUM = 2 };

// One content row of a machine.
struct GachaRewardItem {
    int mid = 0;            // carried, not read
    int machine_type = 0;   // 1 the free machine, 2 the coin machine
    int capsule_grade = 0;  // carried, not read
    int tag = 0;            // 1: shown in the machine's window
    int reward_1 = 0;       // reward id whose icon is shown
    int reward_1_num = 0;   // carried, not read
    DORVANE_RECORD(GachaRewardItem, mid, machine_type, capsule_grade, tag, reward_1, reward_1_num)
};

struct GachaList {
    std::vector<GachaRewardItem> result;
    DORVANE_RECORD(GachaList, result)
};

// One drawn capsule: a timed buff (seconds) or cards of a costume (ids from 30).
struct GachRewardList {
    int mid = 0; // carried, not read
    int reward_id = 0;
    int reward_num = 0;
    DORVANE_RECORD(GachRewardList, mid, reward_id, reward_num)
};

// One draw: one capsule from the free machine, three from the coin machine.
struct GachRewardAllList {
    bool success = false;
    int gacha_remain_time = 0;
    int paid_gacha_count = 0;
    int sale_pay_gacha = 0;
    std::vector<GachRewardList> reward;
    DORVANE_RECORD(GachRewardAllList, success, gacha_remain_time, paid_gacha_count, sale_pay_gacha, reward)
};
