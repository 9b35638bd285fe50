// A treasure ball failed in a headless run through the real scenes against our game server: the fail goes to the server, which takes the road back to ball 1 as the client does,
// the treasure fail popup counts it, and its close leads back to the treasure map.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/popup/POPUP_DEFINE.h"
#include "engine/Json.h"
#include "events/LevelTreasureFailPopup.h"
#include "events/TreasureboxManager.h"
#include "server/NetworkManager.h"
#include "session/IngameStateManager.h"
#include "support/SceneRun.h"
#include "support/ServerSeeds.h"

namespace {

using D = POPUP_DEFINE;
using G = GameGlobalData;
class TreasureResultRunTest : public testing_support::GameServerRunTest {
protected:
    // A player at level 50 on `ball` of the running road, in the play scene of that ball.
    void PlayBall(int ball) {
        LocalDataManager::Instance()->SetOneDayTreasureOpenData(); // the day's invitation was seen
        accountId = SeedAccount(50);
        testing_support::SeedTreasureBall(*this, accountId, ball);
        ASSERT_TRUE(EnterLobby());
        ASSERT_TRUE(CloseUntilQuiet());
        ASSERT_TRUE(Press("TreasureButton"));
        ASSERT_TRUE(PumpUntil([] { return G::isTreasureMap; }, 5.0));
        TreasureboxManager* map = TreasureboxManager::Existing();
        ASSERT_NE(map, nullptr);
        map->ClickTreasureLevelBall(ball);
        ASSERT_TRUE(Shown(D::POPUP_TREASURELEVELINFO));
        ASSERT_TRUE(Press("PlayButton"));
        ASSERT_TRUE(PumpUntil(&Playing, 30.0));
    }
    std::int64_t AccountBall() const { return Account("game_level_tbox"); }
};

TEST_F(TreasureResultRunTest, AFailedBallTakesBothSidesBackToBallOneAndLeavesForTheMap) {
    PlayBall(3);
    ASSERT_EQ(AccountBall(), 3);
    IngameStateManager::Instance()->GameOver(); // a board with no move left

    ASSERT_TRUE(Shown(D::POPUP_TREASURELEVELFAIL));
    EXPECT_EQ(NetworkManager::Instance()->userInfo()->game_level_tbox, 1);
    EXPECT_EQ(G::lastFailedLevel_Treasure, 3);
    EXPECT_EQ(G::lastFailedCount_Treasure, 1);
    ASSERT_TRUE(PumpUntil([this] { return AccountBall() == 1; }, 10.0)) << "the server agrees";
    const std::vector<engine::Json> results = ParamsOf("game_end_tbox");
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].value("result", std::string()), "fail");
    EXPECT_EQ(results[0].value("gid", 0), 3);
    EXPECT_EQ(Sent("game_end"), 0);

    ASSERT_TRUE(Press("CloseButton"));
    ASSERT_TRUE(PumpUntil([] { return InLobby() && G::isTreasureMap; }, 30.0));
    EXPECT_EQ(NetworkManager::Instance()->userInfo()->game_level_tbox, 1);
    EXPECT_EQ(G::lastFailedCount_Treasure, 1) << "kept for the start popup's advertisement offer";
}

} // namespace
