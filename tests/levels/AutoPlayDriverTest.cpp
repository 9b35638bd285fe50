// The bot inside the running game: in the play scene it taps through the pointer until the
// session decides the level, then reports the decision once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/GAME_STATIC_VARS.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/Singleton.h"
#include "economy/LifeManager.h"
#include "engine/GameObject.h"
#include "session/GamePlayScene.h"
#include "session/IngameStateManager.h"
#include "support/EngineHarness.h"
#include "tools/autoplay/AutoPlayDriver.h"

namespace {

GameInfo_Json RedLevel() {
    GameInfo_Json record;
    record.gid = 1;
    for (int i = 0; i < 81; ++i) record.block_data += "br/";
    for (int x = 0; x < 9; ++x) record.drop_rate += std::string(x ? "|" : "") + "b1_1/b2_1/b3_1/";
    record.goal_data = "b1_20/";
    record.star_point_1 = 100;
    record.star_point_2 = 200;
    record.star_point_3 = 300;
    record.move = 20;
    return record;
}

void Reset() {
    ResetSingletonsForTest();
    GameGlobalData::ResetForTest();
    GAME_STATIC_VARS::ResetForTest();
    GamePlayScene::ClearLevelRecord();
}

TEST(AutoPlayDriverTest, TheBotPlaysTheSceneToItsDecisionAndReportsItOnce) {
    Reset();
    testing_support::EngineHarness h;
    GameDataManager::Instance()->gameDataContainer.emplace();
    LifeManager::Instance()->life = 3;
    GamePlayScene::UseLevelRecord(RedLevel());
    GameGlobalData::NowPlayLevel = 1;

    std::vector<int> moves;
    std::vector<std::string> decisions;
    h.LoadScene(GamePlayScene::kSceneName, [&](engine::Scene& scene) {
        GamePlayScene::Build(scene);
        auto* driver = engine::GameObject::Create("AutoPlayDriver")->AddComponent<autoplay::AutoPlayDriver>();
        driver->Seed(7);
        driver->onMove = [&moves](int used) { moves.push_back(used); };
        driver->onFinished = [&decisions](const std::string& decision) { decisions.push_back(decision); };
    });
    for (int second = 0; second < 90 && decisions.empty(); ++second) h.RunSeconds(1.0);
    h.RunSeconds(3.0);

    ASSERT_EQ(decisions.size(), 1u);
    EXPECT_EQ(decisions.front(), "clear") << "20 reds of three colours in 20 moves";
    const IngameStateManager& state = *IngameStateManager::Instance();
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves.back(), 20 - state.GetMoveCount());
    for (std::size_t i = 0; i < moves.size(); ++i) EXPECT_EQ(moves[i], static_cast<int>(i) + 1);
    Reset();
}

} // namespace
