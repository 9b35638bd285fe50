#pragma once
// Names one kind of board piece: its special kind, colour and obstacle kind. Goals and the
// legacy drop lists use it.
#include <cstdint>

struct ObjectType {
    // SPECIAL_BLOCK_TYPE, BLOCK_COLOR_TYPE and OBSTACLE_BLOCK_TYPE values; each starts at its NONE.
    std::int32_t specialType = 1;
    std::int32_t colorType = -2;
    std::int32_t obstacleType = -1;
};
