// The social session on the scripted SDK: the title's and the buttons' logins by outcome,
// the hand-over to the server's authentication, logout, and the SDK's start.
#include <optional>
#include <string>
#include <vector>

#include "analytics/consent/GoogleFamilyPolicyManager.h"
#include "engine/GameObject.h"
#include "engine/KeyValueStore.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "social/SocialFixture.h"
#include "title/Login.h"

namespace social_tests {
namespace {

// The two constants hold the same grants and differ only in the spaces after colons and commas, so
// a permission check that depends on one spacing passes with one and not with the other.
constexpr const char* kCompactGrant =
    R"({"data":[{"permission":"user_friends","status":"granted"},{"permission":"publish_actions","status":"granted"}]})";
constexpr const char* kSpacedGrant =
    R"({"data": [{"permission": "user_friends", "status": "granted"}, {"permission": "publish_actions", "status": "granted"}]})";

// One row drives both the button test and the title test. wasLoggedIn is set on the SDK and on the
// manager before the login, and loggedInAfter is the SDK's state once the result is delivered. For
// the title, expectAuth also decides whether the callback runs, the token is set and the buttons
// stay hidden.
struct LoginCase {
    const char* name;
    SdkResult result;
    bool loggedInAfter;
    bool wasLoggedIn;
    bool expectLoggedIn;
    bool expectAuth;   // the permission check and Login_All_OK follow
};

// Being logged in and having just logged in part ways in "cancel while logged in": the player
// stays logged in, yet no authentication may follow. A login path that looked only at the SDK's
// logged-in state would pass the other rows and fail this one.
const LoginCase kLoginCases[] = {
    {"error", {"the network said no", ""}, false, false, false, false},
    {"cancel", {"", R"({"cancelled":true})"}, false, false, false, false},
    {"cancel while logged in", {"", R"({"cancelled":true})"}, true, true, true, false},
    {"error_code", {"", R"({"error_code":190})"}, false, false, false, false},
    {"neither", {"", "{}"}, false, false, false, false},
    {"success", {"", R"({"granted_permissions":["user_friends"]})"}, true, false, true, true},
};

class SocialLoginTest : public SocialTest {
protected:
    void SetUp() override {
        SocialTest::SetUp();
        engine::SceneManager::RegisterScene("Lobby", [](engine::Scene&) {
            GameGlobalData::CURRENT_SCENE = GameGlobalData::LOBBY_SCENE;
        });
        sdk->token = "tok-1";
        // With a reply stored for this path the permission check is answered without
        // CompleteGraph, which is why the tests can read the permission flags straight after the
        // login ends.
        sdk->graphReplies["/me/permissions"] = Ok(kCompactGrant);
    }
};

// A button login tells its caller that it ended on success, error and cancel alike, so finished is
// 1 in every row. The outcome shows in the flags, the spinner and whether the server hears from
// the client.
TEST_F(SocialLoginTest, AButtonLoginEndsOnceWhateverTheOutcome) {
    for (const LoginCase& c : kLoginCases) {
        SCOPED_TRACE(c.name);
        FacebookManager& social = StartManager();
        GameGlobalData::CURRENT_SCENE = GameGlobalData::LOBBY_SCENE;
        sdk->loggedIn = c.wasLoggedIn;
        social.isFBLogin = c.wasLoggedIn;
        // Raised beforehand so that the false expected after a failed login is a change made by
        // that login and not the default value.
        GameGlobalData::isNeedShowGameLevel = true;
        int finished = 0;
        social.CallFBLogin([&finished] { ++finished; });
        EXPECT_TRUE(network->isNetWorking) << "the spinner is up while the SDK logs in";
        EXPECT_TRUE(social.isLoginAction);
        // The index counts the logins still pending, so 0 is the oldest one. The call returns
        // false when there is none, which would mean that the button never reached the SDK.
        ASSERT_TRUE(sdk->CompleteLogin(0, c.result, c.loggedInAfter));
        EXPECT_EQ(finished, 1);
        EXPECT_FALSE(social.isLoginAction);
        EXPECT_EQ(social.isFBLogin, c.expectLoggedIn);
        if (c.expectAuth) {
            EXPECT_EQ(sdk->graphPaths, std::vector<std::string>{"/me/permissions"});
            EXPECT_TRUE(social.Permission_User_Friends);
            EXPECT_TRUE(social.Permission_Publish_Actions);
            EXPECT_EQ(social.fbAccessToken, "tok-1");
            // The permission check is over by now, but check_auth travels to the server double, so
            // frames have to run before its token is on record.
            ASSERT_TRUE(PumpUntil([this] { return !server.CheckAuthTokens().empty(); }));
            EXPECT_EQ(server.CheckAuthTokens().front(), "tok-1") << "the token is set before check_auth";
        } else {
            EXPECT_FALSE(network->isNetWorking) << "no spinner stays up";
            EXPECT_FALSE(GameGlobalData::isNeedShowGameLevel);
            EXPECT_TRUE(sdk->graphPaths.empty());
            // A check_auth sent by mistake needs a few frames to arrive; without them the empty
            // record would prove nothing.
            PumpFrames(3);
            EXPECT_TRUE(server.CheckAuthTokens().empty());
        }
        // The next case on a fresh manager and record.
        ResetSingletonsForTest();
        h.StepFrame();
        // The fixture's pointer is fetched again because the reset above ends the life of the
        // manager it referred to.
        network = NetworkManager::Instance();
        h.StepFrame();
        // The scripted SDK outlives the reset, and the success row compares the whole list of
        // paths, so a path left from an earlier row would break it.
        sdk->graphPaths.clear();
        // Requests still on their way from this row get thirty frames to arrive, and only then is
        // the record cleared. In the other order a late check_auth would count against the next
        // row.
        PumpFrames(30);
        server.ClearRecord();
        GameGlobalData::ResetForTest();
    }
}

// The second press is dropped and not queued: the SDK sees one login, and the second callback
// stays silent even after the first login has ended.
TEST_F(SocialLoginTest, ASecondButtonLoginIsIgnoredAndTheFirstOneFinishesOnce) {
    FacebookManager& social = StartManager();
    int first = 0;
    int second = 0;
    social.CallFBLogin([&first] { ++first; });
    social.CallFBLogin([&second] { ++second; });
    EXPECT_EQ(sdk->PendingLogins(), 1u);
    ASSERT_TRUE(sdk->CompleteLogin(0, Ok(R"({"cancelled":true})"), false));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    // Nothing is pending any more, so there is no second completion that could run the first
    // callback again.
    EXPECT_FALSE(sdk->CompleteLogin(0, Ok("{}"), false));
    EXPECT_EQ(first, 1);
}

// Unlike the button test, all rows share one title and one manager, so each row has to put back
// the state it depends on before it logs in.
TEST_F(SocialLoginTest, TheTitleLoginByOutcome) {
    engine::Prefs::SetInt(GoogleFamilyPolicyManager::kAgeKey, 20);
    h.LoadScene(Login::kSceneName, &Login::Build);
    Login* title = Login::Instance();
    ASSERT_NE(title, nullptr);
    FacebookManager& social = StartManager();
    for (const LoginCase& c : kLoginCases) {
        SCOPED_TRACE(c.name);
        GameGlobalData::CURRENT_SCENE = GameGlobalData::MAIN_SCENE;
        sdk->loggedIn = c.wasLoggedIn;
        social.isFBLogin = c.wasLoggedIn;
        social.fbAccessToken.clear();
        // Every row starts from the same button state; otherwise buttons handed back by one failed
        // row would satisfy the check of the next.
        title->SetActiveButton(false);
        int called = 0;
        social.CallFBLoginByTitle([&called] { ++called; });
        // The title asks for the email as well, whereas the friends login further down asks for
        // user_friends alone. The order of the names is part of the comparison.
        EXPECT_EQ(sdk->loginPermissions.back(), (std::vector<std::string>{"user_friends", "email"}));
        ASSERT_TRUE(sdk->CompleteLogin(0, c.result, c.loggedInAfter));
        EXPECT_EQ(social.isFBLogin, c.expectLoggedIn);
        // A title login calls back only when it succeeded, whereas a button login calls back on
        // any end. After "cancel while logged in" isFBLogin is true, called is 0 and the buttons
        // return.
        EXPECT_EQ(called, c.expectAuth ? 1 : 0);
        // A title login that did not log in hands the buttons back and takes the spinner down.
        EXPECT_EQ(title->LoginButton->activeSelf(), !c.expectAuth);
        EXPECT_EQ(title->LoadingAnimation->activeSelf(), c.expectAuth);
        EXPECT_EQ(social.fbAccessToken, c.expectAuth ? "tok-1" : "");
    }
}

// The two flags raised here are inputs to the reload. isClearLevel is used up and turns into
// isNeedShowGameLevel, and isClickLogout from an earlier logout is taken back.
TEST_F(SocialLoginTest, ASuccessfulButtonLoginReloadsTheLobbyAsALoginAlsoTheFirstOfTheRun) {
    FacebookManager& social = StartManager();
    GameGlobalData::CURRENT_SCENE = GameGlobalData::LOBBY_SCENE;
    GameGlobalData::isClickLogout = true;
    GameGlobalData::isClearLevel = true;
    // A scripted result answers the login as soon as it is asked for, so no CompleteLogin follows.
    // The flag next to it is the SDK's logged-in state afterwards.
    sdk->loginScript.push_back({Ok(R"({"granted_permissions":["user_friends"]})"), true});
    social.CallFBLogin();
    // CURRENT_SCENE above only states where the player is; the scene named Lobby is loaded by the
    // login itself, once the server has answered.
    ASSERT_TRUE(PumpUntil([] { return engine::SceneManager::GetActiveSceneName() == "Lobby"; }));
    EXPECT_EQ(server.CheckAuthTokens(), std::vector<std::string>{"tok-1"});
    const std::vector<std::string> commands = Commands();
    // An assertion and not an expectation, because the two lines after it index the list. Their
    // order is the rule: the account is authenticated before its game data is asked for.
    ASSERT_GE(commands.size(), 2u) << "then whatever the lobby asks for";
    EXPECT_EQ(commands[0], "check_auth");
    EXPECT_EQ(commands[1], "game_init_v2");
    EXPECT_FALSE(GameGlobalData::isClickLogout);
    EXPECT_TRUE(GameGlobalData::isNeedShowGameLevel) << "a level was just cleared";
    EXPECT_FALSE(GameGlobalData::isClearLevel);
    EXPECT_TRUE(network->isShowSuccessLogin) << "the first login of the run gets its success popup too";
    EXPECT_TRUE(social.isFBLogin);
}

// The SDK's login succeeds in all three parts and the server side fails at a different step in
// each: check_auth not sent, game_init_v2 answered with an error status, game_init_v2 refused.
// Each time the player ends up logged out and no connection popup is shown.
TEST_F(SocialLoginTest, AFailedAuthenticationAfterAButtonLoginLogsOut) {
    FacebookManager& social = StartManager();
    GameGlobalData::CURRENT_SCENE = GameGlobalData::LOBBY_SCENE;
    sdk->loginScript.push_back({Ok("{}"), true});
    reachability->SetOnline(false);   // check_auth cannot be sent
    social.CallFBLogin();
    // Read without running a frame: offline, the failure and the logout it causes have both
    // happened by the time CallFBLogin returns.
    EXPECT_FALSE(social.isFBLogin);
    EXPECT_TRUE(social.fbAccessToken.empty());
    EXPECT_EQ(sdk->logoutCalls, 1);
    EXPECT_FALSE(network->isShowConPopup);
    EXPECT_FALSE(network->isNetWorking);

    reachability->SetOnline(true);
    // A game initialisation that fails on the way after check_auth ends the same way (the
    // reply to check_auth is made when the failures are queued; the client reads it later).
    GameGlobalData::CURRENT_SCENE = GameGlobalData::LOBBY_SCENE;
    // The wait below looks for any token on record, so an old entry would end it before this
    // login's check_auth arrived.
    server.ClearRecord();
    sdk->loginScript.push_back({Ok("{}"), true});
    social.CallFBLogin();
    ASSERT_TRUE(PumpUntil([this] { return !server.CheckAuthTokens().empty(); }));
    // Forty failures are queued so that repeated requests meet the same answer as the first.
    server.QueueRaw(testing_support::Reply::Status(500), 40);
    // This wait means something only because the scripted login has already set isFBLogin when
    // CallFBLogin returns. If the login ended later, the flag would still be false here and the
    // wait would be over at once.
    ASSERT_TRUE(PumpUntil([&social] { return !social.isFBLogin; }, 20000ms));
    // The count runs through the whole test, 1, 2 and then 3, so each part has to add exactly one
    // SDK logout.
    EXPECT_EQ(sdk->logoutCalls, 2);
    EXPECT_FALSE(network->isShowConPopup);
    // Failures left in the queue would otherwise answer the next part's check_auth, and the
    // refusal of game_init_v2 would not be reached.
    server.ClearScript();

    // A game initialisation refused by the server ends the same way.
    server.AnswerUnsuccessful("game_init_v2");   // check_auth is answered, the game data refused
    sdk->loginScript.push_back({Ok("{}"), true});
    social.CallFBLogin();
    ASSERT_TRUE(PumpUntil([&social] { return !social.isFBLogin; }, 20000ms));
    EXPECT_TRUE(social.fbAccessToken.empty());
    EXPECT_EQ(sdk->logoutCalls, 3);
    EXPECT_FALSE(network->isShowConPopup);
}

// Every field of the session starts set, so each cleared value below is the work of CallFBLogout.
TEST_F(SocialLoginTest, LogoutClearsTheSessionButNotTheGame) {
    FacebookManager& social = StartManager();
    sdk->loggedIn = true;
    social.isFBLogin = true;
    social.fbAccessToken = "tok-1";
    social.Permission_User_Friends = true;
    social.Permission_Publish_Actions = true;
    social.CallFBLogout();
    EXPECT_FALSE(social.isFBLogin);
    EXPECT_TRUE(social.fbAccessToken.empty());
    EXPECT_FALSE(social.Permission_User_Friends);
    EXPECT_FALSE(social.Permission_Publish_Actions);
    EXPECT_TRUE(GameGlobalData::isClickLogout);
    EXPECT_FALSE(sdk->loggedIn);
    EXPECT_TRUE(Commands().empty()) << "the server account is not touched";
}

// ---- the SDK's start ----

TEST_F(SocialLoginTest, AReturningDeviceAuthenticatesWhenTheSdkStartEnds) {
    // The token has three meanings here: none expects no check_auth, an empty string expects a
    // check_auth with an empty token, as for a guest, and "tok-1" expects the login's own token.
    struct Case {
        const char* name;
        int firstTitleShow;
        bool initSucceeds;
        bool loggedIn;
        std::optional<std::string> token;   // none: no check_auth
    };
    // In "returning, SDK failed" the device still claims a logged-in player. The failed start
    // outweighs that: isFBLogin stays false and the device authenticates with an empty token, just
    // like the guest.
    const Case cases[] = {
        // The fresh device first: a returning case's game initialisation marks the device as returning.
        {"fresh device", 0, true, true, std::nullopt},
        {"returning, logged in", 1, true, true, "tok-1"},
        {"returning, guest", 1, true, false, ""},
        {"returning, SDK failed", 1, false, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::ScopedSocialNetwork device;   // a device of its own: its SDK not started
        device->token = "tok-1";
        // The start stays pending until CompleteInit, which gives the test a moment in which the
        // manager exists but the SDK is not up.
        device->completeInitAtOnce = false;
        device->initSucceeds = c.initSucceeds;
        device->loggedIn = c.loggedIn;
        // The manager of the previous case, or of the fixture, has to be gone before StartManager,
        // or it could react to this case's start as well.
        for (FacebookManager* old : engine::FindObjectsOfType<FacebookManager>(true)) engine::Destroy(old->gameObject());
        h.StepFrame();
        ResetSingletonsForTest();
        network = NetworkManager::Instance();
        server.ClearRecord();
        // Set after the reset, so that it reaches the data manager this case uses, and before the
        // manager starts, because it decides whether the start leads to an authentication.
        LocalDataManager::Instance()->SetFirstTitleShow(c.firstTitleShow);
        FacebookManager& social = StartManager();
        PumpFrames(3);
        EXPECT_TRUE(server.CheckAuthTokens().empty()) << "nothing before the SDK's start ends";
        ASSERT_TRUE(device->CompleteInit(c.initSucceeds));
        EXPECT_EQ(social.isFBLogin, c.initSucceeds && c.loggedIn);
        EXPECT_EQ(social.isLaunchFunnel, c.initSucceeds);
        if (c.token) {
            ASSERT_TRUE(PumpUntil([this] { return !server.CheckAuthTokens().empty(); }));
            EXPECT_EQ(server.CheckAuthTokens(), std::vector<std::string>{*c.token});
        } else {
            PumpFrames(10);
            EXPECT_TRUE(server.CheckAuthTokens().empty());
        }
        // This is a pause and not a check, so its result is ignored. It lets a running
        // authentication finish before the case is torn down, and ends at once when no check_auth
        // was sent.
        PumpUntil([this] { return network->CheckAuthSuccessed || server.CheckAuthTokens().empty(); });
        PumpFrames(20);
        engine::Destroy(social.gameObject());   // the next case starts its own manager
        h.StepFrame();
    }
}

TEST_F(SocialLoginTest, TheSdkScreensStopGameTimeWhileTheyCoverTheGame) {
    // The SDK's start is never completed in this test, so the pause has to work from the moment
    // the manager exists.
    sdk->completeInitAtOnce = false;
    StartManager();
    sdk->ReportGameShown(false);
    EXPECT_EQ(engine::Time::timeScale(), 0.f);
    sdk->ReportGameShown(true);
    EXPECT_EQ(engine::Time::timeScale(), 1.f);
}

// ---- permissions ----

TEST_F(SocialLoginTest, CompactAndSpacedPermissionRepliesGiveTheSameFlags) {
    for (const char* reply : {kCompactGrant, kSpacedGrant}) {
        SCOPED_TRACE(reply);
        sdk->graphReplies["/me/permissions"] = Ok(reply);
        sdk->loggedIn = true;
        FacebookManager& social = StartManager();   // logged in at start: the start's own check
        EXPECT_TRUE(social.Permission_User_Friends);
        EXPECT_TRUE(social.Permission_Publish_Actions);
        social.FBLogOut();
        GameGlobalData::CURRENT_SCENE = GameGlobalData::LOBBY_SCENE;
        sdk->loginScript.push_back({Ok("{}"), true});
        social.CallFBLogin();
        EXPECT_TRUE(social.Permission_User_Friends) << "the button login's check reads it too";
        EXPECT_TRUE(social.Permission_Publish_Actions);
        // The login goes on to reload the lobby. Waiting for it keeps that reload from running
        // into the teardown of this pass.
        PumpUntil([] { return engine::SceneManager::GetActiveSceneName() == "Lobby"; });
        engine::Destroy(social.gameObject());
        h.StepFrame();
        ResetSingletonsForTest();
        h.StepFrame();
        network = NetworkManager::Instance();
        h.StepFrame();
    }
}

TEST_F(SocialLoginTest, TheFriendsPermissionStream) {
    // delivered is what the subscriber hears: true, false, or nothing at all when the reply does
    // not answer the question. In that last case no closing event is logged either, hence the null
    // event.
    struct Case {
        const char* name;
        SdkResult login;
        SdkResult permissions;
        std::optional<bool> delivered;
        const char* event;
    };
    // "login error" is paired with a reply that grants the permission and still expects false, so
    // the login's error decides. "no entry" succeeds without naming user_friends, which is silence
    // and not a refusal.
    const Case cases[] = {
        {"granted", Ok("{}"), Ok(kSpacedGrant), true, "FB_Add_Friends_Accepted_M"},
        {"declined", Ok(R"({"cancelled":true})"),
         Ok(R"({"data":[{"permission":"user_friends","status":"declined"}]})"), false, "FB_Add_Friends_Rejected_M"},
        {"login error", Error("no"), Ok(kCompactGrant), false, "FB_Add_Friends_Rejected_M"},
        {"no entry", Ok("{}"), Ok(R"({"data":[{"permission":"email","status":"granted"}]})"), std::nullopt, nullptr},
        {"graph error", Ok("{}"), Error("graph down"), std::nullopt, nullptr},
    };
    FacebookManager& social = StartManager();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        social.Permission_User_Friends = false;
        sdk->events.clear();
        sdk->loginScript.push_back({c.login, true});
        sdk->graphReplies["/me/permissions"] = c.permissions;
        std::vector<bool> heard;
        // Login and reply are both scripted, so whatever the stream delivers has been heard when
        // Subscribe returns, and the checks need no frames.
        engine::Subscription subscription =
            social.FBLogInWithFriendsPermissions("MessagePopup").Subscribe([&heard](const bool& granted) {
                heard.push_back(granted);
            });
        EXPECT_EQ(sdk->loginPermissions.back(), std::vector<std::string>{"user_friends"});
        ASSERT_GE(sdk->events.size(), 1u);
        EXPECT_EQ(sdk->events.front().name, "FB_Add_Friends_Initiated_M");
        if (c.delivered) {
            EXPECT_EQ(heard, std::vector<bool>{*c.delivered});
            EXPECT_EQ(sdk->events.back().name, c.event);
        } else {
            EXPECT_TRUE(heard.empty());
            EXPECT_EQ(sdk->events.size(), 1u);
        }
        // The flag follows the delivered value. It was lowered at the top of the row, so without a
        // delivery it has to be false still.
        EXPECT_EQ(social.Permission_User_Friends, c.delivered.value_or(false));
        // The callback holds a reference to this row's heard, so the subscription must not outlive
        // the row.
        subscription.Dispose();
    }
}

} // namespace
} // namespace social_tests
