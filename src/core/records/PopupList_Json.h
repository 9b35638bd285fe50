#pragma once
// A row of the server's popup list; kept and saved with the game data, read by nothing.
#include "engine/Json.h"

struct PopupList_Json {
    int pid = 0;
    int kind = 0;
    int name = 0;
    int order = 0;
    int unlock_level_s = 0;
    int unlock_level_e = 0;
    int activation = 0;
    int day_view_count = 0;
    DORVANE_RECORD(PopupList_Json, pid, kind, name, order, unlock_level_s, unlock_level_e, activation, day_view_count)
};
