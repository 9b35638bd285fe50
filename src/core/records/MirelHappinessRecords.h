#pragma once
// The mascot's daily mission as the game server sends it ("get_mirel_happiness"): the
// mission's gift levels and the claimed ones as comma lists, the seconds left in its window
// and what each gift holds.
#include <string>
#include <vector>

#include "engine/Json.h"

// One gift: its step and up to five item ids with their amounts (id 0: no reward there).
struct RawHappinessRewardInfo {
    int step = 0;
    int reward_1 = 0;
    int reward_1_num = 0;
    int reward_2 = 0;
    int reward_2_num = 0;
    int reward_3 = 0;
    int reward_3_num = 0;
    int reward_4 = 0;
    int reward_4_num = 0;
    int reward_5 = 0;
    int reward_5_num = 0;
    DORVANE_RECORD(RawHappinessRewardInfo, (step, engine::JsonNumericString), (reward_1, engine::JsonNumericString),
                   (reward_1_num, engine::JsonNumericString), (reward_2, engine::JsonNumericString),
                   (reward_2_num, engine::JsonNumericString), (reward_3, engine::JsonNumericString),
                   (reward_3_num, engine::JsonNumericString), (reward_4, engine::JsonNumericString),
                   (reward_4_num, engine::JsonNumericString), (reward_5, engine::JsonNumericString),
                   (reward_5_num, engine::JsonNumericString))
};

struct RawGetMirelHappiness {
    int code = 0;
    std::string happinessGids;           // the mission's level ids, "30,32,35"
    std::string happinessRewardedGids;   // the ids already rewarded
    int happinessRemainTime = 0;         // seconds left in the mission window
    std::vector<RawHappinessRewardInfo> happinessRewardInfo;
    DORVANE_RECORD(RawGetMirelHappiness, (code, engine::JsonNumericString), happinessGids, happinessRewardedGids,
                   (happinessRemainTime, engine::JsonNumericString), happinessRewardInfo)
};
