#pragma once
// One row of a goal-code table and, once a level sets it, one goal slot of that level.
#include <string>
#include <utility>

#include "board/BlockTypes.h"

struct IngameGoalCode {
    std::string sprite;                                     // the goal icon
    OBSTACLE_BLOCK_TYPE obstacle = OBSTACLE_BLOCK_TYPE::NONE; // NONE for a plain-colour goal
    BLOCK_COLOR_TYPE color = BLOCK_COLOR_TYPE::NONE;
    int count = 0;                                          // still to collect; set per level
    std::string code;                                       // the goal code; set per level

    IngameGoalCode() = default;
    IngameGoalCode(std::string sprite_, OBSTACLE_BLOCK_TYPE obstacle_, BLOCK_COLOR_TYPE color_, int count_,
                   std::string code_)
        : sprite(std::move(sprite_)), obstacle(obstacle_), color(color_), count(count_), code(std::move(code_)) {}
};
