#pragma once
// A plain cell position of the older level form.
#include <cstdint>

struct DataPos {
    std::int32_t x = 0;
    std::int32_t y = 0;

    DataPos() = default;
    DataPos(std::int32_t newX, std::int32_t newY) : x(newX), y(newY) {}
};
