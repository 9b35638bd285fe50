#pragma once
// The 7-day welcome-back series ("get_dormant_info"): one row per day, each with up to ten
// item id and count pairs.
#include <cstdint>
#include <vector>

#include "engine/Json.h"

struct RewardInfo {
    std::int32_t days = 0;
    std::int32_t reward_1 = 0, reward_1_num = 0, reward_2 = 0, reward_2_num = 0, reward_3 = 0, reward_3_num = 0;
    std::int32_t reward_4 = 0, reward_4_num = 0, reward_5 = 0, reward_5_num = 0, reward_6 = 0, reward_6_num = 0;
    std::int32_t reward_7 = 0, reward_7_num = 0, reward_8 = 0, reward_8_num = 0, reward_9 = 0, reward_9_num = 0;
    std::int32_t reward_10 = 0, reward_10_num = 0;

    DORVANE_RECORD(RewardInfo, days, reward_1, reward_1_num, reward_2, reward_2_num, reward_3, reward_3_num, reward_4,
                   reward_4_num, reward_5, reward_5_num, reward_6, reward_6_num, reward_7, reward_7_num, reward_8,
                   reward_8_num, reward_9, reward_9_num, reward_10, reward_10_num)
};

struct WelcomebackRewardInfo {
    std::vector<RewardInfo> rewardInfo;
    std::int32_t days_num = 0;    // the day of the series the player is on
    std::int32_t can_receive = 0; // 1: the day's reward can be claimed now
    std::int32_t remain_time = 0; // seconds to the next day's reward

    DORVANE_RECORD(WelcomebackRewardInfo, rewardInfo, days_num, can_receive, remain_time)
};
