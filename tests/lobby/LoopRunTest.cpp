#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "analytics/consent/GoogleFamilyPolicyManager.h"
#include "analytics/events/PerformanceChecker.h"
#include "app/LoopRun.h"
#include "core/GameGlobalData.h"
#include "core/LocalDataManager.h"
#include "core/Singleton.h"
#include "core/popup/POPUP_DEFINE.h"
#include "economy/LifeManager.h"
#include "engine/Canvas.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/FileSystem.h"
#include "engine/KeyValueStore.h"
#include "engine/Renderers.h"
#include "engine/UIControls.h"
#include "engine/Scene.h"
#include "engine/Settings.h"
#include "gameserver/GameServer.h"
#include "gameserver/Store.h"
#include "platform/SocialNetwork.h"
#include "server/NetworkManager.h"
#include "session/GamePlayScene.h"
#include "social/FacebookManager.h"
#include "support/EngineHarness.h"
#include "support/SceneRun.h"
#include "support/ScriptedNetworkReachability.h"
#include "support/ScriptedSocialNetwork.h"
#include "support/TempFolder.h"
#include "title/GameStart.h"
#include "title/InputScript.h"

namespace {

using namespace std::chrono_literals;
using G = GameGlobalData;

void LoopResetAll() {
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
        LoopResetAll();
        if (Online()) {
            ASSERT_TRUE(server.Start());
            PointAt(server.Url());
        }
    }
    static void PointAt(const std::string& url) {
        engine::Settings::Set(NetworkManager::kDevUrlSetting, url);
        engine::Settings::Set(NetworkManager::kLiveUrlSetting, url);
    }
    void TearDown() override { LoopResetAll(); }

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
            if (Online()) testing_support::AwaitReplies(h);
            h.StepFrame();
        }
        return run;
    }

    // A device that has played before: the age asked, the account known, the title shown once.
    static void ReturningDevice(const std::string& id) {
        engine::Prefs::SetInt(GoogleFamilyPolicyManager::kAgeKey, 20);
        engine::Prefs::SetString("hv_uid", id);
        if (LocalDataManager* local = LocalDataManager::Instance()) local->SetFirstTitleShow(1);
    }
    static bool ScriptDone() {
        const auto scripts = engine::FindObjectsOfType<InputScript>();
        return !scripts.empty() && scripts.front()->finished();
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
    LoopResetAll();
    testing_support::EngineHarness again(data.path());
    if (Online()) PointAt(server.Url());
    GameStart::RegisterScenes();
    GamePlayScene::Register();
    engine::SceneManager::LoadScene(GameStart::kSceneName);
    InputScript::Run({{6.0, InputScript::Step::Kind::Press, "GuestButton"}});
    for (int i = 0; i < 60 * 40 && engine::SceneManager::GetActiveSceneName() != GamePlayScene::kSceneName &&
                    engine::SceneManager::GetActiveSceneName() != "Lobby";
         ++i) {
        if (Online()) testing_support::AwaitReplies(again);
        again.StepFrame();
    }
    const UserInfo_Jons* user = NetworkManager::Instance()->userInfo();
    ASSERT_NE(user, nullptr);
    // Offline the level reached moves past 4 with the clear popup; the early levels' steps are kept.
    EXPECT_GE(user->game_level, Online() ? 5 : 4) << "the levels cleared before the restart stay cleared";
}

// A returning player at level 5 on our game server: the title hands over to the lobby, where a
// notice waits under the pre-level popup of level 5 that the lobby opens by itself; its play, the
// level, the clear popup's next, and back in the lobby the walk to level 6, whose pre-level popup
// opens (the notice waits until the walk has handed over). Known to the server: online only.
class ReturningLoopRunTest : public LoopRunTest {};

