#pragma once
// The league tables of the game-init reply. Not part of the state cache: a run started
// offline has none of them.
#include "engine/Json.h"

struct LeaguInfo_Json {
    int join_league = 0;   // tier the player has joined
    DORVANE_RECORD(LeaguInfo_Json, join_league)
};

// Honour points of a clear type: 0 a failed frontier play, 1 to 3 trophies, 4 crystal.
struct LeagueHonorInfo_Json {
    int clear_type = 0;
    int honor_point = 0;
    DORVANE_RECORD(LeagueHonorInfo_Json, clear_type, honor_point)
};

// Rewards of a final rank in a tier; 0 = none.
struct LeagueRewardInfo_Json {
    int league_type = 0;
    int rank = 0;
    int reward_1 = 0;
    int reward_1_num = 0;
    int reward_2 = 0;
    int reward_2_num = 0;
    DORVANE_RECORD(LeagueRewardInfo_Json, league_type, rank, reward_1, reward_1_num, reward_2, reward_2_num)
};

// A range of final ranks and where it moves: 1 up, 0 stay, -1 down.
struct LeagueResultInfo_Json {
    int league_type = 0;
    int rank_s = 0;   // inclusive
    int rank_e = 0;   // inclusive
    int league_result = 0;
    DORVANE_RECORD(LeagueResultInfo_Json, league_type, rank_s, rank_e, league_result)
};

// The end of a league as the end-of-league reply ("league_check_reward") reports it, for the
// reward popup and the result popup that follow. Reply keys in the comments.
struct LeagueEndResult {
    int userRanking = 0;      // "league_rank": final rank
    int coinReward = 0;       // "reward_value": coins
    int extraRewardType = 0;  // "extra_reward_type": reward id of the extra reward, 0 none
    int extraRewardNum = 0;   // "extra_reward_value"
    int lastHonorPoint = 0;   // "at_honor_point": medals at the end
    int upOrDown = 0;         // "league_result": 1 up, 0 stay, -1 down
    int curreuntTier = 0;     // "league_before_type": tier of the finished league
    int nextTier = 0;         // "league_after_type": tier of the next league
    int at_level = 0;         // "at_level": level reached when the league began
    int league_day_spent = 0; // "league_day_spent": days the league ran for the player
};
