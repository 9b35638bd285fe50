#pragma once
// Gift cards left for each goal of the gift-card challenge; 0 or less means that goal ended.
#include <cstdint>

#include "engine/ReactiveProperty.h"

class AWSChallengeRemainInfo {
public:
    AWSChallengeRemainInfo() = default;
    AWSChallengeRemainInfo(const AWSChallengeRemainInfo&) = delete;
    AWSChallengeRemainInfo& operator=(const AWSChallengeRemainInfo&) = delete;
    AWSChallengeRemainInfo(AWSChallengeRemainInfo&&) = default;
    AWSChallengeRemainInfo& operator=(AWSChallengeRemainInfo&&) = default;

    engine::ReactiveProperty<bool> initalized{false};
    engine::ReactiveProperty<std::int32_t> treasurehunt_remain{0};
    engine::ReactiveProperty<std::int32_t> level100_remain{0};
    engine::ReactiveProperty<std::int32_t> level30_remain{0};

    // UpdateValue lands with the challenge.
};
