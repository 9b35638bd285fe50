#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/GameDataManager.h"
#include "core/LocalDataManager.h"
#include "core/popup/ConnetionPopup.h"
#include "core/popup/POPUP_DEFINE.h"
#include "core/popup/PopupManager.h"
#include "core/popup/PopupSceneRegistry.h"
#include "engine/Canvas.h"
#include "engine/Renderers.h"
#include "engine/Scene.h"
#include "lobby/Lobby.h"
#include "server/InternetReachabilityWatcher.h"
#include "server/OfflineDataManager.h"
#include "ServerTestFixture.h"

namespace server_tests {
namespace {

using testing_support::Reply;

class SessionStartTest : public ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        network->retry = 0;
        ASSERT_NE(InternetReachabilityWatcher::Instance(), nullptr);
        h.StepFrame();
    }

    std::size_t CountOf(const std::string& cmd) const {
        std::size_t n = 0;
        for (const std::string& name : server.CommandNames()) n += name == cmd ? 1 : 0;
        return n;
    }
    // Replies the client has taken in (its HTTP log line comes with the completion).
    static std::size_t RepliesReceived() {
        std::size_t n = 0;
        for (const engine::LogLine& line : engine::Debug::CapturedLinesSnapshot())
            n += line.text.find("[HTTP] 200 POST") != std::string::npos ? 1 : 0;
        return n;
    }
    static std::string StoredId() { return LocalDataManager::Instance()->GetHVUID(); }

    // A game already running, told apart from any stored state by its coins.
    static void RunningGame() {
        UserGameDataContainer record;
        record.userInfo.coin = 777;
        GameDataManager::Instance()->gameDataContainer = std::move(record);
    }
};

// A guest's first start: authenticated, the id stored, the results played as a
// guest replayed to the new account, and only then the game initialisation.
TEST_F(SessionStartTest, TheQueueIsReplayedBeforeTheGameInitialisation) {
    LocalDataManager::Instance()->SetHVUID("none");
    OfflineDataManager::Instance()->AddOfflineData(EnumOfflineDataType::game_end,
                                                   engine::Json{{"gid", 1}, {"result", "success"}});
    std::optional<bool> result;
    network->proxy->SetGameInitDataAfterSendAuth([&result](bool ok) { result = ok; });
    ASSERT_TRUE(PumpUntil([&] { return result.has_value(); }));
    EXPECT_TRUE(*result);

    const std::string id = StoredId();
    EXPECT_NE(id, "none");
    std::vector<std::string> names;
    for (const std::string& name : server.CommandNames())
        if (name != "check_version") names.push_back(name);   // the start's own check
    EXPECT_EQ(names, (std::vector<std::string>{"check_auth", "game_offline_sync", "game_init_v2"}));
    EXPECT_EQ(server.AccountOf(id)->results.size(), 1u);
    EXPECT_EQ(server.AccountOf(id)->game_level, 2);
    ASSERT_NE(network->userInfo(), nullptr);
    EXPECT_EQ(network->userInfo()->hv_uid, id);
    EXPECT_EQ(network->userInfo()->game_level, 2);
    EXPECT_TRUE(network->CheckAuthSuccessed);
    EXPECT_FALSE(OfflineDataManager::Instance()->IsOfflineDataExist());
    // The game-initialisation params carry the account and the build's version.
    const auto init = server.Envelopes().back().front();
    EXPECT_EQ(init.params["hv_uid"], id);
    EXPECT_NE(init.params["version"], 0);
    EXPECT_FALSE(init.params.contains("ab_flag"));
}

