// A headless run of the desktop stand-in with a local profile: the title's login reaches the
// lobby, logout forgets the login, and the lobby's login popup logs in again and reloads the
// lobby as a login.
#include <string>
#include <vector>

#include "analytics/consent/GoogleFamilyPolicyManager.h"
#include "core/popup/PopupManager.h"
#include "engine/FileSystem.h"
#include "engine/KeyValueStore.h"
#include "engine/Scene.h"
#include "session/GamePlayScene.h"
#include "social/FBLoginPopup.h"
#include "social/SocialFixture.h"
#include "title/GameStart.h"
#include "title/Login.h"

namespace social_tests {
namespace {

// The token is a string that occurs nowhere else, so it can be followed to the server and looked
// for in files and logs. The two friend lists carry different ids, 2001 and 3001, so an answer
// from the wrong list would show.
constexpr const char* kProfile = R"({
  "id": "1001", "name": "Ada Example", "first_name": "Ada", "token": "desk-token-5",
  "permissions": ["user_friends", "email"],
  "friends": [{"id": "2001", "name": "Bo Example", "first_name": "Bo", "picture": ""}],
  "invitable_friends": [{"id": "3001", "name": "Cy Example", "first_name": "Cy", "picture": ""}]
})";

class SocialProfileRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        SocialTest_Reset();
        platform::SocialNetwork::Exchange(nullptr);   // a fresh desktop stand-in for this run
        // The server has to be running before its address is put in the settings. Both settings
        // get the same address, so the client reaches the double whichever of the two it uses.
        ASSERT_TRUE(server.Start());
        engine::Settings::Set(NetworkManager::kDevUrlSetting, server.Url());
        engine::Settings::Set(NetworkManager::kLiveUrlSetting, server.Url());
        // A player past level 1, so the title goes on to the lobby.
        server.Handle("game_init_v2", [](const testing_support::GameServerDouble::Command&,
                                         testing_support::GameServerDouble::Account* account) {
            // The account pointer can be null, in which case the reply carries "none" as its id.
            // The level of 5 is what sends the title on to the lobby.
            engine::Json user = {{"hv_uid", account ? account->hv_uid : std::string("none")},
                                 {"fb_uid", "1001"}, {"game_level", 5}};
            return engine::Json{{"userInfo", user}};
        });
        GameStart::RegisterScenes();
        GamePlayScene::Register();
        const std::string text = kProfile;
        ASSERT_TRUE(engine::FileSystem::WriteAllText(h.dataDir() / "social-profile.json", text).ok());
    }
    void TearDown() override {
        SocialTest_Reset();
        platform::SocialNetwork::Exchange(nullptr);
    }
    static void SocialTest_Reset() {
        ResetSingletonsForTest();
        GameGlobalData::ResetForTest();
        POPUP_DEFINE::ResetForTest();
        FacebookManager::ResetStaticsForTest();
        engine::Settings::ResetForTest();
    }
    // The condition is tested before the clock and before the first frame, so one that already
    // holds succeeds without a step. The limit is wall-clock time, and the short sleep gives
    // requests real time to be answered between frames.
    bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 8000ms) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            h.StepFrame();
            std::this_thread::sleep_for(1ms);
        }
        return true;
    }
    static std::string Scene() { return engine::SceneManager::GetActiveSceneName(); }
    // The remembered login is a file in the data directory. A login creates it and a logout
    // removes it, so its presence is the whole test.
    bool SessionRemembered() const { return engine::FileSystem::Exists(h.dataDir() / "social-session.json"); }

    // Members are destroyed in reverse order, so the engine harness goes first, while the server
    // it may still be talking to exists.
    testing_support::GameServerDouble server;
    testing_support::ScopedNetworkReachability reachability;
    testing_support::EngineHarness h;
};

