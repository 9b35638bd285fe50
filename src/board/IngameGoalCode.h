#pragma once
// One row of a goal-code table: which piece a goal code names and the icon that shows it.
// The level session fills count and code for the goals of the level being played.
#include <cstdint>
#include <string>
#include <utility>

struct IngameGoalCode {
    std::string sprite;          // the goal icon
    std::int32_t obstacle = -1;  // OBSTACLE_BLOCK_TYPE; -1 for a colour goal
    std::int32_t color = -2;     // BLOCK_COLOR_TYPE
    int count = 0;
    std::string code;

    IngameGoalCode(std::string newSprite, std::int32_t newObstacle, std::int32_t newColor, int newCount,
                   std::string newCode)
        : sprite(std::move(newSprite)), obstacle(newObstacle), color(newColor), count(newCount),
          code(std::move(newCode)) {}
};
