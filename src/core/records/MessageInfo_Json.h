#pragma once
// One inbox message from a friend: a life given or a life asked for.
#include <string>

#include "engine/Json.h"

struct MessageInfo_Json {
    int mid = 0;            // sent back with the receipt
    int message_type = 0;   // 1: a life message
    int message_form = 0;   // 1 a life given, 2 a life asked for
    std::string sender;
    std::string fb_uid;     // the sender, and the recipient of the reply
    std::string name;
    std::string fname;      // shown as the row title
    std::string sender_cid;
    std::string sender_c_name;
    std::string sender_c_emblem;
    std::string reg_date;
    DORVANE_RECORD(MessageInfo_Json, mid, message_type, message_form, sender, fb_uid, name, fname, sender_cid,
                   sender_c_name, sender_c_emblem, reg_date)
};
