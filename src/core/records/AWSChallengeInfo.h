#pragma once
// The gift-card challenge as the server last described it. One instance, in the global
// state; the challenge popups and the lobby watch its observable fields.
#include <cstdint>
#include <string>

#include "engine/ReactiveProperty.h"

// The challenge's goals, as the reward request names them.
enum class MOMENT_TYPE : int { level50 = 0, level150 = 1, treasure5 = 2 };

class AWSChallengeInfo {
public:
    AWSChallengeInfo() = default;
    AWSChallengeInfo(const AWSChallengeInfo&) = delete;
    AWSChallengeInfo& operator=(const AWSChallengeInfo&) = delete;
    AWSChallengeInfo(AWSChallengeInfo&&) = default;
    AWSChallengeInfo& operator=(AWSChallengeInfo&&) = default;

    engine::ReactiveProperty<bool> initalized{false};   // true from the first server update
    std::int32_t is_new_member = 0;                     // 1: takes part in the two level goals
    std::string start_date;
    std::string end_date;
    engine::ReactiveProperty<std::int32_t> remain_time{0};   // seconds left
    engine::ReactiveProperty<std::int32_t> is_reward_treasurehunt{0};
    engine::ReactiveProperty<std::int32_t> is_reward_level100{0};
    engine::ReactiveProperty<std::int32_t> is_reward_level30{0};
    std::int32_t id = 0;

    // UpdateValue lands with the challenge.
};
