#pragma once
// The quest board as the server keeps it: the player's current quests, the board's state
// and the extra box. All are part of the saved game data.
#include <string>
#include <vector>

#include "engine/Json.h"

struct QuestInfo_Json {
    std::string qid;
    std::string q_name;
    std::string q_script;   // text key
    int q_order = 0;
    int q_type = 0;
    int q_goal = 0;          // goal kind
    int q_goal_num = 0;      // goal count
    int process_value = 0;   // progress
    int q_limit_level_s = 0;
    int q_limit_level_e = 0;
    int q_activation = 0;
    int q_reward_1 = 0;       // reward kind
    int q_reward_1_num = 0;   // reward amount
    int q_cancelable = 0;
    DORVANE_RECORD(QuestInfo_Json, qid, q_name, q_script, q_order, q_type, q_goal, q_goal_num, process_value,
                   q_limit_level_s, q_limit_level_e, q_activation, q_reward_1, q_reward_1_num, q_cancelable)
};

struct QuestBasicInfo_Json {
    double newQuestRemainTime = 0;   // seconds until new quests
    int quest_status_code = 0;
    std::string quest_status_message;
    int ad_available_cnt = 0;        // ads left for a new quest
    std::string no_more_quest;
    int quest_cancel_able_cnt = 0;
    DORVANE_RECORD(QuestBasicInfo_Json, newQuestRemainTime, quest_status_code, quest_status_message, ad_available_cnt,
                   no_more_quest, quest_cancel_able_cnt)
};

struct QuestExtraInfo_Json {
    int extraGoalNum = 0;
    int extraGoalProcess = 0;
    DORVANE_RECORD(QuestExtraInfo_Json, extraGoalNum, extraGoalProcess)
};

// The quest board after a level result ("quest_process") or a quest command: the whole
// board, which replaces the saved one.
struct QuestResult_Json {
    std::vector<QuestInfo_Json> questProcessInfo;
    QuestBasicInfo_Json questBasicInfo;
    QuestExtraInfo_Json questExtraInfo;
    DORVANE_RECORD(QuestResult_Json, questProcessInfo, questBasicInfo, questExtraInfo)
};
