#pragma once
// The server's tutorial rows: the in-level steps of the early levels and the lobby
// features' tutorial flags. Both are lists of the saved game data.
#include <string>

#include "engine/Json.h"

// One step (or, at location 2, the start-booster lesson of the pre-level popup). Cells are
// "x_y", lists of cells joined by "^".
struct TutorialInfo_Json {
    int location = 0;   // 0 board step, 4 goal-area step, 5 moves-area step, 2 start booster
    int gid = 0;        // the level
    int order = 0;      // step number within the level, from 1
    std::string text_key;
    int text_location = 0;   // 0 text at the top, else at the bottom
    std::string coordination;       // cells drawn above the dimmer
    std::string touch_position;     // cells that take a tap
    std::string finger_position;    // x above 9: the arrow at (x - 10, y - 10)
    std::string booster_position;
    int is_action = 0;        // 1: waits for a tap on an allowed cell
    int character_index = 0;  // guide shown
    int item_id = 0;          // in-level item given free (2..5), or the booster taught (6..8)
    double start_delay = 0;   // seconds after the previous step
    DORVANE_RECORD(TutorialInfo_Json, location, gid, order, text_key, text_location, coordination, touch_position,
                   finger_position, booster_position, is_action, character_index, item_id, start_delay)
};

// A lobby feature's tutorial flag; type is a GameConstant::FlagType.
struct TutorialFlag {
    int lid = 0;
    int type = 0;
    int flag = 0;
    DORVANE_RECORD(TutorialFlag, lid, type, flag)
};
