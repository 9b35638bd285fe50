/*
 * Maps each block state to its enumerator's name, as text that lives for the whole program.
 */
#include "board/BlockTypes.h"

std::string_view BlockStateName(BLOCK_STATE_TYPE state) {
    switch (state) {
    case BLOCK_STATE_TYPE::IDLE: return "IDLE";
    case BLOCK_STATE_TYPE::PANG: return "PANG";
    case BLOCK_STATE_TYPE::DROP: return "DROP";
    case BLOCK_STATE_TYPE::GENERAL_COMBINE: return "GENERAL_COMBINE";
    case BLOCK_STATE_TYPE::SPECIAL_COMBINE: return "SPECIAL_COMBINE";
    case BLOCK_STATE_TYPE::MATCHED: return "MATCHED";
    case BLOCK_STATE_TYPE::READY_TO_PANG: return "READY_TO_PANG";
    case BLOCK_STATE_TYPE::ALL_COMBINE: return "ALL_COMBINE";
    case BLOCK_STATE_TYPE::OBSTACLE_PANG: return "OBSTACLE_PANG";
    case BLOCK_STATE_TYPE::PANG_WITHOUT_SCORE: return "PANG_WITHOUT_SCORE";
    case BLOCK_STATE_TYPE::COVER_PANG: return "COVER_PANG";
    }
    // With no default case above, compilers can warn when a new state lacks a name; a number cast
    // to the enum from outside the table lands here.
    return "UNKNOWN";
}
