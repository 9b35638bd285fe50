#pragma once
// The board shakes a blast can ask for. The board itself asks only for 55..69; the older
// kinds keep their numbers so that shake tables written for them still read.
#include <cstdint>

enum class ShakeType : std::int32_t {
    ROCKET = 1,
    TNT = 2,
    TURTLE = 3,
    ROCKET_X_ROCKET = 11,
    TNT_X_ROCKET = 21,
    TNT_X_TNT = 22,
    TURTLE_X_ROCKET = 31,
    TURTLE_X_TNT = 32,
    TURTLE_X_TURTLE = 33,
    UFO_X_UFO = 41,
    VROCKET = 51,
    VROCKET_X_VROCKET = 52,
    DROCKET_X_DROCKET = 53,
    VROCKET_X_TNT = 54,
    ROCKET_HOR = 55,
    ROCKET_VER = 56,
    TNT_FIRST = 57,
    TNT_SECOND = 58,
    UFO = 59,
    ROCKETxROCKET = 60,
    TNTxROCKET = 61,
    TNTxTNT_FIRST = 62,
    TNTxTNT_SECOND = 63,
    UFOxROCKET = 64,
    UFOxTNT = 65,
    UFOxUFO = 66,
    PUNCH_GUN = 67,
    DART_HOR = 68,
    DART_VER = 69,
};
