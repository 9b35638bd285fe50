// A level played headless through the real play scene: against our game server, the bot clears
// a built-in level of a new player, the result goes to the server and the next level's start
// follows, the play scene reloading for it, and a dead board fails the level up to the fail
// popup's call; against the double, a failed start still reloads.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "app/AutoPlayDriver.h"
#include "core/GameDataManager.h"
#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/popup/POPUP_DEFINE.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Settings.h"
#include "server/NetworkManager.h"
#include "session/ComtinuePopup.h"
#include "session/GamePlayScene.h"
#include "session/IngameStateManager.h"
#include "session/InGameLoadingPopup.h"
#include "support/EngineHarness.h"
#include "gameserver/Account.h"
#include "gameserver/GameServer.h"
#include "support/GameServerDouble.h"
#include "support/SceneRun.h"
#include "support/PlaySceneSetup.h"
#include "support/ScriptedNetworkReachability.h"

namespace {

using namespace std::chrono_literals;
using GAME_STATE = IngameStateManager::GAME_STATE;
using G = GameGlobalData;

// The play scene of a run on `Server`: our game server (normal play) or the double (faults).
template <class Server>
class LevelRoad : public ::testing::Test {
protected:
    void SetUp() override {
        testing_support::ResetPlayScene();
        engine::Settings::ResetForTest();
        ASSERT_TRUE(server.Start());
        engine::Settings::Set(NetworkManager::kDevUrlSetting, server.Url());
        engine::Settings::Set(NetworkManager::kLiveUrlSetting, server.Url());
        account = NewAccount();
        LocalDataManager::Instance()->SetHVUID(account);
        GameDataManager::Instance()->SetOfflineGameData();
        network = NetworkManager::Instance();
        h.StepFrame();
        network->connectionTimeout = 2.0;
        network->timeout = 2.0;
        ASSERT_TRUE(PumpUntil([this] { return network->InitialVersionCheckSuccessed; }));
        // Every play scene of the run gets the bot.
        engine::SceneManager::RegisterScene(std::string(GamePlayScene::kSceneName), [](engine::Scene& scene) {
            GamePlayScene::Build(scene);
            engine::GameObject::Create("AutoPlayDriver")->AddComponent<autoplay::AutoPlayDriver>()->thinkFrames = 10;
        });
        engine::SceneManager::RegisterScene("Lobby", [](engine::Scene&) {});
        if constexpr (kDouble) {
            testing_support::StartsSendNoLayout(server);
            server.ClearRecord();
        }
    }
    void TearDown() override {
        engine::Settings::ResetForTest();
        testing_support::ResetPlayScene();
    }

    bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 20000ms) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            if constexpr (!kDouble) testing_support::AwaitReplies(h); // the server answers on real time
            h.StepFrame();
            std::this_thread::sleep_for(200us);
        }
        return true;
    }

    void StartAt(int level) {
        network->userInfo()->game_level = level;
        if constexpr (kDouble)
            server.EditAccount(account, [level](testing_support::GameServerDouble::Account& a) { a.game_level = level; });
        else
            server.game->store().Run(
                [&](gameserver::Transaction& tx) { gameserver::account::Set(tx, account, "game_level", level); });
        G::NowPlayLevel = level;
        engine::SceneManager::LoadScene(GamePlayScene::kSceneName);
        h.StepFrames(2);
    }

    // The commands `name` (of level `gid` when given) the server received, with the entries of
    // offline replays: a start made while the result was on its way follows it in the replay.
    int Commands(const std::string& name, int gid = -1) const {
        int count = 0;
        const auto matches = [&](const engine::Json& params) {
            return gid < 0 || (params.is_object() && params.value("gid", -1) == gid);
        };
        const auto add = [&](const std::string& cmd, const engine::Json& params) {
            if (cmd == name && matches(params)) ++count;
            if (cmd == "game_offline_sync" && params.is_object() && params.contains(name) && params[name].is_array())
                for (const engine::Json& entry : params[name]) count += matches(entry) ? 1 : 0;
        };
        if constexpr (kDouble) {
            for (const auto& envelope : server.Envelopes())
                for (const auto& command : envelope) add(command.cmd, command.params);
        } else {
            for (const engine::Json& command : server.Commands())
                add(command.value("cmd", std::string()), command.value("params", engine::Json()));
        }
        return count;
    }

    static constexpr bool kDouble = std::is_same_v<Server, testing_support::GameServerDouble>;
    std::string NewAccount() {
        if constexpr (kDouble)
            return server.CreateAccount();
        else
            return server.SeedAccount(1);
    }

    Server server; // outlives the engine's HTTP client
    testing_support::ScopedNetworkReachability reachability;
    testing_support::EngineHarness h;
    NetworkManager* network = nullptr;
    std::string account;
};

