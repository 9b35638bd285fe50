#pragma once
// The quest board as the server keeps it: the player's current quests, the board's state
// and the extra box. All are part of the saved game data, where each may be absent (null):
// before any game data, or when the server sent none.
#include <optional>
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

// A quest as the new-quest offer describes it: a quest without its cancel flag.
struct NewQuest_Json {
    std::string qid;
    std::string q_name;
    std::string q_script;
    int q_order = 0;
    int q_type = 0;
    int q_goal = 0;
    int q_goal_num = 0;
    int process_value = 0;
    int q_limit_level_s = 0;
    int q_limit_level_e = 0;
    int q_activation = 0;
    int q_reward_1 = 0;
    int q_reward_1_num = 0;
    DORVANE_RECORD(NewQuest_Json, qid, q_name, q_script, q_order, q_type, q_goal, q_goal_num, process_value,
                   q_limit_level_s, q_limit_level_e, q_activation, q_reward_1, q_reward_1_num)
};

// The quest board after a level result ("quest_process") or a quest command: the whole
// board, which replaces the saved one. A part the reply leaves out (or sends as null) is
// absent, and stays absent in the saved board.
struct QuestResult_Json {
    std::optional<std::vector<QuestInfo_Json>> questProcessInfo;
    std::optional<QuestBasicInfo_Json> questBasicInfo;
    std::optional<QuestExtraInfo_Json> questExtraInfo;
    DORVANE_RECORD(QuestResult_Json, questProcessInfo, questBasicInfo, questExtraInfo)
};

// The extra box's reward ("quest_extra_claim"). Only q_box_reward_1, an item id, is shown.
// The last key is the server's own spelling: there is no q_box_reward_3_num.
struct ExtraQuestResult_Json {
    int q_box_id = 0;
    int q_box_probability = 0;
    int q_box_reward_1 = 0;
    int q_box_reward_1_num = 0;
    int q_box_reward_2 = 0;
    int q_box_reward_2_num = 0;
    int q_box_reward_3 = 0;
    int q_box_reward_4_num = 0;
    DORVANE_RECORD(ExtraQuestResult_Json, q_box_id, q_box_probability, q_box_reward_1, q_box_reward_1_num,
                   q_box_reward_2, q_box_reward_2_num, q_box_reward_3, q_box_reward_4_num)
};
