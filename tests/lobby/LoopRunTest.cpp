#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "analytics/consent/GoogleFamilyPolicyManager.h"
#include "analytics/events/PerformanceChecker.h"
#include "app/LoopRun.h"
#include "core/GameGlobalData.h"
#include "core/Singleton.h"
#include "core/popup/POPUP_DEFINE.h"
#include "economy/LifeManager.h"
#include "engine/Canvas.h"
#include "engine/Debug.h"
#include "engine/KeyValueStore.h"
#include "engine/Renderers.h"
#include "engine/UIControls.h"
#include "engine/Scene.h"
#include "engine/Settings.h"
#include "gameserver/GameServer.h"
#include "gameserver/Store.h"
#include "server/NetworkManager.h"
#include "session/GamePlayScene.h"
#include "social/FacebookManager.h"
#include "support/EngineHarness.h"
#include "support/GameServerDouble.h"
#include "support/SceneRun.h"
#include "support/ScriptedNetworkReachability.h"
#include "support/ScriptedSocialNetwork.h"
#include "support/TempFolder.h"
#include "title/GameStart.h"
#include "title/InputScript.h"

namespace {

using namespace std::chrono_literals;
using G = GameGlobalData;

void ResetAll() {
    ResetSingletonsForTest();
    G::ResetForTest();
    POPUP_DEFINE::ResetForTest();
    PerformanceChecker::ResetForTest();
    FacebookManager::ResetStaticsForTest();
    engine::Settings::ResetForTest();
    InputScript::failed = false;
}

// Offline, the post that finds no server address is the one error a run may log.
bool ExpectedErrorLine(const std::string& text) { return text == "[Net] Post error: no game-server address is set"; }

// The game from its boot scene as `make run` runs it without a display: the title's prompts
// answered by the game's own script, the bot playing each level, on the manual clock.
class LoopRunTest : public ::testing::TestWithParam<bool> {
protected:
    bool Online() const { return GetParam(); }

    void SetUp() override {
        ResetAll();
        if (Online()) {
            gameserver::ListenOptions options;
            options.threads = 2;
            ASSERT_TRUE(server.game->Start(options));
            PointAt(server.game->Url());
        }
    }
    static void PointAt(const std::string& url) {
        engine::Settings::Set(NetworkManager::kDevUrlSetting, url);
        engine::Settings::Set(NetworkManager::kLiveUrlSetting, url);
    }
    void TearDown() override { ResetAll(); }

    // Boots a harness over the kept data folder and runs the loop until it ends or `limit`
    // seconds of game time have passed.
    autoplay::LoopRun* RunLoop(testing_support::EngineHarness& h, double limit, const std::string& script,
                               const std::string& endAt = "", std::uint32_t seed = 8) {
        GameStart::RegisterScenes();
        GamePlayScene::Register();
        sdk->Init([] {}, [](bool) {});
        autoplay::LoopRun* run = autoplay::LoopRun::Launch(seed); // seeds whose bot clears the levels played
        run->stallSeconds = 60.0;
        run->sceneStallSeconds = 60.0;
        run->endAt = endAt;
        run->onScreenshot = [this](const std::string& name) { shots.push_back(name); };
        engine::SceneManager::LoadScene(GameStart::kSceneName);
        std::string error;
        auto steps = InputScript::Load(std::string(DORVANE_SCRIPT_DIR) + "/" + script, &error);
        EXPECT_TRUE(steps) << error;
        InputScript::Run(steps.value_or(std::vector<InputScript::Step>{}));
        const int frames = static_cast<int>(limit * 60.0);
        for (int i = 0; i < frames && !run->finished(); ++i) {
            h.StepFrame();
            if (Online() && i % 4 == 0) std::this_thread::sleep_for(1ms); // the loopback replies
        }
        return run;
    }

