#pragma once
// What a world-ranking reply ("get_world_rank") hands on to the ranking popup.
#include <string>

struct WorldRankReply {
    std::string top;        // the rank_top_100 object as JSON text, members in rank order
    std::string champion;   // rank_champ_point as JSON text; only for the level key, else empty
    int myRank = -1;        // the player's rank: 999 when not a number or above 1000, -1 when absent
};
