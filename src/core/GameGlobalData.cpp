#include "core/GameGlobalData.h"

void GameGlobalData::ResetForTest() {
#define GAME_GLOBAL_DATA_RESET(type, name, value) name = value;
    GAME_GLOBAL_DATA_FIELDS(GAME_GLOBAL_DATA_RESET)
#undef GAME_GLOBAL_DATA_RESET
}
