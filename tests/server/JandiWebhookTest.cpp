// The team messenger's webhook: the deep-link message and the debug console's send-log, what
// travels (headers, body, escaping), what never does without an https address, and that the
// address stays out of the log. The console itself: F1, its recent lines and its button.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/GameGlobalData.h"
#include "core/Singleton.h"
#include "engine/Debug.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/HttpClient.h"
#include "engine/Input.h"
#include "engine/Json.h"
#include "engine/Settings.h"
#include "platform/DebugConsole.h"
#include "server/JandiWebhook.h"
#include "server/NetworkManager.h"
#include "server/SRLogSendToJandi.h"
#include "social/FacebookManager.h"
#include "support/EngineHarness.h"
#include "support/LoopbackServer.h"
#include "support/ScriptedDebugConsole.h"

namespace {

using namespace std::chrono_literals;
using testing_support::Received;
using testing_support::Reply;

// The secret part is the last path segment, repeated alone in kToken so that a log search finds it
// even where the rest of the address is missing.
constexpr const char* kPath = "/connect-api/webhook/15/0123456789abcdef0123456789abcdef";
constexpr const char* kToken = "0123456789abcdef0123456789abcdef";

// Runs the real senders against a loopback HTTP server that keeps each request it receives. A test
// picks the address through the settings, triggers a post, calls Settle() and then reads the
// server's requests and the captured log lines.
class JandiWebhookTest : public ::testing::Test {
protected:
    // State is reset before anything is captured, and the captured lines are cleared last, so a
    // log check sees only what the test itself caused.
    void SetUp() override {
        ResetAll();
        ASSERT_TRUE(server.Start());
        server.On("POST", kPath, Reply::Text("ok"));
        engine::Debug::CaptureLines(true);
        engine::Debug::ClearCapturedLines();
    }
    void TearDown() override {
        engine::Debug::CaptureLines(false);
        ResetAll();
    }
    // Settings, statics and singletons outlive a test. Without this reset an address set by one
    // test would still be there for those that need none.
    static void ResetAll() {
        ResetSingletonsForTest();
        GameGlobalData::ResetForTest();
        FacebookManager::ResetStaticsForTest();
        engine::Settings::ResetForTest();
    }

    // Opt-in for each test: one that leaves this call out runs with no webhook address in the
    // settings.
    void UseWebhook() { engine::Settings::Set(FacebookManager::kMirrorWebhookSetting, server.Url(kPath)); }

    // Every post sent has arrived (the posts are fire-and-forget: nothing else tells).
    void Settle() {
        // Running out of time is not reported here. The loop just ends, and the request count that
        // the test checks next fails instead.
        const auto deadline = std::chrono::steady_clock::now() + 3000ms;
        while (h.engine().http().Pending() > 0 && std::chrono::steady_clock::now() < deadline) {
            h.StepFrame();
            std::this_thread::sleep_for(1ms);
        }
        // One more frame after the last request has finished, for whatever its completion leaves
        // to the next frame.
        h.StepFrame();
    }

    static engine::Json Body(const Received& request) { return engine::ParseJson(request.body).value(); }

    // A plain substring search over all captured lines, so part of an address or of a message is
    // enough to count as a leak.
    static bool LogMentions(std::string_view text) {
        for (const engine::LogLine& line : engine::Debug::CapturedLinesSnapshot())
            if (line.text.find(text) != std::string::npos) return true;
        return false;
    }

