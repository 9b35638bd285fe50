// A treasure level in the play scene: its board built from the record of its ball (moves, one
// score for every trophy, the HUD's level), a ball without a record left in START, and the
// options menu's restart reaching the start popup 51, whose close leaves for the lobby and
// whose play press restarts the treasure level.
#include <functional>
#include <string>
#include <vector>

#include "core/LocalDataManager.h"
#include "core/popup/POPUP_DEFINE.h"
#include "events/TreasureBoxLevelInfoPopup.h"
#include "session/InGameLoadingPopup.h"
#include "session/InGameOptionPopup.h"
#include "session/IngameUIManager.h"
#include "session/LevelEndTestFixture.h"
#include "support/GameServerDouble.h"

namespace {

using D = POPUP_DEFINE;
using testing_support::GameServerDouble;

// The double's treasure level `gid` (an easy three-colour board, goal "b1_2/"), as the game
// data holds it: `moves` moves, `points` for every trophy.
tBoxGameInfo_Json Ball(int gid, int moves, int points) {
    return engine::FromJsonValue<tBoxGameInfo_Json>(GameServerDouble::TreasureLevelRecord(gid, moves, points)).value();
}

class TreasureLevelBoardTest : public LevelEndFixture {
protected:
    void SetUp() override {
        LevelEndFixture::SetUp();
        UserGameDataContainer& data = *GameDataManager::Instance()->gameDataContainer;
        data.userInfo.game_level = 50;
        // Listed out of order: the record is found by its gid, not by its place.
        data.tboxGameRankList = {Ball(2, 22, 900), Ball(1, 21, 800), Ball(3, 23, 1500)};
        data.tboxID = 7;
    }
    // Treasure ball `ball` in the play scene; back once the state is PLAY or after `seconds`.
    IngameStateManager& PlayBall(int ball, double seconds = 10.0) {
        G::isTreauseLevel = true;
        G::NowPlayLevel = 0;
        G::NowPlayTreasureLevel = ball;
        h.LoadScene(GamePlayScene::kSceneName, GamePlayScene::Build);
        IngameStateManager* state = IngameStateManager::Instance();
        for (int frames = 0; state->GetGameState() != GAME_STATE::PLAY && frames < seconds * 60; ++frames)
            h.StepFrame();
        return *state;
    }
    // Steps until `done` holds, at most `frames` frames.
    bool StepUntil(const std::function<bool()>& done, int frames = 600) {
        for (int i = 0; i < frames && !done(); ++i) h.StepFrame();
        return done();
    }
    static TreasureBoxLevelInfoPopup& Popup51() { return *TreasureBoxLevelInfoPopup::Instance(); }
};

TEST_F(TreasureLevelBoardTest, TheBoardIsBuiltFromTheRecordOfItsBall) {
    IngameStateManager& state = PlayBall(3);
    ASSERT_EQ(state.GetGameState(), GAME_STATE::PLAY);
    EXPECT_EQ(state.GetMoveCount(), 23);
    EXPECT_EQ(state.goalScore, (std::array{1500, 1500, 1500})) << "one score for every trophy";
    EXPECT_EQ(state.goalNum, 1);
    EXPECT_EQ(state.GetGoalCode(0)->code, "b1");
    EXPECT_EQ(IngameUIManager::Instance()->textLevel->text, "Level 3");
    EXPECT_EQ(G::NowPlayLevel, 0) << "the main level stays 0";

    const tBoxGameInfo_Json ball = Ball(1, 21, 800);
    const GameInfo_Json built = IngameStateManager::TreasureLevelRecord(ball);
    EXPECT_EQ(built.gid, 1);
    EXPECT_EQ(built.move, 21);
    EXPECT_EQ(built.moves_crystal, 0);
    EXPECT_EQ(built.block_data, ball.block_data);
    EXPECT_EQ(built.goal_data, "b1_2/");
    EXPECT_EQ(built.drop_rate, ball.drop_rate);
}

TEST_F(TreasureLevelBoardTest, ABallWithoutARecordStaysInStartWithALogLine) {
    IngameStateManager& state = PlayBall(5, 3.0);
    EXPECT_EQ(state.GetGameState(), GAME_STATE::START);
    EXPECT_TRUE(engine::Debug::HasLine("[IngameStateManager] treasure level 5 has no level record; it is not started"));
}

TEST_F(TreasureLevelBoardTest, TheMenusRestartOpens51WhoseCloseLeavesForTheLobby) {
    PlayBall(2);
    InGameOptionPopup* menu = InGameOptionPopup::Instance();
    menu->ShowPopup();
    ASSERT_TRUE(StepUntil([menu] { return !menu->isTween; }));
    menu->ReStart();
    ASSERT_TRUE(StepUntil([] {
        return D::GetNowPopupState() == D::POPUP_TREASURELEVELINFO && !Popup51().isTween;
    }));
    EXPECT_EQ(Popup51().nowLevel, 2);
    EXPECT_TRUE(Popup51().ClearCheckObject[0]->activeSelf());
    EXPECT_FALSE(Popup51().ClearCheckObject[1]->activeSelf());

    G::useUFO = true;
    Popup51().Close();
    ASSERT_TRUE(StepUntil([] { return D::GetNowPopupState() == D::POPUP_LOADING; }));
    EXPECT_FALSE(G::useUFO) << "a plain close clears the choice";
    EXPECT_EQ(LifeManager::Instance()->life, 3);
    EXPECT_TRUE(InGameLoadingPopup::Instance()->Switch->activeSelf()) << "on the way to the lobby";
}

TEST_F(TreasureLevelBoardTest, PlayFrom51InThePlaySceneRestartsTheTreasureLevel) {
    PlayBall(2);
    D::Add(D::POPUP_TREASURELEVELINFO);
    ASSERT_TRUE(StepUntil([] {
        return D::GetNowPopupState() == D::POPUP_TREASURELEVELINFO && !Popup51().isTween;
    }));
    Popup51().LevelStartButton();
    ASSERT_TRUE(StepUntil([] { return D::GetNowPopupState() == D::POPUP_LOADING; }));
    EXPECT_EQ(LifeManager::Instance()->life, 2);
    EXPECT_TRUE(G::isTreauseLevel);
    EXPECT_EQ(LocalDataManager::Instance()->GetTreasureLevelPlayCount(2), 1);
    // Offline here: the start is queued and the scene reloads into ball 2 again.
    ASSERT_TRUE(StepUntil([] {
        const IngameStateManager* state = IngameStateManager::Instance();
        return state && state->GetGameState() == GAME_STATE::PLAY && state->GetMoveCount() == 22;
    }, 1200));
}

} // namespace
