#pragma once
// The seasonal event's server record. Nothing sends it yet; the event's entry side is still
// to be decided.
#include <string>

#include "engine/Json.h"

struct MothersEventInfo_Json {
    std::string pack_flag;          // the event's state
    int pack_quit_remain_time = 0;  // seconds until the event closes for good
    int pack_remain_time = 0;       // seconds the event's offer still runs
    DORVANE_RECORD(MothersEventInfo_Json, pack_flag, pack_quit_remain_time, pack_remain_time)
};
