/*
 * Holds the gift card counts in two forms: a plain record for the server's reply and an observable
 * object that UpdateValue fills from it. The counts start at 0, the same value as an ended goal,
 * so readers need initalized to tell "not yet known" from "none left".
 */
#pragma once
// Gift cards left for each goal of the gift-card challenge; 0 or less means that goal ended.
#include <cstdint>

#include "engine/Json.h"
#include "engine/ReactiveProperty.h"

// "get_ev_amazon_product": gift cards left per goal.
struct ResultAmazonProductRemainInfo {
    std::int32_t treasurehunt_remain = 0;
    std::int32_t level100_remain = 0;
    std::int32_t level30_remain = 0;
    DORVANE_RECORD(ResultAmazonProductRemainInfo, treasurehunt_remain, level100_remain, level30_remain)
};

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

    void UpdateValue(const ResultAmazonProductRemainInfo& result) {
        treasurehunt_remain = result.treasurehunt_remain;
        level100_remain = result.level100_remain;
        level30_remain = result.level30_remain;
        // Set last, so code waiting for the flag finds the three counts already filled in.
        initalized = true;
    }
};