TEST_P(ReturningLoopRunTest, AReturningPlayerPlaysALevelFromTheLobbyAndWalksOnToTheNext) {
    const std::string id = server.SeedAccount(5);
    testing_support::EngineHarness h(data.path());
    ReturningDevice(id);
    engine::Debug::CaptureLines(true);
    autoplay::LoopRun* run = RunLoop(h, 900.0, "lobby-play.script", "", 1);
    ASSERT_NE(run, nullptr);
    ASSERT_GE(run->visited().size(), 3u);
    EXPECT_EQ(std::vector<std::string>(run->visited().begin(), run->visited().begin() + 3),
              (std::vector<std::string>{"Boot", "Login", "Lobby"}));
    EXPECT_FALSE(InputScript::failed);
    EXPECT_EQ(run->visited(), (std::vector<std::string>{"Boot", "Login", "Lobby", "level 5", "Lobby"}))
        << "the pre-level popup's play, the clear popup's next and the walk";
    EXPECT_EQ(GameGlobalData::NowPlayLevel, 6);
    EXPECT_EQ(POPUP_DEFINE::POPUP_STATE(), POPUP_DEFINE::POPUP_LEVELINFO) << "level 6's pre-level popup";
    EXPECT_TRUE(POPUP_DEFINE::IsContain(POPUP_DEFINE::POPUP_NOTICE)) << "the notice waits its turn";
    ASSERT_FALSE(run->decisions().empty());
    EXPECT_EQ(run->decisions().front(), "5 clear");
    // The server saw level 5 start and end once each.
    std::vector<std::string> play;
    for (const std::string& cmd : {std::string("game_start"), std::string("game_end")})
        for (const engine::Json& params : server.ParamsOf(cmd))
            play.push_back(cmd + " " + std::to_string(params.value("gid", 0)));
    EXPECT_EQ(play, (std::vector<std::string>{"game_start 5", "game_end 5"}));
    EXPECT_EQ(LifeManager::Instance()->life, 5) << "the clear gave level 5's life back";
    EXPECT_EQ(server.AccountValue(id, "game_level"), 6);
    for (const engine::LogLine& line : engine::Debug::CapturedLinesSnapshot()) {
        if (line.level == engine::LogLevel::Error) {
            EXPECT_TRUE(ExpectedErrorLine(line.text)) << line.text;
        }
    }
}

// Every script the README names runs to its end as the README says, on the server the game
// embeds by default: the first-start scripts on a fresh device, the second-start ones on a device
// that has played. The loop and lobby-play have their own tests above.
class ReadmeScriptTest : public LoopRunTest {};

TEST_P(ReadmeScriptTest, EveryScriptTheReadmeNamesRunsToItsEnd) {
    struct Case {
        std::string script;
        bool returning; // a second start on a device that has played
        std::string endAt;
    };
    const std::vector<Case> cases = {
        {"title-guest.script", false, "level 1"},
        {"title-social.script", false, "level 1"},
        {"title-guest-again.script", true, "Lobby"},
    };
    // The loop, lobby-play and the tour (TourRunTest) have tests of their own.
    std::set<std::string> covered = {"new-player-loop.script", "lobby-play.script", "tour.script"};
    for (const Case& c : cases) covered.insert(c.script);
    std::ifstream readme(std::string(DORVANE_SCRIPT_DIR) + "/../README.md");
    const std::string text{std::istreambuf_iterator<char>(readme), std::istreambuf_iterator<char>()};
    const std::regex named(R"(scripts/([a-z-]+\.script))");
    int names = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), named); it != std::sregex_iterator(); ++it, ++names)
        EXPECT_TRUE(covered.contains((*it)[1])) << (*it)[1] << " is named by the README and run by no test";
    EXPECT_GE(names, 5);

    std::unique_ptr<platform::SocialNetwork> scripted;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        LoopResetAll();
        // The desktop stand-in, reading the data folder's profile; the fixture's scripted one is kept
        // aside (RunLoop still starts it) and put back at the end.
        std::unique_ptr<platform::SocialNetwork> replaced = platform::SocialNetwork::Exchange(nullptr);
        if (!scripted) scripted = std::move(replaced);
        testing_support::TempFolder folder;
        PointAt(server.Url());
        testing_support::EngineHarness h(folder.path());
        if (c.returning) ReturningDevice(server.SeedAccount(5));
        ASSERT_TRUE(engine::FileSystem::WriteAllText(folder.path() / "social-profile.json",
                                                     std::string(R"({"id": "1001", "name": "Ada Example",
                                                         "first_name": "Ada", "token": "t-1",
                                                         "permissions": ["user_friends"]})"))
                        .ok());
        autoplay::LoopRun* run = RunLoop(h, 120.0, c.script, c.endAt);
        for (int i = 0; i < 60 * 60 && !InputScript::failed && !ScriptDone(); ++i) {
            testing_support::AwaitReplies(h);
            h.StepFrame();
        }
        EXPECT_FALSE(InputScript::failed);
        EXPECT_TRUE(ScriptDone()) << "every step ran";
        ASSERT_NE(run, nullptr);
        EXPECT_TRUE(run->finished()) << "reached " << c.endAt;
        if (c.script == "title-social.script") {
            const FacebookManager* social = FacebookManager::Instance();
            EXPECT_TRUE(social && social->isFBLogin) << "logged in with the local profile";
        }
    }
    platform::SocialNetwork::Exchange(std::move(scripted));
}

