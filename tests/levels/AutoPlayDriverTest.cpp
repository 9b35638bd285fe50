// The bot inside the running game: in the play scene it taps through the pointer until the
// session decides the level, then reports the decision once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/AutoPlayDriver.h"
#include "core/GameGlobalData.h"
#include "engine/GameObject.h"
#include "session/GamePlayScene.h"
#include "session/IngameStateManager.h"
#include "support/EngineHarness.h"
#include "support/PlaySceneSetup.h"

namespace {

TEST(AutoPlayDriverTest, TheBotPlaysTheSceneToItsDecisionAndReportsItOnce) {
    testing_support::ResetPlayScene();
    testing_support::EngineHarness h;
    testing_support::PreparePlayer();
    GamePlayScene::UseLevelRecord(testing_support::RandomThreeColourLevel("b1_20/", 20));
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
    testing_support::ResetPlayScene();
}

} // namespace
