// The title's developer tools: the deep link the app is opened with goes to the team's webhook
// (in every build, only with the webhook set), and the debug console starts at boot only in a
// developer build.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analytics/consent/GoogleFamilyPolicyManager.h"
#include "core/LocalDataManager.h"
#include "core/Version_PL.h"
#include "core/popup/POPUP_DEFINE.h"
#include "engine/Json.h"
#include "engine/KeyValueStore.h"
#include "engine/Scene.h"
#include "server/ServerTestFixture.h"
#include "session/GamePlayScene.h"
#include "social/FacebookManager.h"
#include "support/ScriptedDebugConsole.h"
#include "support/ScriptedSocialNetwork.h"
#include "title/GameStart.h"
#include "title/Login.h"

namespace {

using testing_support::Received;
using testing_support::Reply;

// The first test searches the log for the last part of this path, so change both together.
constexpr const char* kHookPath = "/connect-api/webhook/15/fedcba9876543210fedcba9876543210";

// Boots the real title scenes against the loopback server, with a scripted social SDK supplying
// the deep link and a scripted console counting its starts.
class DeveloperToolsTitleTest : public server_tests::ServerTest {
protected:
    void SetUp() override {
        ServerTest::SetUp();
        POPUP_DEFINE::ResetForTest();
        FacebookManager::ResetStaticsForTest();
        GameStart::RegisterScenes();
        GamePlayScene::Register();
        // With an age stored, the title does not stop at the age prompt.
        engine::Prefs::SetInt(GoogleFamilyPolicyManager::kAgeKey, 20);
        server.loopback().On("POST", kHookPath, Reply::Text("ok"));
        // Capture the log from here and drop earlier lines, so that a search of it sees this
        // test's output alone.
        engine::Debug::CaptureLines(true);
        engine::Debug::ClearCapturedLines();
    }
    void TearDown() override {
        engine::Debug::CaptureLines(false);
        POPUP_DEFINE::ResetForTest();
        FacebookManager::ResetStaticsForTest();
        // The flag is static and would turn later tests into developer builds.
        Version_PL::developerBuild = false;
        ServerTest::TearDown();
    }

    // The loopback server records other requests too, so the posts are picked out by the webhook's
    // path.
    std::vector<Received> HookPosts() {
        std::vector<Received> posts;
        for (const Received& request : server.loopback().Requests())
            if (request.path == kHookPath) posts.push_back(request);
        return posts;
    }

    // The boot scene into the title, a few seconds of it.
    void Boot() {
        engine::SceneManager::LoadScene(GameStart::kSceneName);
        // A failed assertion here leaves Boot but not the test that called it; the checks after
        // the call still run.
        ASSERT_TRUE(PumpUntil([] { return engine::SceneManager::GetActiveSceneName() == Login::kSceneName; }));
        // These frames give a post time to arrive, and they give an unwanted one time to show up
        // in the tests that expect none.
        PumpFrames(90);
    }

    // Members are constructed before SetUp runs, so the scripted SDK and console are in place
    // before any scene loads.
    testing_support::ScopedSocialNetwork sdk;
    testing_support::ScopedDebugConsole console;
};

TEST_F(DeveloperToolsTitleTest, OpeningTheAppByADeepLinkPostsItsFullAddressOnce) {
    // The webhook and the link must both be set before Boot, since the title reads them as it
    // starts.
    engine::Settings::Set(FacebookManager::kMirrorWebhookSetting, server.loopback().Url(kHookPath));
    sdk->appLink = "https://dorvane.example/invite?from=4711&c=spring%20sale";
    Boot();
    const std::vector<Received> posts = HookPosts();
    ASSERT_EQ(posts.size(), 1u);
    const engine::Json body = engine::ParseJson(posts[0].body).value();
    EXPECT_EQ(body["body"], "AppLink");
    EXPECT_EQ(body["connectInfo"][0]["title"], "token");
    EXPECT_EQ(body["connectInfo"][0]["description"], sdk->appLink);
    EXPECT_EQ(sdk->appLinkCalls, 1);
    // Neither the webhook's key nor the query of the link may appear in the log, as both can
    // identify someone or give access.
    for (const engine::LogLine& line : engine::Debug::CapturedLinesSnapshot()) {
        EXPECT_EQ(line.text.find("fedcba9876543210"), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find("from=4711"), std::string::npos) << line.text;
    }
    EXPECT_EQ(console->starts, 0) << "a live build starts no console";
}

TEST_F(DeveloperToolsTitleTest, NoLinkOrNoWebhookPostsNothing) {
    engine::Settings::Set(FacebookManager::kMirrorWebhookSetting, server.loopback().Url(kHookPath));
    Boot(); // opened without a link
    // The SDK is asked for the link even though there is none; what is missing is just the post.
    EXPECT_EQ(sdk->appLinkCalls, 1);
    engine::Settings::Set(FacebookManager::kMirrorWebhookSetting, "");
    sdk->appLink = "https://dorvane.example/invite";
    // Load the title directly for a second visit, now with a link but no webhook. The count rises
    // to 2, so the link is fetched whether or not there is a webhook.
    engine::SceneManager::LoadScene(Login::kSceneName);
    PumpFrames(60);
    EXPECT_EQ(sdk->appLinkCalls, 2);
    // Checked once at the end, this covers both visits.
    EXPECT_TRUE(HookPosts().empty());
}

TEST_F(DeveloperToolsTitleTest, ADeveloperBuildStartsTheConsoleAtBoot) {
    Version_PL::developerBuild = true; // what --dev sets, for a build information made from now on
    // The information object may exist already, and the static flag does not reach it, so it is
    // set by hand as well.
    Version_PL::Instance()->isDevVersion = true;
    Boot();
    EXPECT_EQ(console->starts, 1);
}

} // namespace