TEST_F(SocialProfileRunTest, TitleLoginThenLogoutThenTheLobbysLoginPopup) {
    engine::Prefs::SetInt(GoogleFamilyPolicyManager::kAgeKey, 20);
    engine::SceneManager::LoadScene(GameStart::kSceneName);
    // The scene name alone would be too early. The wait also needs the log line saying that the
    // buttons were offered and a login button that is set and active, because the test presses it
    // next.
    ASSERT_TRUE(PumpUntil([] {
        // Found, not made: Instance would make a title of its own before the scene loads.
        const auto titles = engine::FindObjectsOfType<Login>();
        bool offered = false;
        for (const auto& line : engine::Debug::CapturedLinesSnapshot())
            offered = offered || line.text.find("10. FB Login / Guest Button Appeared") != std::string::npos;
        return offered && Scene() == Login::kSceneName && !titles.empty() && titles.front()->LoginButton &&
               titles.front()->LoginButton->activeSelf();
    }));
    h.RunSeconds(0.5);
    FacebookManager* social = FacebookManager::Instance();
    ASSERT_TRUE(platform::SocialNetwork::Current().IsInitialized()) << "the profile brings the SDK up";
    EXPECT_FALSE(social->isFBLogin) << "the player starts logged out";
    // The press goes through the button in the scene, so its wiring is tested along with the login
    // behind it.
    ASSERT_TRUE(h.PressButton("LoginCanvas/LoginButton"));
    ASSERT_TRUE(PumpUntil([] { return Scene() == "Lobby"; }));
    EXPECT_TRUE(social->isFBLogin);
    EXPECT_EQ(social->fbAccessToken, "desk-token-5");
    EXPECT_TRUE(social->Permission_User_Friends);
    EXPECT_EQ(server.CheckAuthTokens(), std::vector<std::string>{"desk-token-5"});
    ASSERT_TRUE(SessionRemembered());
    // The session file exists after the login but must not contain the token, so the file can
    // remember that the player logged in and nothing more than that is usable from it as a token.
    const engine::TextResult session = engine::FileSystem::ReadAllText(h.dataDir() / "social-session.json");
    EXPECT_EQ(session.value().find("desk-token-5"), std::string::npos) << "the token is never stored";

    std::vector<std::string> friends;
    social->CallAPI_game_friends([&friends](const FB_Friends& list) {
        for (const FB_Friends_Data& row : list.data) friends.push_back(row.id);
    });
    // Only 2001 may appear; 3001 belongs to the invitable friends. The list is complete when the
    // call returns, so no frames are run.
    EXPECT_EQ(friends, std::vector<std::string>{"2001"});

    social->CallFBLogout();
    EXPECT_FALSE(social->isFBLogin);
    EXPECT_TRUE(social->fbAccessToken.empty());
    EXPECT_FALSE(SessionRemembered());
    NetworkManager::Instance()->ShowLoadingAnimation(false, false);   // as the options popup does

    // The lobby's login popup: a button login, then the lobby again as a login with its success popup.
    server.ClearRecord();
    PopupManager::Instance()->Showpopup(POPUP_DEFINE::POPUP_FACEBOOKLOGIN);
    h.RunSeconds(1.0);
    ASSERT_EQ(POPUP_DEFINE::POPUP_STATE(), POPUP_DEFINE::POPUP_FACEBOOKLOGIN);
    FBLoginPopup::Instance()->LoginButton();
    // The lobby is already the active scene before this login, so its name alone would end the
    // wait at once. The two commands show that the login has gone through the server.
    ASSERT_TRUE(PumpUntil([this] { return server.CommandNames().size() >= 2 && Scene() == "Lobby"; }));
    // The success flag may follow the reload by some frames, so it gets a wait of its own.
    ASSERT_TRUE(PumpUntil([] { return NetworkManager::Instance()->isShowSuccessLogin; }));
    EXPECT_EQ(server.CheckAuthTokens(), std::vector<std::string>{"desk-token-5"});
    EXPECT_TRUE(social->isFBLogin);
    EXPECT_TRUE(GameGlobalData::isNeedShowGameLevel);
    EXPECT_FALSE(GameGlobalData::isClickLogout);
    EXPECT_TRUE(SessionRemembered());

    // Nothing of the profile or the token reached the log.
    for (const auto& line : engine::Debug::CapturedLinesSnapshot()) {
        EXPECT_EQ(line.text.find("desk-token-5"), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find("Ada Example"), std::string::npos) << line.text;
    }
}

TEST_F(SocialProfileRunTest, WithoutAProfileOrWithABrokenOneTheSdkStaysDown) {
    // The empty string stands for no file at all: it selects the branch that deletes the profile
    // written by SetUp. The second value writes a file that cannot be parsed.
    for (const char* content : {"", "{not json"}) {
        SCOPED_TRACE(content);
        const auto file = h.dataDir() / "social-profile.json";
        if (*content) {
            ASSERT_TRUE(engine::FileSystem::WriteAllText(file, content).ok());
        } else {
            ASSERT_TRUE(engine::FileSystem::Delete(file).ok());
        }
        platform::SocialNetwork::Exchange(nullptr);   // a fresh desktop stand-in
        bool ended = false;
        // The callback has to run even when the start fails, and within Init itself, since the
        // flag is read on the next line. A caller that waits for the end of the start would
        // otherwise wait forever.
        platform::SocialNetwork::Current().Init([&ended] { ended = true; }, {});
        EXPECT_TRUE(ended);
        EXPECT_FALSE(platform::SocialNetwork::Current().IsInitialized());
        EXPECT_FALSE(platform::SocialNetwork::Current().IsLoggedIn());
    }
    // The setting names another file.
    const auto named = h.dataDir() / "elsewhere.json";
    ASSERT_TRUE(engine::FileSystem::WriteAllText(named, kProfile).ok());
    engine::Settings::Set(platform::SocialNetwork::kProfileSetting, named.string());
    platform::SocialNetwork::Exchange(nullptr);
    platform::SocialNetwork::Current().Init({}, {});
    EXPECT_TRUE(platform::SocialNetwork::Current().IsInitialized());
    platform::SocialNetwork::Exchange(nullptr);
}

} // namespace
} // namespace social_tests
