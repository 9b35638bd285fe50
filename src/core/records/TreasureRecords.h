#pragma once
// The treasure map's records as the game-init record carries them: its level and sub-level
// records and the box reward table. Kept and cached as received.
#include <string>
#include <vector>

#include "core/records/LevelRecords.h"
#include "engine/Json.h"

struct tBoxGameInfo_Json : GameInfoBase_Json {
    std::string random_data;
    int star_point = 0;
    int moves = 0;
    bool is_drop = false;
    DORVANE_RECORD(tBoxGameInfo_Json, GAME_INFO_BASE_FIELDS, random_data, star_point, moves, is_drop)
};

struct tBoxSubGameInfo_Json : GameInfoBase_Json {
    int order = 0;
    bool is_drop = false;
    DORVANE_RECORD(tBoxSubGameInfo_Json, GAME_INFO_BASE_FIELDS, order, is_drop)
};

// One box of the reward table: five slots of reward type and amount, 0 = empty.
struct TreasureRewardsInfo {
    int gid = 0;   // box level: 5 or 10
    int reward_1 = 0;
    int reward_1_num = 0;
    int reward_2 = 0;
    int reward_2_num = 0;
    int reward_3 = 0;
    int reward_3_num = 0;
    int reward_4 = 0;
    int reward_4_num = 0;
    int reward_5 = 0;
    int reward_5_num = 0;   // seconds for the timed types
    DORVANE_RECORD(TreasureRewardsInfo, gid, reward_1, reward_1_num, reward_2, reward_2_num, reward_3, reward_3_num,
                   reward_4, reward_4_num, reward_5, reward_5_num)
};

// One reward of an opened treasure box: its kind and amount (seconds for the timed kinds).
struct TreasureRewardInfo {
    int reward_type = 0;
    std::string reward_value;
    DORVANE_RECORD(TreasureRewardInfo, reward_type, reward_value)
};

// The rewards of the last treasure box, from the box level's result reply or the local table.
struct TreasureResult_Json {
    std::vector<TreasureRewardInfo> rewardInfo;
    DORVANE_RECORD(TreasureResult_Json, rewardInfo)
};

// The treasure map's state as "get_tbox_info" answers it.
struct TreasureCheckInfo {
    std::vector<tBoxGameInfo_Json> tboxGameRankList;
    std::vector<tBoxSubGameInfo_Json> subTboxGameList;
    std::vector<TreasureRewardsInfo> tboxRewardList;
    int tboxRemainTime = 0;   // seconds
    int tboxID = 0;
    DORVANE_RECORD(TreasureCheckInfo, tboxGameRankList, subTboxGameList, tboxRewardList, tboxRemainTime, tboxID)
};

// The treasure level-start reply; read and not used further.
struct GameStartTbox_Json {
    bool success = false;
    tBoxGameInfo_Json gameInfo;
    DORVANE_RECORD(GameStartTbox_Json, success, gameInfo)
};
