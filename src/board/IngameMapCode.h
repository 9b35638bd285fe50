#pragma once
// Rows of the board's code tables: which pool object a map code takes and what its
// SetData receives, and one weighted entry of a column's refill table.
#include <string>
#include <utility>

#include "board/BlockTypes.h"

struct IngameMapCode {
    std::string name;                                // object name in the in-level pool
    BLOCK_COLOR_TYPE color = BLOCK_COLOR_TYPE::NONE;
    int level = 0;                                   // passed to the block kind's SetData

    IngameMapCode() = default;
    IngameMapCode(std::string name_, BLOCK_COLOR_TYPE color_, int level_)
        : name(std::move(name_)), color(color_), level(level_) {}
};

struct IngameDropRate {
    std::string name;  // a map code
    int number = 0;    // cumulative weight up to and including this entry

    IngameDropRate() = default;
    IngameDropRate(std::string name_, int number_) : name(std::move(name_)), number(number_) {}
};