    testing_support::LoopbackServer server; // outlives the engine's HTTP client
    testing_support::EngineHarness h;
};

TEST_F(JandiWebhookTest, ADeepLinkPostsOneMessageWithTheFullAddressAndTheMessengersHeaders) {
    UseWebhook();
    const std::string link = "https://dorvane.example/open?campaign=spring&ref=a%20b#top";
    NetworkManager::SendAppEventToJandi("AppLink", link);
    Settle();
    const std::vector<Received> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, kPath);
    EXPECT_EQ(requests[0].Header("Accept"), "application/vnd.tosslab.jandi-v2+json");
    EXPECT_EQ(requests[0].Header("Content-Type"), "application/json");
    // Compared as raw text, so the order of the keys and the absence of spaces count too. The
    // link's &, # and %20 must come through unchanged, neither decoded nor encoded a second time.
    EXPECT_EQ(requests[0].body, R"({"body":"AppLink","connectColor":"#FAC11B","connectInfo":[{"title":"token",)"
                                R"("description":"https://dorvane.example/open?campaign=spring&ref=a%20b#top"}]})");
    EXPECT_FALSE(LogMentions(kToken)) << "the webhook's token never reaches the log";
    EXPECT_FALSE(LogMentions("campaign=spring")) << "nor what was posted";
}

TEST_F(JandiWebhookTest, NothingIsPostedWithoutAnHttpsAddress) {
    // No setting at all.
    NetworkManager::SendAppEventToJandi("AppLink", "https://dorvane.example/a");
    // A clear-text address off this machine: refused, and the refusal does not name it.
    engine::Settings::Set(FacebookManager::kMirrorWebhookSetting, std::string("http://hooks.example") + kPath);
    NetworkManager::SendAppEventToJandi("AppLink", "https://dorvane.example/a");
    // Read before any frame is stepped: a refused address must not start a request at all, so
    // there is nothing that could fail later.
    EXPECT_EQ(h.engine().http().Pending(), 0u);
    Settle();
    EXPECT_EQ(server.RequestCount(), 0u);
    // The refusal has to be logged for the two checks below to mean something; an empty log would
    // pass them as well.
    EXPECT_TRUE(LogMentions("[Jandi] the webhook address is not https"));
    EXPECT_FALSE(LogMentions("hooks.example"));
    EXPECT_FALSE(LogMentions(kToken));
}

TEST_F(JandiWebhookTest, TextsAreEscapedAsJson) {
    UseWebhook();
    // Holds quotes, backslashes, a lone \n, a \r\n pair, a tab and a two-byte UTF-8 letter. It
    // goes out once through the deep-link sender and once as the console's log.
    const std::string awkward = "say \"hi\"\\ path C:\\tmp\nsecond line\r\n\ttab \xC3\xA9";
    NetworkManager::SendAppEventToJandi("AppLink", awkward);
    testing_support::ScopedDebugConsole console;
    console->logText = awkward;
    SRLogSendToJandi::StartDebugConsole();
    h.StepFrame();
    console->PressSendLog();
    Settle();
    const std::vector<Received> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    for (const Received& request : requests) {
        EXPECT_EQ(request.body.find('\n'), std::string::npos) << "line breaks travel escaped";
        // The search text stops before the UTF-8 letter, since JSON may carry that raw or as an
        // escape. The parsed comparison below covers it.
        EXPECT_NE(request.body.find(R"(say \"hi\"\\ path C:\\tmp\nsecond line\r\n\ttab)"), std::string::npos)
            << request.body;
        EXPECT_EQ(Body(request)["connectInfo"][0]["description"], awkward) << "and read back whole";
    }
}

TEST_F(JandiWebhookTest, TheSendLogButtonPostsTheShownLogAndAnEmptyOne) {
    UseWebhook();
    testing_support::ScopedDebugConsole console;
    console->PressSendLog(); // not started: no button, nothing happens
    SRLogSendToJandi::StartDebugConsole();
    SRLogSendToJandi::StartDebugConsole(); // once a run
    h.StepFrame();
    EXPECT_EQ(console->starts, 2) << "each call asks the console, whose own start happens once";
    // Pressed while logText is still empty: an empty log is posted with an empty description
    // rather than skipped.
    console->PressSendLog();
    console->logText = "[POPUP] Add : 3\n[Net] >>> REQ: user_info";
    console->PressSendLog();
    Settle();
    std::vector<Received> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u) << "one handler, one post per press";
    // The two posts travel side by side and may arrive in either order.
    if (Body(requests[0])["connectInfo"][0]["description"] != "") std::swap(requests[0], requests[1]);
    // After the swap the empty log is first, whatever the order of arrival, so its body can be
    // compared as exact text.
    EXPECT_EQ(requests[0].body, R"({"body":"Debug Log Trace","connectColor":"#FF9966",)"
                                R"("connectInfo":[{"title":"Log","description":""}]})");
    EXPECT_EQ(requests[1].Header("Accept"), "application/vnd.tosslab.jandi-v2+json");
    EXPECT_EQ(Body(requests[1])["connectInfo"][0]["description"], "[POPUP] Add : 3\n[Net] >>> REQ: user_info");
}

