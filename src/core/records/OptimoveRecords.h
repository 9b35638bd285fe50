#pragma once
// The targeted offer's exposure rules, as the game-init reply sends them.

#include "engine/Json.h"

// The offer's exposure rules.
struct OptimoveExposeInfo {
    int target_group = 0;
    int action_id = 0;
    int is_view = 0;              // 1: already viewed, not shown at session start
    int is_once = 0;              // 1: a paid offer's view is reported when its popup first opens
    int is_before_coinshop = 0;   // 1: shown before the coin shop while it runs
    int show_playcount = 0;       // levels after which the lobby shows it again; 0 = off
    int pack_remain_time = 0;     // seconds
    DORVANE_RECORD(OptimoveExposeInfo, target_group, action_id, is_view, is_once, is_before_coinshop, show_playcount,
                   pack_remain_time)
};