// Failed authentications are sent again after a growing wait; after the tenth
// the caller hears false once, and a running game is not replaced by the stored
// state.
TEST_F(SessionStartTest, AuthenticationBacksOffAndGivesUpAfterTenFailures) {
    RunningGame();
    server.AnswerUnsuccessful("check_auth");
    int answers = 0;
    bool last = true;
    network->proxy->SetGameInitDataAfterSendAuth([&](bool ok) {
        ++answers;
        last = ok;
    });
    for (int failures = 1; failures <= ServerProxy::kMaxAuthFailures; ++failures) {
        if (failures == ServerProxy::kMaxAuthFailures) break;
        ASSERT_TRUE(PumpUntil([&] { return network->proxy->nRetryCounter == failures; })) << failures;
        const double wait = ServerProxy::RetryDelay(failures);
        h.RunSeconds(wait - 0.1);
        EXPECT_EQ(CountOf("check_auth"), static_cast<std::size_t>(failures)) << "re-sent early after " << failures;
        // Frame by frame until the re-send is in: a longer run could also take in its
        // failure, and the next wait would then be measured from a later frame.
        ASSERT_TRUE(PumpUntil([&] { return CountOf("check_auth") == static_cast<std::size_t>(failures) + 1; }))
            << failures;
    }
    ASSERT_TRUE(PumpUntil([&] { return answers > 0; }));
    h.RunSeconds(120);
    PumpFrames(5);
    EXPECT_EQ(CountOf("check_auth"), 10u);
    EXPECT_EQ(answers, 1);
    EXPECT_FALSE(last);
    EXPECT_EQ(network->userInfo()->coin, 777);
    EXPECT_EQ(CountOf("game_init_v2"), 0u);
}

// An authentication reply without an account id (no "result", or an empty id) is a failed
// authentication: the stored account is kept, never replaced by an empty one.
TEST_F(SessionStartTest, AnAuthenticationWithoutAnAccountIdFailsAndKeepsTheStoredOne) {
    const std::string id = server.CreateAccount();
    for (const engine::Json& reply : {engine::Json{{"success", true}, {"valid", true}},
                                      engine::Json{{"success", true}, {"result", {{"exist", "1"}, {"hv_uid", ""}}}}}) {
        SCOPED_TRACE(engine::DumpJson(reply));
        LocalDataManager::Instance()->SetHVUID(id);
        network->CheckAuthSuccessed = false;
        network->proxy->nRetryCounter = 0;
        server.Handle("check_auth", [reply](const auto&, auto*) { return reply; });
        std::optional<bool> result;
        network->proxy->SendCheckAuth([&result](bool ok) { result = ok; });
        ASSERT_TRUE(PumpUntil([&] { return network->proxy->nRetryCounter == 1; }));
        EXPECT_FALSE(result.has_value()) << "sent again later, not a success";
        EXPECT_FALSE(network->CheckAuthSuccessed);
        EXPECT_EQ(StoredId(), id);
    }
}

TEST_F(SessionStartTest, TheVersionCheckIsSentAgainAfterAGrowingWait) {
    server.AnswerUnsuccessful("check_version");
    const std::size_t before = CountOf("check_version");
    network->proxy->SendCheckVersion();
    ASSERT_TRUE(PumpUntil([&] { return network->proxy->versionCheckFailures == 1; }));
    h.RunSeconds(0.9);
    EXPECT_EQ(CountOf("check_version"), before + 1);
    h.RunSeconds(0.2);
    ASSERT_TRUE(PumpUntil([&] { return network->proxy->versionCheckFailures == 2; }));
    h.RunSeconds(1.9);
    EXPECT_EQ(CountOf("check_version"), before + 2);
}

TEST_F(SessionStartTest, OfflineTheStoredStateIsUsed) {
    reachability->SetOnline(false);
    std::optional<bool> result;
    network->proxy->SetGameInitDataAfterSendAuth([&result](bool ok) { result = ok; });
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(*result);
    EXPECT_NE(GameDataManager::GameData(), nullptr);   // the first-run state
    EXPECT_EQ(server.PostCount(), 0u);
}

