#pragma once
// The gift-card challenge as the server last described it. One instance, in the global
// state; the challenge popups and the lobby watch its observable fields.
#include <cstdint>
#include <string>

#include "engine/Json.h"
#include "engine/ReactiveProperty.h"

// The challenge's goals, as the reward request names them.
enum class MOMENT_TYPE : int { level50 = 0, level150 = 1, treasure5 = 2 };

// "get_ev_amazon_info": the challenge as the server describes it.
struct ResultAmazonChallengeInfo {
    std::int32_t is_new_member = 0;
    std::string start_date;
    std::string end_date;
    std::int32_t remain_time = 0;   // seconds
    std::int32_t is_reward_treasurehunt = 0;
    std::int32_t is_reward_level100 = 0;
    std::int32_t is_reward_level30 = 0;
    std::int32_t id = 0;
    DORVANE_RECORD(ResultAmazonChallengeInfo, is_new_member, start_date, end_date, remain_time, is_reward_treasurehunt,
                   is_reward_level100, is_reward_level30, id)
};

// "set_ev_amazon_reward": the gift card's link.
struct ResultAmazonRewardInfo {
    std::string reward_notification_url;
    DORVANE_RECORD(ResultAmazonRewardInfo, reward_notification_url)
};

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

    // Copies a reply and only then marks the record initialised, so that subscribers of
    // `initalized` see complete values.
    void UpdateValue(const ResultAmazonChallengeInfo& result) {
        is_new_member = result.is_new_member;
        start_date = result.start_date;
        end_date = result.end_date;
        remain_time = result.remain_time;
        is_reward_treasurehunt = result.is_reward_treasurehunt;
        is_reward_level100 = result.is_reward_level100;
        is_reward_level30 = result.is_reward_level30;
        id = result.id;
        initalized = true;
    }
};
