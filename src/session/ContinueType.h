#pragma once
// Why a loss warning (37, 97) is on screen: the level ran out of moves, or the options menu's
// restart or quit was pressed.
#include <string_view>

enum class ContinueType : int { UNKNOWN = 0, GAME_FAIL = 1, RESTART = 2, QUIT = 3 };

constexpr std::string_view ContinueTypeName(ContinueType type) {
    switch (type) {
    case ContinueType::UNKNOWN: return "UNKNOWN";
    case ContinueType::GAME_FAIL: return "GAME_FAIL";
    case ContinueType::RESTART: return "RESTART";
    case ContinueType::QUIT: return "QUIT";
    }
    return "UNKNOWN";
}
