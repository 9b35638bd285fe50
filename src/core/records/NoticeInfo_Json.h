#pragma once
// One server notice: texts, a picture and up to three rewards (item id 0 = none).
#include <string>

#include "engine/Json.h"

struct NoticeInfo_Json {
    int nid = 0;
    int is_activate = 0;   // 0: not kept
    int is_force = 0;      // 1: the lobby queues the notice popup at its start
    int reward_1 = 0;
    int reward_1_num = 0;  // seconds for timed rewards
    int reward_2 = 0;
    int reward_2_num = 0;
    int reward_3 = 0;
    int reward_3_num = 0;
    int remain_time = 0;   // seconds; counted down on the device
    std::string top_title;     // text keys
    std::string desc_title;
    std::string desc;
    std::string desc_img_src;  // picture address

    DORVANE_RECORD(NoticeInfo_Json, nid, is_activate, is_force, reward_1, reward_1_num, reward_2, reward_2_num,
                   reward_3, reward_3_num, remain_time, top_title, desc_title, desc, desc_img_src)
};
