#pragma once
// The kinds and states every board piece carries. The values are fixed: levels, goals and
// the combination rule store, compare and multiply them as numbers.
#include <string_view>

enum class BLOCK_COLOR_TYPE : int {
    NONE = -2,
    RANDOM = -1,
    RED = 0,
    ORANGE = 1,
    YELLOW = 2,
    GREEN = 3,
    BLUE = 4,
    PURPLE = 5,
    MAX = 6,
};

// Primes, so the product over a group of touching specials names the combination; NONE is 1.
enum class SPECIAL_BLOCK_TYPE : int {
    NONE = 1,
    ROCKET_HOR = 2,
    ROCKET_VER = 3,
    TNT = 5,
    UFO = 7,
};

enum class ROCKET_BLOCK_TYPE : int {
    NONE = -1,
    HORIZONTAL = 0,
    VERTICAL = 1,
    MAX = 2,
};

// BUBBLE and ICECUBE are what covers report; ROCKET, TNT and UFO are goal kinds only.
enum class OBSTACLE_BLOCK_TYPE : int {
    NONE = -1,
    JAM_RED = 0,
    JAM_ORANGE = 1,
    JAM_YELLOW = 2,
    JAM_GREEN = 3,
    JAM_BLUE = 4,
    JAM_PURPLE = 5,
    SALT = 6,
    POPCORN = 7,
    BRING_DOWN = 8,
    BRING_DOWN_2X2 = 9,
    CHOCOLATE = 10,
    TOASTER = 11,
    BUBBLE = 12,
    COLORED_CHOCOLATE = 13,
    ICECUBE = 14,
    JELLY = 15,
    ROCKET = 16,
    TNT = 17,
    UFO = 18,
    CAN = 19,
    DOME_PLATE = 20,
    PUMPKIN = 21,
    PUMPKIN_2X2 = 22,
};

// A block's place in the turn.
enum class BLOCK_STATE_TYPE : int {
    IDLE = 0,               // at rest; the only state that takes a tap or joins a cluster
    PANG = 1,               // removed (and scored) by the next pang pass
    DROP = 2,               // falling to its cell, one physics step at a time
    GENERAL_COMBINE = 3,    // member of a tapped cluster
    SPECIAL_COMBINE = 4,    // special touching a tapped special
    MATCHED = 5,            // a special firing itself
    READY_TO_PANG = 6,      // a special about to fire: holds its cell
    ALL_COMBINE = 7,        // in the short combine motion
    OBSTACLE_PANG = 8,      // an obstacle hit, settled by the next pang pass
    PANG_WITHOUT_SCORE = 9, // removed without the plain-block points
    COVER_PANG = 10,        // the hard cover of its cell was hit
};

// "IDLE", "PANG", ...; "UNKNOWN" for a value outside the table.
std::string_view BlockStateName(BLOCK_STATE_TYPE state);

constexpr int ToInt(BLOCK_COLOR_TYPE v) { return static_cast<int>(v); }
constexpr int ToInt(SPECIAL_BLOCK_TYPE v) { return static_cast<int>(v); }
constexpr int ToInt(OBSTACLE_BLOCK_TYPE v) { return static_cast<int>(v); }
constexpr int ToInt(BLOCK_STATE_TYPE v) { return static_cast<int>(v); }
