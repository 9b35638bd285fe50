#pragma once
// The server's ad rules and reward tables, rows of the game-init record's "ADList",
// "adRewardTable" and "ADRewardList".
#include <string>

#include "engine/Json.h"

// One ad rule; ad_type is a GameConstant::ADType.
struct ADList_Json {
    int aid = 0;   // the row with aid 8 drives the interstitial after a clear
    int ad_type = 0;
    int ad_activation = 0;   // 1: the interstitial rule is on
    int unlock_level = 0;
    int cooltime = 0;
    int reg_since_ago = 0;   // days
    int reg_since_after = 0;
    int view_limit = 0;      // daily ads of the start-booster offer
    int play_count = 0;      // threshold or period, by type
    std::string exclude_country;   // comma list, any case
    int shown_to_payer = 0;        // 1: payers see it too
    DORVANE_RECORD(ADList_Json, aid, ad_type, ad_activation, unlock_level, cooltime, reg_since_ago, reg_since_after,
                   view_limit, play_count, exclude_country, shown_to_payer)
};

// One weighted reward table as parallel comma lists; type 0 the boosters after failures,
// type 1 the start-booster offer.
struct AdRewardTable_Json {
    int type = 0;
    std::string rid;
    std::string count;
    std::string rate;
    DORVANE_RECORD(AdRewardTable_Json, type, rid, count, rate)
};

// A row of "ADRewardList"; kept and saved, read by nothing.
struct AdReward_Json {
    int rid = 0;
    std::string name;
    int cnt = 0;
    int rate = 0;
    DORVANE_RECORD(AdReward_Json, rid, name, cnt, rate)
};
