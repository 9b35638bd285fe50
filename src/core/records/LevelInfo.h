#pragma once
// A plain record of one level. The level data the game loads comes as GameInfo_Json and
// SubGameInfo_Json; this shape is kept for the code that still speaks it.
#include <string>
#include <vector>

#include "core/records/GameRank.h"
#include "engine/Json.h"

struct LevelInfo {
    int gid = 0;
    std::string blockData;
    std::string tileData;
    std::string dropRate;
    std::string blockDataAdd;
    std::string collectData;
    int gameMode = 0;
    int starPoint1 = 0;
    int starPoint2 = 0;
    int starPoint3 = 0;
    int moves = 0;
    bool isDrop = false;
    std::vector<GameRank> gameRankList;

    DORVANE_RECORD(LevelInfo, gid, blockData, tileData, dropRate, blockDataAdd, collectData, gameMode, starPoint1,
                   starPoint2, starPoint3, moves, isDrop, gameRankList)
};
