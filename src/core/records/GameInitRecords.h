#pragma once
// The small records of the game-init family: option rows, loading tips and the level-start
// replies.
#include <string>

#include "core/records/LevelRecords.h"
#include "engine/Json.h"

// A game option, applied after each load by UserGameDataContainer.
struct GameOptionInfo_List {
    int oid = 0;
    std::string option_id;
    std::string option_value;
    DORVANE_RECORD(GameOptionInfo_List, oid, option_id, option_value)
};

// A server option, copied into GameDataManager::OptionList and applied by its option pass.
struct OptionInfo_List {
    int oid = 0;
    std::string option_id;
    std::string option_value;
    DORVANE_RECORD(OptionInfo_List, oid, option_id, option_value)
};

// A plain option pair; nothing reads it from JSON.
struct GameOptionData {
    std::string optionID;
    std::string optionValue;
};

// A loading tip as the server sends it.
struct ToolTipInfo_Json {
    int tid = 0;
    int type = 0;
    std::string target_level;   // levels, comma separated
    int more_level = 0;
    int less_level = 0;
    DORVANE_RECORD(ToolTipInfo_Json, tid, type, target_level, more_level, less_level)
};

// Its plain in-memory twin; nothing builds it.
struct ToolTip {
    int toolId = 0;
    int type = 0;
    std::string tartgetLevel;
    int moreLevel = 0;
    int lessLevel = 0;
};

// The level-start reply.
struct GameStart_Json {
    bool success = false;
    int except_point = 0;
    GameInfo_Json gameInfo;
    int move_handle = 0;
    DORVANE_RECORD(GameStart_Json, success, except_point, gameInfo, move_handle)
};

// The same for champion levels; it has no reader.
struct GameStartChamp_Json {
    bool success = false;
    GameStart_Json result;
    DORVANE_RECORD(GameStartChamp_Json, success, result)
};