    testing_support::LoopbackGameServer server; // our game server; outlives the engine's HTTP client
    testing_support::ScopedNetworkReachability reachability;
    testing_support::ScopedSocialNetwork sdk;
    testing_support::TempFolder data;
    std::vector<std::string> shots;
};

TEST_P(LoopRunTest, ANewPlayerGoesFromTheTitleThroughTheFirstLevels) {
    std::vector<std::string> visited;
    std::vector<std::string> decisions;
    std::string id; // the account the device signed up for
    {
        testing_support::EngineHarness h(data.path());
        engine::Debug::CaptureLines(true);
        autoplay::LoopRun* run = RunLoop(h, 900.0, "new-player-loop.script");
        ASSERT_NE(run, nullptr);
        visited = run->visited();
        decisions = run->decisions();
        id = engine::Prefs::GetString("hv_uid");
        EXPECT_FALSE(InputScript::failed);
        for (const engine::LogLine& line : engine::Debug::CapturedLinesSnapshot()) {
            if (line.level == engine::LogLevel::Error) {
                EXPECT_TRUE(ExpectedErrorLine(line.text)) << line.text;
            }
        }
    }
    EXPECT_EQ(visited, (std::vector<std::string>{"Boot", "Login", "level 1", "level 2", "level 3", "level 4", "Lobby"}))
        << "level 4's clear popup leads to the lobby";
    ASSERT_GE(decisions.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(decisions.begin(), decisions.begin() + 4),
              (std::vector<std::string>{"1 clear", "2 clear", "3 clear", "4 clear"}))
        << "the early levels go straight on";
    EXPECT_GE(shots.size(), visited.size()) << "a picture of every scene";

    if (Online()) {
        // The server recorded each of the four levels once, for the device's account, which has
        // reached level 5: it takes no end of a level the account has not started on.
        std::vector<std::int64_t> recorded;
        std::int64_t reached = 0;
        server.game->store().Run([&](gameserver::Transaction& tx) {
            for (const gameserver::StoreRow& row :
                 tx.Query("SELECT gid, clears FROM level_results WHERE hv_uid = ? ORDER BY gid", {id})) {
                recorded.push_back(row.Int(0));
                EXPECT_EQ(row.Int(1), 1) << "level " << row.Int(0) << " credited once";
            }
            if (const auto account = tx.QueryOne("SELECT game_level FROM accounts WHERE hv_uid = ?", {id}))
                reached = account->Int(0);
        });
        ASSERT_GE(recorded.size(), 4u);
        EXPECT_EQ(std::vector<std::int64_t>(recorded.begin(), recorded.begin() + 4),
                  (std::vector<std::int64_t>{1, 2, 3, 4}));
        EXPECT_GE(reached, 5);
    }

    // A restart on the same device keeps the levels cleared.
    ResetAll();
    testing_support::EngineHarness again(data.path());
    if (Online()) PointAt(server.game->Url());
    GameStart::RegisterScenes();
    GamePlayScene::Register();
    engine::SceneManager::LoadScene(GameStart::kSceneName);
    InputScript::Run({{6.0, InputScript::Step::Kind::Press, "GuestButton"}});
    for (int i = 0; i < 60 * 40 && engine::SceneManager::GetActiveSceneName() != GamePlayScene::kSceneName &&
                    engine::SceneManager::GetActiveSceneName() != "Lobby";
         ++i) {
        again.StepFrame();
        if (Online() && i % 4 == 0) std::this_thread::sleep_for(1ms);
    }
    const UserInfo_Jons* user = NetworkManager::Instance()->userInfo();
    ASSERT_NE(user, nullptr);
    // Offline the level reached moves past 4 with the clear popup; the early levels' steps are kept.
    EXPECT_GE(user->game_level, Online() ? 5 : 4) << "the levels cleared before the restart stay cleared";
}

// A returning player at level 5 on the double: the title hands over to the lobby, which opens the
// pre-level popup for level 5; its play, the level, the clear popup's next, the walk in the lobby
// and the pre-level popup of level 6 with its play.
// A returning player is known to the server: online only.
// It stays on the double, whose start-up order puts the pre-level popup first.
class ReturningLoopRunTest : public LoopRunTest {
protected:
    void SetUp() override {
        LoopRunTest::SetUp();
        ASSERT_TRUE(double_.Start());
        PointAt(double_.Url());
        // The levels play their built-in layouts: the start's reply carries none of its own.
        double_.Handle("game_start", [](const testing_support::GameServerDouble::Command&,
                                        testing_support::GameServerDouble::Account*) {
            return engine::Json{{"success", true}};
        });
    }
    testing_support::GameServerDouble double_;
};

TEST_P(ReturningLoopRunTest, AReturningPlayerPlaysALevelFromTheLobbyAndWalksOnToTheNext) {
    const std::string id = double_.CreateAccount();
    double_.EditAccount(id, [](testing_support::GameServerDouble::Account& a) { a.game_level = 5; });
    // The start-up order puts the pre-level popup first.
    double_.Handle("game_init_v2",
                   [](const testing_support::GameServerDouble::Command&,
                      testing_support::GameServerDouble::Account* account) -> engine::Json {
                       engine::Json user = engine::Json::object();
                       user["hv_uid"] = account ? account->hv_uid : std::string("none");
                       user["game_level"] = account ? account->game_level : 1;
                       engine::Json result = engine::Json::object();
                       result["userInfo"] = std::move(user);
                       result["optionList"] =
                           engine::Json::array({{{"oid", 1}, {"option_id", "popup_order_num"}, {"option_value", "1"}}});
                       return result;
                   });
    testing_support::EngineHarness h(data.path());
    engine::Prefs::SetInt(GoogleFamilyPolicyManager::kAgeKey, 20); // asked on an earlier run
    engine::Prefs::SetString("hv_uid", id);
    engine::Debug::CaptureLines(true);
    autoplay::LoopRun* run = RunLoop(h, 900.0, "lobby-play.script", "level 6", 1);
    ASSERT_NE(run, nullptr);
    ASSERT_GE(run->visited().size(), 3u);
    EXPECT_EQ(std::vector<std::string>(run->visited().begin(), run->visited().begin() + 3),
              (std::vector<std::string>{"Boot", "Login", "Lobby"}));
    EXPECT_FALSE(InputScript::failed);
    EXPECT_EQ(run->visited(), (std::vector<std::string>{"Boot", "Login", "Lobby", "level 5", "Lobby", "level 6"}))
        << "the pre-level popup's play, the clear popup's next, the walk and the next play";
    ASSERT_FALSE(run->decisions().empty());
    EXPECT_EQ(run->decisions().front(), "5 clear");
    // The double saw the session start, then level 5 start and end, then level 6 start.
    std::vector<std::string> play;
    for (const auto& envelope : double_.Envelopes())
        for (const auto& command : envelope)
            if (command.cmd == "game_init_v2" || command.cmd == "game_start" || command.cmd == "game_end")
                play.push_back(command.cmd + " " + std::to_string(command.params.value("gid", 0)));
    EXPECT_EQ(play, (std::vector<std::string>{"game_init_v2 0", "game_start 5", "game_end 5", "game_start 6"}));
    // The clear gave level 5's life back; level 6 took one.
    EXPECT_EQ(LifeManager::Instance()->life, 4);
    EXPECT_EQ(double_.AccountOf(id)->game_level, 6);
    for (const engine::LogLine& line : engine::Debug::CapturedLinesSnapshot()) {
        if (line.level == engine::LogLevel::Error) {
            EXPECT_TRUE(ExpectedErrorLine(line.text)) << line.text;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Network, LoopRunTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return param.param ? std::string("Online") : std::string("Offline");
                         });
INSTANTIATE_TEST_SUITE_P(Network, ReturningLoopRunTest, ::testing::Values(true));

} // namespace

namespace {

// A popup's button comes when the level is decided, at no time a script can know ahead: an
// awaited press waits for it, and fails the run when it never comes.
TEST(LoopScriptTest, AnAwaitedPressWaitsForItsButton) {
    ResetAll();
    testing_support::EngineHarness h;
    std::string error;
    ASSERT_FALSE(InputScript::Parse("1 await OKButton soon\n", &error)) << "the wait is a number";
    const auto steps = InputScript::Parse("0.5 await OKButton 5\n1.0 await NoSuchButton 3\n", &error);
    ASSERT_TRUE(steps) << error;

    engine::GameObject* canvas = engine::GameObject::CreateUI("Canvas");
    canvas->AddComponent<engine::Canvas>();
    engine::GameObject* ok = engine::GameObject::CreateUI("OKButton", canvas);
    ok->transform().rectData().sizeDelta = {200.f, 80.f};
    ok->AddComponent<engine::Image>();
    int presses = 0;
    ok->AddComponent<engine::Button>()->onClick.AddListener([&presses] { ++presses; });
    ok->SetActive(false);

    InputScript::Run(*steps);
    h.RunSeconds(2.0);
    EXPECT_EQ(presses, 0);
    EXPECT_FALSE(InputScript::failed) << "still waiting";
    ok->SetActive(true); // the popup opens
    h.RunSeconds(1.2);
    EXPECT_EQ(presses, 1);
    EXPECT_FALSE(InputScript::failed);
    h.RunSeconds(3.0); // the second button never comes
    EXPECT_TRUE(InputScript::failed);
    EXPECT_TRUE(engine::Debug::HasLine("the button NoSuchButton did not come within 3 s"));
    ResetAll();
}

} // namespace
