#pragma once
// The in-level items the player can pick for the next tap.
enum class ITEM_TYPE : int {
    NONE = -1,
    PUNCH_GUN = 2,
    DART_HOR = 3, // a whole row
    DART_VER = 4, // a whole column
    SHUFFLE = 5,
};