TEST_F(SessionStartTest, AnEmptyInitialisationReplyFallsBack) {
    const std::string id = server.CreateAccount();
    LocalDataManager::Instance()->SetHVUID(id);
    server.Handle("game_init_v2", [](const auto&, auto*) { return engine::Json(); });

    // On the title: the stored state.
    server.QueueRaw(Reply::Json("[null]"));
    std::optional<bool> result;
    network->SendGameInit("", false, 2, [&result](bool ok) { result = ok; });
    ASSERT_TRUE(PumpUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(*result);
    EXPECT_NE(GameDataManager::GameData(), nullptr);
    EXPECT_EQ(server.Envelopes().back().front().params["ab_flag"], "b");

    // In the lobby: the connection popup is queued.
    GameGlobalData::CURRENT_SCENE = GameGlobalData::LOBBY_SCENE;
    POPUP_DEFINE::Clear();
    server.QueueRaw(Reply::Json("[null]"));
    result.reset();
    network->SendGameInit("", false, 0, [&result](bool ok) { result = ok; });
    ASSERT_TRUE(PumpUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(POPUP_DEFINE::IsEmpty());
}

// A social login's answer takes the popup on screen down with the queue before the game is
// loaded again, and the reload takes the game to the lobby; a reload lost during a level goes
// back to the lobby too.
TEST_F(SessionStartTest, ALoginClosesThePopupOnScreenAndItsReloadLeavesForTheLobby) {
    LocalDataManager::Instance()->SetHVUID(server.CreateAccount());
    network->timeout = 30.0;   // the held reload below stays well inside it
    GameGlobalData::CURRENT_SCENE = GameGlobalData::LOBBY_SCENE;
    h.LoadScene("PopupLayer", [](engine::Scene&) {
        engine::GameObject* canvas = engine::GameObject::CreateUI("Canvas");
        canvas->AddComponent<engine::Canvas>();
        engine::GameObject* blocker = engine::GameObject::CreateUI("PopupBlocker", canvas);
        blocker->AddComponent<engine::Image>();
        blocker->SetActive(false);
        PopupSceneRegistry::Register(GameGlobalData::LOBBY_SCENE, engine::GameObject::CreateUI("Popups", canvas),
                                     blocker);
    });
    int lobbyLoads = 0;
    h.engine().RegisterScene(std::string(Lobby::kSceneName), [&lobbyLoads](engine::Scene&) { ++lobbyLoads; });
    PopupManager::Instance()->Showpopup(POPUP_DEFINE::POPUP_CONNECTION);
    h.RunSeconds(0.5);
    const engine::Ref<ConnetionPopup> popup(ConnetionPopup::Instance());
    ASSERT_TRUE(popup && popup->IsOpen());
    POPUP_DEFINE::Add(POPUP_DEFINE::POPUP_LIFESHOP);

    network->SendCheckAuthWithFB("", false, true);
    ASSERT_TRUE(PumpUntil([&] { return CountOf("check_auth") == 1; }));
    server.QueueDelay(1500ms);   // the reload's answer, until the popup has been seen closed
    ASSERT_TRUE(PumpUntil([&] { return !popup || !popup->IsOpen(); }));
    EXPECT_TRUE(popup) << "closed before the reload's answer";
    EXPECT_TRUE(POPUP_DEFINE::IsEmpty());
    EXPECT_EQ(POPUP_DEFINE::POPUP_STATE(), 0);
    EXPECT_EQ(lobbyLoads, 0);
    ASSERT_TRUE(PumpUntil([&] { return lobbyLoads == 1; }));
    EXPECT_EQ(engine::SceneManager::GetActiveSceneName(), Lobby::kSceneName);
    EXPECT_EQ(CountOf("game_init_v2"), 1u);
    EXPECT_TRUE(network->isShowConPopup);

    GameGlobalData::CURRENT_SCENE = GameGlobalData::INGAME_SCENE;
    server.FailTransport("game_init_v2");
    std::optional<bool> result;
    network->SendGameInit("", false, 0, [&result](bool ok) { result = ok; });
    ASSERT_TRUE(PumpUntil([&] { return result.has_value() && lobbyLoads == 2; }));
    EXPECT_FALSE(*result);
}

TEST_F(SessionStartTest, ConsentUploadRetriesEverySixtySeconds) {
    LocalDataManager::Instance()->SetHVUID("none");
    network->UploadGDPRStatus(1);
    PumpFrames(3);
    EXPECT_EQ(CountOf("set_gdpr"), 0u);

    LocalDataManager::Instance()->SetHVUID(server.CreateAccount());
    server.AnswerUnsuccessful("set_gdpr");
    engine::Debug::ClearCapturedLines();
    h.RunSeconds(59.9);
    EXPECT_EQ(CountOf("set_gdpr"), 0u);
    // Frame by frame: the next wait starts from the frame that took the reply in.
    ASSERT_TRUE(PumpUntil([&] { return RepliesReceived() == 1; }));
    EXPECT_EQ(CountOf("set_gdpr"), 1u);
    h.RunSeconds(59.9);
    EXPECT_EQ(CountOf("set_gdpr"), 1u);
    ASSERT_TRUE(PumpUntil([&] { return RepliesReceived() == 2; }));   // "success": false: once more
    EXPECT_EQ(CountOf("set_gdpr"), 2u);

    // Offline when a retry falls due: the chain ends.
    reachability->SetOnline(false);
    h.RunSeconds(61);
    reachability->SetOnline(true);
    h.RunSeconds(121);
    PumpFrames(5);
    EXPECT_EQ(CountOf("set_gdpr"), 2u);
}

TEST_F(SessionStartTest, LanguageVersionsAreFoundInALaterItem) {
    const auto ask = [&](Reply reply) {
        server.QueueRaw(std::move(reply));
        std::optional<std::string> found;
        bool failed = false;
        network->GetServerLangVerserion([&found](std::string text) { found = std::move(text); },
                                        [&failed] { failed = true; });
        EXPECT_TRUE(PumpUntil([&] { return found.has_value() || failed; }));
        return found;
    };
    EXPECT_EQ(ask(Reply::Json(R"([{"success":true,"id":0},{"id":1,"lang":{"lang_en_ver":4}}])")),
              std::optional<std::string>(R"({"lang_en_ver":4})"));
    EXPECT_EQ(ask(Reply::Json(R"([{"success":true,"id":0}])")), std::nullopt);
    EXPECT_EQ(ask(Reply::Json(R"({"not":"a list")")), std::nullopt);
}

TEST_F(SessionStartTest, HousekeepingCommandsCarryTheirParams) {
    LocalDataManager::Instance()->SetHVUID("off");
    std::optional<bool> coppa;
    network->SendSetCoppa(1990, 4, [&coppa](bool ok) { coppa = ok; });
    network->SendOurServerCount("1. Title", "0");
    ASSERT_TRUE(PumpUntil([&] { return coppa.has_value() && CountOf("appevent") == 1; }));
    EXPECT_TRUE(*coppa);

    std::optional<std::optional<engine::Json>> push;
    network->ReqIosPushSetting().Subscribe([&push](const std::optional<engine::Json>& value) { push = value; });
    ASSERT_TRUE(PumpUntil([&] { return push.has_value(); }));
    EXPECT_TRUE(push->has_value());

    const auto params = [&](const std::string& cmd) {
        for (const auto& envelope : server.Envelopes())
            for (const auto& command : envelope)
                if (command.cmd == cmd) return command.params;
        return engine::Json("absent");
    };
    EXPECT_EQ(params("set_coppa"), (engine::Json{{"hv_uid", "off"}, {"year", 1990}, {"month", 4}}));
    EXPECT_EQ(params("appevent")["hv_uid"], "off");
    EXPECT_EQ(params("appevent")["STEP"], "1. Title");
    EXPECT_TRUE(params("get_push_setting").is_null());
}

}   // namespace
}   // namespace server_tests
