// The title against the game-server double: a returning device goes on by itself once the
// game data is in, a new player's level 1 is started once, and a newer build on the server
// brings up the update popup.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analytics/consent/CoppaGDPRChecker.h"
#include "analytics/consent/GoogleFamilyPolicyManager.h"
#include "core/LocalDataManager.h"
#include "core/Version_PL.h"
#include "core/popup/POPUP_DEFINE.h"
#include "engine/KeyValueStore.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "server/ServerTestFixture.h"
#include "session/GamePlayScene.h"
#include "title/ForceUpdatePopup.h"
#include "title/GameStart.h"
#include "title/Login.h"

namespace {

using testing_support::GameServerDouble;

class TitleServerTest : public server_tests::ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        POPUP_DEFINE::ResetForTest();
        GameStart::RegisterScenes();
        GamePlayScene::Register();
        engine::Prefs::SetInt(GoogleFamilyPolicyManager::kAgeKey, 20); // asked before
    }
    void TearDown() override {
        POPUP_DEFINE::ResetForTest();
        ServerTest::TearDown();
    }

    // A device that has been set up before, with an account at the given level.
    std::string ReturningDevice(int level) {
        const std::string id = server.CreateAccount();
        server.EditAccount(id, [level](GameServerDouble::Account& account) { account.game_level = level; });
        LocalDataManager::Instance()->SetHVUID(id);
        LocalDataManager::Instance()->SetFirstTitleShow(1);
        return id;
    }

    std::size_t CountOf(const std::string& cmd) const {
        std::size_t n = 0;
        for (const std::string& name : server.CommandNames()) n += name == cmd ? 1 : 0;
        return n;
    }
    static std::size_t LinesWith(std::string_view text) {
        std::size_t n = 0;
        for (const engine::LogLine& line : engine::Debug::CapturedLinesSnapshot())
            n += line.text.find(text) != std::string::npos ? 1 : 0;
        return n;
    }
    static bool InScene(std::string_view name) { return engine::SceneManager::GetActiveSceneName() == name; }

    // The server's version check, answered with this build's version plus `ahead`.
    void ServerVersion(int ahead, int force) {
        const int version = Version_PL::Instance()->versionAndroid + ahead;
        server.Handle("check_version", [version, force](const GameServerDouble::Command&, GameServerDouble::Account*) {
            return engine::Json{{"success", true},
                                {"result",
                                 {{"seq", "1"},
                                  {"device", "d"},
                                  {"version", version},
                                  {"force_update", force},
                                  {"title", "Popup_Button_Update"},
                                  {"message", "m"},
                                  {"link", "https://example.invalid"}}},
                                {"lang", {{"lang_en_ver", 1}}}};
        });
        network->forceUpdate.reset();
        network->proxy->SendCheckVersion();
        ASSERT_TRUE(PumpUntil([&] { return network->forceUpdate.has_value(); }));
        ASSERT_EQ(network->forceUpdate->version, version);
        ASSERT_EQ(network->forceUpdate->force, force);
    }
};

TEST_F(TitleServerTest, AReturningPlayerReachesTheLobbyOnceTheDataIsComplete) {
    const std::string id = ReturningDevice(5);
    engine::SceneManager::LoadScene(GameStart::kSceneName);
    ASSERT_TRUE(PumpUntil([] { return InScene(Login::kLobbySceneName); }, std::chrono::milliseconds(15000)));
    EXPECT_LT(engine::Time::realtimeSinceStartup(), Login::LoginTimeout) << "well before the stored-state fallback";
    PumpFrames(30);
    EXPECT_EQ(LinesWith("Time out!! Star with offline data"), 0u);
    EXPECT_EQ(LinesWith("[LOADING] 10. FB Login / Guest Button Appeared"), 0u) << "no buttons for this device";
    EXPECT_EQ(LinesWith("[LOADING] 20. Loading Started by default"), 1u);
    EXPECT_EQ(LinesWith("[Login] loading scene"), 1u);
    EXPECT_EQ(CountOf("check_auth"), 1u);
    EXPECT_EQ(CountOf("game_init_v2"), 1u);
    EXPECT_EQ(CountOf("game_start"), 0u);
    ASSERT_NE(network->userInfo(), nullptr);
    EXPECT_EQ(network->userInfo()->hv_uid, id);
    EXPECT_EQ(network->userInfo()->game_level, 5);
}