TEST_F(JandiWebhookTest, WithoutAnAddressTheSendLogButtonDoesNothing) {
    testing_support::ScopedDebugConsole console;
    console->logText = "a line";
    SRLogSendToJandi::StartDebugConsole();
    h.StepFrame();
    ASSERT_NE(SRLogSendToJandi::Existing(), nullptr);
    EXPECT_TRUE(SRLogSendToJandi::Existing()->url.empty());
    console->PressSendLog();
    // Checked straight after the press with no frame between, so a request that had been started
    // would still be counted.
    EXPECT_EQ(h.engine().http().Pending(), 0u);
}

// The desktop console: hidden at start, F1 shows and hides it, it shows the run's recent
// lines and its button posts exactly what it shows.
TEST_F(JandiWebhookTest, TheConsoleTogglesWithF1ShowsRecentLinesAndPostsThem) {
    UseWebhook();
    auto desktop = std::make_unique<platform::DesktopDebugConsole>();
    // Exchange() takes the ownership, so this raw pointer is the test's only way to the console.
    // It stays valid until the previous console is put back.
    platform::DesktopDebugConsole* console = desktop.get();
    std::unique_ptr<platform::DebugConsole> previous = platform::DebugConsole::Exchange(std::move(desktop));
    engine::Debug::Log("[Test] before the console"); // not kept: the console was not started
    SRLogSendToJandi::StartDebugConsole();
    h.StepFrame();
    engine::GameObject* overlay = engine::GameObject::Find(platform::DesktopDebugConsole::kOverlayName);
    ASSERT_NE(overlay, nullptr);
    EXPECT_FALSE(console->IsShown());

    // The release is fed as well, with a frame of its own. Otherwise the key would still be held
    // at the second call, which could not count as a new press.
    auto pressF1 = [this] {
        engine::Input::FeedKey(engine::KeyCode::F1, true);
        h.StepFrame();
        engine::Input::FeedKey(engine::KeyCode::F1, false);
        h.StepFrame();
    };
    pressF1();
    EXPECT_TRUE(console->IsShown());
    engine::Debug::Log("[Test] first line");
    engine::Debug::LogWarning("[Test] second line");
    h.StepFrame();
    const std::string shown = console->LogText();
    // Looks for the two lines next to each other instead of comparing the whole text, because the
    // engine may log lines of its own around them.
    EXPECT_NE(shown.find("[Test] first line\n[Test] second line"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("before the console"), std::string::npos);

    // Pressed by its path in the scene, overlay, panel, button, so the real button and its handler
    // are part of the test.
    ASSERT_TRUE(h.PressButton(std::string(platform::DesktopDebugConsole::kOverlayName) + "/Panel/" +
                              std::string(platform::DesktopDebugConsole::kSendLogButtonName)));
    Settle();
    const std::vector<Received> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    const std::string posted = Body(requests[0])["connectInfo"][0]["description"];
    EXPECT_NE(posted.find("[Test] first line\n[Test] second line"), std::string::npos) << posted;

    pressF1();
    EXPECT_FALSE(console->IsShown());
    // Toggle() called directly has the same effect as the key: hidden after the second F1, shown
    // again after this.
    console->Toggle();
    EXPECT_TRUE(console->IsShown());
    // The returned desktop console is dropped here, so `console` must not be used below this line.
    platform::DebugConsole::Exchange(std::move(previous));
    // The number of kept lines belongs to engine::Debug and not to the console, so it is set back
    // for the tests that follow.
    engine::Debug::KeepRecentLines(0);
}

} // namespace
