#pragma once
// Process-wide state that every subsystem reads and writes directly: the running scene,
// the level being played, server-tuned settings, quest counters and one-run flags.
// Nothing here is saved; every field starts from its default below.
//
// The field list is written once, as (type, name, default) rows, so that the
// declarations and the reset to defaults can never drift apart.
#include <map>
#include <string>
#include <vector>

#define GAME_GLOBAL_DATA_FIELDS(X)                                                                                   \
    /* Settings from the server option list */                                                                       \
    X(int, GameMaxLevel, 0)                                                                                          \
    /* Lobby, popup ordering and map */                                                                              \
    X(int, GameMaxStage, 0)                                                                                          \
    /* Scene identifiers: CURRENT_SCENE is compared with the three that follow */                                   \
    X(int, CURRENT_SCENE, 0)                                                                                         \
    X(int, LOBBY_SCENE, 1)                                                                                           \
    X(int, INGAME_SCENE, 2)                                                                                          \
    X(int, MAIN_SCENE, 3)

class GameGlobalData {
public:
    GameGlobalData() = default;

#define GAME_GLOBAL_DATA_DECLARE(type, name, value) static inline type name = value;
    GAME_GLOBAL_DATA_FIELDS(GAME_GLOBAL_DATA_DECLARE)
#undef GAME_GLOBAL_DATA_DECLARE

    // Every field back to its default, for tests.
    static void ResetForTest();
};
