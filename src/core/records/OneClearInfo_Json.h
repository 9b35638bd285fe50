#pragma once
// The one-clear streak as the server sends it: the step and seconds left, and the start
// boosters of each step as parallel comma lists.
#include <string>

#include "engine/Json.h"

struct OneClearInfo_Json {
    int oneClearStep = 0;
    int oneClearReainTime = 0;   // seconds; the key really is spelled so
    DORVANE_RECORD(OneClearInfo_Json, oneClearStep, oneClearReainTime)
};

struct OneClearStepReward_Json {
    int step = 0;   // 1 to 3
    std::string reward_ids;      // item ids, comma separated
    std::string reward_values;   // counts in the same order
    DORVANE_RECORD(OneClearStepReward_Json, step, reward_ids, reward_values)
};

// The streak's state in a level-result reply.
struct JsonOneClearResult {
    struct Result {
        bool available = false; // not read
        int step = 0;
        int oneClearReainTime = 0;
        DORVANE_RECORD(Result, available, step, oneClearReainTime)
    };
    int code = 0;
    Result ev_oneclear_result;
    DORVANE_RECORD(JsonOneClearResult, code, ev_oneclear_result)
};