// A game-init reply that cannot be applied, after a good authentication, is no game data:
// the title goes on with the stored state at once instead of waiting for ever.
TEST_F(TitleServerTest, ARefusedGameInitTakesTheStoredStateAndTheTitleGoesOn) {
    ReturningDevice(5);
    server.Handle("game_init_v2", [](const auto&, auto*) { return GameServerDouble::Fail("maintenance"); });
    engine::SceneManager::LoadScene(GameStart::kSceneName);
    // The stored state of this device is the first run's: it goes on into level 1.
    ASSERT_TRUE(PumpUntil([] { return InScene(GamePlayScene::kSceneName); }, std::chrono::milliseconds(15000)));
    EXPECT_LT(engine::Time::realtimeSinceStartup(), Login::LoginTimeout) << "at once, not after a wait";
    EXPECT_TRUE(network->CheckAuthSuccessed);
    EXPECT_EQ(CountOf("game_init_v2"), 1u);
    EXPECT_NE(network->userInfo(), nullptr);
}

TEST_F(TitleServerTest, APlayerAtLevelOneGoesStraightIntoLevelOneWithOneStartCommand) {
    ReturningDevice(1);
    engine::SceneManager::LoadScene(GameStart::kSceneName);
    ASSERT_TRUE(PumpUntil([] { return InScene(GamePlayScene::kSceneName); }, std::chrono::milliseconds(15000)));
    ASSERT_TRUE(PumpUntil([&] { return CountOf("game_start") > 0; }));
    PumpFrames(120);
    EXPECT_EQ(CountOf("game_start"), 1u);
    EXPECT_EQ(GameGlobalData::NowPlayLevel, 1);
    EXPECT_EQ(LocalDataManager::Instance()->GetFirstPlayData(), 1);
    for (const auto& envelope : server.Envelopes())
        for (const auto& command : envelope)
            if (command.cmd == "game_start") {
                EXPECT_EQ(command.params.value("gid", 0), 1);
            }
}

// A newer build on the server brings up the update popup once the checks are done; a
// mandatory one has no close and keeps the title, an optional one lets the player go on.
TEST_F(TitleServerTest, TheUpdatePopupForANewerServerVersion) {
    struct Case {
        int ahead, force;
        bool popup, closeShown;
    };
    const std::vector<Case> cases = {{1, 1, true, false}, {1, 0, true, true}, {0, 1, false, false}};
    ReturningDevice(5);
    CoppaGDPRChecker* gate = CoppaGDPRChecker::Instance();
    gate->Initialize();
    ASSERT_TRUE(PumpUntil([gate] { return gate->isCountryCheckCompleted && gate->isGDPRCheckCompleted; }));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.ahead) + " ahead, force " + std::to_string(c.force));
        POPUP_DEFINE::ResetForTest();
        ServerVersion(c.ahead, c.force);
        engine::SceneManager::LoadScene(Login::kSceneName);
        h.RunSeconds(2.5); // the title's scroll; the checks are done
        h.StepFrames(2);
        if (!c.popup) {
            EXPECT_NE(POPUP_DEFINE::POPUP_STATE(), POPUP_DEFINE::POPUP_FORCEUPDATE);
            ASSERT_TRUE(PumpUntil([] { return InScene(Login::kLobbySceneName); }));
            continue;
        }
        ForceUpdatePopup* popup = ForceUpdatePopup::Instance();
        ASSERT_NE(popup, nullptr);
        EXPECT_TRUE(popup->IsOpen());
        EXPECT_EQ(POPUP_DEFINE::POPUP_STATE(), POPUP_DEFINE::POPUP_FORCEUPDATE);
        EXPECT_EQ(popup->CloseObject->activeSelf(), c.closeShown);
        if (!c.closeShown) {
            h.RunSeconds(Login::LoginTimeout + 5.0);
            EXPECT_TRUE(InScene(Login::kSceneName)) << "a mandatory update cannot be passed";
            EXPECT_TRUE(popup->IsOpen());
            continue;
        }
        ASSERT_TRUE(
            h.PressButton("LoginCanvas/PopupCanvas/PopupTrans/ForceUpdatePopup/Switch/Main/MainBG/CloseButton"));
        ASSERT_TRUE(PumpUntil([] { return InScene(Login::kLobbySceneName); }));
        EXPECT_TRUE(GameGlobalData::updateUserCanceled);
    }
}

} // namespace
