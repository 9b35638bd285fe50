#pragma once
// Level records: one record per playable level, the level data of the run and the batches
// of new levels the server sends. All are read and written by field name.
#include <string>
#include <string_view>
#include <vector>

#include "engine/Json.h"

// Base fields first, in this order, in every derived record's table.
#define GAME_INFO_BASE_FIELDS gid, block_data, block_cover_data, drop_block_data, drop_rate, game_mode, goal_data

// Base of every level record, the treasure levels' included. The string fields hold the
// board's own text formats.
struct GameInfoBase_Json {
    int gid = 0;   // level id, from 1
    std::string block_data;
    std::string block_cover_data;
    std::string drop_block_data;
    std::string drop_rate;
    int game_mode = 0;
    std::string goal_data;   // "<goal code>_<count>" items joined by "/"
    DORVANE_RECORD(GameInfoBase_Json, GAME_INFO_BASE_FIELDS)
};

struct GameInfo_Json : GameInfoBase_Json {
    int star_point_1 = 0;
    int star_point_2 = 0;
    int star_point_3 = 0;
    int move = 0;
    int moves_crystal = 0;   // 0: the crystal variant plays with `move`
    DORVANE_RECORD(GameInfo_Json, GAME_INFO_BASE_FIELDS, star_point_1, star_point_2, star_point_3, move,
                   moves_crystal)
};

struct SubGameInfo_Json : GameInfoBase_Json {
    int order = 0;
    bool is_drop = false;
    DORVANE_RECORD(SubGameInfo_Json, GAME_INFO_BASE_FIELDS, order, is_drop)
};

// Plain in-memory form of a sub-level; no JSON role.
struct SubLevelInfo {
    int gid = 0;
    int oid = 0;
    std::string blockData;
    std::string tileData;
    std::string dropRate;
    std::string blockDataAdd;
    std::string collectData;
    int gameMode = 0;
    bool isDrop = false;
};

// The level data of the run. Invariant: gameRankList[i].gid == i + 1, so readers index it
// by level - 1 and records are only ever appended.
struct GameLevelDataContainer {
    std::vector<GameInfo_Json> gameRankList;
    std::vector<SubGameInfo_Json> subGameList;
    DORVANE_RECORD(GameLevelDataContainer, gameRankList, subGameList)

    // The built-in asset's text: a JSON array whose element 0 is the container. The callers
    // pass the level data's budget (the engine's default when they have none).
    static engine::JsonResult<GameLevelDataContainer> FromArrayText(std::string_view text,
                                                                    const engine::JsonBudget& budget = {});
};

// A batch of new level records: the server's `newLevelsInfo` and the level-update file.
struct NewGameLevelDataContainer {
    std::vector<GameInfo_Json> game;
    std::vector<SubGameInfo_Json> game_sub;
    DORVANE_RECORD(NewGameLevelDataContainer, game, game_sub)

    void ClearAllData();
};
