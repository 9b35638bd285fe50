#pragma once
// A champion map: its levels and sub-levels, as the server would send them.
#include <vector>

#include "core/records/LevelRecords.h"
#include "engine/Json.h"

struct ChampMap {
    std::vector<GameInfo_Json> game_champ;
    std::vector<SubGameInfo_Json> game_sub_champ;
    DORVANE_RECORD(ChampMap, game_champ, game_sub_champ)
};
