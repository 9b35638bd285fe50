/*
 * Builds a simple level, a player able to start it and a clean state between tests, working
 * directly on the game's shared singletons and static data.
 */
#include "support/PlaySceneSetup.h"

#include "core/GAME_STATIC_VARS.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/Singleton.h"
#include "core/popup/POPUP_DEFINE.h"
#include "economy/LifeManager.h"
#include "session/GamePlayScene.h"
#include "support/GameServerDouble.h"

namespace testing_support {

GameInfo_Json RandomThreeColourLevel(const std::string& goals, int moves, int gid) {
    GameInfo_Json record;
    record.gid = gid;
    // The board is 81 equal cells, and the nine drop columns below repeat the same three entries,
    // separated by bars.
    for (int cell = 0; cell < 81; ++cell) record.block_data += "br/";
    for (int column = 0; column < 9; ++column) record.drop_rate += std::string(column ? "|" : "") + "b1_1/b2_1/b3_1/";
    record.goal_data = goals;
    record.star_point_1 = 500;
    record.star_point_2 = 1000;
    record.star_point_3 = 1500;
    record.move = moves;
    return record;
}

void StartsSendNoLayout(GameServerDouble& server) {
    // The command itself succeeds while its inner gameInfo reports failure, so a start is accepted
    // but brings no level record.
    server.Handle("game_start", [](const GameServerDouble::Command&, GameServerDouble::Account*) {
        return engine::Json{{"success", true}, {"gameInfo", {{"success", false}}}};
    });
}

void PreparePlayer() {
    // Replaces any held game data with a newly constructed container, so earlier values are lost.
    GameDataManager::Instance()->gameDataContainer.emplace();
    LifeManager::Instance()->life = 3;
}

// Call it before PreparePlayer, as it resets shared state.
void ResetPlayScene() {
    ResetSingletonsForTest();
    GameGlobalData::ResetForTest();
    GAME_STATIC_VARS::ResetForTest();
    POPUP_DEFINE::ResetForTest();
    GamePlayScene::ClearLevelRecord();
}

} // namespace testing_support