INSTANTIATE_TEST_SUITE_P(Network, LoopRunTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return param.param ? std::string("Online") : std::string("Offline");
                         });
INSTANTIATE_TEST_SUITE_P(Network, ReturningLoopRunTest, ::testing::Values(true));
INSTANTIATE_TEST_SUITE_P(Network, ReadmeScriptTest, ::testing::Values(true));

} // namespace

namespace {

struct ScriptCanvas {
    engine::GameObject* canvas;
    engine::GameObject* ok;
};

// A canvas with an "OKButton" that counts its presses into `presses`.
ScriptCanvas CanvasWithOkButton(int& presses) {
    engine::GameObject* canvas = engine::GameObject::CreateUI("Canvas");
    canvas->AddComponent<engine::Canvas>();
    engine::GameObject* ok = engine::GameObject::CreateUI("OKButton", canvas);
    ok->transform().rectData().sizeDelta = {200.f, 80.f};
    ok->AddComponent<engine::Image>();
    ok->AddComponent<engine::Button>()->onClick.AddListener([&presses] { ++presses; });
    return {canvas, ok};
}

// A popup's button comes when the level is decided, at no time a script can know ahead: an
// awaited press waits for it, and fails the run when it never comes.
TEST(LoopScriptTest, AnAwaitedPressWaitsForItsButton) {
    LoopResetAll();
    testing_support::EngineHarness h;
    std::string error;
    ASSERT_FALSE(InputScript::Parse("1 await OKButton soon\n", &error)) << "the wait is a number";
    const auto steps = InputScript::Parse("0.5 await OKButton 5\n1.0 await NoSuchButton 3\n", &error);
    ASSERT_TRUE(steps) << error;

    int presses = 0;
    const auto [canvas, ok] = CanvasWithOkButton(presses);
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
    LoopResetAll();
}

// An expected button is waited for and not pressed, a maybe-press goes on without its button,
// and a button under a popup's blocker is not there for a script.
TEST(LoopScriptTest, ExpectWaitsWithoutAPressMaybeGoesOnAndACoveredButtonIsNotThere) {
    LoopResetAll();
    testing_support::EngineHarness h;
    std::string error;
    const auto steps = InputScript::Parse("0.5 expect OKButton 5\n1.0 maybe NoSuchButton 1\n1.5 await OKButton 10\n",
                                          &error);
    ASSERT_TRUE(steps) << error;
    int presses = 0;
    const auto [canvas, ok] = CanvasWithOkButton(presses);
    engine::GameObject* blocker = engine::GameObject::CreateUI("Blocker", canvas); // drawn over the button
    blocker->transform().rectData().sizeDelta = {400.f, 400.f};
    blocker->AddComponent<engine::Image>()->raycastTarget = true;

    InputScript::Run(*steps);
    h.RunSeconds(3.0);
    EXPECT_EQ(presses, 0);
    EXPECT_FALSE(InputScript::failed) << "the covered button is awaited";
    blocker->SetActive(false); // the popup goes
    h.RunSeconds(4.0);
    EXPECT_FALSE(InputScript::failed);
    EXPECT_TRUE(engine::Debug::HasLine("OKButton is on screen"));
    EXPECT_TRUE(engine::Debug::HasLine("no NoSuchButton; going on"));
    EXPECT_EQ(presses, 1) << "only the await pressed it";
    LoopResetAll();
}

} // namespace