class LevelRoadTest : public LevelRoad<testing_support::LoopbackGameServer> {
protected:
    // The account's last level result at the server.
    engine::Json LastResult() const {
        const std::vector<engine::Json> results = server.ParamsOf("game_end");
        return results.empty() ? engine::Json() : results.back();
    }
};
class LevelRoadFaultTest : public LevelRoad<testing_support::GameServerDouble> {};

TEST_F(LevelRoadTest, ANewPlayersClearedLevelReportsAndGoesStraightOnToTheNextLevelsStart) {
    for (const int level : {1, 2, 3}) {
        SCOPED_TRACE("level " + std::to_string(level));
        StartAt(level);
        // Out of moves, the player takes the free continue of these early levels.
        ASSERT_TRUE(PumpUntil(
            [&] {
                IngameStateManager* state = IngameStateManager::Instance();
                if (state && state->GetGameState() == GAME_STATE::FAIL &&
                    POPUP_DEFINE::GetNowPopupState() == POPUP_DEFINE::POPUP_CONTINUE)
                    if (ComtinuePopup* offer = ComtinuePopup::Instance(); offer && !offer->isTween)
                        offer->ClickFreeMoveButton();
                // The next start waits for the result's reply, then follows in the replay.
                return Commands("game_start", level + 1) > 0 && Commands("game_end", level) > 0;
            },
            60000ms))
            << "state " << static_cast<int>(IngameStateManager::Instance()->GetGameState());
        EXPECT_EQ(Commands("game_end", level), 1);
        EXPECT_EQ(LastResult().value("result", std::string()), "success");
        ASSERT_TRUE(PumpUntil([&] { return server.AccountValue(account, "game_level") == level + 1; }));
        EXPECT_EQ(network->userInfo()->game_level, level + 1);
        EXPECT_FALSE(engine::Debug::HasLine("[LevelClearPopup] ShowPopup")) << "no clear popup on the first levels";
        // The reply in, the play scene loads again for the next level.
        ASSERT_TRUE(PumpUntil([&] {
            const IngameStateManager* state = IngameStateManager::Instance();
            return state && state->playedLevel == level + 1;
        }));
        EXPECT_EQ(POPUP_DEFINE::GetPopupCount(), 0);
    }
}

TEST_F(LevelRoadFaultTest, AFailedLevelStartStillReloadsThePlayScene) {
    StartAt(12);
    ASSERT_TRUE(PumpUntil([] { return IngameStateManager::Instance()->GetGameState() == GAME_STATE::PLAY; }));
    server.QueueRaw(testing_support::Reply::Status(500), 3);
    InGameLoadingPopup::Instance()->ShowPopup(true, false, false);
    ASSERT_TRUE(PumpUntil([] { return engine::Debug::HasLine("level 12 starts: loading the play scene"); }));
    h.StepFrames(2);
    EXPECT_EQ(IngameStateManager::Instance()->playedLevel, 12);
    EXPECT_NE(IngameStateManager::Instance()->GetGameState(), GAME_STATE::FAIL);
}

TEST_F(LevelRoadTest, ADeadBoardFailsTheLevelAndSendsItBeforeTheFailPopup) {
    // Two lone blocks of two colours: nothing to tap, and no shuffle can help.
    GameInfo_Json record = testing_support::RandomThreeColourLevel("b1_25/", 20, 12);
    record.block_data.clear();
    for (int cell = 0; cell < 81; ++cell) record.block_data += cell == 0 ? "b1/" : cell == 80 ? "b2/" : "0/";
    GamePlayScene::UseLevelRecord(record);
    StartAt(12);
    ASSERT_TRUE(PumpUntil([] { return engine::Debug::HasLine("level decided: game over"); }, 30000ms));
    ASSERT_TRUE(PumpUntil([&] { return Commands("game_end", 12) > 0; }));
    EXPECT_FALSE(engine::Debug::HasLine("[LevelFailPopup] level 12 failed")) << "the result goes before the popup";
    ASSERT_TRUE(PumpUntil([] { return engine::Debug::HasLine("[LevelFailPopup] level 12 failed"); }));
    EXPECT_EQ(LastResult().value("resultreason", -1), 1);
    EXPECT_EQ(LastResult().value("result", std::string()), "fail");
    EXPECT_FALSE(engine::Debug::HasLine("ComtinuePopup::ShowPopup"));
}

} // namespace
